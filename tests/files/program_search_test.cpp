// The search for programs by directory and name, the search label, the refusals of the
// program lists' OK and VIEW in their order, the reading of a program for the viewer and the
// viewer's scrolling keys: all without a window.
#include <gtest/gtest.h>

#include "files/program_search.h"

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_dir.h"
#include "system/paths.h"
#include "system/utility.h"

namespace cordalis::files {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SearchMatch, outside the unnamed one below. With it a failed comparison shows a match as
// "Abc/px1" instead of raw bytes.
void PrintTo(const SearchMatch& m, std::ostream* os)
{
    *os << m.Directory << "/" << m.Program;
}

namespace {

namespace fs = std::filesystem;

class ProgramSearchTest : public ::testing::Test {
protected:
    // The resets come first, so that the roots set after them hold for the test. Both roots lie in
    // the temporary directory and end in a slash, because paths are made here by plain
    // concatenation.
    void SetUp() override
    {
        sys::ResetPaths();
        sys::ResetUtility();
        sys::SetInstallRoot(dir.path() + "root/");
        fs::create_directories(dir.path() + "root/Service");
        sys::Paths().DataRoot = dir.path() + "programs/";
        // Directories and programs whose names differ in case, a file that is no program, a
        // directory inside a directory, and programs lying directly in the programs root.
        MakeFiles("LAB1", {"PX10.prg", "b.prg", "readme.txt"});
        MakeFiles("Abc", {"px1.prg", "Other.PRG"});
        MakeFiles("zeta", {"X1b.prg"});
        MakeFiles("EXSUBS", {"Sub1.prg"});
        MakeFiles("zeta/deeper", {"x1deep.prg"});
        MakeFiles("", {"Template.prg", "x1.prg"});
    }
    void TearDown() override
    {
        sys::ResetPaths();
        sys::ResetUtility();
    }

    // An empty directory name puts the files straight into the programs root. Missing parents are
    // created as well, which is how zeta/deeper comes about. Each file has the same content, as
    // the search cases compare names only.
    void MakeFiles(const std::string& directory, std::initializer_list<const char*> names)
    {
        const std::string path = dir.path() + "programs/" + directory;
        fs::create_directories(path);
        for (const char* n : names) test::WriteBytes(path + "/" + n, "M30\r\n");
    }

    test::TempDir dir;
};

TEST_F(ProgramSearchTest, FindsProgramsOfFirstLevelDirectoriesIgnoringCaseNeverThoseInTheRoot)
{
    struct Case {
        const char* directoryText;
        const char* programText;
        std::vector<SearchMatch> found;
    };
    // The texts match anywhere in a name: "ab" finds both Abc and LAB1, and "x1" finds PX10.
    // Matches are ordered by directory and then by program without regard to case, so b stands
    // before PX10, where byte order would put it after. The extension may be in capitals, as in
    // Other.PRG. The "deep" row shows that the search does not go down into zeta/deeper.
    const Case cases[] = {
        {"", "",
         {{"Other", "Abc"}, {"px1", "Abc"}, {"Sub1", "EXSUBS"}, {"b", "LAB1"}, {"PX10", "LAB1"}, {"X1b", "zeta"}}},
        {"ab", "", {{"Other", "Abc"}, {"px1", "Abc"}, {"b", "LAB1"}, {"PX10", "LAB1"}}},
        {"", "x1", {{"px1", "Abc"}, {"PX10", "LAB1"}, {"X1b", "zeta"}}},
        {"AB", "X1", {{"px1", "Abc"}, {"PX10", "LAB1"}}},
        {"exsubs", "", {{"Sub1", "EXSUBS"}}},
        {"ZETA", "deep", {}},
        {"nowhere", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("directory \"") + c.directoryText + "\" program \"" + c.programText + "\"");
        EXPECT_EQ(SearchPrograms(c.directoryText, c.programText), c.found);
    }
}

TEST_F(ProgramSearchTest, AMissingProgramsRootFindsNothing)
{
    // This directory is never created, so the search has to answer with an empty list rather than
    // throw.
    sys::Paths().DataRoot = dir.path() + "gone/";
    EXPECT_TRUE(SearchPrograms("", "").empty());
}

TEST(ProgramSearchLabel, FramesEachTextAndPutsTheDirectoryAfterTwoLineFeeds)
{
    EXPECT_EQ(SearchLabelText("", ""), "");
    EXPECT_EQ(SearchLabelText("", "x1"), "\" x1 \"");
    EXPECT_EQ(SearchLabelText("SHEET", ""), "\n\n\" SHEET \"");
    EXPECT_EQ(SearchLabelText("SHEET", "x1"), "\" x1 \"\n\n\" SHEET \"");
}

TEST(ProgramSearchLabel, ScrollBarRunsOverTheRowsBeyondOnePage)
{
    // A page holds 17 rows and the maximum is the rows beyond it, never below 0: 30 rows give 30 -
    // 17 = 13, while 17 rows or fewer give 0.
    EXPECT_EQ(SearchBarMaximum(30), 13);
    EXPECT_EQ(SearchBarMaximum(18), 1);
    EXPECT_EQ(SearchBarMaximum(17), 0);
    EXPECT_EQ(SearchBarMaximum(0), 0);
}

TEST(ProgramListChoice, RefusalsComeInTheirOrderWithTheFocusOnTheListConcerned)
{
    // Names may have up to 32 characters, so these two lengths sit on either side of the limit.
    const std::string long33(33, 'D');
    const std::string long32(32, 'D');
    struct Case {
        bool directorySelected;
        bool programSelected;
        std::string directory;
        std::string program;
        std::string message;   // empty: accepted
        ListFocus focus;
    };
    // Several rows break more than one rule, to fix which refusal wins: with nothing selected the
    // directory is asked for first, and a blank directory is reported before the empty program.
    // The last row has 34 characters with its outer spaces, but is measured after trimming and so
    // accepted at 32.
    const Case cases[] = {
        {false, false, "", "", NoDirectorySelectedText, ListFocus::Directories},
        {false, true, "LAB1", "PX10", NoDirectorySelectedText, ListFocus::Directories},
        {true, false, "", "", NoProgramSelectedText, ListFocus::Programs},
        {true, true, "   ", "", InvalidDirectoryText, ListFocus::Directories},
        {true, true, long33, "PX10", InvalidDirectoryText, ListFocus::Directories},
        {true, true, "LAB1", "  ", InvalidProgramText, ListFocus::Programs},
        {true, true, "LAB1", long33, InvalidProgramText, ListFocus::Programs},
        {true, true, " " + long32 + " ", long32, "", ListFocus::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory + " / " + c.program);
        const ChoiceCheck check = CheckListChoice(c.directorySelected, c.programSelected, c.directory, c.program);
        EXPECT_EQ(check.Ok, c.message.empty());
        EXPECT_EQ(check.Message, c.message);
        EXPECT_EQ(check.Focus, c.focus);
    }
}

TEST_F(ProgramSearchTest, ViewReadsTheProgramsLinesAsTheyStandAndRefusesWhatIsNotThere)
{
    test::WriteBytes(dir.path() + "programs/LAB1/PX10.prg", "G1 X1  \r\n\r\n  M30\r\n");
    test::WriteBytes(dir.path() + "programs/zeta/Empty.prg", "");
    test::WriteBytes(dir.path() + "programs/zeta/Unix.prg", "A\nB\n");
    fs::create_directories(dir.path() + "programs/zeta/Folder.prg");

    // The names are found whatever their case.
    const ProgramView view = ViewProgram(" lab1 ", "px10");
    ASSERT_TRUE(view.Check.Ok) << view.Check.Message;
    // Spaces at either end of a line and the empty line in the middle are kept. The final line end
    // closes the last line and adds no empty one, so three line ends give three lines.
    EXPECT_EQ(view.Lines, (std::vector<std::string>{"G1 X1  ", "", "  M30"}));
    EXPECT_EQ(view.Caption, " px10 ");
    // The file is noted under the name as typed, px10, although it is called PX10.prg on disk.
    EXPECT_NE(test::ReadBytes(dir.path() + "root/Service/LastFile.txt").find("px10.prg"), std::string::npos);

    EXPECT_TRUE(ViewProgram("zeta", "Empty").Check.Ok);
    EXPECT_TRUE(ViewProgram("zeta", "Empty").Lines.empty());
    EXPECT_EQ(ViewProgram("zeta", "Unix").Lines, (std::vector<std::string>{"A", "B"}));

    struct Case {
        const char* directory;
        std::string program;
        const char* message;
    };
    const Case refused[] = {
        {"", "PX10", InvalidDirectoryText},
        {"LAB1", "", InvalidProgramText},
        {"LAB1", std::string(33, 'P'), InvalidProgramText},
        {"LAB1", "Gone", InvalidProgramText},
        {"zeta", "Folder", InvalidProgramText},   // a directory is no program
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.directory) + " / " + c.program);
        const ProgramView r = ViewProgram(c.directory, c.program);
        EXPECT_FALSE(r.Check.Ok);
        EXPECT_EQ(r.Check.Message, c.message);
        // The focus goes to the programs even when the directory is at fault, unlike in
        // CheckListChoice, which sends an invalid directory to the directory list.
        EXPECT_EQ(r.Check.Focus, ListFocus::Programs);
        EXPECT_TRUE(r.Lines.empty());
    }
}

TEST(ProgramViewer, ScrollKeysKeepTheTopRowWithinTheProgram)
{
    struct Case {
        int16_t key;
        int top;
        int rows;
        int expected;
    };
    // The last top row is rows - 23, never below 0: 77 for 100 rows, 27 for 50. A page moves by
    // 22, so one row stays in sight. Page Down from 20 would reach 42 and stops at 27, and Page Up
    // from 5 stops at 0. A key that does not scroll gives -1, which can't be mistaken for a row.
    const Case cases[] = {
        {34, 0, 100, 22},   // Page Down
        {35, 0, 100, 77},   // End
        {35, 0, 50, 27},
        {34, 20, 50, 27},   // stops at the last full page
        {33, 5, 50, 0},     // Page Up
        {33, 27, 50, 5},
        {38, 0, 50, 0},     // Up
        {38, 3, 50, 2},
        {40, 26, 50, 27},   // Down
        {40, 27, 50, 27},
        {36, 27, 50, 0},    // Home
        {40, 0, 0, 0},      // an empty program never scrolls
        {35, 0, 10, 0},
        {37, 5, 50, -1},    // Left is no scrolling key
        {'O', 5, 50, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key) + " top " + std::to_string(c.top) + " rows " +
                     std::to_string(c.rows));
        EXPECT_EQ(ViewerTopAfterKey(c.key, c.top, c.rows), c.expected);
    }
}

} // namespace
} // namespace cordalis::files
