/*
 * Fills the lists from which a directory, a drive or a program is picked. Both fills clear the
 * list, walk a directory listing, add the entries one by one and leave the selecting to one shared
 * step at the end. Because a sorting list may put an entry anywhere, the position of the entry to
 * be selected is tracked while the others go in.
 */
#include "files/base/program_lists.h"

#include <algorithm>
#include <vector>

#include "files/base/library.h"
#include "platform/drives.h"
#include "platform/file_system.h"
#include "system/paths.h"
#include "system/screen_services.h"
#include "system/utility.h"

namespace cordalis::files {

namespace {

ProgramListsState g_lists;

// The entry that select mode 2 selects: where it went in, kept up to date while later entries
// go in before it (a sorting list).
class KeptEntry {
public:
    // Must be told of each entry in the order of adding. With the kept entry at 2, a later entry
    // that goes in at 1 or 2 pushes it to 3, and one at 4 leaves it alone. A second match takes
    // over from the first.
    void Added(int position, bool kept)
    {
        if (kept) {
            position_ = position;
        } else if (position_ >= 0 && position <= position_) {
            ++position_;
        }
    }
    int Position() const { return position_; }

private:
    int position_ = -1;
};

void ApplySelectMode(ListTarget& list, int16_t selectMode, const KeptEntry& kept)
{
    // This runs after the last entry is in, since a position set earlier could be shifted by a
    // later insert. A mode outside the three leaves the selection untouched.
    switch (selectMode) {
    case SelectNone: list.SetListIndex(-1); break;
    case SelectFirst: list.SetListIndex(list.ListCount() > 0 ? 0 : -1); break;
    case SelectKept: list.SetListIndex(kept.Position()); break;
    default: break;
    }
}

bool NeverListed(const std::string& upperName)
{
    return upperName == "." || upperName == ".." || upperName == "EXSUBS";
}

// The drive that holds the installation: its letter is the installation root's, or the
// installation root lies under its mount point.
bool HoldsInstallation(const platform::DriveEntry& drive, const std::string& upperDrive)
{
    const std::string& root = sys::Paths().InstallRoot;
    if (sys::UpperCase(root.substr(0, 2)) == upperDrive) return true;
    const std::string& mount = drive.mountPoint;
    // An empty mount point has to be ruled out first: comparing zero characters gives equality, so
    // such a drive would count as holding the installation.
    return !mount.empty() && platform::DirectoryPath(root).compare(0, mount.size(), mount) == 0;
}

void AddDriveEntries(ListTarget& list, const std::string& upperName, bool keepName, KeptEntry& kept)
{
    // Works on a copy, so the sorting leaves the platform's own drive list in its order.
    std::vector<platform::DriveEntry> drives = platform::Drives().drives;
    std::stable_sort(drives.begin(), drives.end(),
                     [](const platform::DriveEntry& a, const platform::DriveEntry& b) { return a.letter < b.letter; });
    for (const platform::DriveEntry& drive : drives) {
        const char letter = sys::UpperCase(std::string(1, drive.letter))[0];
        const std::string upperDrive = std::string(1, letter) + ":";
        const bool floppy = letter == 'A' || letter == 'B';
        // Drives A and B skip the letter, installation and kind checks below.
        if (!floppy) {
            if (letter < 'C' || letter > 'Z') continue;
            if (HoldsInstallation(drive, upperDrive)) continue;
            // Only removable drives are offered; fixed, network, CD and RAM drives are not.
            if (drive.kind != "REMOVABLE") continue;
        }
        // An entry text such as "E: [Removable Drive]" matches drive E through its first two
        // characters.
        const bool matches = upperName.substr(0, 2) == upperDrive;
        if (matches && !keepName) continue;
        kept.Added(list.AddItem(DriveEntryText(letter)), matches);
    }
}

} // namespace

ProgramListsState& ProgramLists()
{
    return g_lists;
}

void ResetProgramLists()
{
    g_lists = ProgramListsState();
}

std::string DriveEntryText(char letter)
{
    // The letter alone decides the text: 'b' gives "B: [Floppy Disk]" and 'e' gives "E: [Removable
    // Drive]".
    const char upper = sys::UpperCase(std::string(1, letter))[0];
    const bool floppy = upper == 'A' || upper == 'B';
    return std::string(1, upper) + ":" + (floppy ? " [Floppy Disk]" : " [Removable Drive]");
}

void FillDirectoryList(ListTarget& list, std::string_view name, bool withDrives, bool keepName,
                       int16_t selectMode)
{
    list.Clear();
    KeptEntry kept;
    const auto directories =
        platform::ListDirectory(sys::Paths().DataRoot, "*", platform::EntryKind::Directory);
    if (!directories || directories->empty()) return;

    const std::string upperName = sys::UpperCase(name);
    for (const platform::DirEntry& entry : *directories) {
        const std::string upper = sys::UpperCase(entry.name);
        if (NeverListed(upper)) continue;
        const bool matches = upper == upperName;
        if (matches && !keepName) continue;
        kept.Added(list.AddItem(entry.name), matches);
    }
    // The drives share the tracker with the directories, so a drive sorted in above the kept
    // directory still moves its position.
    if (withDrives) AddDriveEntries(list, upperName, keepName, kept);
    ApplySelectMode(list, selectMode, kept);
}

void FillProgramList(ListTarget& list, std::string_view directory, std::string_view name, int16_t selectMode)
{
    // Paired with the call at the end; an early return added between them would leave the busy
    // pointer showing.
    sys::MessageBox().SetBusyPointer(true);
    list.Clear();
    const auto programs =
        platform::ListDirectory(sys::DirectoryPrefix(directory), "*.prg", platform::EntryKind::File);
    if (programs && !programs->empty()) {
        KeptEntry kept;
        const std::string upperName = sys::UpperCase(name);
        for (const platform::DirEntry& file : *programs) {
            // The comparison uses the shown text, so `name` has to come without ".prg" to match.
            const std::string entry = sys::StripExtension(file.name);
            kept.Added(list.AddItem(entry), sys::UpperCase(entry) == upperName);
        }
        ApplySelectMode(list, selectMode, kept);
    }
    sys::MessageBox().SetBusyPointer(false);
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{BaseLibraryResets(), &ResetProgramLists};

} // namespace cordalis::files
