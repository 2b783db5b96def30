#pragma once
// Sub-programs of a part program: the sections from a line "S n" to the next "M02", split
// out of the program text into numbered .sub files of the slot's sub-program directory, and
// the stack of levels that the interpreter reads them through (calls "G98 S n A a" and "Q n",
// returns at M02, at the end of the file, at ABORT and at M30).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/file_result.h"
#include "platform/text_file.h"
#include "processing/interpreter_state.h"

namespace cordalis::processing {

// directory & n & ".sub".
std::string SubProgramFilePath(const std::string& directory, int16_t number);

// Deletes every .sub file of the directory (those of an earlier program), then writes one file
// per section of the program text: the section's lines trimmed, comments kept, from its
// "S n" line to the line whose code holds "M02". A section whose number cannot be read is not
// written. The sections stay in the program text as well. Every write is checked, the close
// included: on the first failure no .sub file is left (a short one would let a call run half
// a sub-program) and the failure comes back. A program text that cannot be read writes nothing
// and is no failure here: the interpreter reports it when it opens the text.
platform::Status SplitSubPrograms(const std::string& programTextPath, const std::string& directory);
// The same from the program text in memory; with `files`, the text of each file written is
// put there by its path, so that the pass reads its sub-programs without going back to the disk.
// Without `toFiles` the texts are only put there and the disk is left alone.
platform::Status SplitSubPrograms(platform::TextReader program, const std::string& directory,
                                  std::map<std::string, platform::TextReader>* files = nullptr,
                                  bool toFiles = true);

// Opens a file for a level from its start (breadcrumb first); its line counter starts at 0.
// False when the file cannot be opened.
bool OpenLevelFile(SubProgramLevel& level, const std::string& path);

// Opens the file of the current level from its start (the program text at level 0),
// recording it as the breadcrumb first; its line counter starts again at 0. False when the
// file cannot be opened.
bool RewindCurrentLevel();

// G98 S n [A a]: the line's own coordinates move the position first, which becomes the
// sub-program's origin; A turns its coordinates. A missing file, a number that cannot be
// read or a 65th level ends the pass with a critical message.
void CallSubProgramS(const LineCode& code);
// Q n: the same without rotation.
void CallSubProgramQ(const LineCode& code);

// Ends the running repetition of the current sub-program level: the file is read again while
// repetitions are left, else the calling level goes on after its call. The jump state is
// cleared and the position stays where the sub-program left it. A section starts its search
// again and sets P0 to the repetitions left.
void EndRepetition();
// Leaves the current level with the repetitions it had left.
void EndAllRepetitions();

// Section n of a section file begins at block N(n x 1000), a 16-bit block number.
inline constexpr int16_t MaxSectionNumber = 32;
inline constexpr int16_t SectionBlockStep = 1000;

// G68, G69 S n [Q q] of the restart's section file: the line's own coordinates move the
// position first; the section is searched from the file's start and repeated q times (P0 the
// repetitions left). A number outside 0 to 32, a missing file or a 65th level ends the pass
// with a critical message.
void EnterSection(const LineCode& code, const std::string& sectionFile);
// Searches the level's file for the first block of its section; `code` is the line that
// started the search.
void SeekSection(const SubProgramLevel& level, std::string_view code);

} // namespace cordalis::processing
