#include "system/user_keys.h"

#include <cctype>
#include <cmath>
#include <optional>

#include "platform/text_file.h"
#include "system/library.h"
#include "system/numbers.h"
#include "system/utility.h"

namespace cordalis::sys {

namespace {

UserKeysState g_userKeys;

std::string Fixed(const std::string& text, size_t width)
{
    return Trim(text.substr(0, width));
}

// A 16-bit field: a whole number that fits. Keypad values go to the controller as they
// stand, so a field that is not one is a fault of the record, never read as 0.
std::optional<int16_t> Int16Field(const std::string& field)
{
    const std::string text = Trim(field);
    const std::optional<double> value = ValOrNone(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return ToInt16(*value);
}

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

UserKeysState& UserKeys() { return g_userKeys; }

void ResetUserKeys() { g_userKeys = UserKeysState{}; }

bool IsControllerVariableName(const std::string& name)
{
    size_t i = 0;
    if (name.empty() || !IsLetter(name[0])) return false;
    while (i < name.size() && (IsLetter(name[i]) || IsDigit(name[i]) || name[i] == '_')) ++i;
    if (i == name.size()) return true;
    if (name[i] != '(') return false;
    ++i;
    // One or more whole numbers separated by commas, then the closing bracket at the end.
    for (;;) {
        const size_t start = i;
        while (i < name.size() && IsDigit(name[i])) ++i;
        if (i == start || i >= name.size()) return false;
        if (name[i] == ')') return i + 1 == name.size();
        if (name[i] != ',') return false;
        ++i;
    }
}

std::string UserKeyCaption(int16_t key, const std::string& caption)
{
    std::string text = "(&";
    text += static_cast<char>(64 + key);
    text += ")  ";
    return text + Trim(caption);
}

bool StateAllowed(int16_t mask, bool runningOrError, bool feedhold)
{
    if (mask == 0) return true;
    const int bit = (runningOrError ? 2 : 0) + (feedhold ? 1 : 0);
    return (mask & (1 << bit)) != 0;
}

std::string UserKeyCommand(const UserKey& key, int16_t value)
{
    return Trim(key.Variable) + "=" + IntToText(value);
}

KeypadFile ParseKeypad(std::string text)
{
    KeypadFile result;
    platform::TextReader reader = platform::TextReader::FromText(std::move(text), "Keypad.cfg");
    const auto problem = [&result](int32_t line, const std::string& what) {
        result.Problems.push_back("Line " + std::to_string(line) + ": " + what);
    };

    for (;;) {
        const int32_t line = reader.LineNumber();
        auto keyField = reader.ReadField();
        if (!keyField) break;
        const std::string keyText = Trim(*keyField);
        if (keyText == "******" || keyText.empty()) break;
        if (reader.AtEnd()) {
            problem(line, "Key " + keyText + " Has No Record");
            break;
        }
        const std::optional<double> number = ValOrNone(keyText);
        const double whole = number && std::isfinite(*number) ? std::trunc(*number) : 0.0;
        // Records the table format skips by design (another key number, another kind of key)
        // are passed over silently: a message would come up at every opening of the keypad.
        if (whole < 1 || whole > UserKeyCount) {
            (void)reader.ReadLine();
            continue;
        }
        KeypadRecord record;
        record.Key = static_cast<int16_t>(whole);

        auto kindField = reader.ReadField();
        if (!kindField) {
            problem(line, "Key " + keyText + " Has No Record");
            result.Records.push_back(record);
            break;
        }
        const std::string kind = UpperCase(Trim(*kindField));
        const char letter = kind.empty() ? ' ' : kind[0];
        if (letter != 'M' && letter != 'L') {
            result.Records.push_back(record);
            (void)reader.ReadLine();
            continue;
        }
        const bool latching = letter == 'L';
        // Momentary: mask, caption, variable, value. Latching: mask, OFF caption, ON caption,
        // variable, ON value, OFF value.
        std::vector<std::string> fields;
        const size_t wanted = latching ? 6 : 4;
        while (fields.size() < wanted) {
            auto field = reader.ReadField();
            if (!field) break;
            fields.push_back(*field);
        }
        if (fields.size() < wanted) {
            problem(line, "Key " + keyText + " Record Is Incomplete");
            result.Records.push_back(record);
            break;
        }
        UserKey& key = record.Value;
        key.Latching = latching;
        key.OffCaption = Fixed(fields[1], UserKeyCaptionLength);
        key.OnCaption = Fixed(fields[latching ? 2 : 1], UserKeyCaptionLength);
        key.Variable = Fixed(fields[latching ? 3 : 2], UserKeyVariableLength);
        const std::optional<int16_t> mask = Int16Field(fields[0]);
        const std::optional<int16_t> onValue = Int16Field(fields[latching ? 4 : 3]);
        const std::optional<int16_t> offValue = Int16Field(fields[latching ? 5 : 3]);
        if (!mask || !onValue || !offValue) {
            problem(line, "Key " + keyText + " Has A Number That Does Not Fit");
        } else if (!IsControllerVariableName(key.Variable)) {
            problem(line, "Key " + keyText + " Variable \"" + key.Variable + "\" Is Not A Controller Variable");
        } else {
            key.Defined = true;
            key.StateMask = *mask;
            key.OnValue = *onValue;
            key.OffValue = *offValue;
        }
        if (!key.Defined) key = UserKey{};
        result.Records.push_back(record);
    }
    return result;
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{BaseLibraryResets(), &ResetUserKeys};

} // namespace cordalis::sys
