/*
 * Finds programs by parts of their names, checks a choice made in the lists, loads a program for
 * viewing and works out scroll positions. Nothing is kept between calls: selections, texts and the
 * top row come in as arguments, and results go back by value. A refused choice comes back as a
 * ChoiceCheck holding the message and the list to focus, so the caller tests Ok before it uses
 * anything else.
 */
#include "files/program_search.h"

#include <algorithm>

#include "files/base/operator_names.h"
#include "platform/file_system.h"
#include "platform/text_file.h"
#include "system/paths.h"
#include "system/utility.h"

namespace cordalis::files {

namespace {

// The scrolling keys of the viewer, as 16-bit key codes.
enum : int16_t { KeyPageUp = 33, KeyPageDown = 34, KeyEnd = 35, KeyHome = 36, KeyUp = 38, KeyDown = 40 };

// Both sides are upper-cased before the search; an empty text is found at position 0 and so
// matches every name.
bool ContainsIgnoringCase(std::string_view name, std::string_view text)
{
    return sys::UpperCase(name).find(sys::UpperCase(text)) != std::string::npos;
}

std::string Framed(std::string_view text)
{
    return "\" " + std::string(text) + " \"";
}

bool NameLengthFits(const std::string& name)
{
    return !name.empty() && name.size() <= MaxNameLength;
}

ChoiceCheck Refused(const char* message, ListFocus focus)
{
    return ChoiceCheck{false, message, focus};
}

} // namespace

std::vector<SearchMatch> SearchPrograms(std::string_view directoryText, std::string_view programText)
{
    std::vector<SearchMatch> matches;
    const auto directories =
        platform::ListDirectory(sys::Paths().DataRoot, "*", platform::EntryKind::Directory);
    // A root that cannot be listed gives the same empty result as a search without matches, while
    // a program directory that fails below is skipped and the rest are still searched.
    if (!directories) return matches;
    for (const platform::DirEntry& directory : *directories) {
        const std::string name = sys::FileNameOfPath(directory.name);
        if (name == "." || name == ".." || !ContainsIgnoringCase(name, directoryText)) continue;
        const auto programs =
            platform::ListDirectory(sys::DirectoryPrefix(name), "*.prg", platform::EntryKind::File);
        if (!programs) continue;
        for (const platform::DirEntry& file : *programs) {
            // The extension goes before the comparison, otherwise a search for "prg" would match
            // every file.
            std::string program = sys::StripExtension(file.name);
            if (ContainsIgnoringCase(program, programText)) matches.push_back({std::move(program), name});
        }
    }
    return matches;
}

std::string SearchLabelText(std::string_view directoryText, std::string_view programText)
{
    std::string label;
    if (!programText.empty()) label = Framed(programText);
    // The line feeds are added even when there is no program text, so the directory keeps its
    // place two lines down.
    if (!directoryText.empty()) label += "\n\n" + Framed(directoryText);
    return label;
}

int SearchBarMaximum(int matches)
{
    // The value is the highest first row that still fills the list: 20 matches give 3, and 17 or
    // fewer give 0.
    return std::max(0, matches - SearchListRows);
}

ChoiceCheck CheckListChoice(bool directorySelected, bool programSelected, std::string_view directory,
                            std::string_view program)
{
    // The first failing check decides message and focus, so the selection tests must precede the
    // name tests; trimming serves the length test only.
    if (!directorySelected) return Refused(NoDirectorySelectedText, ListFocus::Directories);
    if (!programSelected) return Refused(NoProgramSelectedText, ListFocus::Programs);
    if (!NameLengthFits(sys::Trim(directory))) return Refused(InvalidDirectoryText, ListFocus::Directories);
    if (!NameLengthFits(sys::Trim(program))) return Refused(InvalidProgramText, ListFocus::Programs);
    return {};
}

ProgramView ViewProgram(std::string_view directory, std::string_view program)
{
    ProgramView view;
    const std::string dir = sys::Trim(directory);
    const std::string prog = sys::Trim(program);
    if (!NameLengthFits(dir)) {
        view.Check = Refused(InvalidDirectoryText, ListFocus::Programs);
        return view;
    }
    const std::string path = sys::DirectoryPrefix(dir) + prog + ".prg";
    // The length test comes first, so an empty or overlong program name is refused without looking
    // for the file.
    if (!NameLengthFits(prog) || !platform::FileExists(path)) {
        view.Check = Refused(InvalidProgramText, ListFocus::Programs);
        return view;
    }
    // Recorded before the read, so the path stays the last file even when reading fails.
    sys::RecordLastFile(path);
    auto lines = platform::ReadTextLines(path);
    // A program that is there but cannot be read (taken away meanwhile, no rights) is as
    // good as missing to the operator.
    if (!lines) {
        view.Check = Refused(InvalidProgramText, ListFocus::Programs);
        return view;
    }
    view.Lines = std::move(*lines);
    view.Caption = " " + prog + " ";
    return view;
}

int ViewerTopAfterKey(int16_t keyCode, int top, int rows)
{
    // Top row of the last full page: 50 rows give 27, and a text shorter than the viewer gives 0.
    const int last = std::max(0, rows - ViewerRows);
    const auto clamp = [last](int t) { return std::clamp(t, 0, last); };
    switch (keyCode) {
    // Up and Page Up are limited only at 0 and rely on the top passed in being within range.
    case KeyUp: return std::max(0, top - 1);
    case KeyDown: return clamp(top + 1);
    case KeyPageUp: return std::max(0, top - (ViewerRows - 1));
    // A page moves 22 rows, keeping one row of the old page in sight; from top 10 of 50 rows, 32
    // is cut to 27.
    case KeyPageDown: return clamp(top + (ViewerRows - 1));
    case KeyHome: return 0;
    case KeyEnd: return last;
    // No valid top is negative, so the caller can tell an unhandled key from a move to row 0.
    default: return -1;
    }
}

} // namespace cordalis::files
