// The table builder. The golden cases (golden/table_*/) hold the exact bytes of base "tbx" and
// base "tbl" for a block file built here; CORDALIS_UPDATE_GOLDEN=1 rewrites them (review the
// difference before keeping it).
#include "processing/table_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/file_system.h"
#include "processing/block_builder.h"
#include "processing/interpreter_fixture.h"

namespace cordalis::test {
namespace {

namespace fs = std::filesystem;
using processing::BuildTable;
using processing::TableResult;

// Only the listed settings are filled in, each by its index; the others stay as PointBlock left
// them. The group goes into Ints[1], the same field that Clamps uses for its flag.
BlockRecord SettingsBlock(int16_t group, std::initializer_list<std::pair<int, float>> values, int16_t skip = 0)
{
    BlockRecord b = PointBlock(BlockCode::Settings, 0, 0);
    b.Ints[1] = group;
    for (const auto& [k, v] : values)
        b.Settings[static_cast<size_t>(k)] = v;
    b.SkipLevel = skip;
    return b;
}

// Takes the block by value, so the mark lands on a copy and the call can wrap another helper
// inside an initializer list, as EveryCode does.
BlockRecord Joined(BlockRecord b)
{
    b.Joined = true;
    return b;
}

BlockRecord Skipped(BlockRecord b, int16_t level)
{
    b.SkipLevel = level;
    return b;
}

// Ints[1] holds an integer, so the flag goes in as one of the two stored truth values.
BlockRecord Clamps(bool m87)
{
    BlockRecord b = PointBlock(BlockCode::OpenClamps, 0, 0);
    b.Ints[1] = m87 ? processing::StoredTrue : processing::StoredFalse;
    return b;
}

BlockRecord Dwell(float seconds)
{
    BlockRecord b = PointBlock(BlockCode::Dwell, 0, 0);
    b.Values[1] = seconds;
    return b;
}

// One block of every code and every row form.
std::vector<BlockRecord> EveryCode()
{
    // The order of the blocks matters, since some rows depend on the block before. The joined arc
    // has its centre at (50, 30), a radius of 10 and a start angle of 270, so it begins at (50,
    // 20), exactly where the line before it ends. A block inserted between the second arc and the
    // program stop could change the point that the stop carries.
    return {
        MoveBlock(0, 0, 10.12345f, 20),                                   // R4 of the single 10.1234503
        SettingsBlock(0, {}),                                             // G30: 4,S
        SettingsBlock(1, {{1, 2500}, {2, 3}, {3, 0.85f}, {4, 1.25f}, {5, 0.5f}, {6, 7}, {7, 99}, {8, 1.5f},
                          {10, 2}, {11, 20}, {12, 30}, {13, 5}, {14, 40}, {15, 50}, {16, 60}}),
        SettingsBlock(2, {{1, -999}, {8, 0.25f}, {10, 0}, {13, 5}, {14, 40.00004f}, {15, 50}, {16, 60}}, 1),
        LineBlock(10.1234f, 20, 50, 20, 0, 1000),                         // first positive feed
        Joined(ArcBlock(50, 30, 10, 270, 90, 0, 0)),                      // counter-clockwise, feed kept
        ArcBlock(60, 40, 10.5f, 0, -90, 0, 800),                          // clockwise
        Dwell(1.255f),                                                    // R2 halves to even: 1.25 or 1.26
        PointBlock(BlockCode::ProgramStop, 0, 0),                          // carries the arc's end
        Skipped(LineBlock(0.25f, -0.25f, -0.5f, 0.75f, 0, 600), 2),       // coordinates below 1
        PointBlock(BlockCode::LoadPosition, 2950.12345f, 1450.5f),        // R3; the last point as stored
        Clamps(true),
        Clamps(false),
        PointBlock(BlockCode::Reposition, 100, 0),
        PointBlock(BlockCode::FlipRotate, 0, 0),
        PointBlock(BlockCode::CancelOffsets, 0, 0),
    };
}

// Enough rows to reach the limit of the ring exactly and to wrap between the two lines of a
// G31 block.
std::vector<BlockRecord> Wrapping()
{
    // The two short rows in front make the ring's end reachable: 2 * 2 + 28 * 7 = 200, so the next
    // row starts exactly at 700. Rows of 7 alone would step from 696 to 703 and never test the
    // limit itself. The indexes noted here are those of slot 1; slot 2 runs 250 higher.
    std::vector<BlockRecord> blocks;
    for (int i = 0; i < 2; ++i)
        blocks.push_back(SettingsBlock(0, {}));            // 500, 502
    for (int i = 0; i < 28; ++i)
        blocks.push_back(MoveBlock(0, 0, static_cast<float>(i), 0));  // 504 ... 693
    for (int i = 0; i < 29; ++i)
        blocks.push_back(MoveBlock(0, 0, static_cast<float>(i), 1));  // 700, then 500 ... 689
    blocks.push_back(SettingsBlock(1, {{1, 1}, {8, 8}}));  // 696, then 703: the second line wraps
    blocks.push_back(MoveBlock(0, 0, 5, 5));
    return blocks;
}

class TableBuilderTest : public BlockFileTest {
protected:
    // Writes the blocks as the slot's block file and builds the table from it under the same base
    // name. A second call for the same slot therefore works on top of the files of the first.
    TableResult Build(const std::vector<BlockRecord>& blocks, int16_t slot = 1)
    {
        WriteBlockFile(Base(slot) + "krw", blocks);
        return BuildTable(slot, Base(slot));
    }
    std::vector<std::string> Lines(int16_t slot = 1) const { return SplitLines(ReadBytes(Base(slot) + "tbx")); }

    // Compares the two table files of a slot with the golden folder's, or rewrites those.
    void ExpectGolden(const std::string& folder, int16_t slot)
    {
        const fs::path dir = fs::path(CORDALIS_TEST_DIR) / "golden" / folder;
        for (const char* ext : {"tbx", "tbl"}) {
            const std::string name = "Actvprg" + std::to_string(slot) + "." + ext;
            const std::string actual = ReadBytes(Base(slot) + ext);
            // It is enough that the variable is set, whatever its value. The comparison below then
            // reads back what was just written, so a rewriting run says nothing about whether the
            // table is right.
            if (std::getenv("CORDALIS_UPDATE_GOLDEN") != nullptr) {
                fs::create_directories(dir);
                WriteBytes((dir / name).string(), actual);
            }
            EXPECT_EQ(actual, ReadBytes((dir / name).string())) << folder << "/" << name;
        }
    }
};

TEST_F(TableBuilderTest, AMoveAndALine)
{
    const TableResult result = Build({MoveBlock(0, 0, 10, 20), LineBlock(10, 20, 50, 20, 0, 1000)});
    ASSERT_TRUE(result.Completed()) << result.Error;
    // Two blocks give three rows, because a closing row with -999 is counted too. A move or a line
    // takes 7 places in the ring, hence 500, 507 and 514.
    EXPECT_EQ(result.Rows, 3);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"TABLE(500,0,10,20,0,0,0,0)", "TABLE(507,1,50,20,0,0,1000,0)",
                                                  "TABLE(514,-999)"}));
    // The tbl file is made of records of 80 characters without line ends, so row n starts at byte
    // n * 80 and a shorter line is padded with blanks.
    const std::string tbl = ReadBytes(Base() + "tbl");
    ASSERT_EQ(tbl.size(), 3u * 80);
    EXPECT_EQ(tbl.substr(80, 80), sys::PadRight("TABLE(507,1,50,20,0,0,1000,0)", 80));
    // Building also notes in each block record which table row belongs to it, counted from 0. The
    // record after the two blocks carries the number of the closing row.
    const auto krw = ReadBlockFile(Base() + "krw");
    EXPECT_EQ(krw[0].TableRow, 0);
    EXPECT_EQ(krw[1].TableRow, 1);
    EXPECT_EQ(krw[2].TableRow, 2);
}

TEST_F(TableBuilderTest, SlotTwoHasItsOwnRing)
{
    const TableResult result = Build({MoveBlock(0, 0, 10, 20), LineBlock(10, 20, 50, 20, 0, 1000)}, 2);
    EXPECT_EQ(result.Rows, 3);
    EXPECT_EQ(Lines(2).at(0), "TABLE(750,0,10,20,0,0,0,0)");
    EXPECT_EQ(processing::TableRingOf(2).Limit, 950);
    // A slot number other than 1 or 2, here 7, gets the ring that starts at 500.
    EXPECT_EQ(processing::TableRingOf(7).Start, 500);
}

TEST_F(TableBuilderTest, EveryBlockCodeInBothSlots)
{
    for (int16_t slot : {1, 2}) {
        SCOPED_TRACE(slot);
        const TableResult result = Build(EveryCode(), slot);
        ASSERT_TRUE(result.Completed()) << result.Error;
        // 16 blocks, of which the two settings blocks with groups 1 and 2 take two rows each, and
        // the closing row: 16 + 2 + 1 = 19.
        EXPECT_EQ(result.Rows, 19);
        ExpectGolden("table_codes", slot);
    }
}

TEST_F(TableBuilderTest, TheRingWraps)
{
    for (int16_t slot : {1, 2}) {
        SCOPED_TRACE(slot);
        const TableResult result = Build(Wrapping(), slot);
        ASSERT_TRUE(result.Completed()) << result.Error;
        ExpectGolden("table_wrap", slot);
    }
    // The limit itself is still written to; past it the index starts over.
    const auto lines = Lines(1);
    EXPECT_EQ(lines.at(30).substr(0, 10), "TABLE(700,");
    EXPECT_EQ(lines.at(31).substr(0, 10), "TABLE(500,");
    EXPECT_EQ(lines.at(59).substr(0, 12), "TABLE(696,5,");
    EXPECT_EQ(lines.at(60).substr(0, 10), "TABLE(500,");
}

TEST_F(TableBuilderTest, ArcOffsetsKeepFourDecimals)
{
    // Centre minus start is 1299.85 - 1284.7, which a double holds as 15.149999999999864.
    Build({ArcBlock(1299.85f, 300.15f, 15.15f, 180, -90, 0, 2600)});
    // The arc starts at angle 180, at (1284.7, 300.15), and turns by -90 to (1299.85, 315.3). Both
    // offsets count from the start: the end lies at (15.15, 15.15) and the centre at (15.15, 0).
    EXPECT_EQ(Lines().at(0), "TABLE(500,2,15.15,15.15,15.15,0,0,2600,0)");
}

TEST_F(TableBuilderTest, OnlySettingsOfGroupZero)
{
    // Group -1 gives the same short row as group 0. Each of these rows takes 2 places, so the
    // index steps 500, 502, 504.
    const TableResult result = Build({SettingsBlock(0, {}), SettingsBlock(0, {}), SettingsBlock(-1, {})});
    EXPECT_EQ(result.Rows, 4);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"TABLE(500,4,0)", "TABLE(502,4,0)", "TABLE(504,4,0)", "TABLE(506,-999)"}));
}

TEST_F(TableBuilderTest, AnEarlierLongerTableLeavesNoRowsBehind)
{
    // The first build leaves 41 rows. If the second wrote over them without shortening the files,
    // 39 old rows would still follow its closing row.
    std::vector<BlockRecord> many(40, MoveBlock(0, 0, 1, 1));
    Build(many);
    const TableResult result = Build({MoveBlock(0, 0, 1, 1)});
    EXPECT_EQ(result.Rows, 2);
    EXPECT_EQ(ReadBytes(Base() + "tbl").size(), 2u * 80);
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(TableBuilderTest, ALineTooLongForItsRecordIsAnErrorNotCut)
{
    // Each value takes 13 characters, so the five need 65, and with four commas between them and
    // the 12 characters of "TABLE(507,5," the row passes 80 before it is closed. Rows counts only
    // the move written before it.
    const TableResult result =
        Build({MoveBlock(0, 0, 1, 1), SettingsBlock(1, {{1, -1048575.9375f}, {2, -1048575.9375f}, {3, -1048575.9375f},
                                                        {4, -1048575.9375f}, {5, -1048575.9375f}})});
    EXPECT_FALSE(result.Completed());
    EXPECT_TRUE(result.Critical);
    EXPECT_NE(result.Error.find("longer than 80 characters"), std::string::npos) << result.Error;
    EXPECT_NE(result.Error.find("TABLE(507,5,-1048575.9375,"), std::string::npos) << result.Error;
    EXPECT_EQ(result.Rows, 1);
}

TEST_F(TableBuilderTest, MoreRowsThanATableNumbersAreRefused)
{
    // Two rows for each G31 block: 32,766 of them need 65,532 rows.
    std::vector<BlockRecord> blocks(processing::MaxBlockRecords - 1, SettingsBlock(1, {}));
    const TableResult result = Build(blocks);
    EXPECT_FALSE(result.Completed());
    EXPECT_TRUE(result.Critical);
    EXPECT_NE(result.Error.find("32767"), std::string::npos) << result.Error;
    EXPECT_EQ(result.Rows, 32767);
}

TEST_F(TableBuilderTest, AMissingBlockFileIsAnError)
{
    // Calls BuildTable directly, since Build would create the block file first. The last check
    // makes sure that the failed attempt to read did not leave an empty file behind.
    const TableResult result = BuildTable(1, Base());
    EXPECT_FALSE(result.Completed());
    EXPECT_FALSE(result.Critical);
    EXPECT_NE(result.Error.find("Actvprg1.krw"), std::string::npos);
    EXPECT_FALSE(platform::FileExists(Base() + "krw"));
}

} // namespace
} // namespace cordalis::test
