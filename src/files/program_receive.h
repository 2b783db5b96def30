#pragma once
// Programs received over the transfer port. Whatever arrives is collected in RootPath &
// "Receive.tmp"; each time the configured end sequence completes, the collected text is
// filed as a part program, in the directory and under the name that an optional header
// names (a first line holding code 24 and the directory, a second line holding code 25 and
// the name, either one missing; no other line names anything), or in the current program
// directory as "New Program n". Every filed program gets a line in HelpPath & "Receive.hlp"
// (the directory as it is spelt on disk) and sets ProgramsReceived.
//
// A received name comes from another computer, so it is checked as an operator's name is,
// and more: no wildcard or reserved character, not dots only, a directory that is not an
// existing file, nothing that is a symbolic link. A header line that fails names nothing.
// Nothing is ever written outside the programs root or through a symbolic link.
#include <string>
#include <string_view>

namespace cordalis::files {

struct ReceiveState {
    std::string ReceiveTempPath;   // RootPath & "Receive.tmp"; empty until set up
    bool ReceiveFileOpen = false;  // a reception is in progress
    int ReceiveFile = -1;          // the open Receive.tmp
    std::string EndMatch;          // received characters that agree with the start of EndSequence
    std::string Pending;           // characters of the current chunk not yet written
};

ReceiveState& Receive();
// Closes the receive file and forgets everything (tests).
void ResetReceive();

// Sets up the receive state: ReceiveTempPath, ReceiveLogPath (HelpPath & "Receive.hlp"),
// ProgramsReceived (the log holds more than 3 bytes) and ProgramsReceivedShown (its
// opposite, so that the first listing of the messages brings the line up to date).
void SetUpReceiveState();

// One received chunk: written to Receive.tmp less the DropChars, programs filed as end
// sequences complete (an end sequence may be split across chunks).
void ReceiveCommsText(std::string_view text);
// Closes Receive.tmp when it is open and forgets what was matched of the end sequence (a
// reception in progress is cut off).
void CloseReceiveFile();

// Files Receive.tmp as a part program when it holds 2 bytes or more. False when the
// program could not be written (the reason is in Errors.txt); Receive.tmp stays as it is.
bool StoreReceivedProgram();
// The first free "New Program n" (n from 1) in a directory entry.
std::string NewProgramName(std::string_view directoryEntry);
// True for a received directory or program name that may become a path component.
bool IsReceivableName(std::string_view name);

} // namespace cordalis::files
