/*
 * Checks the files behind the program slots and what is done with them: saving and loading each
 * kind, emptying a slot, choosing the program directory and restoring slots at start-up. Most
 * tests write Actvprg<n> files, call one function, then compare the slot, the files on disk and
 * what two recorders noted. RecordingScreens stands in for the screens, RecordingLink for the
 * controller. The restore tests begin with a complete, consistent set of files and spoil one of
 * them, so the outcome can be put down to that file. Slots are shared state, and the loops reset
 * them before each case.
 */
#include "system/program_slots.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>

#include "system/install_root_fixture.h"
#include "system/slot_files.h"
#include "system/utility.h"

namespace cordalis::sys {
namespace {

// Records what the slots ask of the screens.
struct RecordingScreens : ScreenServices {
    // Keeps the last caption set for each slot. Captions are not entered in `calls`, so the exact
    // lists compared there hold pointer, release and redraw calls only.
    std::map<int16_t, std::string> captions;
    std::vector<std::string> calls;
    std::vector<std::string> warnings;
    // The two numbers passed with the text are not recorded, so no test here can check them.
    bool ShowWarning(const std::string& text, int16_t, int16_t) override
    {
        warnings.push_back(text);
        return true;
    }
    void SetProgramButtonCaption(int16_t slot, const std::string& caption) override { captions[slot] = caption; }
    void RedrawPlot(int16_t slot) override { calls.push_back("redraw " + std::to_string(slot)); }
    void ReleaseBlockFiles(int16_t slot) override { calls.push_back("release " + std::to_string(slot)); }
    void SetBusyPointer(bool busy) override { calls.push_back(busy ? "busy" : "idle"); }
};

// Records what the restore sends to the controller, in order.
struct RecordingLink : SlotRestoreLink {
    // One list for all five functions, so that a test also sees the order between commands, rows,
    // offsets and counters.
    std::vector<std::string> sent;
    void Download(const std::string& command) override { sent.push_back(command); }
    void SendFirstTableRows(int16_t slot) override { sent.push_back("rows " + std::to_string(slot)); }
    void SendStationOffsets(int16_t slot) override { sent.push_back("offsets " + std::to_string(slot)); }
    void SendBatchCounters(const BatchCounters& c) override
    {
        // Only two of the five counters are noted. A slot written with one part per sheet and one
        // completed sheet shows as "counters 1 1".
        sent.push_back("counters " + std::to_string(c.PartsPerSheet) + " " + std::to_string(c.CompletedSheets));
    }
    void SlotsRestored(int16_t slot) override { sent.push_back("restored " + std::to_string(slot)); }
};

// A header record of a block file: the fields the slots read at their offsets, the rest
// as a cleared record leaves them.
std::string HeaderRecord(const std::string& material, float sheetX, float sheetY, std::array<float, 4> clamps,
                         float kerf, int16_t records, int16_t inch)
{
    // A record is 516 bytes long, and whatever is not set below stays zero.
    std::string r(516, '\0');
    // Writes the bits of a single with the lowest byte first: 1.0f, which is 3F800000, becomes 00
    // 00 80 3F.
    auto putSingle = [&r](size_t offset, float v) {
        auto bits = std::bit_cast<uint32_t>(v);
        for (size_t i = 0; i < 4; ++i) r[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    };
    auto putInt = [&r](size_t offset, int16_t v) {
        r[offset] = static_cast<char>(v & 0xFF);
        // The value is made unsigned before the shift, so -1 is written as FF FF without shifting
        // a negative number.
        r[offset + 1] = static_cast<char>((static_cast<uint16_t>(v) >> 8) & 0xFF);
    };
    putInt(0, 100);
    // The text is padded to exactly the length it replaces. Any other length would move all the
    // fields behind it.
    r.replace(2, 18, PadRight("Sheet", 18));
    r.replace(20, 72, PadRight(material, 72));
    putSingle(176, sheetX);
    putSingle(180, sheetY);
    // The four clamps land at offsets 200, 204, 208 and 212, counted as singles 6 to 9 from offset
    // 176. The kerf is single 14, at offset 232.
    for (size_t i = 0; i < 4; ++i) putSingle(176 + 4 * (6 + i), clamps[i]);
    putSingle(176 + 4 * 14, kerf);
    putInt(248, records);
    putInt(250, inch);
    // Fills offsets 418 to 513, which leaves the last two bytes of the record zero.
    for (size_t k = 0; k < 24; ++k) putSingle(418 + 4 * k, -999.0f);
    return r;
}

// A block record whose only fields of interest are its source lines.
std::string BlockRecord(int16_t mainLine, int16_t subNumber, int16_t subLine)
{
    std::string r(516, '\0');
    auto putInt = [&r](size_t offset, int16_t v) {
        r[offset] = static_cast<char>(v & 0xFF);
        r[offset + 1] = static_cast<char>((static_cast<uint16_t>(v) >> 8) & 0xFF);
    };
    // The three numbers lie side by side at 92, 94 and 96, two bytes each.
    putInt(92, mainLine);
    putInt(94, subNumber);
    putInt(96, subLine);
    return r;
}

// Adds a recorder for the screens and known machine settings to the install root, and can write a
// whole set of slot files.
class ProgramSlotsTest : public test::InstallRootTest {
protected:
    void SetUp() override
    {
        InstallRootTest::SetUp();
        // The recorder belongs to the fixture object, and gtest makes a new one for each test, so
        // it has to be registered anew here.
        SetScreens(&screens);
        // 250 is chosen to differ from the slots' own 600 and 612.5, so a test can tell whether
        // the load point came from the machine or from a program.
        MachineState().Settings.LoadPointY = 250.0f;
        MachineState().Settings.LimitYMin = -10.0f;
        MachineState().Settings.LimitYMax = 1550.0f;
        // Three entries make index 2 valid, the one that WriteCompleteSlot puts at the end of the
        // .lsr file.
        MachineState().LaserNames = {"", "Mild", "Stainless"};
    }

    // A complete set of working files for slot n, as a program load leaves them.
    void WriteCompleteSlot(int16_t n, const std::string& name, float loadY)
    {
        const std::string base = "Actvprg" + std::to_string(n) + ".";
        std::filesystem::create_directories(dir.file("Programs/Dir" + std::to_string(n)));
        ProgramSlot slot;
        slot.Name = name;
        slot.Directory = "Dir" + std::to_string(n);
        slot.SourcePath = Paths().DataRoot + slot.Directory + "/" + name;
        slot.LineCount = 3;
        // The counts have to agree with the files written below: 3 lines with three 80-byte
        // records in .rnd, 25 rows with 25 * 80 bytes in .tbl. A mismatch makes the restore empty
        // the slot.
        slot.TableRowCount = 25;
        slot.LoadPointY = loadY;
        // An ASSERT inside a helper leaves only the helper. The calling test runs on, though it is
        // already marked as failed.
        ASSERT_TRUE(SaveSlotDescription(n, slot));
        WriteLines(base + "prg", {"G00 X0 Y0", "G01 X5", "M02"});
        WriteLines(base + "bdy", {"G00 X0 Y0", "G01 X5", "M02"});
        WriteLines(base + "cnv", {"G00X0Y0 ", "G01X5 ", "M02 "});
        test::WriteBytes(dir.file(base + "rnd"), PadRight("G00 X0 Y0", 80) + PadRight("G01 X5", 80) + PadRight("M02", 80));
        // The header counts itself among the records: 7 is one header and six blank records. The
        // .krw file below has 9 in the same way, and the two counts differ so that a test can tell
        // them apart.
        test::WriteBytes(dir.file(base + "drw"),
                         HeaderRecord("MILD STEEL " + name, 2000, 1000, {100, 200, 300, 400}, 0.2f, 7, 0) +
                             std::string(6 * 516, '\0'));
        test::WriteBytes(dir.file(base + "krw"),
                         HeaderRecord("MILD STEEL", 2000, 1000, {}, 0.2f, 9, 0) + std::string(8 * 516, '\0'));
        test::WriteBytes(dir.file(base + "tbl"), std::string(25 * 80, ' '));
        ASSERT_TRUE(SaveJobStatistics(n, {0, 1500.5f, 320.25f}));
        // The parts per sheet equal the slot number, which shows whose counters were loaded or
        // sent.
        ASSERT_TRUE(SaveBatchCounters(n, {n, 10, 3, 1, 2}));
        WriteLines(base + "lsr", {"Laser settings", "1, 2, 3, 4, 5.5, 6.5, 7, 8.5, 9.5, 2"});
    }

    RecordingScreens screens;
};

// ---- Slot files: round trips and bytes -----------------------------------------------------

TEST_F(ProgramSlotsTest, BatchCountersRoundTripAndBytes)
{
    // More sheets completed than required leaves a negative number to go.
    const BatchCounters counters{4, 10, 3, 123456789, -123456786};
    ASSERT_TRUE(SaveBatchCounters(2, counters));
    // One counter to a line, closed by a row of asterisks. A positive number has a blank where a
    // negative one has its minus, and a blank follows each number.
    EXPECT_EQ(Read("Actvprg2.btc"), " 4 \r\n 10 \r\n 3 \r\n 123456789 \r\n-123456786 \r\n******\r\n");
    // Starts from nines, so a field that the load fails to fill shows up.
    BatchCounters read{9, 9, 9, 9, 9};
    ASSERT_TRUE(LoadBatchCounters(2, read));
    EXPECT_EQ(read.PartsPerSheet, 4);
    EXPECT_EQ(read.PartsRequired, 10);
    EXPECT_EQ(read.SheetsRequired, 3);
    EXPECT_EQ(read.CompletedSheets, 123456789);
    EXPECT_EQ(read.SheetsToGo, -123456786);
}

// Counters the controller would be sent are whole numbers, none negative: anything else
// clears all five, and the error names the file and the line.
TEST_F(ProgramSlotsTest, DamagedOrMissingBatchCountersReadAsZeros)
{
    struct Case {
        std::string bytes;
        std::string error;
    };
    // The counters are checked more strictly than the machine settings: a fraction such as 2.5 is
    // refused, not cut, and text that is no number is an error instead of leaving a default. The
    // first case simply stops after three of the five lines.
    const std::vector<Case> cases = {
        {" 4 \r\n 10 \r\n 3 \r\n", "end of file"},
        {" 4 \r\n 99999999999 \r\n 3 \r\n 1 \r\n 2 \r\n******\r\n", "Line 2: value out of range (99999999999)"},
        {"-1 \r\n 10 \r\n 3 \r\n 1 \r\n 2 \r\n******\r\n", "Line 1: value out of range (-1)"},
        {" 4 \r\n 10 \r\n 3 \r\n-2 \r\n 2 \r\n******\r\n", "Line 4: value out of range (-2)"},
        {" 4 \r\n 2.5 \r\n 3 \r\n 1 \r\n 2 \r\n******\r\n", "Line 2: value out of range (2.5)"},
        {" 4 \r\n 10 \r\n 3 \r\n 1 \r\n 0.5 \r\n******\r\n", "Line 5: value out of range (0.5)"},
        {" 4 \r\n 10 \r\n abc \r\n 1 \r\n 2 \r\n******\r\n", "Line 3: not a number (abc)"},
    };
    for (const Case& c : cases) {
        test::WriteBytes(dir.file("Actvprg1.btc"), c.bytes);
        BatchCounters read{9, 9, 9, 9, 9};
        const platform::Status loaded = LoadBatchCounters(1, read);
        ASSERT_FALSE(loaded) << c.bytes;
        EXPECT_NE(loaded.error().Text().find(c.error), std::string::npos) << loaded.error().Text();
        EXPECT_NE(loaded.error().Text().find("Actvprg1.btc"), std::string::npos) << loaded.error().Text();
        // Untouched nines would add up to 45. Zero means that even the counters read before the
        // bad line were cleared.
        EXPECT_EQ(read.PartsPerSheet + read.PartsRequired + read.SheetsRequired + read.CompletedSheets + read.SheetsToGo, 0);
    }
    std::filesystem::remove(dir.file("Actvprg1.btc"));
    BatchCounters read{9, 9, 9, 9, 9};
    // No file at all is a success with zeros, while a damaged file is an error with zeros.
    EXPECT_TRUE(LoadBatchCounters(1, read));
    EXPECT_EQ(read.PartsPerSheet, 0);
}

TEST_F(ProgramSlotsTest, JobStatisticsRoundTripAndBytes)
{
    ASSERT_TRUE(SaveJobStatistics(1, {0, 1234.5f, 0.5f}));
    // A fraction below 1 is written without its leading zero, so 0.5 appears as " .5 ".
    EXPECT_EQ(Read("Actvprg1.sts"), " 0 \r\n 1234.5 \r\n .5 \r\n******\r\n");
    JobStatistics read{7, 7, 7};
    ASSERT_TRUE(LoadJobStatistics(1, read));
    EXPECT_EQ(read.Unused, 0);
    EXPECT_FLOAT_EQ(read.RapidLength, 1234.5f);
    EXPECT_FLOAT_EQ(read.ProfileLength, 0.5f);

    // Only the first of the three values is there.
    test::WriteBytes(dir.file("Actvprg1.sts"), " 0 \r\n");
    EXPECT_FALSE(LoadJobStatistics(1, read));
    // The 1234.5 from the good read above is gone: a failed load clears what it was given instead
    // of leaving old figures behind.
    EXPECT_FLOAT_EQ(read.RapidLength, 0.0f);
}

TEST_F(ProgramSlotsTest, SlotDescriptionRoundTripAndBytes)
{
    ProgramSlot slot;
    slot.Name = "BRACKET";
    slot.Directory = "Jobs";
    slot.SourcePath = "/progs/Jobs/BRACKET";
    slot.LineCount = 12;
    slot.TableRowCount = 30;
    slot.LoadPointY = 600.0f;
    ASSERT_TRUE(SaveSlotDescription(1, slot));
    // The three texts are written as they are, and the numbers with a blank before and after them.
    EXPECT_EQ(Read("Actvprg1.cfg"), "BRACKET\r\nJobs\r\n/progs/Jobs/BRACKET\r\n 12 \r\n 30 \r\n 600 \r\n******\r\n");

    slot.LoadPointY = -0.5f;
    ASSERT_TRUE(SaveSlotDescription(1, slot));
    // The minus takes the place of the leading blank.
    EXPECT_NE(Read("Actvprg1.cfg").find("\r\n-.5 \r\n"), std::string::npos);
    ProgramSlot read;
    ASSERT_TRUE(LoadSlotDescription(1, read));
    EXPECT_EQ(read.Name, "BRACKET");
    EXPECT_EQ(read.Directory, "Jobs");
    EXPECT_EQ(read.SourcePath, "/progs/Jobs/BRACKET");
    EXPECT_EQ(read.LineCount, 12);
    EXPECT_EQ(read.TableRowCount, 30);
    EXPECT_FLOAT_EQ(read.LoadPointY, -0.5f);
}

TEST_F(ProgramSlotsTest, SlotDescriptionReadsBackslashesAndFailsWhenShort)
{
    // The doubled backslashes are single ones in the file. The load turns them into forward
    // slashes and trims the blanks around the name.
    WriteLines("Actvprg2.cfg", {"  PART  ", "Jobs", "C:\\Progs\\Jobs\\PART", " 3 ", " 4 ", " 1.5 ", "******"});
    ProgramSlot read;
    ASSERT_TRUE(LoadSlotDescription(2, read));
    EXPECT_EQ(read.Name, "PART");
    EXPECT_EQ(read.SourcePath, "C:/Progs/Jobs/PART");
    EXPECT_FLOAT_EQ(read.LoadPointY, 1.5f);

    // Ends after the line count, so the table rows and the load point are missing.
    WriteLines("Actvprg2.cfg", {"PART", "Jobs", "C:/Progs/Jobs/PART", " 3 "});
    EXPECT_FALSE(LoadSlotDescription(2, read));
    WriteLines("Actvprg2.cfg", {"PART", "Jobs"});
    auto status = LoadSlotDescription(2, read);
    ASSERT_FALSE(status);
    // The error names the first line that is not there, here the source path after two good lines.
    EXPECT_NE(status.error().Text().find("Line 3"), std::string::npos);
}

TEST_F(ProgramSlotsTest, LaserFileAndItsIndex)
{
    struct Case {
        std::string index;
        std::vector<std::string> names;
        int16_t expected;
    };
    // An index is kept from 1 up to the last entry, so 2 is good in a list of three but 3 is not.
    // Anything else becomes 1, or 0 when the list has no entry 1.
    const std::vector<Case> cases = {
        {"2", {"", "Mild", "Stainless"}, 2},
        {"0", {"", "Mild", "Stainless"}, 1},
        {"3", {"", "Mild", "Stainless"}, 1},
        {"-4", {"", "Mild"}, 1},
        {"5", {""}, 0},   // 1 lies outside a list of one entry
    };
    for (const auto& c : cases) {
        MachineState().LaserNames = c.names;
        // The first line is skipped as a title. The ten values may be spread over lines, here 4, 2
        // and 4 of them, with the index last.
        WriteLines("Programs/A.lsr", {"Title, ignored", "1, 2, 3, 4", "5.5, 6.5", "7, 8.5, 9.5, " + c.index});
        LaserSettings laser;
        ASSERT_TRUE(LoadProgramLaserSettings(dir.file("Programs/A.lsr"), laser));
        EXPECT_EQ(laser.LaserIndex, c.expected) << c.index;
        EXPECT_EQ(laser.Value4, 4);
        EXPECT_FLOAT_EQ(laser.Value6, 6.5f);
        EXPECT_EQ(laser.Value7, 7);
        EXPECT_FLOAT_EQ(laser.Value9, 9.5f);
    }

    LaserSettings unchanged;
    // A program without a laser file is normal: the call succeeds and leaves the settings as they
    // were.
    EXPECT_TRUE(LoadProgramLaserSettings(dir.file("Programs/None.lsr"), unchanged));
    EXPECT_EQ(unchanged.Value1, LaserUnset);
    WriteLines("Programs/Short.lsr", {"Title", "1, 2, 3"});
    EXPECT_FALSE(LoadProgramLaserSettings(dir.file("Programs/Short.lsr"), unchanged));
    EXPECT_EQ(unchanged.Value1, LaserUnset) << "a damaged file changes nothing";
}

TEST_F(ProgramSlotsTest, LineRecordsFromTheBody)
{
    const std::string longLine(90, 'X');
    // Blank lines get no record. The last line has 90 characters and no line end, to show that it
    // is still taken and is cut to 80.
    WriteLines("Actvprg1.bdy", {"  G00 X0 Y0  ", "", "   ", "N10 G01 X5", longLine}, false);
    auto count = WriteLineRecords(1);
    ASSERT_TRUE(count);
    EXPECT_EQ(*count, 3);
    // Records follow each other with no line ends, 3 * 80 = 240 bytes in all, so a record is found
    // by its position alone.
    EXPECT_EQ(Read("Actvprg1.rnd"), PadRight("G00 X0 Y0", 80) + PadRight("N10 G01 X5", 80) + std::string(80, 'X'));

    std::filesystem::remove(dir.file("Actvprg1.bdy"));
    // Without the body there is nothing to build from, which is an error and not a count of 0.
    EXPECT_FALSE(WriteLineRecords(1));
}

TEST_F(ProgramSlotsTest, TableRowsAreReadTrimmed)
{
    test::WriteBytes(dir.file("Actvprg2.tbl"), PadRight("TABLE(750,1,2)", 80) + PadRight("TABLE(751,3)", 80));
    auto rows = ReadTableRows(2, 1, 2);
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, (std::vector<std::string>{"TABLE(750,1,2)", "TABLE(751,3)"}));
    // This reaches past the second and last row. The call fails as a whole instead of handing back
    // the one row that exists.
    EXPECT_FALSE(ReadTableRows(2, 2, 3));
    // The file is noted even though the last read from it failed.
    EXPECT_EQ(Read("Service/LastFile.txt"), dir.file("Actvprg2.tbl") + "\r\n");
}

TEST_F(ProgramSlotsTest, BlockFileHeaderAndSourceLines)
{
    // The header says 3 records, itself and the two blocks. The inch mark is -1 here, and the test
    // expects it to count as true.
    test::WriteBytes(dir.file("Actvprg1.drw"), HeaderRecord("  ALU 3MM", 2500.5f, 1250, {10, 20, 30, 40}, 0.15f, 3, -1) +
                                                   BlockRecord(4, 0, 0) + BlockRecord(9, 12, 3));
    auto header = ReadBlockFileHeader(dir.file("Actvprg1.drw"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Material, "ALU 3MM");
    EXPECT_FLOAT_EQ(header->SheetX, 2500.5f);
    EXPECT_FLOAT_EQ(header->SheetY, 1250.0f);
    EXPECT_EQ(header->Clamps, (std::array<float, 4>{10, 20, 30, 40}));
    EXPECT_FLOAT_EQ(header->KerfWidth, 0.15f);
    EXPECT_EQ(header->RecordCount, 3);
    EXPECT_TRUE(header->Inch);

    BlockSourceLine line;
    // Blocks count from 1 after the header, so block 2 is record 3 of the file.
    ASSERT_TRUE(ReadBlockSourceLine(1, 2, line));
    EXPECT_EQ(line.RecordNumber, 3);
    EXPECT_EQ(line.MainLine, 9);
    EXPECT_EQ(line.SubNumber, 12);
    EXPECT_EQ(line.SubLine, 3);
    // Block 3 would be record 4, beyond the end. The failed read also clears `line`, so the 9 from
    // the call above does not remain.
    EXPECT_FALSE(ReadBlockSourceLine(1, 3, line));
    EXPECT_EQ(line.MainLine, 0);

    test::WriteBytes(dir.file("Actvprg1.krw"), std::string(100, '\0'));
    EXPECT_FALSE(ReadBlockFileHeader(dir.file("Actvprg1.krw"))) << "a file shorter than its header";
}

TEST_F(ProgramSlotsTest, BatchCounterReadings)
{
    BatchCounters c{1, 1, 1, 1, 7};
    // The readings are parts per sheet, parts required, sheets required and completed sheets. The
    // sheets to go are worked out from them: 3 - 1 = 2.
    ASSERT_TRUE(ApplyBatchCounterReadings(c, {4, 10, 3, 1}));
    EXPECT_EQ(c.SheetsToGo, 2);
    // With no parts required there are no sheets to go, although 3 - 1 would still give 2.
    ASSERT_TRUE(ApplyBatchCounterReadings(c, {4, 0, 3, 1}));
    EXPECT_EQ(c.SheetsToGo, 0);
    EXPECT_FALSE(ApplyBatchCounterReadings(c, {5, 10, std::nullopt, 2}));
    EXPECT_EQ(c.PartsPerSheet, 4) << "a failed query leaves the counters as they were";
    // Both numbers fit 32 bits but their difference does not, so the readings are refused before
    // any counter changes.
    EXPECT_FALSE(ApplyBatchCounterReadings(c, {5, 10, INT32_MAX, INT32_MIN}));
    EXPECT_EQ(c.PartsPerSheet, 4);
}

// ---- Emptying a slot and the program directory ----------------------------------------------

TEST_F(ProgramSlotsTest, ClearProgramSlotDeletesOnlyItsOwnFiles)
{
    // The upper-case name shows that letter case does not matter. Actvprg12.cfg begins like a file
    // of slot 1, so matching on the bare prefix would delete it too.
    for (const char* name : {"Actvprg1.cfg", "Actvprg1.drw", "ACTVPRG1.TBX", "Actvprg2.cfg", "Actvprg12.cfg"})
        test::WriteBytes(dir.file(name), "x");
    // The reference is read again after the clear, which works because the slot is emptied in
    // place.
    auto& slot = Slot(1);
    slot.Loaded = true;
    slot.Name = "OLD";
    slot.Counters.PartsPerSheet = 5;
    slot.Laser.Value1 = 3;
    ClearProgramSlot(1);
    EXPECT_FALSE(Exists("Actvprg1.cfg"));
    EXPECT_FALSE(Exists("Actvprg1.drw"));
    EXPECT_FALSE(Exists("ACTVPRG1.TBX"));
    EXPECT_TRUE(Exists("Actvprg2.cfg"));
    EXPECT_TRUE(Exists("Actvprg12.cfg"));
    EXPECT_FALSE(slot.Loaded);
    EXPECT_EQ(slot.Name, "");
    EXPECT_EQ(slot.Counters.PartsPerSheet, 0);
    EXPECT_EQ(slot.Laser.Value1, LaserUnset);
    // An empty slot falls back to the load point of the machine.
    EXPECT_FLOAT_EQ(slot.LoadPointY, 250.0f);
    // The block files are released before the plot is drawn again, and nothing else is called.
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"release 1", "redraw 1"}));
    EXPECT_EQ(screens.captions[1], "PROGRAM 1   F10");

    ClearProgramSlot(2);   // files of slot 2 only
    EXPECT_EQ(screens.captions[2], "PROGRAM 2   F11");
    EXPECT_FALSE(Exists("Actvprg2.cfg"));
    EXPECT_TRUE(Exists("Actvprg12.cfg"));
}

TEST_F(ProgramSlotsTest, SetProgramDirectory)
{
    // The fallback below is "alpha", so the listing does not follow plain byte order, where the
    // capital B of Beta would come first.
    for (const char* d : {"Programs/Beta", "Programs/EXSUBS", "Programs/alpha"})
        std::filesystem::create_directories(dir.file(d));
    // The active slot is saved along with the directory and appears as the fourth line of
    // Control.cfg below.
    ProgramSlots().ActiveSlot = 2;
    struct Case {
        std::string entry;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"  beta ", "Beta"},      // the spelling on disk
        {"Beta", "Beta"},
        {"..", "alpha"},          // the first listed entry, EXSUBS passed over
        {"", "alpha"},
        {"exsubs", "alpha"},
        {"Missing", "alpha"},
        {"E: [Removable Drive]", "alpha"},   // a drive that is not ready
        {"*", "alpha"},           // a name is never a pattern
    };
    for (const auto& c : cases) {
        // An entry that cannot be used is not an error: the call succeeds and picks the fallback.
        ASSERT_TRUE(SetProgramDirectory(c.entry)) << c.entry;
        EXPECT_EQ(Paths().DataSubDir, c.expected) << c.entry;
        EXPECT_EQ(Paths().DataDir, Paths().DataRoot + c.expected + "/") << c.entry;
    }
    // Holds the install root, the programs root, the directory and the active slot. The directory
    // is "alpha" because the last case fell back to it.
    EXPECT_EQ(Read("Control.cfg"),
              dir.path() + "\r\n" + Paths().DataRoot + "\r\nalpha\r\n2\r\n******\r\n");
}

// A file of the programs root is never a program directory, named or as the fallback.
TEST_F(ProgramSlotsTest, AFileIsNeverTheProgramDirectory)
{
    std::filesystem::create_directories(dir.file("Programs"));
    test::WriteBytes(dir.file("Programs/Template.prg"), "M30\r\n");
    for (const char* entry : {"", "Template.prg", "Missing"}) {
        ASSERT_TRUE(SetProgramDirectory(entry)) << entry;
        // With only a file in the programs root there is nothing to fall back to. The name stays
        // empty and the call still succeeds.
        EXPECT_EQ(Paths().DataSubDir, "") << entry;
    }
    std::filesystem::create_directories(dir.file("Programs/Zeta"));
    // Once a real directory exists, the same entry falls back to that.
    ASSERT_TRUE(SetProgramDirectory("Template.prg"));
    EXPECT_EQ(Paths().DataSubDir, "Zeta");
    EXPECT_EQ(Read("Control.cfg"), dir.path() + "\r\n" + Paths().DataRoot + "\r\nZeta\r\n1\r\n******\r\n");
}

// ---- Start-up restore -------------------------------------------------------------------------

TEST_F(ProgramSlotsTest, RestoreBothSlots)
{
    WriteCompleteSlot(1, "FIRST", 600.0f);
    WriteCompleteSlot(2, "SECOND", 612.5f);
    ProgramSlots().ActiveSlot = 2;
    // With a type digit of 3 the station offsets are sent. The restores below do not set it, and
    // their lists have no "offsets" entry.
    MachineState().Settings.MachineTypeDigit = 3;
    RecordingLink link;
    auto emptied = RestoreProgramSlots(link);
    // The result is indexed by slot number. It tests false only for a slot emptied because of
    // damaged files, so true alone does not mean that a program was loaded.
    EXPECT_TRUE(emptied[1]);
    EXPECT_TRUE(emptied[2]);

    const auto& s1 = Slot(1);
    EXPECT_TRUE(s1.Loaded);
    EXPECT_EQ(s1.Name, "FIRST");
    EXPECT_EQ(s1.Directory, "Dir1");
    EXPECT_EQ(s1.Material, "MILD STEEL FIRST");
    EXPECT_FLOAT_EQ(s1.SheetX, 2000.0f);
    EXPECT_FLOAT_EQ(s1.Clamps[3], 400.0f);
    EXPECT_FLOAT_EQ(s1.KerfWidth, 0.2f);
    // The two counts come from different headers, 7 from .drw and 9 from .krw.
    EXPECT_EQ(s1.PathRecordCount, 7);
    EXPECT_EQ(s1.KerfRecordCount, 9);
    EXPECT_EQ(s1.LineCount, 3);
    EXPECT_EQ(s1.TableRowCount, 25);
    EXPECT_FLOAT_EQ(s1.LoadPointY, 600.0f);
    EXPECT_FLOAT_EQ(s1.Statistics.ProfileLength, 320.25f);
    EXPECT_EQ(s1.Counters.PartsPerSheet, 1);
    EXPECT_EQ(s1.Laser.LaserIndex, 2);
    EXPECT_EQ(Slot(2).Counters.PartsPerSheet, 2);

    EXPECT_EQ(screens.captions[1], "FIRST   F10");
    EXPECT_EQ(screens.captions[2], "SECOND   F11");
    // The table rows of both slots go first. Everything after them concerns the active slot 2
    // alone, with its load point of 612.5 written to two decimals.
    EXPECT_EQ(link.sent, (std::vector<std::string>{"rows 1", "rows 2", "VR(91)=2", "VR(90)=0", "VR(87)=612.50",
                                                   "offsets 2", "counters 2 1", "restored 2"}));
    // The pointer turns busy before any other call to the screens and idle after the last.
    EXPECT_EQ(screens.calls.front(), "busy");
    EXPECT_EQ(screens.calls.back(), "idle");
    // The program directory follows the active slot, not the slot restored last or first.
    EXPECT_EQ(Paths().DataSubDir, "Dir2");
    EXPECT_EQ(Paths().DataDir, Paths().DataRoot + "Dir2/");
}

// Every file a restored slot works from must be there, the texts a restart reads as well:
// a load stopped part way, or a clear stopped part way, leaves a slot that is not restored.
TEST_F(ProgramSlotsTest, EachFileARestoredSlotNeedsIsRequired)
{
    for (std::string_view ext : RestoreFileExtensions) {
        SCOPED_TRACE(std::string(ext));
        // Clears what the round before left in memory. The files are written again as well,
        // because the restore deletes them.
        ResetProgramSlots();
        WriteCompleteSlot(1, "FIRST", 600.0f);
        ProgramSlot read;
        // The slot is read while its files are complete, so the failure of the check below can
        // only come from the file removed in between.
        ASSERT_TRUE(ReadSlotFiles(1, read));
        std::filesystem::remove(dir.file("Actvprg1." + std::string(ext)));
        const platform::Status agree = CheckSlotFilesAgree(1, read);
        ASSERT_FALSE(agree);
        EXPECT_NE(agree.error().Text().find("Actvprg1." + std::string(ext)), std::string::npos) << agree.error().Text();
        RecordingLink link;
        (void)RestoreProgramSlots(link);
        EXPECT_FALSE(Slot(1).Loaded);
        // The remaining files go as well, so no half set is left for a later start to find.
        for (auto other : SlotFileExtensions) EXPECT_FALSE(Exists("Actvprg1." + std::string(other))) << other;
    }
}

TEST_F(ProgramSlotsTest, RestoreEmptiesASlotWithAMissingFile)
{
    WriteCompleteSlot(1, "FIRST", 600.0f);
    WriteCompleteSlot(2, "SECOND", 612.5f);
    // Slot 2 lacks its table only. The rest of its files are in order and are deleted all the
    // same.
    std::filesystem::remove(dir.file("Actvprg2.tbl"));
    RecordingLink link;
    auto emptied = RestoreProgramSlots(link);
    EXPECT_TRUE(emptied[2]) << "a missing file is not a damaged one";
    EXPECT_TRUE(Slot(1).Loaded);
    EXPECT_FALSE(Slot(2).Loaded);
    EXPECT_EQ(screens.captions[2], "PROGRAM 2   F11");
    for (auto ext : SlotFileExtensions) EXPECT_FALSE(Exists("Actvprg2." + std::string(ext))) << ext;
    EXPECT_TRUE(Exists("Actvprg1.drw"));
    // The empty slot 2 sends no rows, and slot 1, being active, sends the rest as usual.
    EXPECT_EQ(link.sent, (std::vector<std::string>{"rows 1", "VR(91)=1", "VR(90)=0", "VR(87)=600.00",
                                                   "counters 1 1", "restored 1"}));
}

TEST_F(ProgramSlotsTest, DamagedFilesEmptyThatSlotOnly)
{
    struct Case {
        std::string file;
        std::string bytes;
    };
    // Each case replaces one file of a complete slot 1. Some cannot be read at all. Others read
    // well but contradict the rest: 24 or 26 table rows where the description says 25, two line
    // records where it says 3, or a header that counts 8 records in a file of 7.
    const std::vector<Case> cases = {
        {"Actvprg1.drw", std::string(100, '\0')},                   // shorter than its header
        {"Actvprg1.krw", ""},
        {"Actvprg1.cfg", "FIRST\r\nDir1\r\n"},                     // short description
        {"Actvprg1.cfg", "FIRST\r\nDir1\r\nx\r\n 99999 \r\n 1 \r\n 1 \r\n******\r\n"},
        {"Actvprg1.sts", " 0 \r\n"},
        {"Actvprg1.lsr", "Title\r\n1, 2\r\n"},
        // Files that disagree with each other: rows the controller would never get, or stale.
        {"Actvprg1.tbl", std::string(24 * 80, ' ')},
        {"Actvprg1.tbl", ""},
        {"Actvprg1.tbl", std::string(26 * 80, ' ')},
        {"Actvprg1.rnd", std::string(2 * 80, ' ')},
        {"Actvprg1.drw", HeaderRecord("M", 2000, 1000, {}, 0.2f, 8, 0) + std::string(6 * 516, '\0')},
        {"Actvprg1.krw", HeaderRecord("M", 2000, 1000, {}, 0.2f, 0, 0)},
        // Numbers that are not numbers, or lie outside what their field can mean.
        {"Actvprg1.cfg", "FIRST\r\nDir1\r\nx\r\n 3 \r\n abc \r\n 600 \r\n******\r\n"},
        {"Actvprg1.cfg", "FIRST\r\nDir1\r\nx\r\n 3 \r\n 25 \r\n \r\n******\r\n"},
        {"Actvprg1.cfg", "FIRST\r\nDir1\r\nx\r\n 3 \r\n 25 \r\n-1450 \r\n******\r\n"},
        {"Actvprg1.cfg", "FIRST\r\nDir1\r\nx\r\n 3 \r\n 0 \r\n 600 \r\n******\r\n"},
        {"Actvprg1.sts", " 0 \r\n x \r\n 1 \r\n******\r\n"},
    };
    for (const auto& c : cases) {
        ResetProgramSlots();
        WriteCompleteSlot(1, "FIRST", 600.0f);
        WriteCompleteSlot(2, "SECOND", 612.5f);
        // Has to come after WriteCompleteSlot, which would otherwise put the good file back.
        test::WriteBytes(dir.file(c.file), c.bytes);
        RecordingLink link;
        auto emptied = RestoreProgramSlots(link);
        // False marks damage. The missing table in the test above gave true, although the slot
        // ended up just as empty.
        EXPECT_FALSE(emptied[1]) << c.file;
        EXPECT_TRUE(emptied[2]) << c.file;
        EXPECT_FALSE(Slot(1).Loaded) << c.file;
        EXPECT_FALSE(Exists("Actvprg1.cfg")) << c.file;
        EXPECT_TRUE(Slot(2).Loaded) << c.file;
        EXPECT_EQ(Slot(2).Name, "SECOND") << c.file;
        EXPECT_TRUE(Exists("Actvprg2.drw")) << c.file;
        EXPECT_EQ(screens.captions[1], "PROGRAM 1   F10") << c.file;
        // The active slot 1 is now empty: the machine's load point goes to the controller.
        EXPECT_EQ(link.sent, (std::vector<std::string>{"rows 2", "VR(91)=1", "VR(90)=0", "VR(87)=250.00",
                                                       "counters 0 0", "restored 1"}))
            << c.file;
    }
}

// Counters that cannot be taken are cleared with a warning naming the file: the controller is
// sent zeros, never "VR(82)=-1", and the program stays.
TEST_F(ProgramSlotsTest, RestoreWithDamagedCountersKeepsTheProgram)
{
    // A file cut short, a negative counter and a fraction: three ways to be refused, with the same
    // outcome.
    for (const std::string bytes : {std::string(" 4 \r\n"), std::string("-1 \r\n 10 \r\n 3 \r\n 1 \r\n 2 \r\n******\r\n"),
                                    std::string(" 4 \r\n 10 \r\n 3 \r\n 1.5 \r\n 2 \r\n******\r\n")}) {
        SCOPED_TRACE(bytes);
        ResetProgramSlots();
        // The recorder lives for the whole test, so without this the second round would count two
        // warnings.
        screens.warnings.clear();
        WriteCompleteSlot(1, "FIRST", 600.0f);
        test::WriteBytes(dir.file("Actvprg1.btc"), bytes);
        // An impossible slot number, set here to see it corrected. The commands below then go out
        // for slot 1.
        ProgramSlots().ActiveSlot = 3;
        RecordingLink link;
        auto emptied = RestoreProgramSlots(link);
        EXPECT_TRUE(emptied[1]);
        EXPECT_TRUE(Slot(1).Loaded);
        EXPECT_EQ(Slot(1).Counters.PartsPerSheet, 0);
        EXPECT_EQ(ProgramSlots().ActiveSlot, 1) << "an active slot other than 1 or 2 becomes 1";
        ASSERT_EQ(screens.warnings.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this checks how the
        // warning begins.
        EXPECT_EQ(screens.warnings[0].rfind("\nProgram 1 Batch Counters Cleared\n\n", 0), 0u) << screens.warnings[0];
        EXPECT_NE(screens.warnings[0].find(dir.file("Actvprg1.btc")), std::string::npos) << screens.warnings[0];
        // The list is that of a healthy slot 1 except for the counters, which go out as zeros.
        EXPECT_EQ(link.sent, (std::vector<std::string>{"rows 1", "VR(91)=1", "VR(90)=0", "VR(87)=600.00",
                                                       "counters 0 0", "restored 1"}));
    }
}

} // namespace
} // namespace cordalis::sys
