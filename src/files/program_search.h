#pragma once
// What the SEARCH and PROGRAMS screens do apart from their widgets: the search for the
// programs whose directory and name contain the operator's texts, the label that shows the
// texts searched for, the checks before OK and VIEW with the message and the list that gets
// the focus, the reading of a program for the viewer, and the viewer's scrolling keys.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cordalis::files {

inline constexpr const char* NoMatchingProgramsText = "\nNo Matching Programs Found !";
inline constexpr const char* NoDirectorySelectedText = "\n\nNo Directory Selected !";
inline constexpr const char* NoProgramSelectedText = "\n\nNo Program Selected !";
inline constexpr const char* InvalidDirectoryText = "\n\nInvalid Directory !";
inline constexpr const char* InvalidProgramText = "\n\nInvalid Program !";

// The rows the search lists show at a time, and the viewer.
inline constexpr int SearchListRows = 17;
inline constexpr int ViewerRows = 23;

// One row of the search result: a program (name without extension) and its directory.
struct SearchMatch {
    std::string Program;
    std::string Directory;
    bool operator==(const SearchMatch&) const = default;
};

// Every program ("*.prg") of the first-level directories under DataRoot whose directory name
// contains `directoryText` and whose name contains `programText`, both ignoring case (an
// empty text is in every name), directories and programs each in name order. Programs that
// lie directly in DataRoot are never found; EXSUBS is searched like any other directory.
std::vector<SearchMatch> SearchPrograms(std::string_view directoryText, std::string_view programText);

// The search label: the program text framed as Q" text "Q, then two line feeds and the
// directory text framed the same way; an empty text leaves its part out.
std::string SearchLabelText(std::string_view directoryText, std::string_view programText);

// The largest value of the search scroll bar for that many matches.
int SearchBarMaximum(int matches);

// Where the focus goes after a refused OK or VIEW.
enum class ListFocus { None, Directories, Programs };

struct ChoiceCheck {
    bool Ok = true;
    std::string Message;     // the refusal's message box text
    ListFocus Focus = ListFocus::None;
};

// The checks of the PROGRAMS screen's OK and VIEW, in order: a directory selected, a
// program selected, the trimmed directory of 1 to 32 characters, the trimmed program of 1 to
// 32 characters.
ChoiceCheck CheckListChoice(bool directorySelected, bool programSelected, std::string_view directory,
                            std::string_view program);

// What VIEW shows: the refusal, or the program's lines as read (not trimmed, empty lines
// kept) with the viewer's caption.
struct ProgramView {
    ChoiceCheck Check;
    std::vector<std::string> Lines;
    std::string Caption;
};

// VIEW of the trimmed directory and program: each of 1 to 32 characters and the program file
// present, else the refusal (the focus to the program list); then the file is recorded as the
// last file and read whole.
ProgramView ViewProgram(std::string_view directory, std::string_view program);

// The viewer's top row after a scrolling key (Up, Down, Page Up, Page Down, Home, End) for a
// viewer of `rows` lines: never below 0, never past the last full page. -1 for any other key.
int ViewerTopAfterKey(int16_t keyCode, int top, int rows);

} // namespace cordalis::files
