/*
 * Pins down the 516 bytes of a block record and the behaviour of the files built from such
 * records. Filled records are encoded, compared with a table of offsets kept here by hand, and
 * decoded again, so a change of layout shows even when encoder and decoder change together. The
 * sheet header is tested as an ordinary record whose values sit in agreed slots. The file tests
 * write by record number or as a whole list, close the file and then look at the raw bytes on
 * disk. Records are numbered from 1, and the header is record 1.
 */
#include "processing/block_file.h"
#include "processing/block_record.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/test_dir.h"
#include "system/machine_settings.h"
#include "system/paths.h"

namespace cordalis::processing {
namespace {

using platform::RecordMode;
using Bytes = std::vector<uint8_t>;

// The value goes through the unsigned type so that the bytes of a negative number are well
// defined: -2 becomes 0xFFFE and gives FE FF.
Bytes Le16(int16_t v)
{
    const auto u = static_cast<uint16_t>(v);
    return {static_cast<uint8_t>(u & 0xFF), static_cast<uint8_t>(u >> 8)};
}

Bytes Le32(uint32_t u)
{
    return {static_cast<uint8_t>(u & 0xFF), static_cast<uint8_t>((u >> 8) & 0xFF),
            static_cast<uint8_t>((u >> 16) & 0xFF), static_cast<uint8_t>(u >> 24)};
}

Bytes LeInt32(int32_t v) { return Le32(static_cast<uint32_t>(v)); }
// The bit pattern is taken over, not the numeric value: -999.0 is 0xC479C000 and gives 00 C0 79
// C4.
Bytes LeFloat(float v) { return Le32(std::bit_cast<uint32_t>(v)); }
// Neither a length nor a terminator is added, so a text must already have its full field width to
// stand for a whole field.
Bytes Chars(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The range is not checked, so at + width must stay within the record. The copy has the same type
// as the helpers' results, which lets the two be compared directly.
Bytes Slice(const BlockRecordBytes& bytes, std::size_t at, std::size_t width)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                 bytes.begin() + static_cast<std::ptrdiff_t>(at + width));
}

// A record in which every field holds a value of its own, so that a field written at a wrong
// offset or in a wrong width shows.
BlockRecord EveryFieldSet()
{
    // Texts are given at full width, 18 characters for names and 72 for Text, because the layout
    // check takes a field's width from its expected bytes.
    BlockRecord b;
    b.Code = 130;
    b.Name = "Arc Profile       ";
    b.Text = std::string("MILD STEEL 3MM") + std::string(58, ' ');
    b.MainLine = 1201;
    b.SubNumber = -2;
    b.SubLine = 303;
    // RecordNo and TableRow take the two ends of the signed 16-bit range, so a narrower field or a
    // lost sign would show.
    b.RecordNo = 32767;
    b.TableRow = -32768;
    b.SkipLevel = 2;
    for (std::size_t k = 1; k <= 6; ++k)
        b.Points[k] = {1.5f * static_cast<float>(k), -2.25f * static_cast<float>(k), 0.125f * static_cast<float>(k)};
    // Steps of an eighth, from 100.125 to 102.25, are exact in single precision, so equality after
    // reading back is a fair test.
    for (std::size_t k = 1; k <= 18; ++k)
        b.Values[k] = 100.0f + static_cast<float>(k) / 8.0f;
    for (std::size_t k = 1; k <= 12; ++k)
        b.Ints[k] = static_cast<int16_t>(-1000 * static_cast<int>(k) + 7);
    b.Side = 2;
    b.Spare = 0x1234;
    b.Extent[1] = {-10.5f, -20.5f};
    b.Extent[2] = {30.25f, 40.75f};
    b.OuterExtent[1] = {-15.5f, -25.5f};
    b.OuterExtent[2] = {35.25f, 45.75f};
    b.ElementA.Code = -1;
    b.ElementA.Kind = "P";
    b.ElementA.Name = "STATION ONE       ";
    for (std::size_t k = 1; k <= 4; ++k)
        b.ElementA.Sizes[k] = 0.5f * static_cast<float>(k);
    b.ElementA.StationNumber = 17;
    b.ElementA.StationKind = 3;
    b.ElementA.AngleA = 12.5f;
    b.ElementA.AngleB = 270.0f;
    b.ElementA.Tag = 1;
    b.ElementB.Code = 5;
    b.ElementB.Kind = "A";
    // Exactly 18 characters with no blank at the end, so a name cut one character short would be
    // noticed.
    b.ElementB.Name = "B-ELEMENT NAME 18C";
    b.ElementB.Sizes[1] = -1.0f;
    b.ElementB.Sizes[4] = 8.0f;
    b.ElementB.StationNumber = -4;
    b.ElementB.StationKind = 9;
    b.ElementB.AngleA = -3.0f;
    b.ElementB.AngleB = 359.5f;
    // 70000 does not fit in 16 bits and would come back as 4464 if Tag were stored in two bytes.
    b.ElementB.Tag = 70000;
    b.Feed = 2500.0f;
    for (std::size_t k = 1; k <= 24; ++k)
        b.Settings[k] = static_cast<float>(k) - 0.75f;
    b.Joined = true;
    return b;
}

// The length of expected doubles as the width of the field, so a row fixes place, width and
// content at once.
struct FieldBytes {
    const char* field;
    std::size_t offset;
    Bytes expected;
};

// The layout of the record, written out offset by offset from the record's own table.
std::vector<FieldBytes> LayoutOf(const BlockRecord& b)
{
    // Each offset is the one before plus the width of that field: Name starts at 2 and takes 18
    // bytes, so Text starts at 20 and, with 72 bytes, ends where MainLine starts at 92. The gaps
    // in this list are filled by the loops below.
    std::vector<FieldBytes> rows = {
        {"Code", 0, Le16(b.Code)},
        {"Name", 2, Chars(b.Name)},
        {"Text", 20, Chars(b.Text)},
        {"MainLine", 92, Le16(b.MainLine)},
        {"SubNumber", 94, Le16(b.SubNumber)},
        {"SubLine", 96, Le16(b.SubLine)},
        {"RecordNo", 98, Le16(b.RecordNo)},
        {"TableRow", 100, Le16(b.TableRow)},
        {"SkipLevel", 102, Le16(b.SkipLevel)},
        {"Side", 272, Le16(b.Side)},
        {"Spare", 274, Le16(b.Spare)},
        {"Feed", 414, LeFloat(b.Feed)},
        {"Joined", 514, Le16(b.Joined ? -1 : 0)},
    };
    // The arrays count from 1, hence k - 1. Point 6 starts at 104 + 60 = 164 and its Z ends at
    // 176, where Values begin.
    for (std::size_t k = 1; k <= 6; ++k) {
        rows.push_back({"Points.X", 104 + 12 * (k - 1), LeFloat(b.Points[k].X)});
        rows.push_back({"Points.Y", 108 + 12 * (k - 1), LeFloat(b.Points[k].Y)});
        rows.push_back({"Points.Z", 112 + 12 * (k - 1), LeFloat(b.Points[k].Z)});
    }
    for (std::size_t k = 1; k <= 18; ++k)
        rows.push_back({"Values", 176 + 4 * (k - 1), LeFloat(b.Values[k])});
    for (std::size_t k = 1; k <= 12; ++k)
        rows.push_back({"Ints", 248 + 2 * (k - 1), Le16(b.Ints[k])});
    for (std::size_t k = 1; k <= 2; ++k) {
        rows.push_back({"Extent.X", 276 + 8 * (k - 1), LeFloat(b.Extent[k].X)});
        rows.push_back({"Extent.Y", 280 + 8 * (k - 1), LeFloat(b.Extent[k].Y)});
        rows.push_back({"OuterExtent.X", 292 + 8 * (k - 1), LeFloat(b.OuterExtent[k].X)});
        rows.push_back({"OuterExtent.Y", 296 + 8 * (k - 1), LeFloat(b.OuterExtent[k].Y)});
    }
    for (std::size_t k = 1; k <= 24; ++k)
        rows.push_back({"Settings", 418 + 4 * (k - 1), LeFloat(b.Settings[k])});
    // An element takes 53 bytes, so the second starts at 308 + 53 = 361 and Feed follows at 414.
    // Kind is a single byte, which puts the fields after it on uneven offsets with no padding
    // between them.
    const std::pair<std::size_t, const BlockElement*> elements[] = {{308, &b.ElementA}, {361, &b.ElementB}};
    for (const auto& [base, e] : elements) {
        rows.push_back({"Element.Code", base + 0, Le16(e->Code)});
        rows.push_back({"Element.Kind", base + 2, Chars(e->Kind)});
        rows.push_back({"Element.Name", base + 3, Chars(e->Name)});
        for (std::size_t k = 1; k <= 4; ++k)
            rows.push_back({"Element.Sizes", base + 21 + 4 * (k - 1), LeFloat(e->Sizes[k])});
        rows.push_back({"Element.StationNumber", base + 37, Le16(e->StationNumber)});
        rows.push_back({"Element.StationKind", base + 39, Le16(e->StationKind)});
        rows.push_back({"Element.AngleA", base + 41, LeFloat(e->AngleA)});
        rows.push_back({"Element.AngleB", base + 45, LeFloat(e->AngleB)});
        rows.push_back({"Element.Tag", base + 49, LeInt32(e->Tag)});
    }
    return rows;
}

// Checks a record in two ways: each field's bytes are at its offset, and the fields together fill
// the record. The second check catches a field left out of the table as well as two rows that
// overlap.
void ExpectLayout(const BlockRecord& block)
{
    const BlockRecordBytes bytes = EncodeBlock(block);
    std::vector<int> covered(BlockRecordSize, 0);
    for (const auto& row : LayoutOf(block)) {
        EXPECT_EQ(Slice(bytes, row.offset, row.expected.size()), row.expected)
            << row.field << " at offset " << row.offset;
        // Counts how often each byte is claimed. A gap leaves 0 and an overlap gives 2, and both
        // fail the check for exactly 1.
        for (std::size_t i = 0; i < row.expected.size(); ++i)
            ++covered[row.offset + i];
    }
    // The fields tile the record: every byte belongs to exactly one field, nothing is left over.
    for (std::size_t i = 0; i < BlockRecordSize; ++i)
        EXPECT_EQ(covered[i], 1) << "byte " << i;
}

// Clearing starts from a record with its fields filled, so a field that ClearBlock forgot would
// keep its old value and fail here. Cleared does not mean zero throughout: texts become blanks and
// Settings become -999.
TEST(BlockRecordCodec, ClearedRecordBytesAndReadBack)
{
    BlockRecord block = EveryFieldSet();
    ClearBlock(block);
    ExpectLayout(block);

    const BlockRecordBytes bytes = EncodeBlock(block);
    EXPECT_EQ(Slice(bytes, 2, 18), Bytes(18, ' '));
    EXPECT_EQ(Slice(bytes, 20, 72), Bytes(72, ' '));
    EXPECT_EQ(Slice(bytes, 418, 4), (Bytes{0x00, 0xC0, 0x79, 0xC4})); // -999.0
    EXPECT_EQ(Slice(bytes, 308 + 2, 1), Bytes(1, ' '));
    EXPECT_EQ(Slice(bytes, 361 + 2, 1), Bytes(1, ' '));
    EXPECT_EQ(Slice(bytes, 0, 2), (Bytes{0, 0}));

    const BlockRecord back = DecodeBlock(bytes);
    EXPECT_EQ(back, block);
    EXPECT_EQ(back.Code, 0);
    EXPECT_EQ(back.Name, std::string(18, ' '));
    EXPECT_EQ(back.Text, std::string(72, ' '));
    EXPECT_EQ(back.ElementA.Kind, " ");
    EXPECT_EQ(back.ElementB.Kind, " ");
    EXPECT_EQ(back.ElementB.Name, std::string(18, ' '));
    for (float v : back.Settings)
        EXPECT_EQ(v, -999.0f);
    for (float v : back.Values)
        EXPECT_EQ(v, 0.0f);
    EXPECT_FALSE(back.Joined);
}

TEST(BlockRecordCodec, EveryFieldAtItsOffsetAndReadBackEqual)
{
    const BlockRecord block = EveryFieldSet();
    ExpectLayout(block);
    EXPECT_EQ(DecodeBlock(EncodeBlock(block)), block);
    // A spot check of the byte order, independent of the helpers above.
    const BlockRecordBytes bytes = EncodeBlock(block);
    EXPECT_EQ(bytes[0], 0x82); // 130
    EXPECT_EQ(bytes[1], 0x00);
    // A true flag is stored as the 16-bit value -1, which makes both bytes FF.
    EXPECT_EQ(Slice(bytes, 514, 2), (Bytes{0xFF, 0xFF}));
    // 70000 is 0x00011170, lowest byte first.
    EXPECT_EQ(Slice(bytes, 361 + 49, 4), (Bytes{0x70, 0x11, 0x01, 0x00})); // 70000
}

// Text drops from 80 characters to 72 and the long name to its first 18. An empty Kind comes back
// as one blank, so code that compares these fields must allow for the blanks.
TEST(BlockRecordCodec, FixedTextsAreCutOrPaddedAndReadWithTheirBlanks)
{
    BlockRecord block;
    block.Name = "Move";
    block.Text = std::string(80, 'x');
    block.ElementA.Kind = "";
    block.ElementA.Name = "A NAME LONGER THAN EIGHTEEN";
    const BlockRecord back = DecodeBlock(EncodeBlock(block));
    EXPECT_EQ(back.Name, "Move" + std::string(14, ' '));
    EXPECT_EQ(back.Text, std::string(72, 'x'));
    EXPECT_EQ(back.ElementA.Kind, " ");
    EXPECT_EQ(back.ElementA.Name, "A NAME LONGER THAN");
}

TEST(BlockRecordCodec, AnyNonZeroJoinedReadsTrue)
{
    BlockRecordBytes bytes = EncodeBlock(BlockRecord{});
    // Sets only the low byte, so the stored number is 1 and not the -1 that the encoder writes for
    // true.
    bytes[514] = 1;
    EXPECT_TRUE(DecodeBlock(bytes).Joined);
}

TEST(BlockRecordOps, CopyAndClear)
{
    const BlockRecord source = EveryFieldSet();
    BlockRecord destination;
    CopyBlock(source, destination);
    EXPECT_EQ(destination, source);

    // The element starts out filled, so being equal to a new element proves that ClearElement
    // reset it.
    BlockElement element = source.ElementA;
    ClearElement(element);
    EXPECT_EQ(element, BlockElement{});
    EXPECT_EQ(element.Kind, " ");
    EXPECT_EQ(element.Name, std::string(18, ' '));
    CopyElement(source.ElementB, element);
    EXPECT_EQ(element, source.ElementB);
}

TEST(BlockRecordOps, StationElementCutsOrPadsTheName)
{
    // Starts from an element with other sizes, angles, code and a tag of 70000. The zeros and the
    // tag of 1 expected below can then only come from SetStationElement.
    BlockElement element = EveryFieldSet().ElementB;
    SetStationElement(element, "PLASMA HEAD NUMBER TWENTY", {12, 4});
    EXPECT_EQ(element.Code, -1);
    EXPECT_EQ(element.Kind, "P");
    EXPECT_EQ(element.Name, "PLASMA HEAD NUMBER");
    EXPECT_EQ(element.StationNumber, 12);
    EXPECT_EQ(element.StationKind, 4);
    EXPECT_EQ(element.Tag, 1);
    EXPECT_EQ(element.AngleA, 0.0f);
    EXPECT_EQ(element.AngleB, 0.0f);
    for (float v : element.Sizes)
        EXPECT_EQ(v, 0.0f);

    SetStationElement(element, "LASER", {1, 1});
    EXPECT_EQ(element.Name, "LASER" + std::string(13, ' '));

    // Without a station, the machine's active station is taken.
    auto& machine = sys::MachineState();
    // This is the machine's shared state, and this test has no fixture to restore it. It is
    // therefore reset right after the call and before the checks, which look only at the element.
    machine.ActiveStation.Name = "CO2 LASER";
    machine.ActiveStation.Number = 7;
    machine.ActiveStation.Kind = 2;
    machine.ActiveStationNumber = 7;
    SetStationElement(element);
    sys::ResetMachineState();
    EXPECT_EQ(element.Name, FixedText("CO2 LASER", 18));
    EXPECT_EQ(element.StationNumber, 7);
    EXPECT_EQ(element.StationKind, 2);
    EXPECT_EQ(element.Code, -1);
}

// The codes are written as plain numbers because the numbers themselves are stored in the files: a
// renumbered constant would no longer match the names here. Code 0 has an empty name.
TEST(BlockRecordOps, CodeNames)
{
    const std::pair<int16_t, const char*> names[] = {
        {100, "Sheet"},         {110, "Move"},          {120, "Line Profile"}, {130, "Arc Profile"},
        {311, "Dwell"},         {321, "Program Stop"},  {350, "Reposition"},   {355, "Flip / Rotate"},
        {360, "Load Position"}, {365, "Open Clamps"},   {370, "Cancel Offsets"}, {400, "Settings"},
    };
    for (const auto& [code, name] : names) {
        BlockRecord block;
        SetBlockCode(block, code);
        EXPECT_EQ(block.Code, code);
        EXPECT_EQ(block.Name, FixedText(name, 18)) << code;
    }
    EXPECT_EQ(BlockCodeName(0), "");
}

// RecordCount is 1 because the header counts itself. The four clamp positions differ from each
// other, so a swapped pair shows when the header is read back.
SheetHeader SampleSheet()
{
    SheetHeader sheet;
    sheet.Material = "STAINLESS 2MM";
    sheet.SheetX = 2500.0f;
    sheet.SheetY = 1250.0f;
    sheet.Clamps = {100.0f, 600.0f, 1100.0f, 1600.0f};
    sheet.KerfWidth = 0.3f;
    sheet.RecordCount = 1;
    sheet.Inch = true;
    sheet.YAxisUp = 1;
    return sheet;
}

// Shows where the sheet's values live in a plain record: sizes and clamps in Values, the record
// count and the inch flag in Ints, and the Y axis direction in Side. Value k is at 176 + 4 * (k -
// 1), so the first clamp, Values(7), is at 200.
TEST(SheetHeaderRecord, FieldsAndReadBack)
{
    const BlockRecord header = MakeHeaderRecord(SampleSheet());
    const BlockRecordBytes bytes = EncodeBlock(header);
    EXPECT_EQ(Slice(bytes, 0, 2), Le16(100));
    EXPECT_EQ(Slice(bytes, 2, 18), Chars("Sheet" + std::string(13, ' ')));
    EXPECT_EQ(Slice(bytes, 20, 72), Chars("STAINLESS 2MM" + std::string(59, ' ')));
    EXPECT_EQ(Slice(bytes, 176, 4), LeFloat(2500.0f));
    EXPECT_EQ(Slice(bytes, 180, 4), LeFloat(1250.0f));
    EXPECT_EQ(Slice(bytes, 176 + 6 * 4, 4), LeFloat(100.0f));   // Values(7)
    EXPECT_EQ(Slice(bytes, 176 + 9 * 4, 4), LeFloat(1600.0f));  // Values(10)
    EXPECT_EQ(Slice(bytes, 176 + 14 * 4, 4), LeFloat(0.3f));    // Values(15)
    EXPECT_EQ(Slice(bytes, 248, 2), Le16(1));                   // Ints(1)
    // Inch is stored as -1 for true, the same form as Joined.
    EXPECT_EQ(Slice(bytes, 250, 2), Le16(-1));                  // Ints(2)
    EXPECT_EQ(Slice(bytes, 272, 2), Le16(1));                   // Side
    EXPECT_EQ(Slice(bytes, 418, 4), LeFloat(-999.0f));
    EXPECT_EQ(Slice(bytes, 414, 4), LeFloat(0.0f));             // Feed

    EXPECT_EQ(ReadSheetHeader(DecodeBlock(bytes)), SampleSheet());
}

// Blanks are removed in front as well as behind, and an all-blank text gives an empty material.
// The flag is set to 1 here, unlike the -1 that MakeHeaderRecord writes.
TEST(SheetHeaderRecord, MaterialIsTrimmedAndAnyNonZeroInchFlagIsInch)
{
    BlockRecord header = MakeHeaderRecord(SampleSheet());
    header.Text = FixedText("  ALU 1MM", 72);
    header.Ints[2] = 1;
    const SheetHeader sheet = ReadSheetHeader(header);
    EXPECT_EQ(sheet.Material, "ALU 1MM");
    EXPECT_TRUE(sheet.Inch);
    header.Text = FixedText("", 72);
    EXPECT_EQ(ReadSheetHeader(header).Material, "");
}

class BlockFileTest : public ::testing::Test {
protected:
    // Opening a block file also writes LastFile.txt into the service directory, so that path must
    // point at the temporary directory before a test opens a file.
    void SetUp() override { sys::Paths().ServicePath = dir.path(); }
    void TearDown() override { sys::ResetPaths(); }

    // Must stay declared before path, whose initial value is built from it; members are
    // initialized in the order of their declaration.
    test::TempDir dir;
    std::string path = dir.file("Actvprg1.drw");

    // The number goes into an integer near the start, into a tag in the second element and into a
    // coordinate, so a record read from the wrong place differs in several fields.
    static BlockRecord Block(int16_t n)
    {
        BlockRecord b;
        SetBlockCode(b, BlockCode::LineProfile);
        b.RecordNo = n;
        b.ElementB.Tag = n;
        b.Points[1] = {static_cast<float>(n), 0, 0};
        return b;
    }
};

TEST_F(BlockFileTest, HeaderAloneIsOneRecordLongAndTheOpenLeavesABreadcrumb)
{
    {
        auto file = BlockFile::Open(path, RecordMode::Create);
        ASSERT_TRUE(file) << file.error().Text();
        ASSERT_TRUE(file->Write(1, MakeHeaderRecord(SampleSheet())));
        ASSERT_TRUE(file->Close());
    }
    // Checked before the file is opened again for reading, so the line comes from the opening that
    // created it.
    EXPECT_EQ(test::ReadBytes(dir.file("LastFile.txt")), path + "\r\n");
    const std::string bytes = test::ReadBytes(path);
    // One record and nothing else: the file has no preamble of its own and no end mark.
    ASSERT_EQ(bytes.size(), 516u);
    const BlockRecordBytes expected = EncodeBlock(MakeHeaderRecord(SampleSheet()));
    EXPECT_EQ(std::memcmp(bytes.data(), expected.data(), expected.size()), 0);

    const auto sheet = ReadBlockFileHeader(path);
    ASSERT_TRUE(sheet) << sheet.error().Text();
    EXPECT_EQ(*sheet, SampleSheet());
}

TEST_F(BlockFileTest, BlocksWrittenReadBackAndRewrittenInPlace)
{
    constexpr int16_t blocks = 5;
    {
        auto file = BlockFile::Open(path, RecordMode::Create);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->Write(1, MakeHeaderRecord(SampleSheet())));
        // Blocks take numbers 2 to 6 because the header holds number 1.
        for (int16_t n = 2; n <= blocks + 1; ++n)
            ASSERT_TRUE(file->Write(n, Block(n)));
        // The header is written first with a count of 1 and corrected once the blocks are in: five
        // blocks and the header make 6.
        ASSERT_TRUE(file->Rewrite(1, [&](BlockRecord& h) { h.Ints[1] = blocks + 1; }));
        ASSERT_TRUE(file->Close());
    }
    EXPECT_EQ(test::ReadBytes(path).size(), static_cast<std::size_t>(blocks + 1) * 516);

    auto file = BlockFile::Open(path, RecordMode::ReadWrite);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->RecordsInFile(), blocks + 1);
    EXPECT_EQ(file->RecordCount(), blocks + 1);
    auto third = file->Read(3);
    ASSERT_TRUE(third);
    EXPECT_EQ(*third, Block(3));
    EXPECT_EQ(third->ElementB.Tag, 3);

    // The change is applied to the record as it stands in the file, so fields the callback does
    // not touch keep their values. The reads that follow check this, and also that record 3 next
    // to it and the length of the file are unchanged.
    ASSERT_TRUE(file->Rewrite(4, [](BlockRecord& b) { b.Joined = true; b.TableRow = 9; }));
    BlockRecord expected = Block(4);
    expected.Joined = true;
    expected.TableRow = 9;
    auto fourth = file->Read(4);
    ASSERT_TRUE(fourth);
    EXPECT_EQ(*fourth, expected);
    third = file->Read(3);
    ASSERT_TRUE(third);
    EXPECT_EQ(*third, Block(3));
    EXPECT_EQ(file->RecordsInFile(), blocks + 1);
}

TEST_F(BlockFileTest, RecordNumbersOutsideTheFileOrTheLimitAreRefused)
{
    {
        auto file = BlockFile::Open(path, RecordMode::Create);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->Write(1, MakeHeaderRecord(SampleSheet())));
        EXPECT_FALSE(file->Read(0));
        // Only the header has been written, so number 2 is already past the end.
        EXPECT_FALSE(file->Read(2));
        EXPECT_FALSE(file->Write(0, BlockRecord{}));
        const auto refused = file->Write(MaxBlockRecords + 1, BlockRecord{});
        ASSERT_FALSE(refused);
        // The message names the limit, 32767, which is also the largest number a signed 16-bit
        // RecordNo can hold.
        EXPECT_NE(refused.error().Text().find("32767"), std::string::npos);
        ASSERT_TRUE(file->Close());
    }
    // Still one record long, so the refused writes added nothing.
    EXPECT_EQ(test::ReadBytes(path).size(), 516u);
}

TEST_F(BlockFileTest, MissingAndTruncatedFiles)
{
    EXPECT_FALSE(BlockFile::Open(path, RecordMode::Read));
    EXPECT_FALSE(ReadBlockFileHeader(path));

    // A file cut inside its first record holds no whole record.
    test::WriteBytes(path, std::string(300, '\0'));
    // With 300 of 516 bytes there is no header to read, which is an error here. Opening the same
    // file succeeds and reports zero records, so callers must check the count before they read.
    EXPECT_FALSE(ReadBlockFileHeader(path));
    auto file = BlockFile::Open(path, RecordMode::Read);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->RecordsInFile(), 0);
    EXPECT_EQ(file->RecordCount(), 0);
}

// The passes hand a load's blocks on in memory and write each block file whole, once: the
// bytes must be those that record-by-record writes give.
TEST_F(BlockFileTest, WholeFilesAreTheBytesOfTheirRecordsInOrder)
{
    BlockRecords records = {MakeHeaderRecord(SampleSheet())};
    for (int16_t n = 2; n <= 300; ++n)   // more than one run of records
        records.push_back(Block(n));
    records[0].Ints[1] = 300;
    // 400 records' worth of filler, longer than the 300 to be written. If the old file were
    // overwritten without being cut, 100 records of filler would remain and the comparison would
    // fail.
    test::WriteBytes(path, std::string(400 * 516, 'x'));   // an earlier, longer file
    ASSERT_TRUE(WriteBlockRecords(path, records));
    EXPECT_EQ(test::ReadBytes(dir.file("LastFile.txt")), path + "\r\n");

    // The expected file is simply the encoded records one after another, with nothing between
    // them.
    std::string expected;
    for (const auto& record : records) {
        const BlockRecordBytes bytes = EncodeBlock(record);
        expected.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    EXPECT_EQ(test::ReadBytes(path), expected);

    auto read = ReadBlockRecords(path);
    ASSERT_TRUE(read) << read.error().Text();
    EXPECT_EQ(*read, records);
    // A partial last record is no record.
    test::WriteBytes(path, expected + std::string(100, '\0'));
    // 300 records and 100 spare bytes still give 300; the tail is dropped without an error.
    read = ReadBlockRecords(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), records.size());
}

TEST_F(BlockFileTest, WholeFilesThatCannotBeReadOrWrittenAreErrors)
{
    const auto missing = ReadBlockRecords(path);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().Text().find("Actvprg1.drw"), std::string::npos);

    // The directory does not exist, and writing does not create it but returns an error.
    EXPECT_FALSE(WriteBlockRecords(dir.file("missing/Actvprg1.drw"), {BlockRecord{}}));

    // More records than a block file numbers: refused before anything is written.
    const auto refused = WriteBlockRecords(path, BlockRecords(MaxBlockRecords + 1));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, platform::FileErrorCode::BadRecord);
    // The earlier read in this test did not create the file either, so its absence shows that the
    // count is checked before the file is opened for writing.
    EXPECT_FALSE(platform::FileExists(path));
}

} // namespace
} // namespace cordalis::processing
