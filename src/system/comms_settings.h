#pragma once
// The program-transfer settings: everything about exchanging part programs with another
// computer over the second serial port, read once at start-up from RootPath & "Control.cms"
// (17 lines, read by position, the value after each line's colon). The receive side and the
// send screen only read them; an edit of the file takes effect at the next start.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_result.h"

namespace cordalis::sys {

// StartTrigger values: how the sender waits for the other side.
enum : int16_t {
    TriggerForceOnly = 0,   // only the operator's FORCE
    TriggerAuto = 1,        // the trigger character arrives
    TriggerAny = 2,         // any character arrives
    TriggerCts = 3,         // the CTS line changes
    TriggerDsr = 4,         // the DSR line changes
    TriggerEvent = 5,       // any event of the port
    TriggerImmediate = 6,   // any event; with RTS/CTS handshaking at once
};

struct CommsSettingsState {
    int16_t CommsPort = 0;            // below 1: no program transfer
    bool CommsAvailable = false;
    std::string CommsPortSettings;    // "baud,parity,data,stop"
    int16_t CommsHandshaking = 0;     // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 both
    int16_t StartTrigger = TriggerForceOnly;
    std::string TriggerText;          // 0 or 1 character
    std::string LeaderSequence;       // bytes, NUL included
    std::string LineEndSequence;
    std::string EndSequence;
    // Entry 0 is unused; entries 1.. are single characters (ParseCharList).
    std::vector<char> SkipChars;
    std::vector<char> DropChars;
    // The send screen's flags, cleared when the settings are read.
    bool SendReady = false;
    bool SendAbort = false;
};

CommsSettingsState& Comms();
// Back to the state before start-up (tests).
void ResetCommsSettings();

// The leading number of a text as the settings read it: blanks skipped, "&H" (hexadecimal)
// and "&O" (octal) prefixes accepted, otherwise Val; no number gives 0.
double ValWithRadix(std::string_view text);

// Pairs "count,code,count,code..." as bytes: count copies of each code. A last number
// without a following comma is ignored; a count below 1 and a code outside 0 to 255 add
// nothing, and so does a count above 32767 (a repeat list is a few dozen bytes at most).
std::string ParseRepeatList(std::string_view text);
// "code,code,...": entry 0 is NUL, then one entry per number taken (an empty piece is NUL).
// A code outside 0 to 255 is left out.
std::vector<char> ParseCharList(std::string_view text);
// True when c equals an entry of a list of ParseCharList (entry 0, NUL, included).
bool InCharList(const std::vector<char>& list, char c);

// Reads a Control.cms file into the settings (and clears SendReady and SendAbort). An error
// names the file and the line that is missing or whose port number does not fit. A value
// that names nothing is read as empty and noted in `unread` for the operator (a line-9
// trigger code outside 0 to 255).
platform::Status ReadCommsSettings(const std::string& path, std::vector<platform::FileError>& unread);
// Start-up's reader: ReadCommsSettings(RootPath & "Control.cms"), recorded as the last file.
platform::Status LoadCommsSettings(std::vector<platform::FileError>& unread);

} // namespace cordalis::sys
