#pragma once
// The program and directory operations of the file handling screens, without a window: the
// checks, questions, refusals and results of DELETE, RENAME, COPY AS, MOVE TO and COPY TO of
// programs and of CREATE, DELETE and RENAME of program directories. The screens read their
// controls into a choice and run one of these; questions and messages go to the operator
// through the screen services' message box.
//
// A program is never lost: its files are first copied into hidden temporary files of the
// target directory and read back against their sources; only then is the target's name
// cleared, the copies renamed into place and, for RENAME and MOVE TO, the source deleted. A
// program's family (the files of its name) is found by comparing names in code, never by a
// pattern made from a name, and deletions never follow a symbolic link.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_result.h"

namespace cordalis::files {

// FileOperation values: the program buttons of the file handling menu.
enum : int16_t { FileDelete = 1, FileRename = 2, FileCopyAs = 3, FileMoveTo = 4, FileCopyTo = 5 };
// DirectoryOperation values: the directory buttons of the menu.
enum : int16_t { DirectoryCreate = 1, DirectoryDelete = 2, DirectoryRename = 3 };

// The hand-over between the file handling menu and the screens it opens.
struct FileHandlingState {
    int16_t FileOperation = 0;       // 0 none, else a File... value
    int16_t DirectoryOperation = 0;  // 0 none, else a Directory... value
    bool LastAnswer = false;         // the answer to the last question asked here
};

FileHandlingState& FileHandling();
void ResetFileHandling();

// What the operation screen does after OK.
enum class AfterOk { Stay, Close };

// The program file operations screen's state at OK.
struct ProgramChoice {
    std::string Source;                     // the text of the source directory list
    std::optional<std::string> Destination; // the current entry of the destination list
    std::vector<std::string> Selected;      // the entries picked in the multiple-choice list, in list order
    std::optional<std::string> Current;     // the current entry of the single-choice list
    std::string NewName;                    // the name box
};

// OK of the program file operations screen for `operation` (1 to 5; any other value closes).
// Every OK first deletes RootPath's Temp.* files.
AfterOk RunProgramOperation(int16_t operation, const ProgramChoice& choice);

// The directory operations screen's state at OK.
struct DirectoryChoice {
    std::optional<std::string> Selected;  // the current entry of the directory list
    std::string NewName;                  // the name box
};

// OK of the directory operations screen for `operation` (1 to 3; any other value closes).
AfterOk RunDirectoryOperation(int16_t operation, const DirectoryChoice& choice);

// Writes the program `name` of directory `from` as `newName` in directory `to`: its ".prg" and,
// when there is one, its ".stg" copied and checked, then every file of `newName` in `to`
// replaced by the copies, then (with `move`) every file of `name` in `from` deleted. On a
// failure before the copies are in place nothing has changed. Directories end in "/".
platform::Status WriteProgram(const std::string& from, const std::string& name, const std::string& to,
                              const std::string& newName, bool move);

} // namespace cordalis::files
