/*
 * Exercises path handling, lookup that ignores case, sorted listings, file replacement, renaming,
 * deletion and the drive letter table on real files in temporary directories. Trees are mostly
 * built with the support helpers or std::filesystem and often checked by the same means, so that
 * the functions under test don't vouch for themselves. The replace observer and the drive table
 * are process-wide: a test that sets the observer clears it again, and the drive fixture resets
 * the table around each of its tests. Once LoadDriveTable has read Drives.cfg, paths with a drive
 * letter go through the same functions as plain ones.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/drives.h"
#include "platform/file_system.h"
#include "support/test_dir.h"

using namespace cordalis::platform;
using cordalis::test::ReadBytes;
using cordalis::test::TempDir;
using cordalis::test::WriteBytes;
namespace fs = std::filesystem;

namespace {

// Keeps the order of the listing, so that one comparison checks content and sorting together.
// value() is taken without a check for an error, so pass only listings that are expected to
// succeed.
std::vector<std::string> Names(const Result<std::vector<DirEntry>>& entries)
{
    std::vector<std::string> names;
    for (const auto& e : entries.value()) names.push_back(e.name);
    return names;
}

} // namespace

TEST(Paths, JoiningAndSeparators)
{
    EXPECT_EQ(SlashPath("C:\\Cordalis\\Data\\"), "C:/Cordalis/Data/");
    EXPECT_EQ(DirectoryPath("/opt/x"), "/opt/x/");
    EXPECT_EQ(DirectoryPath("/opt/x/"), "/opt/x/");
    // Empty stays empty: an added slash would turn "no directory" into the root directory.
    EXPECT_EQ(DirectoryPath(""), "");
    EXPECT_EQ(JoinPath("/opt/x/", "a.txt"), "/opt/x/a.txt");
    // One separator at the joint, whichever side brings it.
    EXPECT_EQ(JoinPath("/opt/x", "/a.txt"), "/opt/x/a.txt");
    EXPECT_EQ(JoinPath("", "a.txt"), "a.txt");
    EXPECT_EQ(BaseName("/a/b/c.prg"), "c.prg");
    EXPECT_EQ(BaseName("/a/b/"), "b");
    EXPECT_EQ(ParentPath("/a/b/c.prg"), "/a/b/");
    // A bare name has the empty parent, and JoinPath with an empty directory gives the bare name
    // back.
    EXPECT_EQ(ParentPath("c.prg"), "");
}

TEST(FileLookup, ExactNameFirstThenFirstSortedMatch)
{
    // The three names differ only in case, so this test needs a file system that tells case apart.
    TempDir dir;
    WriteBytes(dir.file("machine.dat"), "lower");
    WriteBytes(dir.file("MACHINE.DAT"), "upper");
    WriteBytes(dir.file("Machine.Dat"), "mixed");
    EXPECT_EQ(ResolvePath(dir.file("machine.dat")), dir.file("machine.dat"));   // exact
    // No file has this exact spelling. Among the matches 'A' (0x41) sorts before 'a' (0x61), so
    // MACHINE.DAT comes before Machine.Dat and machine.dat.
    EXPECT_EQ(ResolvePath(dir.file("Machine.dat")), dir.file("MACHINE.DAT"));   // first in byte order
    EXPECT_EQ(ReadFileBytes(dir.file("MACHINE.dat")).value(), "upper");
}

TEST(FileLookup, EveryComponentIgnoresCase)
{
    TempDir dir;
    fs::create_directories(dir.file("Messages/Help/IO"));
    WriteBytes(dir.file("Messages/Help/IO/3.hlp"), "help");
    EXPECT_TRUE(FileExists(dir.file("MESSAGES/help/io/3.HLP")));
    EXPECT_TRUE(IsDirectory(dir.file("messages/HELP/")));
    // The path exists but is a directory, which doesn't count as a file.
    EXPECT_FALSE(FileExists(dir.file("messages/help")));
    EXPECT_TRUE(Exists(dir.file("messages\\help\\io\\3.hlp")));   // "\" read as "/"
    // A new name keeps its spelling inside the directories that exist.
    EXPECT_EQ(ResolvePath(dir.file("messages/help/New.txt")), dir.file("Messages/Help/New.txt"));
    // Only the part that exists takes the spelling on disk: "messages" becomes "Messages", while
    // from "Nope" on the text stays as given, trailing slash included.
    EXPECT_EQ(ResolvePath(dir.file("messages/Nope/x/")), dir.file("Messages/Nope/x/"));
    EXPECT_EQ(FileLength(dir.file("messages/help/io/3.hlp")).value(), 4);
    EXPECT_EQ(FileLength(dir.file("missing")).error().code, FileErrorCode::NotFound);
    // A directory is found but has no file length, so its error differs from that of a missing
    // name.
    EXPECT_EQ(FileLength(dir.file("messages")).error().code, FileErrorCode::CannotOpen);
}

TEST(Listing, SortedByFoldedNameAndFilteredByPattern)
{
    TempDir dir;
    // "trio.prm.bak" contains ".prm" without ending in it, which shows that a pattern has to match
    // the whole name.
    for (const char* n : {"b.prm", "A.PRM", "a.prm", "C.prg", "trio.prm.bak", ".hidden.prm"}) WriteBytes(dir.file(n), "x");
    fs::create_directory(dir.file("Zdir.prm"));
    fs::create_directory(dir.file("sub"));

    // A.PRM and a.prm are equal once folded; the tie is settled by byte order, which makes the
    // result the same on every run.
    EXPECT_EQ(Names(ListDirectory(dir.path(), "*.prm", EntryKind::File)),
              (std::vector<std::string>{"A.PRM", "a.prm", "b.prm"}));
    // In plain byte order Zdir.prm would stand before a.prm; folded, it comes last.
    EXPECT_EQ(Names(ListDirectory(dir.path(), "*.PRM", EntryKind::Any)),
              (std::vector<std::string>{"A.PRM", "a.prm", "b.prm", "Zdir.prm"}));
    EXPECT_EQ(Names(ListDirectory(dir.path(), "*", EntryKind::Directory)), (std::vector<std::string>{"sub", "Zdir.prm"}));
    // The last argument admits names that begin with a dot, which the calls above leave out.
    EXPECT_EQ(Names(ListDirectory(dir.path(), "*.prm", EntryKind::File, true)),
              (std::vector<std::string>{".hidden.prm", "A.PRM", "a.prm", "b.prm"}));
    EXPECT_EQ(FindFiles(dir.path(), "c.*"), std::vector<std::string>{"C.prg"});
    EXPECT_EQ(ListDirectory(dir.file("none/"), "*").error().code, FileErrorCode::NotFound);
    // FindFiles gives an empty list where ListDirectory reports an error, so its caller can't tell
    // a missing directory from an empty one.
    EXPECT_TRUE(FindFiles(dir.file("none/"), "*").empty());
}

TEST(FileOperations, CopyReplacesTheTargetWhole)
{
    TempDir dir;
    // The length is given because a plain literal would end at the NUL: 3 letters, CR, LF, NUL and
    // 0xFF make 7 bytes, of which only 5 would be left.
    WriteBytes(dir.file("src.prg"), std::string("G01\r\n\0\xFF", 7));
    WriteBytes(dir.file("DST.PRG"), "old content that is longer");
    ASSERT_TRUE(CopyFile(dir.file("SRC.prg"), dir.file("dst.prg")));
    EXPECT_EQ(ReadBytes(dir.file("DST.PRG")), std::string("G01\r\n\0\xFF", 7));
    EXPECT_FALSE(fs::exists(dir.file("dst.prg")));   // the existing name was written, no twin made
    ASSERT_TRUE(CopyFile(dir.file("src.prg"), dir.file("src.prg")));   // onto itself: unchanged
    EXPECT_EQ(ReadBytes(dir.file("src.prg")).size(), 7u);

    EXPECT_EQ(CopyFile(dir.file("missing"), dir.file("x")).error().code, FileErrorCode::NotFound);
    // A missing target directory gives the same code as a missing source, and it isn't created:
    // the listing below shows no "no".
    EXPECT_EQ(CopyFile(dir.file("src.prg"), dir.file("no/dir/x")).error().code, FileErrorCode::NotFound);
    // Nothing left behind by the temporary files.
    EXPECT_EQ(Names(ListDirectory(dir.path(), "*", EntryKind::Any, true)),
              (std::vector<std::string>{"DST.PRG", "src.prg"}));
}

TEST(FileOperations, WriteBytesAndDelete)
{
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.file("LastFile.txt"), "a\r\n"));
    EXPECT_EQ(ReadBytes(dir.file("LastFile.txt")), "a\r\n");
    ASSERT_TRUE(DeleteFile(dir.file("LASTFILE.TXT")));
    EXPECT_FALSE(Exists(dir.file("LastFile.txt")));
    // Deleting a missing file is an error for DeleteFile and a success for DeleteIfExists.
    EXPECT_EQ(DeleteFile(dir.file("LastFile.txt")).error().code, FileErrorCode::NotFound);
    EXPECT_TRUE(DeleteIfExists(dir.file("LastFile.txt")));
    EXPECT_EQ(ReadFileBytes(dir.file("LastFile.txt")).error().code, FileErrorCode::NotFound);
}

// At every moment of a replacement at which the process could end, the target is still the
// old file, whole; the next moment it is the new one.
TEST(FileOperations, AReplacedFileIsTheOldOneUntilTheNewOneIsComplete)
{
    TempDir dir;
    // Static because the observer below captures nothing. Statics outlive the test body, hence the
    // assignment and the clear before use.
    static std::string target;
    static std::vector<std::string> seen;
    target = dir.file("Control.cfg");
    seen.clear();
    WriteBytes(target, "old\r\n");
    // Reads the target, not the temporary file, at both stages of each replacement.
    SetReplaceObserver([](const std::string& path, ReplaceStage stage) {
        seen.push_back((stage == ReplaceStage::TemporaryCreated ? "created " : "complete ") + ReadBytes(path));
    });
    const Status written = WriteFileBytes(target, "new\r\n");
    ASSERT_TRUE(CopyFile(target, dir.file("Copy.cfg")));
    SetReplaceObserver(nullptr);
    ASSERT_TRUE(written);
    EXPECT_EQ(ReadBytes(target), "new\r\n");
    // Two stages for the rewrite, then two for the copy. Copy.cfg doesn't exist until its
    // replacement is done, so it reads as empty both times.
    EXPECT_EQ(seen, (std::vector<std::string>{"created old\r\n", "complete old\r\n", "created ", "complete "}));
}

// A file that is replaced keeps its permission bits, by each road that replaces one: a
// rewrite, a copy, a staged copy committed. A new file gets the default of the process.
TEST(FileOperations, AReplacedFileKeepsItsPermissionBits)
{
    TempDir dir;
    // The mask drops the file type from st_mode and keeps the permission bits with set-user-ID,
    // set-group-ID and sticky.
    const auto mode = [](const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    };
    fs::create_directory(dir.file("to"));
    // All three modes differ on purpose: Edit.prg (0750) is the source of the other two, so bits
    // taken from the source instead of the replaced file would show up as 0750.
    const std::vector<std::pair<std::string, mode_t>> files = {
        {dir.file("Edit.prg"), 0750}, {dir.file("Copy.prg"), 0600}, {dir.file("to/Moved.prg"), 0604}};
    for (const auto& [path, bits] : files) {
        WriteBytes(path, "old");
        // Set by chmod, since the mode of a newly created file is cut down by the umask.
        ASSERT_EQ(::chmod(path.c_str(), bits), 0);
    }
    ASSERT_TRUE(WriteFileBytes(dir.file("Edit.prg"), "new"));
    ASSERT_TRUE(CopyFile(dir.file("Edit.prg"), dir.file("Copy.prg")));
    const auto staged = StageCopy(dir.file("Edit.prg"), dir.file("to/"));
    ASSERT_TRUE(staged);
    ASSERT_TRUE(CommitStaged(*staged, dir.file("to/Moved.prg")));
    for (const auto& [path, bits] : files) {
        EXPECT_EQ(ReadBytes(path), "new") << path;
        EXPECT_EQ(mode(path), bits) << path;
    }

    // The umask can be read only by setting it, so it is zero for a moment and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_TRUE(WriteFileBytes(dir.file("Fresh.prg"), "x"));
    ASSERT_TRUE(CopyFile(dir.file("Edit.prg"), dir.file("Fresh copy.prg")));
    // With a umask of 022, for example, 0666 & ~022 gives 0644.
    EXPECT_EQ(mode(dir.file("Fresh.prg")), 0666 & ~mask);
    EXPECT_EQ(mode(dir.file("Fresh copy.prg")), 0666 & ~mask) << "a copy does not take its source's bits";
}

// The temporary file a replacement makes is named as the clean-up recognises; nothing else
// is recognised.
TEST(FileOperations, TheTemporaryFileNameIsExactlyTheSystemsOwn)
{
    TempDir dir;
    static std::string place;
    static std::vector<std::string> temporaries;
    place = dir.path();
    temporaries.clear();
    // Lists the directory while the temporary file exists; by the later stage the name has been
    // recorded already.
    SetReplaceObserver([](const std::string&, ReplaceStage stage) {
        if (stage != ReplaceStage::TemporaryCreated) return;
        for (const auto& e : fs::directory_iterator(place)) temporaries.push_back(e.path().filename().string());
    });
    // The result is kept and asserted only after the observer is cleared: a failing ASSERT returns
    // at once and would leave the observer set for later tests.
    const Status written = WriteFileBytes(dir.file("Control.cfg"), "x");
    SetReplaceObserver(nullptr);
    ASSERT_TRUE(written);
    // Control.cfg is new, so at this stage the temporary file is the only entry in the directory.
    ASSERT_EQ(temporaries.size(), 1u);
    EXPECT_TRUE(IsReplacementTemporaryName(temporaries[0])) << temporaries[0];

    EXPECT_TRUE(IsReplacementTemporaryName(".~cordalis-0123abcd.tmp"));
    EXPECT_TRUE(IsReplacementTemporaryName(".~cordalis-00000000.tmp"));
    // Each name breaks one rule: seven or nine digits, upper-case digits, a letter beyond f, text
    // before or after, no leading dot, an upper-case extension. The "+" is there because number
    // parsing alone would accept a sign.
    for (const char* other : {".~cordalis-0123abc.tmp", ".~cordalis-0123abcde.tmp", ".~cordalis-0123ABCD.tmp",
                              ".~cordalis-0123abcg.tmp", "x.~cordalis-0123abcd.tmp", ".~cordalis-0123abcd.tmp~",
                              "~cordalis-0123abcd.tmp", ".~cordalis-0123abcd.TMP", ".~cordalis-+123abcd.tmp", ""})
        EXPECT_FALSE(IsReplacementTemporaryName(other)) << other;
}

// Leftovers are removed in the directory and, when asked, one level down; a link, a directory
// of that name, a name not quite the system's own and anything deeper stay.
TEST(FileOperations, LeftoverTemporaryFilesAreRemovedAndNothingElse)
{
    TempDir dir, outside;
    const std::string root = dir.file("root/");
    fs::create_directories(root + "A/B");
    // A directory with a name that fully matches: the name alone must not be enough for removal.
    fs::create_directories(root + ".~cordalis-00000002.tmp");
    fs::create_directories(outside.file("programs"));
    for (const char* name : {".~cordalis-00000001.tmp", ".~cordalis-0000000.tmp", ".~cordalis-00000001.tmp.prg",
                             "Keep.prg", "A/.~cordalis-0000abcd.tmp", "A/Keep.prg", "A/B/.~cordalis-00000005.tmp"})
        WriteBytes(root + name, "x");
    WriteBytes(outside.file("target"), "target");
    WriteBytes(outside.file("programs/.~cordalis-00000006.tmp"), "outside");
    fs::create_symlink(outside.file("target"), root + ".~cordalis-00000003.tmp");
    fs::create_symlink(outside.file("target"), root + "A/.~cordalis-00000004.tmp");
    // If the clean-up went through this link when descending one level, it would delete the
    // matching file in the other directory.
    fs::create_symlink(outside.file("programs"), root + "Linked");

    // Of the entries directly in root, only the regular file ending in 00000001.tmp qualifies.
    EXPECT_EQ(RemoveLeftoverTemporaries(root), 1);
    EXPECT_FALSE(fs::exists(root + ".~cordalis-00000001.tmp"));
    EXPECT_TRUE(fs::exists(root + "A/.~cordalis-0000abcd.tmp")) << "one level down only when asked";
    // The match in root has already gone, so the one removal counted here is the file in A.
    EXPECT_EQ(RemoveLeftoverTemporaries(root, true), 1);
    EXPECT_FALSE(fs::exists(root + "A/.~cordalis-0000abcd.tmp"));

    std::vector<std::string> left;
    // This iterator doesn't follow links to directories by default, so "Linked" is listed but not
    // entered.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        left.push_back(it->path().string().substr(root.size()));
    // Directory iteration has no defined order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".~cordalis-0000000.tmp", ".~cordalis-00000001.tmp.prg",
                                              ".~cordalis-00000002.tmp", ".~cordalis-00000003.tmp", "A",
                                              "A/.~cordalis-00000004.tmp", "A/B", "A/B/.~cordalis-00000005.tmp",
                                              "A/Keep.prg", "Keep.prg", "Linked"}));
    EXPECT_EQ(ReadBytes(outside.file("target")), "target");
    EXPECT_EQ(ReadBytes(outside.file("programs/.~cordalis-00000006.tmp")), "outside");
}

TEST(FileOperations, DeletingALinkNeverTouchesItsTarget)
{
    TempDir dir;
    WriteBytes(dir.file("keep.prg"), "keep");
    fs::create_symlink(dir.file("keep.prg"), dir.file("link.prg"));
    ASSERT_TRUE(DeleteFile(dir.file("link.prg")));
    EXPECT_EQ(ReadBytes(dir.file("keep.prg")), "keep");
    // is_symlink looks at the link itself, where exists would follow it to the target.
    EXPECT_FALSE(fs::is_symlink(dir.file("link.prg")));
}

TEST(FileOperations, DeleteMatchingIgnoresCase)
{
    TempDir dir;
    for (const char* n : {"Actvprg1.drw", "ACTVPRG1.KRW", "Actvprg2.drw", "Actvprg1"}) WriteBytes(dir.file(n), "x");
    // The dot in the pattern is literal, so "Actvprg1" without an extension stays, as does the
    // file of number 2.
    EXPECT_EQ(DeleteMatching(dir.path(), "actvprg1.*"), 2);
    EXPECT_EQ(FindFiles(dir.path(), "*"), (std::vector<std::string>{"Actvprg1", "Actvprg2.drw"}));
}

TEST(FileOperations, RenameChangesCaseButNeverOverwritesAnotherFile)
{
    TempDir dir;
    WriteBytes(dir.file("Part.prg"), "one");
    WriteBytes(dir.file("Other.prg"), "two");
    // Ignoring case, the new name already matches the source itself; that must not count as a name
    // that is taken.
    ASSERT_TRUE(RenamePath(dir.file("part.prg"), dir.file("PART.prg")));
    EXPECT_EQ(FindFiles(dir.path(), "*"), (std::vector<std::string>{"Other.prg", "PART.prg"}));
    // The new name matches Other.prg when case is ignored, although no file is spelled that way.
    EXPECT_EQ(RenamePath(dir.file("PART.prg"), dir.file("OTHER.PRG")).error().code, FileErrorCode::AlreadyExists);
    EXPECT_EQ(ReadBytes(dir.file("Other.prg")), "two");
    ASSERT_TRUE(RenamePath(dir.file("part.prg"), dir.file("New.prg")));
    EXPECT_EQ(ReadBytes(dir.file("New.prg")), "one");
    EXPECT_EQ(RenamePath(dir.file("gone.prg"), dir.file("x.prg")).error().code, FileErrorCode::NotFound);
}

TEST(FileOperations, Directories)
{
    TempDir dir;
    ASSERT_TRUE(MakeDirectory(dir.file("Subs")));
    EXPECT_EQ(MakeDirectory(dir.file("SUBS/")).error().code, FileErrorCode::AlreadyExists);
    ASSERT_TRUE(MakeDirectory(dir.file("subs/One/")));
    EXPECT_TRUE(IsDirectory(dir.file("Subs/One")));
    // One level is made per call; the missing parent "a" is an error.
    EXPECT_EQ(MakeDirectory(dir.file("a/b")).error().code, FileErrorCode::NotFound);
    // Only an empty directory is removed, so One has to go before Subs.
    EXPECT_EQ(RemoveDirectory(dir.file("Subs")).error().code, FileErrorCode::NotEmpty);
    ASSERT_TRUE(RemoveDirectory(dir.file("SUBS/ONE")));
    ASSERT_TRUE(RemoveDirectory(dir.file("subs")));
    EXPECT_EQ(RemoveDirectory(dir.file("subs")).error().code, FileErrorCode::NotFound);
}

// Resetting afterwards matters as much as before: the isMounted functions set in these tests
// capture the fixture or a local by reference and must not be called once those are gone.
class DriveTest : public ::testing::Test {
protected:
    void SetUp() override { ResetDrives(); }
    void TearDown() override { ResetDrives(); }
    TempDir root;
    TempDir usb;
};

TEST_F(DriveTest, DrivesCfgMapsLettersToMountPoints)
{
    // The letter may be in either case and the kind may be absent. A blank in the mount point
    // doesn't split it, since "blank" isn't taken as a kind. The two lines that name no drive are
    // skipped, which leaves two entries.
    WriteBytes(root.file("Drives.cfg"), "e: " + usb.path() + " REMOVABLE\r\nnonsense\r\nF: /media/with blank\r\n******\r\n");
    ASSERT_TRUE(LoadDriveTable(root.path()));
    ASSERT_EQ(Drives().drives.size(), 2u);
    EXPECT_EQ(FindDrive('E')->mountPoint, usb.path());
    EXPECT_EQ(FindDrive('e')->kind, "REMOVABLE");
    EXPECT_EQ(FindDrive('F')->mountPoint, "/media/with blank/");
    EXPECT_EQ(FindDrive('G'), nullptr);

    // The mount point ends in a slash, so it replaces "E:\" as a whole, and the remaining
    // backslashes are turned round.
    EXPECT_EQ(MapDrivePath("E:\\PROGS\\a.prg"), usb.path() + "PROGS/a.prg");
    EXPECT_EQ(MapDrivePath("E:"), usb.path());
    EXPECT_EQ(MapDrivePath("/plain/path"), "/plain/path");
    EXPECT_FALSE(Exists("G:/anything"));

    WriteBytes(usb.file("Part.prg"), "x");
    // Looking up a single file works although nothing is mounted, and case is ignored below the
    // mount point too.
    EXPECT_TRUE(FileExists("E:/PART.PRG"));
    // Listed and written only while something is mounted there.
    EXPECT_TRUE(FindFiles("e:/", "*.prg").empty());
    // Without a mount, the file would land in the bare directory that serves as the mount point.
    EXPECT_FALSE(WriteFileBytes("E:/New.prg", "x"));
    EXPECT_FALSE(CopyFile(usb.file("Part.prg"), "E:/Copy.prg"));
    EXPECT_FALSE(StageCopy(usb.file("Part.prg"), "E:/").ok());
    // Stands in for the real mount table, in which a temporary directory would not appear.
    Drives().isMounted = [&](const std::string& mp) { return mp == usb.path(); };
    EXPECT_EQ(FindFiles("e:/", "*.prg"), std::vector<std::string>{"Part.prg"});
    EXPECT_TRUE(WriteFileBytes("E:/New.prg", "x"));
    EXPECT_EQ(FindFiles("e:/", "*.prg"), (std::vector<std::string>{"New.prg", "Part.prg"}));
}

TEST_F(DriveTest, ReadyOnlyWhileMounted)
{
    WriteBytes(root.file("Drives.cfg"), "E: " + usb.path() + "\r\n");
    ASSERT_TRUE(LoadDriveTable(root.path()));
    bool mounted = false;
    // Captures the flag by reference, so changing it acts as plugging in or pulling out, with no
    // reload of the table.
    Drives().isMounted = [&](const std::string& mp) { return mounted && mp == usb.path(); };
    // Accepts the drive with a label behind it, not just the letter and colon.
    EXPECT_FALSE(DriveReady("E: [USB]"));
    mounted = true;
    EXPECT_TRUE(DriveReady("E: [USB]"));
    EXPECT_FALSE(DriveReady("G:"));
    EXPECT_FALSE(DriveReady("no drive"));
    // The real mount table: the root directory is always mounted.
    Drives().isMounted = nullptr;
    // Entered directly in the table, as Drives.cfg in this test lists only E.
    Drives().drives.push_back(DriveEntry{'R', "/", ""});
    EXPECT_TRUE(DriveReady("R:"));
    EXPECT_FALSE(DriveReady("E:"));   // a temporary directory is not a mount point
}

TEST_F(DriveTest, NoDrivesCfgMeansNoDrives)
{
    // A missing Drives.cfg is not an error: loading succeeds and leaves the table empty.
    ASSERT_TRUE(LoadDriveTable(root.path()));
    EXPECT_TRUE(Drives().drives.empty());
    EXPECT_FALSE(DriveReady("A:"));
}
