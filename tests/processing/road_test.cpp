// The processing road end to end, on the sample installation and programs of examples/: a
// program in, every working file out. The golden cases (golden/road_*/) hold the exact bytes of
// the text and table files and a dump of every field of the block files; CORDALIS_UPDATE_GOLDEN=1
// rewrites them (review the difference before keeping it).
#include "processing/road.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

#include "platform/file_system.h"
#include "processing/blend.h"
#include "processing/block_builder.h"
#include "processing/kerf.h"
#include "processing/table_builder.h"
#include "system/slot_files.h"
#include "processing/interpreter_fixture.h"
#include "processing/interpreter_state.h"
#include "processing/sample_road_fixture.h"
#include "support/file_size_limit.h"
#include "system/program_slots.h"
#include "system/screen_services.h"

namespace cordalis::test {
namespace {

namespace fs = std::filesystem;
using processing::LoadProgramIntoSlot;
using processing::RoadResult;
using processing::RoadStep;

// The sample installation with the program's working files compared against golden folders.
class RoadTest : public SampleRoadTest {
protected:
    bool SlotFilesLeft(int slot) const
    {
        const auto listed = platform::ListDirectory(Root(), "Actvprg" + std::to_string(slot) + ".*");
        return listed && !listed->empty();
    }
    void WriteProgram(const std::string& relative, const std::vector<std::string>& lines)
    {
        WriteBytes(Programs() + relative, CrLfText(lines));
    }

    // Compares the slot's working files with a golden folder, or rewrites the folder.
    void ExpectGolden(const std::string& folder, int slot)
    {
        const fs::path dir = fs::path(CORDALIS_TEST_DIR) / "golden" / folder;
        const bool update = std::getenv("CORDALIS_UPDATE_GOLDEN") != nullptr;
        if (update)
            fs::create_directories(dir);
        const std::string stem = "Actvprg" + std::to_string(slot) + ".";
        for (const char* ext : {"prg", "bdy", "cnv", "drw", "krw", "tbl", "tbx", "rnd"}) {
            const bool blocks = std::string(ext) == "drw" || std::string(ext) == "krw";
            const std::string actual = blocks ? DumpBlockFile(Base(slot) + ext) : ReadBytes(Base(slot) + ext);
            const std::string name = stem + ext + (blocks ? ".txt" : "");
            if (update)
                WriteBytes((dir / name).string(), actual);
            EXPECT_EQ(actual, ReadBytes((dir / name).string())) << folder << "/" << name;
        }
    }
};

struct GoldenProgram {
    const char* Folder;
    const char* Directory;
    const char* Program;
    int Slot;
};

TEST_F(RoadTest, SampleProgramsGiveTheirWorkingFiles)
{
    for (const GoldenProgram& g : {GoldenProgram{"road_rectangle", "Shapes", "Rectangle", 1},
                                   GoldenProgram{"road_long_rail", "Production", "LongRail", 1},
                                   GoldenProgram{"road_nest_slot2", "Production", "Nest", 2}}) {
        SCOPED_TRACE(g.Folder);
        const RoadResult r = LoadProgramIntoSlot(static_cast<int16_t>(g.Slot), g.Directory, g.Program);
        ASSERT_FALSE(r.Refused) << r.RefusalText;
        EXPECT_EQ(r.Reached, RoadStep::Done);
        EXPECT_EQ(r.CriticalErrors, 0);
        EXPECT_EQ(r.Kerf.Status, 0);
        ExpectGolden(g.Folder, g.Slot);

        // The slot's record and description agree with the files.
        const sys::ProgramSlot& slot = sys::Slot(static_cast<int16_t>(g.Slot));
        EXPECT_EQ(slot.Name, g.Program);
        EXPECT_EQ(slot.TableRowCount, r.Table.Rows);
        EXPECT_EQ(slot.KerfRecordCount, r.Kerf.RecordCount);
        EXPECT_EQ(ReadBytes(Base(g.Slot) + "tbl").size(), static_cast<size_t>(r.Table.Rows) * 80);
        EXPECT_EQ(ReadBytes(Base(g.Slot) + "rnd").size(), static_cast<size_t>(slot.LineCount) * 80);
        sys::ProgramSlot restored;
        ASSERT_TRUE(sys::ReadSlotFiles(static_cast<int16_t>(g.Slot), restored).ok());
        EXPECT_EQ(restored.TableRowCount, slot.TableRowCount);
        EXPECT_EQ(restored.KerfRecordCount, slot.KerfRecordCount);
        EXPECT_EQ(restored.LineCount, slot.LineCount);
    }
    // Slot 2 uses its own indices.
    EXPECT_EQ(ReadBytes(Base(2) + "tbx").substr(0, 10), "TABLE(750,");
}

TEST_F(RoadTest, WorkingCopyIsTrimmedAndGetsTheDefaultLaserFile)
{
    WriteProgram("Shapes/Spaced.prg", {"", "   G71 G90   ", "    ", "G00 X10 Y10", "", "\tM30", "   "});
    const RoadResult r = LoadProgramIntoSlot(1, "Shapes", "Spaced");
    EXPECT_FALSE(r.Refused) << r.RefusalText;
    EXPECT_EQ(ReadBytes(Base(1) + "prg"), CrLfText({"G71 G90", "G00 X10 Y10", "\tM30"}));
    const std::string defaultLaser = ReadBytes(Root() + "Settings/Default.lsr");
    EXPECT_EQ(ReadBytes(Programs() + "Shapes/Spaced.lsr"), defaultLaser);
    EXPECT_EQ(ReadBytes(Base(1) + "lsr"), defaultLaser);
}

TEST_F(RoadTest, WithoutAnyLaserFileNoneIsMade)
{
    fs::remove(Root() + "Settings/Default.lsr");
    WriteProgram("Shapes/Bare.prg", {"G00 X10 Y10", "M30"});
    const RoadResult r = LoadProgramIntoSlot(1, "Shapes", "Bare");
    EXPECT_FALSE(r.Refused) << r.RefusalText;
    EXPECT_FALSE(platform::FileExists(Base(1) + "lsr"));
    EXPECT_FALSE(platform::FileExists(Programs() + "Shapes/Bare.lsr"));
    EXPECT_EQ(sys::Slot(1).Laser.LaserIndex, sys::LaserUnset);
}

TEST_F(RoadTest, ProgramWithCriticalErrorsIsRefusedAndTheSlotEmptied)
{
    ASSERT_FALSE(LoadProgramIntoSlot(1, "Shapes", "Rectangle").Refused);
    WriteProgram("Shapes/Broken.prg", {"G71 G90", "GOTO N999", "M30"});
    const RoadResult r = LoadProgramIntoSlot(1, "Shapes", "Broken");
    EXPECT_TRUE(r.Refused);
    EXPECT_EQ(r.Reached, RoadStep::Interpretation);
    EXPECT_GT(r.CriticalErrors, 0);
    EXPECT_EQ(r.RefusalText, "\nBroken\nCan Not Be Selected Due To Errors in Code !");
    EXPECT_FALSE(SlotFilesLeft(1));
    EXPECT_TRUE(sys::Slot(1).Name.empty());
    EXPECT_TRUE(platform::FileExists(Root() + "Service/Reverse.txt"));
}

TEST_F(RoadTest, IllegalKerfWidthIsRefusedAndTheSlotEmptied)
{
    // A hole of radius 0.1 cut on its inside with a kerf width of 0.2.
    WriteProgram("Shapes/TinyHole.prg", {"G71 G90", "G40 K0.2", "G00 X100 Y100", "G31 T2=3", "G41 F1000",
                                         "G01 X100.1 Y100", "G03 I-0.1 J0", "G40", "M30"});
    const RoadResult r = LoadProgramIntoSlot(2, "Shapes", "TinyHole");
    EXPECT_TRUE(r.Refused);
    EXPECT_EQ(r.Reached, RoadStep::Kerf);
    EXPECT_EQ(r.Kerf.Status, -1);
    EXPECT_EQ(r.RefusalText, "\nTinyHole\nCan Not Be Selected Due To Illegal Kerf Width !");
    EXPECT_FALSE(SlotFilesLeft(2));
}

// The road hands the blocks from pass to pass in memory and writes each block file once; the
// passes run one by one on the files give the same files, byte for byte.
TEST_F(RoadTest, TheRoadInMemoryGivesTheFilesOfThePassesRunOnTheFiles)
{
    ASSERT_FALSE(LoadProgramIntoSlot(2, "Production", "Nest").Refused);
    const std::vector<std::string> files = {"drw", "krw", "tbl", "tbx"};
    std::vector<std::string> road;
    for (const auto& ext : files)
        road.push_back(ReadBytes(Base(2) + ext));
    // Undo what the later passes changed, so that each pass starts from its own input again.
    for (const auto& ext : {"krw", "tbl", "tbx"})
        fs::remove(Base(2) + ext);

    const auto drawing = sys::ReadBlockFileHeader(Base(2) + "drw");
    ASSERT_TRUE(drawing.ok());
    ASSERT_TRUE(processing::ApplyKerf(Base(2), drawing->KerfWidth).Completed());
    ASSERT_TRUE(processing::BlendProgram(Base(2)).Completed());
    ASSERT_TRUE(processing::BuildTable(2, Base(2)).Completed());
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(ReadBytes(Base(2) + files[i]), road[i]) << files[i];
    EXPECT_EQ(ReadBytes(Root() + "Service/LastFile.txt"), Base(2) + "krw\r\n");
}

// A refused kerf width leaves both block files as the kerf pass completes them.
TEST_F(RoadTest, ARefusedKerfWidthLeavesTheCompensatedProgram)
{
    WriteProgram("Shapes/TinyHole.prg", {"G71 G90", "G40 K0.2", "G00 X100 Y100", "G31 T2=3", "G41 F1000",
                                         "G01 X100.1 Y100", "G03 I-0.1 J0", "G40", "M30"});
    ASSERT_TRUE(processing::CopyProgramToSlot(Programs() + "Shapes/TinyHole", Base(1)).ok());
    const RoadResult r = processing::RunProcessingRoad("Shapes", "TinyHole", Base(1), 1);
    EXPECT_EQ(r.Reached, RoadStep::Kerf);
    EXPECT_EQ(r.Kerf.Status, -1);
    const auto drw = ReadBlockFile(Base(1) + "drw");
    const auto krw = ReadBlockFile(Base(1) + "krw");
    ASSERT_EQ(krw.size(), static_cast<size_t>(r.Kerf.RecordCount));
    ASSERT_GE(drw.size(), 2u);
    EXPECT_EQ(drw[1].RecordNo, 2);   // the number of its copy in base "krw"
    EXPECT_FALSE(platform::FileExists(Base(1) + "tbl"));
}

TEST_F(RoadTest, AMissingProgramIsRefusedAsAFileError)
{
    const RoadResult r = LoadProgramIntoSlot(1, "Shapes", "Nowhere");
    EXPECT_TRUE(r.Refused);
    EXPECT_EQ(r.Reached, RoadStep::Copy);
    EXPECT_NE(r.RefusalText.find("Can Not Be Selected Due To A File Error !"), std::string::npos);
    EXPECT_NE(r.RefusalText.find("Nowhere.prg"), std::string::npos);
    EXPECT_FALSE(SlotFilesLeft(1));
}

// A disk that fills at any point of the road: the load is refused as a file error naming what
// failed, or it completes whole; never a program with missing parts, never "Errors in Code".
TEST_F(RoadTest, AFullDiskRefusesTheLoadAsAFileError)
{
    const RoadResult whole = LoadProgramIntoSlot(2, "Production", "Nest");
    ASSERT_FALSE(whole.Refused) << whole.RefusalText;
    const std::string table = ReadBytes(Base(2) + "tbl");
    int refusals = 0;
    for (uint64_t limit : {0, 100, 400, 1500, 4000, 12000, 40000, 120000, 400000, 4000000}) {
        RoadResult r;
        {
            const FileSizeLimit full(limit);
            ASSERT_TRUE(full.Active());
            r = LoadProgramIntoSlot(2, "Production", "Nest");
        }
        SCOPED_TRACE("limit " + std::to_string(limit) + ": " + r.RefusalText);
        if (r.Refused) {
            ++refusals;
            EXPECT_NE(r.RefusalText.find("\nCan Not Be Selected Due To A File Error !\n"), std::string::npos);
            EXPECT_EQ(r.RefusalText.find("Errors in Code"), std::string::npos);
            EXPECT_FALSE(SlotFilesLeft(2));
        } else {
            EXPECT_EQ(r.Table.Rows, whole.Table.Rows);
            EXPECT_EQ(ReadBytes(Base(2) + "tbl"), table);
        }
    }
    EXPECT_GE(refusals, 5);
}

// The operator is told the cause, not only Reverse.txt.
TEST_F(RoadTest, ASubProgramFileThatCannotBeWrittenRefusesTheLoad)
{
    const std::string blocker = sys::Paths().SubProgramPaths[2] + "200.sub";
    fs::create_directories(blocker);   // a directory where the file of S200 must go
    const RoadResult r = LoadProgramIntoSlot(2, "Production", "Nest");
    fs::remove(blocker);
    EXPECT_TRUE(r.Refused);
    EXPECT_EQ(r.Reached, RoadStep::Interpretation);
    EXPECT_EQ(r.RefusalText.rfind("\nNest\nCan Not Be Selected Due To A File Error !\nSub-Program File Cannot Be Written\n", 0), 0u)
        << r.RefusalText;
    EXPECT_NE(r.RefusalText.find("200.sub"), std::string::npos) << r.RefusalText;
    EXPECT_FALSE(platform::FileExists(sys::Paths().SubProgramPaths[2] + "100.sub"));
    EXPECT_FALSE(SlotFilesLeft(2));
    EXPECT_TRUE(sys::Slot(2).Name.empty());
}

// A value that only an exponent could write is never handed on as another number: put into
// a word it is a critical error at its line; reaching a table row it is one too.
TEST_F(RoadTest, AValueThatNeedsAnExponentIsNumberOutOfRangeNotAnotherNumber)
{
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        RoadStep refusedAt;
        std::string where;   // the line of Reverse.txt's error, or the table line
    };
    const std::string ten30 = "1" + std::string(30, '0');
    const std::vector<Case> cases = {
        {"1E+16 from a parameter",
         {"P1=10", "N10 P1=P1*P1", "P2=P2+1", "IF P2<4 GOTO 10", "G00 XP1 Y10", "M30"},
         RoadStep::Interpretation, "G00XP1Y10"},
        {"1E+32 from a parameter",
         {"P1=10", "N10 P1=P1*P1", "P2=P2+1", "IF P2<5 GOTO 10", "G00 X10 YP1", "M30"},
         RoadStep::Interpretation, "N10P1=P1*P1"},
        {"1E+16 from TRUNC", {"G00 X10 YTRUNC(10000000*1000000000)", "M30"}, RoadStep::Interpretation,
         "G00X10YTRUNC"},
        {"a literal that fits a single", {"G00 X" + ten30 + " Y10", "M30"}, RoadStep::Table, "TABLE(500,0,1.00000001504747E+30,"},
        {"a feed of 99999^4", {"G00 X10 Y10", "G31 T2=3", "G01 X20 Y10 F99999*99999*99999*99999", "M30"},
         RoadStep::Table, "TABLE("},
        {"an arc of radius 1E30", {"G00 X10 Y10", "G31 T2=3", "G02 X20 Y10 R" + ten30 + " F1000", "M30"}, RoadStep::Table,
         "TABLE("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteProgram("Shapes/Huge.prg", c.lines);
        const RoadResult r = LoadProgramIntoSlot(1, "Shapes", "Huge");
        EXPECT_TRUE(r.Refused);
        EXPECT_EQ(r.Reached, c.refusedAt);
        EXPECT_EQ(r.RefusalText.rfind("\nHuge\nCan Not Be Selected Due To Errors in Code !", 0), 0u) << r.RefusalText;
        EXPECT_FALSE(SlotFilesLeft(1));
        if (c.refusedAt == RoadStep::Interpretation) {
            const std::string log = ReadBytes(Root() + "Service/Reverse.txt");
            const size_t at = log.find("Number Out Of Range");
            ASSERT_NE(at, std::string::npos) << log;
            EXPECT_EQ(log.compare(at, std::string("Number Out Of Range\r\n").size() + c.where.size(),
                                  "Number Out Of Range\r\n" + c.where),
                      0)
                << log;
        } else {
            EXPECT_NE(r.RefusalText.find("Number Out Of Range in the table line " + c.where),
                      std::string::npos)
                << r.RefusalText;
        }
    }
}

// A program in another encoding would be read as other lines or none: it is refused, saying why.
TEST_F(RoadTest, AProgramThatIsNotEightBitTextIsRefusedSayingSo)
{
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("G00 X1\r\nM30\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    const std::vector<std::pair<std::string, std::string>> cases = {
        {utf16, "UTF-16 byte-order mark"},
        {std::string("G00 X1\r\nM30\0\r\n", 15), "NUL bytes"},
    };
    for (const auto& [bytes, why] : cases) {
        SCOPED_TRACE(why);
        ASSERT_FALSE(LoadProgramIntoSlot(1, "Shapes", "Rectangle").Refused);
        WriteBytes(Programs() + "Shapes/Wide.prg", bytes);
        const RoadResult r = LoadProgramIntoSlot(1, "Shapes", "Wide");
        EXPECT_TRUE(r.Refused);
        EXPECT_EQ(r.Reached, RoadStep::Copy);
        EXPECT_EQ(r.RefusalText.rfind("\nWide\nCan Not Be Selected Due To A File Error !\n"
                                      "The program is not 8-bit text (",
                                      0),
                  0u)
            << r.RefusalText;
        EXPECT_NE(r.RefusalText.find(why), std::string::npos) << r.RefusalText;
        EXPECT_NE(r.RefusalText.find("Wide.prg"), std::string::npos) << r.RefusalText;
        EXPECT_FALSE(SlotFilesLeft(1));
    }
}

#ifdef CORDALIS_PROCESS_PROGRAM
// Runs the tool; returns its exit status and what it printed.
std::pair<int, std::string> RunTool(const std::string& arguments)
{
    const std::string command = std::string(CORDALIS_PROCESS_PROGRAM) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 256> buffer{};
    while (pipe != nullptr && fgets(buffer.data(), buffer.size(), pipe) != nullptr)
        out += buffer.data();
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST_F(RoadTest, TheToolRunsTheRoadAsTheProgramScreenDoes)
{
    const auto [loaded, out] = RunTool(Root() + " 1 Shapes Rectangle");
    EXPECT_EQ(loaded, 0) << out;
    EXPECT_NE(out.find("kerf: 0; 15 records"), std::string::npos) << out;
    EXPECT_NE(out.find("table: 20 rows"), std::string::npos) << out;
    ExpectGolden("road_rectangle", 1);

    WriteProgram("Shapes/Broken.prg", {"GOTO N999", "M30"});
    const auto [refused, text] = RunTool(Root() + " 1 Shapes Broken");
    EXPECT_EQ(refused, 1) << text;
    EXPECT_NE(text.find("Can Not Be Selected Due To Errors in Code !"), std::string::npos) << text;
    EXPECT_FALSE(SlotFilesLeft(1));

    EXPECT_EQ(RunTool(Root() + " 1 Shapes ../Template").first, 1);
    EXPECT_EQ(RunTool(Root() + " 3 Shapes Rectangle").first, 2);
}
#endif

} // namespace
} // namespace cordalis::test
