/*
 * Turns the numbered lines of a settings file into one shared object, g_comms, which Comms() hands
 * out. ReadCommsSettings first collects the values of all 17 lines, then fills a local state:
 * numbers and both kinds of code list go through ValWithRadix, while handshaking and trigger words
 * are matched as substrings. The local state replaces g_comms in one assignment at the end, so a
 * read that returns an error leaves the earlier settings in force. LoadCommsSettings supplies the
 * path and records it before reading.
 */
#include "system/comms_settings.h"

#include <cctype>
#include <optional>

#include "platform/text_file.h"
#include "system/library.h"
#include "system/numbers.h"
#include "system/paths.h"
#include "system/settings_lines.h"
#include "system/utility.h"

namespace cordalis::sys {

namespace {

CommsSettingsState g_comms;

constexpr int32_t kCmsLines = 17;
constexpr int32_t kMaxRepeat = 32767;

bool Holds(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

// The text before the first comma and the trimmed rest after it (nullopt rest: no comma).
std::string_view TakeBeforeComma(std::string_view& rest, bool& hadComma)
{
    const size_t comma = rest.find(',');
    hadComma = comma != std::string_view::npos;
    // Views into the caller's text, which must outlive them. The piece keeps its blanks;
    // ValWithRadix skips the leading ones.
    std::string_view piece = rest.substr(0, hadComma ? comma : rest.size());
    rest = hadComma ? rest.substr(comma + 1) : std::string_view{};
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
    return piece;
}

// A code of 0 to 255 rounded from a number; nullopt outside.
std::optional<int32_t> ByteCode(double value)
{
    auto code = ToInt32(value);
    if (!code || *code < 0 || *code > 255) return std::nullopt;
    return code;
}

} // namespace

CommsSettingsState& Comms()
{
    // Reset and reading assign to this same object, so a reference held by a caller stays valid
    // and sees the new values.
    return g_comms;
}

void ResetCommsSettings()
{
    g_comms = CommsSettingsState{};
}

double ValWithRadix(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i + 1 < text.size() && text[i] == '&') {
        const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
        const int radix = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
        if (radix != 0) {
            double value = 0.0;
            // Blanks between digits are skipped and the first character that is no digit of the
            // radix ends the number: "&H1 F" gives 1 * 16 + 15 = 31, "&O18" gives 1. Summing in a
            // double leaves the range check to the caller's conversion.
            for (size_t j = i + 2; j < text.size(); ++j) {
                const char c = text[j];
                if (c == ' ') continue;
                int digit = -1;
                if (c >= '0' && c <= '9') digit = c - '0';
                else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
                else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
                if (digit < 0 || digit >= radix) break;
                value = value * radix + digit;
            }
            return value;
        }
    }
    return Val(text);
}

std::string ParseRepeatList(std::string_view text)
{
    std::string result;
    std::string_view rest = text;
    bool hadComma = false;
    // Each pass uses up one pair: "3,13,2,10" gives three bytes of 13, then two of 10. With
    // "3,13,5" the 5 has no comma after it, so the loop ends there.
    while (!rest.empty() && rest.find(',') != std::string_view::npos) {
        const double count = ValWithRadix(TakeBeforeComma(rest, hadComma));
        double code = 0.0;
        if (rest.find(',') != std::string_view::npos) {
            code = ValWithRadix(TakeBeforeComma(rest, hadComma));
        } else {
            // The last code has no comma after it; emptying the rest ends the loop. For "3," the
            // code is empty, reads as 0 and adds three NULs.
            code = ValWithRadix(rest);
            rest = {};
        }
        const auto n = ToInt32(count);
        const auto byte = ByteCode(code);
        // Both numbers are already consumed, so a rejected pair is dropped without shifting the
        // pairs after it.
        if (n && *n > 0 && *n <= kMaxRepeat && byte) result.append(static_cast<size_t>(*n), static_cast<char>(*byte));
    }
    return result;
}

std::vector<char> ParseCharList(std::string_view text)
{
    std::vector<char> list{'\0'};
    std::string_view rest = text;
    bool hadComma = false;
    // "13,,10" gives NUL, 13, NUL, 10. A comma at the very end adds no entry, because the rest is
    // then empty.
    while (!rest.empty()) {
        if (const auto byte = ByteCode(ValWithRadix(TakeBeforeComma(rest, hadComma))))
            list.push_back(static_cast<char>(*byte));
    }
    return list;
}

bool InCharList(const std::vector<char>& list, char c)
{
    // An empty list, as in a state not yet read, matches nothing, not even NUL.
    for (char entry : list)
        if (entry == c) return true;
    return false;
}

platform::Status ReadCommsSettings(const std::string& path, std::vector<platform::FileError>& unread)
{
    unread.clear();
    auto reader = platform::TextReader::Open(path);
    if (!reader) return reader.error();
    std::string value[kCmsLines + 1];
    for (int32_t n = 1; n <= kCmsLines; ++n) {
        auto line = ReadNumberedLine(*reader, n, kCmsLines);
        if (!line) return line.error();
        value[n] = ValueAfterColon(*line);
    }

    CommsSettingsState read;
    // Text without a number reads as port 0, which is no error but leaves CommsAvailable false
    // below.
    const auto port = ToInt16(ValWithRadix(value[2]));
    if (!port) return ValueOutOfRange(path, 2, value[2]);
    read.CommsPort = *port;
    read.CommsPortSettings = value[3] + "," + value[4] + "," + value[5] + "," + value[6];

    const std::string handshake = UpperCase(value[7]);
    // Each pair of words counts once, so "XON/XOFF" adds 1, not 2, and the sum stays within 0 to
    // 3.
    if (Holds(handshake, "XON") || Holds(handshake, "XOFF")) read.CommsHandshaking += 1;
    if (Holds(handshake, "RTS") || Holds(handshake, "CTS")) read.CommsHandshaking += 2;

    // First hit wins, in this order, whatever else the line holds.
    const std::string trigger = UpperCase(value[8]);
    // "ANY CTS" gives TriggerCts, as CTS is tested before ANY. Without a hit the default
    // TriggerForceOnly stays.
    if (Holds(trigger, "AUTO")) read.StartTrigger = TriggerAuto;
    else if (Holds(trigger, "FORCE") || Holds(trigger, "IMMEDIATE")) read.StartTrigger = TriggerImmediate;
    else if (Holds(trigger, "EVENT")) read.StartTrigger = TriggerEvent;
    else if (Holds(trigger, "DSR")) read.StartTrigger = TriggerDsr;
    else if (Holds(trigger, "CTS")) read.StartTrigger = TriggerCts;
    else if (Holds(trigger, "ANY")) read.StartTrigger = TriggerAny;

    const std::string& triggerValue = value[9];
    if (!triggerValue.empty()) {
        // A leading digit means a character code, not the character itself: "65" gives "A", and
        // the digit "1" has to be written as 49.
        if (triggerValue[0] >= '0' && triggerValue[0] <= '9') {
            // A code outside 0 to 255 names no character: the setting is empty (AUTO then
            // starts on any character), and the operator is told.
            if (const auto code = ByteCode(ValWithRadix(triggerValue)))
                read.TriggerText = std::string(1, static_cast<char>(*code));
            else
                unread.push_back(ValueOutOfRange(path, 9, triggerValue));
        } else {
            read.TriggerText = triggerValue.substr(0, 1);
        }
    }
    read.LeaderSequence = ParseRepeatList(value[10]);
    read.LineEndSequence = ParseRepeatList(value[11]);
    read.EndSequence = ParseRepeatList(value[12]);
    read.SkipChars = ParseCharList(value[14]);
    read.DropChars = ParseCharList(value[15]);
    read.CommsAvailable = read.CommsPort >= 1;
    g_comms = read;   // SendReady and SendAbort start clear
    return {};
}

platform::Status LoadCommsSettings(std::vector<platform::FileError>& unread)
{
    const std::string path = Paths().RootPath + "Control.cms";
    // Recorded before the open, so that the breadcrumb names this file even if reading it fails.
    RecordLastFile(path);
    return ReadCommsSettings(path, unread);
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{BaseLibraryResets(), &ResetCommsSettings};

} // namespace cordalis::sys
