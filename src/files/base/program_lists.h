#pragma once
// The directory and program lists of every screen that lets the operator pick a program
// directory or a part program: the program directories under DataRoot (optionally followed by
// the floppy and removable drives), and the programs ("*.prg") of one directory, shown
// without their extension. After a fill an entry is selected by a select mode.
//
// Selecting an entry from code raises the list's click handler exactly as an operator's click
// does. FillingLists keeps the directory click handlers quiet while their lists are refilled
// from code, so that the directory selected by a fill does not refill the program list and
// undo the program selection just made.
#include <cstdint>
#include <string>
#include <string_view>

namespace cordalis::files {

// A list box or combo box that the fills write into. Positions count from 0.
class ListTarget {
public:
    virtual ~ListTarget() = default;
    virtual void Clear() = 0;
    // Adds an entry and returns the position at which it went in (a sorting list may put it
    // anywhere). Adding leaves the selection as it was.
    virtual int AddItem(const std::string& entry) = 0;
    virtual int ListCount() const = 0;
    virtual std::string List(int position) const = 0;
    // The selected position, -1 when nothing is selected.
    virtual int ListIndex() const = 0;
    // Selects a position (-1: nothing). Selecting an entry raises the list's click handler.
    virtual void SetListIndex(int position) = 0;
};

// Select modes of the fills.
enum : int16_t {
    SelectNone = 0,    // nothing selected
    SelectFirst = 1,   // the first entry (nothing in an empty list)
    SelectKept = 2,    // the entry that matched the name argument (nothing when none did)
};

struct ProgramListsState {
    // Set around the refills of the program screen's opening, the search screen's OK and the
    // program list screen's opening and OK; the directory click handlers return at once while
    // it is set.
    bool FillingLists = false;
};

ProgramListsState& ProgramLists();
void ResetProgramLists();

// The text of a drive entry: "A: [Floppy Disk]" for A and B, "E: [Removable Drive]" for
// removable drives.
std::string DriveEntryText(char letter);

// Fills the list with the program directories under DataRoot in name order, passing over
// "." and ".." and "EXSUBS" in any case, then, with `withDrives`, the floppy drives A and B
// and every removable drive but the one that holds the installation. The directory (or
// drive: its first two characters count) equal to `name` ignoring case is listed only with
// `keepName`, and then becomes the entry that select mode 2 selects. An unreadable or empty
// DataRoot gives an empty list without drive entries and leaves the selection alone.
void FillDirectoryList(ListTarget& list, std::string_view name, bool withDrives, bool keepName,
                       int16_t selectMode);

// Fills the list with the programs of a directory entry (a name under DataRoot, or a drive
// entry), each file "*.prg" in name order shown without its extension. The program equal to
// `name` ignoring case is the entry that select mode 2 selects. A directory that does not
// exist or cannot be read leaves the list empty and nothing selected. The busy pointer shows
// meanwhile.
void FillProgramList(ListTarget& list, std::string_view directory, std::string_view name, int16_t selectMode);

} // namespace cordalis::files
