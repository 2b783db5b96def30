#pragma once
// The machine messages. The controller's program reports conditions through two variables:
// VR(16) holds the number of the current I/O message (0 for none) and VR(17) one bit per
// active logic message. Their texts come from Messages/IO.msg and Messages/Logic.msg, read at
// start-up; while the message screen is open every poll tick turns the two variables into
// its list of up to 18 lines, each with the help file that the screen's HELP button shows.
// Programs received over the transfer port add a line of their own.
#include <array>
#include <cstdint>
#include <string>

#include "platform/file_result.h"

namespace cordalis::sys {

inline constexpr int16_t IoMessageCount = 65;      // entries 0 to 64; 1 to 64 are used
inline constexpr int16_t LogicMessageCount = 32;   // entries 0 to 31 (bits)
inline constexpr int16_t MessageHelpCount = 129;   // entries 0 to 128; 1 to 18 are used
inline constexpr int16_t MessageLineCount = 18;    // lines of the message screen

struct MachineMessagesState {
    std::array<std::string, IoMessageCount> IoMessages;
    std::array<std::string, LogicMessageCount> LogicMessages;
    // Entry i is the help file of message line i; empty for a line not in use.
    std::array<std::string, MessageHelpCount> MessageHelpFiles;

    // What the list was last built from; the message screen's opening sets LastIoMessage,
    // LastLogicBits and ShownMessageSelection to -1 so that the next tick rebuilds it.
    int32_t LastIoMessage = -1;
    int32_t LastLogicBits = -1;
    bool ProgramsReceivedShown = false;
    int16_t ShownMessageSelection = -1;

    // The selected line (1 to 18, 0 none): moved by the message screen, kept within the
    // lines in use by the list builder.
    int16_t MessageSelection = 0;

    // Set by the program-receive side while received programs wait to be acknowledged on
    // the message screen, and the log of those programs (HelpPath & "Receive.hlp"), which is
    // the help file of their line.
    bool ProgramsReceived = false;
    std::string ReceiveLogPath;
};

MachineMessagesState& MachineMessages();
// Everything back to the state before start-up (tests).
void ResetMachineMessages();

// Start-up's reader of MessagesPath & "IO.msg" and "Logic.msg". Both files are mandatory: a
// missing or empty one comes back as an error naming it. A line that breaks the format ends
// its table there; the entries read so far stay.
platform::Status LoadMessageTables();

// Empties all 129 entries of MessageHelpFiles.
void ClearMessageHelpNames();

// The controller variables that hold the messages.
inline constexpr const char* IoMessageVariable = "VR(16)";
inline constexpr const char* LogicMessageVariable = "VR(17)";

// Rebuilds the message screen's list when anything it shows has changed: the I/O message
// number and logic bits (VR(16) and VR(17), which the poll reads with GetRspnsLng just
// before; 0 when the link is off or a query failed), ProgramsReceived or MessageSelection.
// Writes the 18 lines through the screen services.
void RefreshMachineMessages(int32_t ioMessage, int32_t logicBits);

// Status-word bits of the MESSAGES button.
inline constexpr int32_t WarningStatusBit = 0x1000;

// The colours of the main window's MESSAGES button: Critical while feed hold is active,
// Warning while the status word's warning bit is set or received programs wait, Ok otherwise.
// The button is recoloured (and repainted) only when its back colour changes. Returns the
// warning bit (the status word masked with 4096).
int16_t UpdateMessageButtonColours(int32_t statusWord, bool feedholdActive);

} // namespace cordalis::sys
