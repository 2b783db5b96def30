/*
 * Decides in two stages whether a typed key may enter a field. The mode first selects a character
 * set and, for some modes, a length limit; the current text and selection can then still turn an
 * accepted key down. A refused key beeps and becomes 0.
 */
#include "system/key_filter.h"

#include "system/screen_services.h"

namespace cordalis::sys {

namespace {

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// The range check comes before the narrowing to char: code 298 would otherwise wrap to 42 and pass
// as "*".
bool OneOf(int c, std::string_view set) { return c > 0 && c < 256 && set.find(static_cast<char>(c)) != set.npos; }

} // namespace

int16_t FilterKeyAscii(int16_t keyCode, int16_t mode, std::string_view currentText, int32_t selectionLength)
{
    if (mode == KeyModeAny) return keyCode;
    // Passed before the length check, so a full field can still be corrected or confirmed.
    if (keyCode == KeyBackspace || keyCode == KeyEnter) return keyCode;

    const int c = keyCode;
    bool accepted = false;
    int32_t limit = -1;   // no limit
    bool nameLike = false;
    switch (mode) {
    case KeyModeDigits: accepted = IsDigit(c); break;
    case KeyModeSigned: accepted = IsDigit(c) || c == '-'; break;
    case KeyModeDecimal: accepted = IsDigit(c) || c == '.'; break;
    case KeyModeSignedDecimal: accepted = IsDigit(c) || c == '-' || c == '.'; break;
    case KeyModeArithmetic: accepted = IsDigit(c) || OneOf(c, "()*+-./"); break;
    case KeyModeShortName:
        accepted = IsLetter(c) || IsDigit(c) || c == '-' || c == '_';
        limit = 8;
        break;
    case KeyModeName:
    case KeyModeLongName:
    case KeyModeNamePattern:
        nameLike = true;
        accepted = IsLetter(c) || IsDigit(c) || c == ' ' || OneOf(c, "!#$%&()+-.=_") ||
                   (mode == KeyModeNamePattern && (c == '*' || c == '?'));
        limit = mode == KeyModeName ? 32 : 36;
        break;
    default:
        if (mode < 0) return keyCode;   // modes not listed take every key
        nameLike = true;
        accepted = IsLetter(c) || IsDigit(c) || c == ' ' || OneOf(c, ";!#$%&()+-.=_");
        limit = mode;
        break;
    }
    if (accepted && nameLike && c == ' ' && currentText.empty()) accepted = false;
    // With a selection the length check is skipped, since typing replaces the selected text. In
    // KeyModeShortName a ninth character is refused, but accepted while one of the eight is
    // selected.
    if (accepted && limit >= 0 && selectionLength <= 0 &&
        static_cast<int64_t>(currentText.size()) >= limit)
        accepted = false;
    if (accepted) return keyCode;
    MessageBox().Beep();
    return 0;
}

} // namespace cordalis::sys
