#pragma once
// The 16 user keys of the keypad screen, lettered A to P. Keypad.cfg in the installation root
// binds each key to one controller variable: a momentary key writes one value into it, a
// latching key switches it between an ON and an OFF value. The table lives in memory only and
// is read again from the file each time the keypad screen opens; the system never writes the
// file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace cordalis::sys {

inline constexpr int16_t UserKeyCount = 16;
inline constexpr size_t UserKeyCaptionLength = 24;
inline constexpr size_t UserKeyVariableLength = 12;

struct UserKey {
    bool Defined = false;    // the key has a sound record in Keypad.cfg
    bool Latching = false;   // a check box (ON/OFF) rather than a button
    int16_t StateMask = 0;
    std::string OffCaption;  // trimmed, at most 24 characters
    std::string OnCaption;
    std::string Variable;    // trimmed, at most 12 characters
    int16_t OnValue = 0;
    int16_t OffValue = 0;
    int16_t CurrentValue = 0;
};

struct UserKeysState {
    std::array<UserKey, UserKeyCount + 1> UserKeys{};   // 1 to 16; element 0 unused
    // Set while the table is loaded and while a key's command is sent: key handlers do
    // nothing meanwhile.
    bool UserKeysBusy = false;
};

UserKeysState& UserKeys();
void ResetUserKeys();

// What was read from Keypad.cfg: every record in file order (so a later record for a key
// replaces an earlier one) and a message for each line that could not be used.
struct KeypadRecord {
    int16_t Key = 0;     // 1 to 16
    UserKey Value;       // Defined false: the record named the key but could not be used
};
struct KeypadFile {
    std::vector<KeypadRecord> Records;
    std::vector<std::string> Problems;   // "Line n: ..." in file order
};

// Reads Keypad.cfg's text: fields separated by commas or line ends, blanks before a field
// skipped, text fields optionally in double quotes. The list ends at a key field that is
// "******" or empty, or at the end of the text. `name` names the file in the messages.
KeypadFile ParseKeypad(std::string text);

// Whether a text names a controller variable: a letter, then letters, digits or "_",
// optionally followed by one bracketed list of whole numbers ("VR(12)", "TABLE(3,4)").
// Anything else (blanks, operators, a second statement) could make the controller run more
// than an assignment, so such a key stays undefined.
bool IsControllerVariableName(const std::string& name);

// The control caption of key n: "(&" letter ")  " and the trimmed caption.
std::string UserKeyCaption(int16_t key, const std::string& caption);

// Whether a key with this state mask may act in the machine state: bit 0 idle, bit 1 idle in
// feed hold, bit 2 running (or in error), bit 3 running (or in error) in feed hold; a mask of
// 0 always may.
bool StateAllowed(int16_t mask, bool runningOrError, bool feedhold);

// The command that sets a key's variable: "NAME=value".
std::string UserKeyCommand(const UserKey& key, int16_t value);

} // namespace cordalis::sys
