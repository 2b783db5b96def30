// The directory and program lists: which directories, drives and programs are listed, in
// which order, and what each select mode selects; and the list controls of the screens as
// the fills see them.
#include "screens/gui_test_support.h"

#include "files/list_controls.h"
#include "files/base/program_lists.h"

#include <QSignalSpy>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/drives.h"
#include "support/test_dir.h"
#include "system/paths.h"
#include "system/screen_services.h"

namespace cordalis::files {
namespace {

namespace fs = std::filesystem;

// A list as the fills see it; optionally it sorts its entries in reverse, so that entries
// go in before the ones already there.
class VectorList : public ListTarget {
public:
    // With reverseSorted the list keeps descending order; otherwise entries stay in the order they
    // were added.
    explicit VectorList(bool reverseSorted = false) : reverseSorted_(reverseSorted) {}
    std::vector<std::string> entries;
    // -1 means that nothing is selected.
    int index = -1;
    // Counts selections made through SetListIndex with a real position. Clearing the selection, or
    // moving it along in AddItem, does not count.
    int clicks = 0;

    void Clear() override
    {
        entries.clear();
        index = -1;
    }
    // Returns where the entry ended up, which in a sorting list need not be the end. In reverse
    // order it goes before the first smaller entry: adding B to {A} returns 0.
    int AddItem(const std::string& entry) override
    {
        auto at = entries.end();
        if (reverseSorted_)
            at = std::find_if(entries.begin(), entries.end(), [&](const std::string& e) { return e < entry; });
        // Taken before the insert, which may invalidate the iterator.
        const int position = static_cast<int>(at - entries.begin());
        entries.insert(at, entry);
        // An entry put at or before the selected one pushes it down, so the index moves along to
        // stay on the same entry: selected 1, insert at 0, now 2.
        if (index >= 0 && position <= index) ++index;
        return position;
    }
    int ListCount() const override { return static_cast<int>(entries.size()); }
    // at() throws on a bad position, so a fill that asks for an entry outside the list fails the
    // test.
    std::string List(int position) const override { return entries.at(static_cast<size_t>(position)); }
    int ListIndex() const override { return index; }
    void SetListIndex(int position) override
    {
        index = position;
        if (position >= 0) ++clicks;
    }
    std::string Selected() const { return index >= 0 ? List(index) : "<none>"; }

private:
    bool reverseSorted_;
};

struct BusyScreens : sys::ScreenServices {
    // Keeps each call in order, so a test can tell that the pointer was switched on and then off
    // again.
    std::vector<bool> busy;
    void SetBusyPointer(bool on) override { busy.push_back(on); }
};

class ProgramListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reset();
        sys::SetScreens(&screens);
        sys::SetInstallRoot(dir.path() + "root/");
        sys::Paths().DataRoot = dir.path() + "programs/";
        fs::create_directories(dir.path() + "root");
        fs::create_directories(dir.path() + "programs");
    }
    // The screens pointer set in SetUp refers to a member of this fixture, so it has to be
    // withdrawn before the fixture is destroyed.
    void TearDown() override { Reset(); }
    // Puts back state shared by the whole process. It runs before and after each test, so neither
    // an earlier test nor this one leaves paths, drives or list state behind.
    static void Reset()
    {
        sys::SetScreens(nullptr);
        sys::ResetPaths();
        platform::ResetDrives();
        ResetProgramLists();
    }
    void MakeDirectories(std::initializer_list<const char*> names)
    {
        for (const char* n : names) fs::create_directories(dir.path() + "programs/" + n);
    }
    void MakeFiles(const std::string& directory, std::initializer_list<const char*> names)
    {
        fs::create_directories(dir.path() + "programs/" + directory);
        for (const char* n : names) test::WriteBytes(dir.path() + "programs/" + directory + "/" + n, "M30\r\n");
    }

    test::TempDir dir;
    BusyScreens screens;
};

TEST_F(ProgramListsTest, DirectoriesAreListedInNameOrderWithoutTheHiddenOnesAndSelectedByMode)
{
    MakeDirectories({"Beta", "alpha", "EXSUBS", "ExSubs2", "exsubs_", "Gamma"});
    fs::create_directories(dir.path() + "programs/Sub/exsubs");   // not under DataRoot itself
    test::WriteBytes(dir.path() + "programs/Loose.prg", "M30\r\n");
    // "ExSubs" in another case is passed over as well.
    fs::rename(dir.path() + "programs/EXSUBS", dir.path() + "programs/exSubs");

    struct Case {
        const char* name;
        bool keep;
        int16_t mode;
        std::vector<std::string> entries;
        std::string selected;
    };
    // The order ignores case: comparing bytes would put "Beta" and "Gamma" before "alpha".
    // "ExSubs2" and "exsubs_" stay, since only the exact name is hidden, and "Sub" is there
    // because creating its subdirectory created it too.
    const std::vector<std::string> all = {"alpha", "Beta", "ExSubs2", "exsubs_", "Gamma", "Sub"};
    // The name is matched ignoring case. With keep false the named directory is left out, so
    // SelectKept finds nothing to select; a name that is not in the list ends the same way.
    const Case cases[] = {
        {"BETA", true, SelectKept, all, "Beta"},
        {"beta", false, SelectKept, {"alpha", "ExSubs2", "exsubs_", "Gamma", "Sub"}, "<none>"},
        {"Gamma", true, SelectNone, all, "<none>"},
        {"", true, SelectFirst, all, "alpha"},
        {"nowhere", true, SelectKept, all, "<none>"},
        {"Beta", true, 7, all, "<none>"},   // another mode leaves the selection as the list has it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
        VectorList list;
        // A leftover, selected entry shows that the fill empties the list first. This is also why
        // mode 7 ends with no selection: clearing has already reset the index to -1.
        list.entries = {"old"};
        list.index = 0;
        FillDirectoryList(list, c.name, false, c.keep, c.mode);
        EXPECT_EQ(list.entries, c.entries);
        EXPECT_EQ(list.Selected(), c.selected);
    }
}

TEST_F(ProgramListsTest, AnEmptyOrMissingProgramsRootListsNothingNotEvenDrives)
{
    platform::Drives().drives = {{'A', "/nonexistent/a/", ""}, {'E', "/nonexistent/e/", "REMOVABLE"}};
    test::WriteBytes(dir.path() + "programs/Only.prg", "M30\r\n");   // a file is no directory
    // The first root exists but holds just a file, the second does not exist. Either way the
    // drives are not listed, although they were asked for.
    for (const std::string& root : {dir.path() + "programs/", dir.path() + "gone/"}) {
        sys::Paths().DataRoot = root;
        VectorList list;
        list.entries = {"old"};
        FillDirectoryList(list, "", true, true, SelectFirst);
        EXPECT_TRUE(list.entries.empty()) << root;
        EXPECT_EQ(list.index, -1);
        // SelectFirst must not select position 0 of an empty list.
        EXPECT_EQ(list.clicks, 0);
    }
}

TEST_F(ProgramListsTest, FloppyAndRemovableDrivesFollowTheDirectoriesButNotTheInstallationsDrive)
{
    MakeDirectories({"Shapes"});
    // Deliberately out of order: the result lists floppies and removable drives by letter, after
    // the directories. F is left out as a fixed drive, and G because the installation root lies
    // below its path.
    platform::Drives().drives = {
        {'H', "/media/h/", "REMOVABLE"},
        {'A', "/media/a/", ""},            // floppies are listed whatever their kind
        {'F', "/media/f/", "FIXED"},
        {'E', "/media/e/", "REMOVABLE"},   // listed even when not ready
        {'G', dir.path(), "REMOVABLE"},    // holds the installation root
        {'B', "/media/b/", "CDROM"},
    };
    VectorList list;
    FillDirectoryList(list, "", true, true, SelectNone);
    EXPECT_EQ(list.entries, (std::vector<std::string>{"Shapes", "A: [Floppy Disk]", "B: [Floppy Disk]",
                                                      "E: [Removable Drive]", "H: [Removable Drive]"}));

    // A name that starts with a drive's letter and colon keeps (or leaves out) that drive.
    FillDirectoryList(list, "a:", true, true, SelectKept);
    EXPECT_EQ(list.Selected(), "A: [Floppy Disk]");
    FillDirectoryList(list, "E: [Removable Drive]", true, false, SelectKept);
    EXPECT_EQ(list.entries, (std::vector<std::string>{"Shapes", "A: [Floppy Disk]", "B: [Floppy Disk]",
                                                      "H: [Removable Drive]"}));
    EXPECT_EQ(list.index, -1);
}

TEST_F(ProgramListsTest, ProgramsAreListedWithoutTheirExtensionAndSelectedIgnoringCase)
{
    // Only the last extension is removed, so "Part.One.prg" is listed as "Part.One". The extension
    // counts in either case, while the .txt and .lsr files are passed over.
    MakeFiles("Work", {"Part.One.prg", "CUT.PRG", "notes.txt", "Part.One.lsr"});
    fs::create_directories(dir.path() + "programs/Work/Folder.prg");   // a directory is no program
    VectorList list;
    FillProgramList(list, "work", "cut", SelectKept);
    EXPECT_EQ(list.entries, (std::vector<std::string>{"CUT", "Part.One"}));
    EXPECT_EQ(list.Selected(), "CUT");
    // The kept entry is selected once; adding entries causes no click.
    EXPECT_EQ(list.clicks, 1);
    EXPECT_EQ(screens.busy, (std::vector<bool>{true, false}));

    FillProgramList(list, "Work", "", SelectFirst);
    EXPECT_EQ(list.Selected(), "CUT");
    FillProgramList(list, "Work", "Part.One", SelectNone);
    EXPECT_EQ(list.index, -1);

    // A missing directory: an empty list, nothing selected, the pointer back to normal.
    screens.busy.clear();
    FillProgramList(list, "Nowhere", "CUT", SelectFirst);
    EXPECT_TRUE(list.entries.empty());
    EXPECT_EQ(list.index, -1);
    EXPECT_EQ(screens.busy, (std::vector<bool>{true, false}));
}

TEST_F(ProgramListsTest, TheKeptEntryIsFoundInAListThatSortsItsEntries)
{
    MakeFiles("Work", {"A.prg", "B.prg", "C.prg", "D.prg"});
    // Later entries move the kept one: if they arrive in name order, B goes in at 0 and is pushed
    // to 2 by C and D. A position remembered from its own insertion would then select D.
    VectorList list(true);   // each entry goes in before the ones already there
    FillProgramList(list, "Work", "b", SelectKept);
    EXPECT_EQ(list.entries, (std::vector<std::string>{"D", "C", "B", "A"}));
    EXPECT_EQ(list.Selected(), "B");
}

TEST(ListControlsTest, TheComboBoxSelectsOnlyWhenToldAndClicksForEverySelectionFromCode)
{
    ComboBox combo;
    QSignalSpy clicks(&combo, &ComboBox::Click);
    combo.AddItem("Shapes");
    combo.AddItem("Production");
    // A plain QComboBox makes the first item added to an empty box its current one; here the index
    // must stay -1 until a fill or the operator selects.
    EXPECT_EQ(combo.ListIndex(), -1) << "adding selects nothing";
    EXPECT_EQ(combo.Text(), "");

    combo.SetListIndex(1);
    EXPECT_EQ(combo.Text(), "Production");
    combo.SetText("typed");
    EXPECT_EQ(combo.ListIndex(), 1) << "the text alone leaves the selection";
    // Index 1 is already current, a case in which QComboBox signals no index change, yet the text
    // must be restored and a click sent. The two clicks counted below are the two SetListIndex(1)
    // calls; SetText adds none.
    combo.SetListIndex(1);
    EXPECT_EQ(combo.Text(), "Production") << "the same entry again puts its text back";
    EXPECT_EQ(clicks.count(), 2);

    combo.SetListIndex(-1);
    EXPECT_EQ(combo.Text(), "");
    combo.Clear();
    EXPECT_EQ(combo.ListCount(), 0);
    EXPECT_EQ(clicks.count(), 2) << "clearing the selection or the list is no click";

    // The operator's choice from the list is a click as well.
    combo.AddItem("Shapes");
    // Qt emits activated when the user picks an item, so emitting it by hand stands for the
    // operator's choice.
    emit combo.activated(0);
    EXPECT_EQ(clicks.count(), 3);
}

TEST(ListControlsTest, TheSortingListBoxKeepsItsSelectionOnTheSameEntry)
{
    ListBox list(nullptr, true);
    QSignalSpy clicks(&list, &ListBox::Click);
    for (const char* name : {"delta", "Bravo", "charlie"}) list.AddItem(name);
    EXPECT_EQ(list.List(0), "Bravo");
    // The sorted order is Bravo, charlie, delta, so this selects "charlie".
    list.SetListIndex(1);
    // "alpha" sorts before "Bravo" because case is ignored, and moves "charlie" from 1 to 2. The
    // selection follows it there without a further click, so the count stays at 1.
    EXPECT_EQ(list.AddItem("alpha"), 0);
    EXPECT_EQ(list.List(list.ListIndex()), "charlie");
    EXPECT_EQ(clicks.count(), 1);
}

} // namespace
} // namespace cordalis::files
