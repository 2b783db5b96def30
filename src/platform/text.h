#pragma once
// 8-bit text routines shared by every layer: trimming (blanks only), case folding of Latin-1
// letters, wildcard matching ignoring case, and the number-to-text and text-to-number
// conversions of the system's files (the utility routines of the system build on these).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cordalis::platform {

// Removes leading and trailing blanks (0x20) only; tabs and line ends stay.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// The text without leading and trailing blanks, as a view into it.
std::string_view TrimView(std::string_view text);
// Calls `take` with every line of `text` that holds more than blanks, trimmed of them, in
// order. As empty lines are left out, a run of line ends (CR, LF, CR LF) of any kind is one.
template <typename Take>
void ForEachFilledLine(std::string_view text, Take&& take)
{
    for (std::size_t pos = 0, end = 0; pos < text.size(); pos = end + 1) {
        end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        const std::string_view line = TrimView(text.substr(pos, end - pos));
        if (!line.empty()) take(line);
    }
}

// Latin-1 upper and lower case: a-z and the accented letters 0xE0-0xFE (not 0xF7) and back.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// The case-folded form used for every comparison of file names (lower case, Latin-1).
std::string FoldCase(std::string_view text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// Orders names by their folded form, then by their bytes, so listings come out the same on
// every run.
bool FoldedLess(std::string_view a, std::string_view b);

// Wildcard match ignoring case: "*" any run of characters (also none), "?" exactly one
// character. "*.*" matches every name, also one without a point, as the desktop systems do.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The leading number of a text: an optional sign, digits, one ".", digits and an optional
// exponent ("E" or "D", a sign, digits); reading stops at the first character that cannot
// continue the number. With skipBlanks, blanks anywhere in the text are skipped first
// ("1 000" reads 1000). Leading blanks are always skipped. No digit at all gives nullopt.
// The decimal point is always "." whatever the locale.
std::optional<double> LeadingNumber(std::string_view text, bool skipBlanks);

// The plain number text of a value with at most `digits` significant digits (15 for a
// 64-bit float, 7 for a 32-bit one): trailing zeros and a trailing point dropped; exponent
// form ("1E-05", "1.234568E+07") when the decimal exponent is below -4 or at least `digits`;
// no "0" before the point of a value between -1 and 1 (".5", "-.25"); negative zero is "0".
// A non-negative value gets one leading blank, a negative one "-" in that place.
std::string NumberText(double value, int digits);
// NumberText appended to `out`: a line composed number by number makes no text of its own
// for each.
void AppendNumberText(std::string& out, double value, int digits);

// A number as it is printed into a text file: NumberText followed by one blank
// (" 5 ", "-2.5 ", " .5 ").
std::string PrintedNumber(double value, int digits);

} // namespace cordalis::platform
