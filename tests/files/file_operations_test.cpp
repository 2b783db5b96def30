// The program and directory operations without a window: each operation with its questions
// answered both ways, the overwrite questions, the refusals, a case-only rename, names that a
// pattern would misread, copies that fail half way, two names of one directory, drives that
// are not ready, and directories holding symbolic links.
#include "file_handling_fixture.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/file_family.h"
#include "support/file_size_limit.h"

namespace cordalis::files {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using test::WriteBytes;

// Each helper fills in the choice an operation takes and returns its AfterOk, so a test reads as
// operation, operands and outcome. Steps within one test share the box and the directories: texts
// pile up until cleared, and Answer replaces whatever is left of the previous script.
class FileOperationsTest : public test::FileHandlingTest {
protected:
    // For operations on a list of picked programs. Without a destination the choice says that none
    // was picked, which MOVE TO and COPY TO must refuse.
    AfterOk Programs(int16_t operation, const std::string& source, Strings selected,
                     std::optional<std::string> destination = std::nullopt)
    {
        ProgramChoice choice;
        choice.Source = source;
        choice.Selected = std::move(selected);
        choice.Destination = std::move(destination);
        return RunProgramOperation(operation, choice);
    }
    // For operations on the current program, which goes in Current; Selected is left unset.
    AfterOk Single(int16_t operation, const std::string& source, const std::string& current, const std::string& newName)
    {
        ProgramChoice choice;
        choice.Source = source;
        choice.Current = current;
        choice.NewName = newName;
        return RunProgramOperation(operation, choice);
    }
    // An absent `selected` means that no directory is picked; CREATE works without one.
    AfterOk Directory(int16_t operation, std::optional<std::string> selected, const std::string& newName = "")
    {
        return RunDirectoryOperation(operation, DirectoryChoice{std::move(selected), newName});
    }
    // A program with its whole family: .prg, .stg, .inf, .rpt and .lsr, each naming itself.
    void PutFamily(const std::string& dir, const std::string& name)
    {
        // The content names the file it was written to, so a later read shows where a file came
        // from: "A.prg data" found in B.prg proves that A's program took B's place.
        for (const char* ext : {".prg", ".stg", ".inf", ".rpt", ".lsr"})
            Put(dir + "/" + name + ext, name + ext + " data\r\n");
    }
};

TEST_F(FileOperationsTest, DeleteAsksNamesOrCountsAndTakesTheFamilyButItsLaserFile)
{
    // Four programs of five files each; the three steps below work on the same twenty files.
    for (const char* name : {"A", "B", "C", "D"}) PutFamily("PROGS", name);

    // Nothing picked: refused, the screen stays.
    EXPECT_EQ(Programs(FileDelete, "PROGS", {}), AfterOk::Stay);
    // The whole list is compared, here and below, so an extra question or message fails the test
    // as well as a wrong text.
    EXPECT_EQ(box.texts, Strings{"\n\nNo Programs Selected !"});

    // One program, CANCEL: nothing is deleted and the screen closes.
    box.texts.clear();
    Answer({false});
    EXPECT_EQ(Programs(FileDelete, "PROGS", {"D"}), AfterOk::Close);
    EXPECT_EQ(box.texts, Strings{"\n\nDelete \"D\" !"});
    // `sets` is not cleared along with `texts`, so it still holds the OK box of the refusal ahead
    // of the CANCEL/OK box of the question.
    EXPECT_EQ(box.sets, (std::vector<int16_t>{sys::ButtonsOk, sys::ButtonsCancelOk}));
    EXPECT_TRUE(FileHandling().LastAnswer == false);
    EXPECT_TRUE(Has("PROGS/D.prg"));

    // Three programs, OK.
    box.texts.clear();
    // One answer covers all three programs, and the closing count takes none from the script.
    Answer({true});
    EXPECT_EQ(Programs(FileDelete, "PROGS", {"A", "B", "C"}), AfterOk::Close);
    EXPECT_EQ(box.texts, (Strings{"\n\nDelete 3 Programs !", "\n\n3 Programs Deleted !"}));
    // Each deleted program leaves its .lsr file behind, and D, spared by the CANCEL above, still
    // has all five: 3 + 5 = 8 entries.
    EXPECT_EQ(Listing("PROGS"), (Strings{"A.lsr", "B.lsr", "C.lsr", "D.inf", "D.lsr", "D.prg", "D.rpt", "D.stg"}));
}

TEST_F(FileOperationsTest, RenameAsksAndOverwritesOnlyWhenTold)
{
    PutFamily("PROGS", "A");
    PutFamily("PROGS", "B");

    // CANCEL on the first question, then on the overwrite question: nothing changes.
    for (std::initializer_list<bool> answers : {std::initializer_list<bool>{false}, {true, false}}) {
        box.texts.clear();
        Answer(answers);
        EXPECT_EQ(Single(FileRename, "PROGS", "A", "B"), AfterOk::Close);
        // Two programs of five files. The count alone would miss an overwritten B, hence the look
        // at its content.
        EXPECT_EQ(Listing("PROGS").size(), 10u);
        EXPECT_EQ(Get("PROGS/B.prg"), "B.prg data\r\n");
    }
    // Each round clears the texts first, so these are the ones of the second round, {true, false},
    // which got as far as the overwrite question.
    EXPECT_EQ(box.texts, (Strings{"\nRename \"A\"\nAs \"B\" ?", "\"B\"\nAlready Exists !\n\nOverwrite It ?"}));

    // OK twice: every file of B goes, A's program and settings become B's, A's other files go.
    box.texts.clear();
    Answer({true, true});
    EXPECT_EQ(Single(FileRename, "PROGS", "A", "B"), AfterOk::Close);
    EXPECT_EQ(box.texts.back(), "\n\n1 Program Renamed !");
    // Unlike a delete, a rename spares no .lsr file: of the ten files just the .prg and .stg
    // remain, under the new name.
    EXPECT_EQ(Listing("PROGS"), (Strings{"B.prg", "B.stg"}));
    EXPECT_EQ(Get("PROGS/B.prg"), "A.prg data\r\n");
    EXPECT_EQ(Get("PROGS/B.stg"), "A.stg data\r\n");
}

TEST_F(FileOperationsTest, ACaseOnlyRenameKeepsTheProgramAndTouchesNoOtherProgram)
{
    PutFamily("PROGS", "abc");
    // Names that begin like it are other programs.
    Put("PROGS/abc.x.prg", "other\r\n");
    // "abcd" shares the beginning and "abc.x" even the dot after it, so matching by prefix, or by
    // the text before the first dot, would take one of them for a file of "abc".
    Put("PROGS/abcd.prg", "other\r\n");
    WriteBytes(root + "Temp.prg", "left over\r\n");

    // A single OK is enough. Were the overwrite question asked, the used-up script would answer
    // CANCEL and the rename would not happen.
    Answer({true});
    EXPECT_EQ(Single(FileRename, "PROGS", "abc", "ABC"), AfterOk::Close);
    // No overwrite question: the name is its own.
    EXPECT_EQ(box.texts, (Strings{"\nRename \"abc\"\nAs \"ABC\" ?", "\n\n1 Program Renamed !"}));
    // The listing is sorted by byte value, so capitals come before small letters. The .inf, .rpt
    // and .lsr files of "abc" go, as in any other rename.
    EXPECT_EQ(Listing("PROGS"), (Strings{"ABC.prg", "ABC.stg", "abc.x.prg", "abcd.prg"}));
    EXPECT_EQ(Get("PROGS/ABC.prg"), "abc.prg data\r\n");
    EXPECT_EQ(Get("PROGS/ABC.stg"), "abc.stg data\r\n");
    // The installation root's temporary files are cleared at every OK.
    EXPECT_FALSE(fs::exists(root + "Temp.prg"));
}

TEST_F(FileOperationsTest, ANameHoldingAStarStandsOnlyForItself)
{
    // Read as a pattern, "A*" would also take in A.prg and the whole family of AB.
    PutFamily("PROGS", "A*");
    PutFamily("PROGS", "AB");
    Put("PROGS/A.prg", "A\r\n");

    Answer({true});
    EXPECT_EQ(Single(FileRename, "PROGS", "A*", "C"), AfterOk::Close);
    // The rename left C.prg and C.stg, and this delete removes them. What the listing then shows
    // are the programs that neither step may touch.
    Answer({true});
    EXPECT_EQ(Programs(FileDelete, "PROGS", {"C"}), AfterOk::Close);
    EXPECT_EQ(Listing("PROGS"), (Strings{"A.prg", "AB.inf", "AB.lsr", "AB.prg", "AB.rpt", "AB.stg"}));
    EXPECT_FALSE(platform::BelongsToName("AB.prg", "A*"));
    // The star is compared as a plain character, while letters match in either case.
    EXPECT_TRUE(platform::BelongsToName("a*.PRG", "A*"));
}

TEST_F(FileOperationsTest, NewNamesThatAreNoSingleNameAreRefusedBeforeAnyQuestion)
{
    Put("PROGS/A.prg", "A\r\n");
    // In order: empty, blanks alone, 33 characters, the two dot names, a slash, a backslash (which
    // a Linux file name could hold), and two control characters.
    const Strings bad = {"", "   ", std::string(33, 'N'), ".", "..", "a/b", "..\\x", std::string("x\x01y"),
                         std::string("x\ty")};
    // No answers are scripted. A question would be recorded in `texts` and break the comparison
    // with the single refusal.
    for (const std::string& name : bad) {
        for (int16_t operation : {FileRename, FileCopyAs}) {
            box.texts.clear();
            EXPECT_EQ(Single(operation, "PROGS", "A", name), AfterOk::Stay) << name;
            EXPECT_EQ(box.texts, Strings{"\n\nInvalid Program Name !"}) << name;
        }
        // JOBS is selected and exists, so the new name is the sole ground for refusal.
        for (int16_t operation : {DirectoryCreate, DirectoryRename}) {
            box.texts.clear();
            EXPECT_EQ(Directory(operation, "JOBS", name), AfterOk::Stay) << name;
            EXPECT_EQ(box.texts, Strings{"\n\nInvalid Directory Name !"}) << name;
        }
    }
    // COPY AS onto its own name, in any case.
    for (const char* name : {"A", "a"}) {
        // A program may be renamed to its own name in another case, but a copy needs a second
        // name, and "a" counts as the same name as "A".
        box.texts.clear();
        EXPECT_EQ(Single(FileCopyAs, "PROGS", "A", name), AfterOk::Stay);
        EXPECT_EQ(box.texts, Strings{"\n\nInvalid Program Name !"});
    }
    // Nothing current in the list.
    box.texts.clear();
    // The choice has no new name either, so this also shows that the missing program is reported
    // ahead of an invalid name.
    EXPECT_EQ(Programs(FileRename, "PROGS", {}), AfterOk::Stay);
    EXPECT_EQ(box.texts, Strings{"\n\nNo Programs Selected !"});
    EXPECT_EQ(Listing("PROGS"), Strings{"A.prg"});
    EXPECT_EQ(Listing("JOBS"), Strings{});
}

TEST_F(FileOperationsTest, CopyAsWritesTheProgramAndItsSettingsUnderTheNewName)
{
    PutFamily("PROGS", "A");
    // B starts with an .inf and no .stg, so its two files differ from the two that a copy brings
    // and the listing can tell old from new.
    Put("PROGS/B.prg", "old B\r\n");
    Put("PROGS/B.inf", "old B\r\n");

    // OK to the copy, CANCEL to the overwrite: B must keep its old content.
    Answer({true, false});
    EXPECT_EQ(Single(FileCopyAs, "PROGS", "A", "B"), AfterOk::Close);
    EXPECT_EQ(Get("PROGS/B.prg"), "old B\r\n");

    box.texts.clear();
    Answer({true, true});
    EXPECT_EQ(Single(FileCopyAs, "PROGS", "A", "B"), AfterOk::Close);
    EXPECT_EQ(box.texts, (Strings{"\nCopy \"A\"\nAs \"B\" ?", "\"B\"\nAlready Exists !\n\nOverwrite It ?",
                                  "\n\n1 Program Copied !"}));
    // B.inf belonged to the replaced program and goes with it. The copy brings a .prg and a .stg,
    // while A keeps all five files.
    EXPECT_EQ(Listing("PROGS"), (Strings{"A.inf", "A.lsr", "A.prg", "A.rpt", "A.stg", "B.prg", "B.stg"}));
    EXPECT_EQ(Get("PROGS/B.prg"), "A.prg data\r\n");
}

TEST_F(FileOperationsTest, MoveToSkipsADeclinedOverwriteAndCountsWhatMoved)
{
    for (const char* name : {"A", "B", "C"}) PutFamily("PROGS", name);
    // A lone .prg is enough to make the name B taken in JOBS; A and C are free there.
    Put("JOBS/B.prg", "JOBS B\r\n");

    // CANCEL on the question: nothing moves.
    Answer({false});
    EXPECT_EQ(Programs(FileMoveTo, "PROGS", {"A", "B", "C"}, "JOBS"), AfterOk::Close);
    EXPECT_EQ(Listing("PROGS").size(), 15u);

    box.texts.clear();
    // The first answer is for the move as a whole, the second for B. A and C raise no question, so
    // two answers serve three programs.
    Answer({true, false});
    EXPECT_EQ(Programs(FileMoveTo, "PROGS", {"A", "B", "C"}, "JOBS"), AfterOk::Close);
    EXPECT_EQ(box.texts, (Strings{"\nMove 3 Programs\nTo \"JOBS\" !", "\"B\"\nAlready Exists !\n\nOverwrite It ?",
                                  "\n\n2 Programs Moved !"}));
    // Declining the overwrite leaves the whole family of B in place, not just its program file. Of
    // A and C nothing stays in PROGS, though only their .prg and .stg files reach JOBS.
    EXPECT_EQ(Listing("PROGS"), (Strings{"B.inf", "B.lsr", "B.prg", "B.rpt", "B.stg"}));
    EXPECT_EQ(Listing("JOBS"), (Strings{"A.prg", "A.stg", "B.prg", "C.prg", "C.stg"}));
    EXPECT_EQ(Get("JOBS/C.prg"), "C.prg data\r\n");
    EXPECT_EQ(Get("JOBS/B.prg"), "JOBS B\r\n");
}

TEST_F(FileOperationsTest, CopyToLeavesTheSourceAndSaysWhenNothingWasCopied)
{
    PutFamily("PROGS", "A");
    Put("TEST/A.prg", "TEST A\r\n");

    // The copy is confirmed but its one program is declined. The closing message then says "No"
    // instead of a count of 0, and the screen closes as after a success.
    Answer({true, false});
    EXPECT_EQ(Programs(FileCopyTo, "PROGS", {"A"}, "TEST"), AfterOk::Close);
    EXPECT_EQ(box.texts, (Strings{"\nCopy \"A\"\nTo \"TEST\" !", "\"A\"\nAlready Exists !\n\nOverwrite It ?",
                                  "\n\nNo Programs Copied !"}));
    EXPECT_EQ(Get("TEST/A.prg"), "TEST A\r\n");

    box.texts.clear();
    Answer({true, true});
    EXPECT_EQ(Programs(FileCopyTo, "PROGS", {"A"}, "TEST"), AfterOk::Close);
    EXPECT_EQ(box.texts.back(), "\n\n1 Program Copied !");
    // The source keeps its five files; the target receives the .prg and .stg.
    EXPECT_EQ(Listing("PROGS").size(), 5u);
    EXPECT_EQ(Listing("TEST"), (Strings{"A.prg", "A.stg"}));
    EXPECT_EQ(Get("TEST/A.prg"), "A.prg data\r\n");
}

TEST_F(FileOperationsTest, MoveAndCopyRefuseBeforeAnythingChanges)
{
    PutFamily("PROGS", "A");
    // Another name of PROGS under the programs root.
    fs::create_directory_symlink(programs + "PROGS", programs + "ALIAS");

    // One refusal per row: the operands and the one text expected. PROGS appears as itself,
    // through the link and in small letters. Comparing names would miss "ALIAS", and asking the
    // file system would miss "progs" where case counts.
    struct Case {
        int16_t operation;
        Strings selected;
        std::optional<std::string> destination;
        const char* text;
    } cases[] = {
        {FileMoveTo, {}, "JOBS", "\n\nNo Programs Selected !"},
        {FileMoveTo, {"A"}, std::nullopt, "\n\nNo Destination Selected !"},
        {FileMoveTo, {"A"}, "PROGS", "\n\nOriginal & Destination Directories Are The Same !"},
        {FileMoveTo, {"A"}, "ALIAS", "\n\nOriginal & Destination Directories Are The Same !"},
        {FileMoveTo, {"A"}, "progs", "\n\nOriginal & Destination Directories Are The Same !"},
        {FileCopyTo, {"A"}, "ALIAS", "\n\nOriginal & Destination Directories Are The Same !"},
    };
    for (const Case& c : cases) {
        box.texts.clear();
        // Two OKs lie ready on purpose: if a question did come up it would be confirmed, and the
        // files would change instead of being saved by a default CANCEL.
        Answer({true, true});
        EXPECT_EQ(Programs(c.operation, "PROGS", c.selected, c.destination), AfterOk::Stay) << c.text;
        EXPECT_EQ(box.texts, Strings{c.text});
    }
    EXPECT_EQ(Listing("PROGS"), (Strings{"A.inf", "A.lsr", "A.prg", "A.rpt", "A.stg"}));
}

TEST_F(FileOperationsTest, ADriveThatIsNotReadyIsTestedOnceMoreAfterTheMessage)
{
    PutFamily("PROGS", "A");
    const std::string stick = dir.path() + "stick/";
    fs::create_directories(stick);
    // The table ties the letter E: to a plain directory, which stands in for the removable disc.
    WriteBytes(root + "Drives.cfg", "E: " + stick + " REMOVABLE\r\n");
    ASSERT_TRUE(platform::LoadDriveTable(root));
    bool mounted = false;
    // The hook reads `mounted` by reference, so changing the flag later changes what the next
    // drive test finds. The variable must outlive every call of the hook.
    platform::Drives().isMounted = [&mounted](const std::string&) { return mounted; };
    const std::string drive = "E: [Removable Drive]";

    // Still not ready after the message: the screen stays and nothing has changed.
    Answer({true});
    EXPECT_EQ(Programs(FileMoveTo, "PROGS", {"A"}, drive), AfterOk::Stay);
    // The question comes before the drive is tested, so the operator has already confirmed when
    // the message appears.
    EXPECT_EQ(box.texts, (Strings{"\nMove \"A\"\nTo \"E: [Removable Drive]\" !", "\n\nDisc Not Ready !"}));
    EXPECT_EQ(Listing("PROGS").size(), 5u);

    // The disc goes in while the message shows: the move goes on.
    box.texts.clear();
    // The box calls this after recording the text and before returning. The flag is therefore set
    // in time for the second test, but was still false at the first, which is what brought the
    // message up.
    box.whileShowing = [&] {
        if (box.texts.back() == "\n\nDisc Not Ready !") mounted = true;
    };
    Answer({true});
    EXPECT_EQ(Programs(FileMoveTo, "PROGS", {"A"}, drive), AfterOk::Close);
    EXPECT_EQ(box.texts.back(), "\n\n1 Program Moved !");
    // The source is empty although just the .prg and .stg are checked on the disc: a move drops
    // the other files of the family.
    EXPECT_EQ(Listing("PROGS"), (Strings{}));
    EXPECT_EQ(test::ReadBytes(stick + "A.prg"), "A.prg data\r\n");
    EXPECT_TRUE(fs::exists(stick + "A.stg"));
}

TEST_F(FileOperationsTest, ACopyThatFailsHalfWayKeepsTheSourceAndLeavesNoPartOfIt)
{
    // 200000 bytes exceed the limit of 65536 set below, so the write of BIG breaks off part way.
    // SMALL would fit.
    const std::string big(200000, 'G');
    Put("PROGS/BIG.prg", big);
    Put("PROGS/BIG.inf", "info\r\n");
    Put("PROGS/SMALL.prg", "small\r\n");
    Put("JOBS/BIG.prg", "old BIG\r\n");

    // Both operations run on the same files, which works because a failed move must leave
    // everything as it was for the copy that follows.
    for (int16_t operation : {FileMoveTo, FileCopyTo}) {
        box.texts.clear();
        Answer({true, true});
        {
            // The inner block ends the limit's lifetime before the results are checked.
            test::FileSizeLimit full(65536);
            ASSERT_TRUE(full.Active());
            EXPECT_EQ(Programs(operation, "PROGS", {"BIG", "SMALL"}, "JOBS"), AfterOk::Close);
        }
        // The operation's question, the overwrite question, the failure and the count. This is an
        // ASSERT because the lines below index the third and fourth text.
        ASSERT_EQ(box.texts.size(), 4u);
        const std::string failure = operation == FileMoveTo ? "\nCan Not Move \"BIG\" !\n\n" : "\nCan Not Copy \"BIG\" !\n\n";
        // rfind with position 0 tests for a prefix; what follows the blank line of the message is
        // left open.
        EXPECT_EQ(box.texts[2].rfind(failure, 0), 0u) << box.texts[2];
        // It stops at the failure and says how many went.
        EXPECT_EQ(box.texts[3], operation == FileMoveTo ? "\n\nNo Programs Moved !" : "\n\nNo Programs Copied !");
        EXPECT_EQ(Get("PROGS/BIG.prg"), big);
        // SMALL is still here because BIG comes first in the list and the run ends with it,
        // although SMALL alone would have succeeded.
        EXPECT_EQ(Listing("PROGS"), (Strings{"BIG.inf", "BIG.prg", "SMALL.prg"}));
        // The target keeps its own program and holds no temporary file.
        EXPECT_EQ(Listing("JOBS"), Strings{"BIG.prg"});
        EXPECT_EQ(Get("JOBS/BIG.prg"), "old BIG\r\n");
    }

    // RENAME in place fails the same way.
    box.texts.clear();
    // HUGE is a free name, so one OK is enough. Renaming a directory entry writes no file data, so
    // hitting the size limit shows that this operation writes the program anew.
    Answer({true});
    {
        test::FileSizeLimit full(65536);
        ASSERT_TRUE(full.Active());
        EXPECT_EQ(Single(FileRename, "PROGS", "BIG", "HUGE"), AfterOk::Close);
    }
    EXPECT_EQ(box.texts.back().rfind("\nCan Not Rename \"BIG\" !", 0), 0u);
    // BIG is untouched and no HUGE file, whole or partial, is left.
    EXPECT_EQ(Listing("PROGS"), (Strings{"BIG.inf", "BIG.prg", "SMALL.prg"}));
}

// Makes a directory read-only, or writable again. The superuser, whom permissions do not stop,
// finds it immutable instead; false when that cannot be done here.
bool SetReadOnly(const std::string& dir, bool readOnly)
{
    bool done = true;
    if (geteuid() == 0) {
        // The flag calls work on an open descriptor, not on a path.
        const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        // If the open fails, the && keeps ioctl from being called with an invalid descriptor, and
        // `done` carries the failure on.
        done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        // The flags just read are changed by one bit and written back, so other attributes of the
        // directory survive.
        flags = readOnly ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0) close(fd);
    }
    // An immutable directory's permissions cannot change: they change while it is not.
    std::error_code ignored;
    // Read and execute still let the owner list and enter the directory. For the superuser,
    // locking has already set the flag, so this call fails and the error is dropped; unlocking has
    // cleared it, so the call succeeds. The result does not report a failure here.
    fs::permissions(dir, readOnly ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all, ignored);
    return done;
}

TEST_F(FileOperationsTest, ACopyOntoAReadOnlyDirectoryKeepsTheSource)
{
    PutFamily("PROGS", "A");
    if (!SetReadOnly(programs + "JOBS", true)) {
        // The permissions may have been taken away even though the flag could not be set, so they
        // are given back before the test is skipped.
        SetReadOnly(programs + "JOBS", false);
        GTEST_SKIP() << "the superuser writes into read-only directories, and this file system keeps none immutable";
    }
    Answer({true});
    EXPECT_EQ(Programs(FileMoveTo, "PROGS", {"A"}, "JOBS"), AfterOk::Close);
    // Undone right after the operation, since an immutable directory can be neither listed as
    // writable nor removed with the temporary tree.
    SetReadOnly(programs + "JOBS", false);
    // The last text is the count; the failure message before it is not compared.
    EXPECT_EQ(box.texts.back(), "\n\nNo Programs Moved !");
    EXPECT_EQ(Listing("PROGS").size(), 5u);
    EXPECT_EQ(Listing("JOBS"), Strings{});
}

TEST_F(FileOperationsTest, CreateMakesANewDirectoryOnly)
{
    // A plain file, not a directory: it takes the name just the same.
    Put("NOTES", "a file\r\n");
    // "jobs" and "notes" could exist beside JOBS and NOTES on a case-sensitive file system, yet
    // they count as taken.
    for (const char* taken : {"JOBS", "jobs", "notes"}) {
        box.texts.clear();
        EXPECT_EQ(Directory(DirectoryCreate, std::nullopt, taken), AfterOk::Stay);
        EXPECT_EQ(box.texts, Strings{"\n\nDirectory \"" + std::string(taken) + "\" Already Exists !"});
    }
    box.texts.clear();
    // Blanks at both ends are trimmed and the one inside is kept. Creating asks nothing and
    // reports nothing, so no answer is scripted.
    EXPECT_EQ(Directory(DirectoryCreate, std::nullopt, " NEW ONE "), AfterOk::Close);
    EXPECT_TRUE(box.texts.empty());
    EXPECT_TRUE(fs::is_directory(programs + "NEW ONE"));
}

TEST_F(FileOperationsTest, DeleteOfADirectoryAsksOnceWhenEmptyAndTwiceWhenItHoldsFiles)
{
    // Small letters on purpose: the slot must protect TEST whatever the case.
    sys::Slot(2).Directory = "test";
    Put("JOBS/A.prg", "A\r\n");
    fs::create_directories(programs + "EMPTY");

    // Refusals.
    EXPECT_EQ(Directory(DirectoryDelete, std::nullopt), AfterOk::Stay);
    EXPECT_EQ(Directory(DirectoryDelete, "TEST"), AfterOk::Stay);
    // Slot 1's program lies in JOBS under another name.
    std::filesystem::create_directory_symlink(programs + "JOBS", programs + "ALIAS");
    // The slot names the link, so comparing names would not find JOBS. Both must be recognised as
    // one directory.
    sys::Slot(1).Directory = "ALIAS";
    EXPECT_EQ(Directory(DirectoryDelete, "JOBS"), AfterOk::Stay);
    // Without this the slot would still protect JOBS, and the deletions below would be refused.
    sys::Slot(1).Directory.clear();
    EXPECT_EQ(box.texts, (Strings{"\n\nNo Directory Selected !",
                                  "\n\nCan Not Delete Directory !\nIt Contains Currently Selected Program.",
                                  "\n\nCan Not Delete Directory !\nIt Contains Currently Selected Program."}));

    // CANCEL on either question keeps everything.
    for (std::initializer_list<bool> answers : {std::initializer_list<bool>{false}, {true, false}}) {
        box.texts.clear();
        Answer(answers);
        EXPECT_EQ(Directory(DirectoryDelete, "JOBS"), AfterOk::Close);
        EXPECT_TRUE(Has("JOBS/A.prg"));
    }
    // These texts are from the second round; each round clears them first.
    EXPECT_EQ(box.texts, (Strings{"\n\nDelete \"JOBS\" !", "Directory \"JOBS\" Is Not Empty !\n\nDelete it Anyway ?"}));

    box.texts.clear();
    Answer({true, true});
    EXPECT_EQ(Directory(DirectoryDelete, "JOBS"), AfterOk::Close);
    EXPECT_FALSE(Has("JOBS"));
    box.texts.clear();
    // One OK is enough for an empty directory. A second question would get CANCEL from the used-up
    // script and EMPTY would stay.
    Answer({true});
    EXPECT_EQ(Directory(DirectoryDelete, "EMPTY"), AfterOk::Close);
    EXPECT_EQ(box.texts, Strings{"\n\nDelete \"EMPTY\" !"});
    EXPECT_FALSE(Has("EMPTY"));
}

TEST_F(FileOperationsTest, DeletingADirectoryNeverFollowsASymbolicLink)
{
    // Lies beside the programs root, so a deletion can reach it through a link alone.
    const std::string outside = dir.path() + "outside/";
    fs::create_directories(outside + "sub");
    WriteBytes(outside + "keep.prg", "keep\r\n");
    WriteBytes(outside + "sub/deep.prg", "deep\r\n");
    Put("JOBS/A.prg", "A\r\n");
    // Three ways out: a link to a file and one to a directory, both inside JOBS, and a linked
    // directory at the top level. The files behind them are checked after both deletions.
    fs::create_symlink(outside + "keep.prg", programs + "JOBS/link.prg");
    fs::create_directory_symlink(outside + "sub", programs + "JOBS/linkdir");
    fs::create_directory_symlink(outside, programs + "LINKED");

    Answer({true, true});
    EXPECT_EQ(Directory(DirectoryDelete, "JOBS"), AfterOk::Close);
    EXPECT_FALSE(Has("JOBS"));
    // A linked directory loses its link only.
    box.texts.clear();
    Answer({true, true});
    EXPECT_EQ(Directory(DirectoryDelete, "LINKED"), AfterOk::Close);
    // Has looks at the entry itself and does not follow it, so even a dangling link would count as
    // present. False means that the link is gone.
    EXPECT_FALSE(Has("LINKED"));
    EXPECT_EQ(test::ReadBytes(outside + "keep.prg"), "keep\r\n");
    EXPECT_EQ(test::ReadBytes(outside + "sub/deep.prg"), "deep\r\n");

    // A subdirectory is never entered: its files stay, and the operator is told.
    fs::create_directories(programs + "NESTED/inner");
    Put("NESTED/inner/x.prg", "x\r\n");
    Put("NESTED/y.prg", "y\r\n");
    box.texts.clear();
    Answer({true, true});
    EXPECT_EQ(Directory(DirectoryDelete, "NESTED"), AfterOk::Close);
    // Both questions are confirmed, yet the inner directory keeps NESTED from being removed. Just
    // the start of the message is compared, and the fate of y.prg is left open.
    EXPECT_EQ(box.texts.back().rfind("\nCan Not Delete Directory \"NESTED\" !", 0), 0u);
    EXPECT_TRUE(Has("NESTED/inner/x.prg"));
}

TEST_F(FileOperationsTest, RenameOfADirectoryChecksTheSlotsTheNameAndAsks)
{
    // Differs from JOBS in case, which must not lift the protection.
    sys::Slot(1).Directory = "Jobs";
    Put("TEST/A.prg", "A\r\n");

    EXPECT_EQ(Directory(DirectoryRename, "JOBS", "OTHER"), AfterOk::Stay);
    // A program may change the case of its name, but for a directory the same change is refused as
    // a name already taken.
    EXPECT_EQ(Directory(DirectoryRename, "TEST", "test"), AfterOk::Stay);
    EXPECT_EQ(Directory(DirectoryRename, std::nullopt, "OTHER"), AfterOk::Stay);
    EXPECT_EQ(box.texts, (Strings{"\n\nCan Not Rename Directory !\nIt Contains Currently Selected Program.",
                                  "\n\nDirectory \"test\" Already Exists !", "\n\nNo Directory Selected !"}));

    box.texts.clear();
    Answer({false});
    EXPECT_EQ(Directory(DirectoryRename, "TEST", "OTHER"), AfterOk::Close);
    EXPECT_TRUE(Has("TEST/A.prg"));
    Answer({true});
    EXPECT_EQ(Directory(DirectoryRename, "TEST", "OTHER"), AfterOk::Close);
    // The texts are not cleared between CANCEL and OK, so the same question appears twice. A
    // successful rename adds no closing message.
    EXPECT_EQ(box.texts, (Strings{"\nRename\n\"TEST\"\nAs\n\"OTHER\" ?", "\nRename\n\"TEST\"\nAs\n\"OTHER\" ?"}));
    EXPECT_FALSE(Has("TEST"));
    EXPECT_EQ(Get("OTHER/A.prg"), "A\r\n");
}

TEST_F(FileOperationsTest, AnOperationOutsideTheMenuClosesAndStillClearsTheTemporaryFiles)
{
    WriteBytes(root + "Temp.prg", "x");
    WriteBytes(root + "Temp.stg", "x");
    // Begins with "Temp" but is another name, so clearing by prefix would take it too.
    WriteBytes(root + "Tempest.prg", "keep");
    // 0 is no program operation: it closes without a text about the empty selection, which
    // FileDelete on the next line refuses with Stay.
    EXPECT_EQ(Programs(0, "PROGS", {}), AfterOk::Close);
    EXPECT_EQ(Programs(FileDelete, "PROGS", {}), AfterOk::Stay);
    EXPECT_EQ(Directory(0, "JOBS"), AfterOk::Close);
    // 0 and 4 lie on either side of the directory operations, and neither may touch JOBS.
    EXPECT_EQ(Directory(4, "JOBS"), AfterOk::Close);
    // Checked once after all four calls, so this does not tell which of them cleared the files.
    EXPECT_FALSE(fs::exists(root + "Temp.prg"));
    EXPECT_FALSE(fs::exists(root + "Temp.stg"));
    EXPECT_TRUE(fs::exists(root + "Tempest.prg"));
}

} // namespace
} // namespace cordalis::files
