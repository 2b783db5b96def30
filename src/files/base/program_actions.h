#pragma once
// What the program screen's EDIT, SEARCH and RESTART buttons do before they open the screen
// they lead to: the checks of the names on the screen, the program that EDIT creates from
// the template, the hand-over to the editor and the search screen, and the test of the
// slot's working files before a restart. Nothing here needs a window; messages go to the
// operator through the screen services' message box.
#include <cstdint>
#include <string>
#include <string_view>

namespace cordalis::files {

inline constexpr const char* InvalidDirectorySearchText = "\nInvalid Directory Search Criteria !";
inline constexpr const char* InvalidProgramSearchText = "\nInvalid Program Search Criteria !";

// The question asked before EDIT makes a directory that does not exist.
std::string CreateDirectoryQuestion(const std::string& directory);

struct EditOutcome {
    bool Open = false;     // the editor is to open on Handover().EditPath
    bool Asked = false;    // the operator was asked whether to create the directory
    bool Answer = false;   // and answered OK
};

// EDIT on the trimmed texts: valid directory and program names (else the message), the
// directory made when it is missing and the operator agrees (CANCEL stops), a missing
// program created as a copy of DataRoot & "Template.prg" (an existing one is never
// overwritten), then EditTitle and EditPath handed over.
EditOutcome PrepareEdit(std::string_view directoryText, std::string_view programText);

// SEARCH on the trimmed texts: each at most 32 characters (empty allowed), else the message;
// then the search record holds them. True when the search screen is to open.
bool PrepareSearch(std::string_view directoryText, std::string_view programText);

// RESTART: the active slot holds a program and its working files .cfg, .drw, .cnv and .tbl
// exist; then both restart states are cleared and true comes back. Otherwise a beep, and
// false.
bool PrepareRestart();

} // namespace cordalis::files
