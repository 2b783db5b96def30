/*
 * Turns a BlockRecord into its fixed 516-byte file form and back, and fills in records, elements
 * and the sheet header. EncodeBlock and DecodeBlock walk the same offsets in the same order, one
 * through ByteWriter and the other through ByteReader, so a field added or moved has to change in
 * both. The static_asserts tie offsets and sizes together at compile time, and the bulk copies of
 * points rest on them. MakeHeaderRecord and ReadSheetHeader are likewise a pair: they map the
 * sheet's data to general slots of record 1.
 */
#include "processing/block_record.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "platform/text.h"
#include "system/machine_settings.h"

namespace cordalis::processing {
namespace {

// Writes fields at explicit offsets of a record's bytes, little-endian whatever the host.
class ByteWriter {
public:
    // Keeps a reference, so the byte array has to outlive the writer. The caller gives offsets at
    // which the whole field fits.
    explicit ByteWriter(BlockRecordBytes& bytes) : bytes_(bytes) {}

    // The cast to unsigned keeps the bit pattern: -1 goes out as FF FF.
    void Int16(std::size_t at, int16_t v) { Unsigned(at, static_cast<uint16_t>(v), 2); }
    void Int32(std::size_t at, int32_t v) { Unsigned(at, static_cast<uint32_t>(v), 4); }
    // The bits are stored without converting the value: 1.0f is 0x3F800000 and goes out as 00 00
    // 80 3F.
    void Float(std::size_t at, float v) { Unsigned(at, std::bit_cast<uint32_t>(v), 4); }
    // A run of numbers laid one after the other: on a little-endian host their bytes in
    // memory are already those of the file.
    template <typename Number>
    void Run(std::size_t at, const Number* values, std::size_t count)
    {
        if constexpr (std::endian::native == std::endian::little) {
            // memcpy asks for no alignment, so the offset can be any byte. Number has to be float
            // or a 16-bit integer, the two widths that the other branch handles.
            std::memcpy(bytes_.data() + at, values, count * sizeof(Number));
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                if constexpr (std::is_same_v<Number, float>)
                    Float(at + 4 * i, values[i]);
                else
                    Int16(at + 2 * i, values[i]);
            }
        }
    }
    // A field holds its text already cut and padded to the width of the file form.
    template <std::size_t N>
    void Text(std::size_t at, const TextField<N>& text)
    {
        std::memcpy(bytes_.data() + at, text.data(), N);
    }

private:
    void Unsigned(std::size_t at, uint32_t v, std::size_t width)
    {
        // On a little-endian host the value's own bytes are the file's (the low `width` ones).
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(bytes_.data() + at, &v, width);
        } else {
            // Lowest byte first: 0x0102 with width 2 gives 02, then 01.
            for (std::size_t i = 0; i < width; ++i)
                bytes_[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFFu);
        }
    }
    BlockRecordBytes& bytes_;
};

// The mirror of ByteWriter: what one stores at an offset, the other reads back with the same bits.
// It holds a reference too, so the bytes must outlive it.
class ByteReader {
public:
    explicit ByteReader(const BlockRecordBytes& bytes) : bytes_(bytes) {}

    // Going through uint16_t keeps the low half alone; FF FF reads as 65535 and becomes -1.
    int16_t Int16(std::size_t at) const { return static_cast<int16_t>(static_cast<uint16_t>(Unsigned(at, 2))); }
    int32_t Int32(std::size_t at) const { return static_cast<int32_t>(Unsigned(at, 4)); }
    float Float(std::size_t at) const { return std::bit_cast<float>(Unsigned(at, 4)); }
    template <typename Number>
    void Run(std::size_t at, Number* values, std::size_t count) const
    {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(values, bytes_.data() + at, count * sizeof(Number));
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                if constexpr (std::is_same_v<Number, float>)
                    values[i] = Float(at + 4 * i);
                else
                    values[i] = Int16(at + 2 * i);
            }
        }
    }
    template <std::size_t N>
    void Text(std::size_t at, TextField<N>& text) const
    {
        // Takes exactly N bytes, padding included, with no search for a terminator.
        text = std::string_view(reinterpret_cast<const char*>(bytes_.data() + at), N);
    }

private:
    uint32_t Unsigned(std::size_t at, std::size_t width) const
    {
        // Starts at zero because a 2-byte read fills only the low half on a little-endian host;
        // the upper half would otherwise be indeterminate.
        uint32_t v = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&v, bytes_.data() + at, width);
        } else {
            for (std::size_t i = 0; i < width; ++i)
                v |= static_cast<uint32_t>(bytes_[at + i]) << (8 * i);
        }
        return v;
    }
    const BlockRecordBytes& bytes_;
};

constexpr std::size_t PointXYZSize = 12;
constexpr std::size_t PointXYSize = 8;

// The base is where the element starts in the record, so the same code serves ElementA and
// ElementB.
void EncodeElement(ByteWriter& out, std::size_t base, const BlockElement& e)
{
    namespace o = element_offset;
    out.Int16(base + o::Code, e.Code);
    out.Text(base + o::Kind, e.Kind);
    out.Text(base + o::Name, e.Name);
    out.Run(base + o::Sizes, e.Sizes.items.data(), e.Sizes.size());
    out.Int16(base + o::StationNumber, e.StationNumber);
    out.Int16(base + o::StationKind, e.StationKind);
    out.Float(base + o::AngleA, e.AngleA);
    out.Float(base + o::AngleB, e.AngleB);
    out.Int32(base + o::Tag, e.Tag);
}

// Every field of the element is set, into the element's own storage.
void DecodeElement(const ByteReader& in, std::size_t base, BlockElement& e)
{
    namespace o = element_offset;
    e.Code = in.Int16(base + o::Code);
    in.Text(base + o::Kind, e.Kind);
    in.Text(base + o::Name, e.Name);
    in.Run(base + o::Sizes, e.Sizes.items.data(), e.Sizes.size());
    e.StationNumber = in.Int16(base + o::StationNumber);
    e.StationKind = in.Int16(base + o::StationKind);
    e.AngleA = in.Float(base + o::AngleA);
    e.AngleB = in.Float(base + o::AngleB);
    e.Tag = in.Int32(base + o::Tag);
}

// The layout must add up to the record: each field starts where the one before it ends.
// Points are runs of floats with nothing between them, in memory as in the file.
static_assert(sizeof(PointXYZ) == PointXYZSize && sizeof(OneBased<PointXYZ, 6>) == 6 * PointXYZSize);
// The encoder and decoder pass the address of the first X and a count of floats, so padding inside
// or between points would shift the values.
static_assert(sizeof(PointXY) == PointXYSize && sizeof(OneBased<PointXY, 2>) == 2 * PointXYSize);
static_assert(element_offset::Tag + 4 == BlockElementSize);
static_assert(record_offset::Points + 6 * PointXYZSize == record_offset::Values);
static_assert(record_offset::Values + 18 * 4 == record_offset::Ints);
static_assert(record_offset::Ints + 12 * 2 == record_offset::Side);
static_assert(record_offset::Extent + 2 * PointXYSize == record_offset::OuterExtent);
static_assert(record_offset::OuterExtent + 2 * PointXYSize == record_offset::ElementA);
static_assert(record_offset::ElementA + BlockElementSize == record_offset::ElementB);
static_assert(record_offset::ElementB + BlockElementSize == record_offset::Feed);
static_assert(record_offset::Settings + 24 * 4 == record_offset::Joined);
// Joined is the last field, and its two bytes end the record.
static_assert(record_offset::Joined + 2 == BlockRecordSize);
// A record is one flat value, its texts held in place: the passes copy and store blocks by the
// ten thousand.
static_assert(std::is_trivially_copyable_v<BlockRecord>);

} // namespace

// An unlisted code gives an empty view, not an error. The other views refer to string literals and
// stay valid.
std::string_view BlockCodeName(int16_t code)
{
    switch (code) {
    case BlockCode::Sheet: return "Sheet";
    case BlockCode::Move: return "Move";
    case BlockCode::LineProfile: return "Line Profile";
    case BlockCode::ArcProfile: return "Arc Profile";
    case BlockCode::Dwell: return "Dwell";
    case BlockCode::ProgramStop: return "Program Stop";
    case BlockCode::Reposition: return "Reposition";
    case BlockCode::FlipRotate: return "Flip / Rotate";
    case BlockCode::LoadPosition: return "Load Position";
    case BlockCode::OpenClamps: return "Open Clamps";
    case BlockCode::CancelOffsets: return "Cancel Offsets";
    case BlockCode::Settings: return "Settings";
    default: return {};
    }
}

std::string FixedText(std::string_view text, std::size_t width)
{
    std::string fixed(width, ' ');
    // At most width characters are copied over the spaces: "Move" at width 6 ends in two spaces,
    // and at width 2 it becomes "Mo".
    text.copy(fixed.data(), width);
    return fixed;
}

OneBased<float, 24> BlockRecord::UnsetSettings()
{
    OneBased<float, 24> settings;
    settings.items.fill(UnsetValue);
    return settings;
}

BlockRecordBytes EncodeBlock(const BlockRecord& b)
{
    namespace o = record_offset;
    // Zeroed first, so a byte that no field covers goes out as 0 and not as leftover memory.
    BlockRecordBytes bytes{};
    ByteWriter out(bytes);
    out.Int16(o::Code, b.Code);
    out.Text(o::Name, b.Name);
    out.Text(o::Text, b.Text);
    out.Int16(o::MainLine, b.MainLine);
    out.Int16(o::SubNumber, b.SubNumber);
    out.Int16(o::SubLine, b.SubLine);
    out.Int16(o::RecordNo, b.RecordNo);
    out.Int16(o::TableRow, b.TableRow);
    out.Int16(o::SkipLevel, b.SkipLevel);
    // The points go out as one flat run: 6 points of 3 floats are 18 numbers in a row.
    out.Run(o::Points, &b.Points.items[0].X, 3 * b.Points.size());
    out.Run(o::Values, b.Values.items.data(), b.Values.size());
    out.Run(o::Ints, b.Ints.items.data(), b.Ints.size());
    out.Int16(o::Side, b.Side);
    out.Int16(o::Spare, b.Spare);
    out.Run(o::Extent, &b.Extent.items[0].X, 2 * b.Extent.size());
    out.Run(o::OuterExtent, &b.OuterExtent.items[0].X, 2 * b.OuterExtent.size());
    EncodeElement(out, o::ElementA, b.ElementA);
    EncodeElement(out, o::ElementB, b.ElementB);
    out.Float(o::Feed, b.Feed);
    out.Run(o::Settings, b.Settings.items.data(), b.Settings.size());
    out.Int16(o::Joined, b.Joined ? StoredTrue : StoredFalse);
    return bytes;
}

BlockRecord DecodeBlock(const BlockRecordBytes& bytes)
{
    namespace o = record_offset;
    const ByteReader in(bytes);
    BlockRecord b;
    b.Code = in.Int16(o::Code);
    in.Text(o::Name, b.Name);
    in.Text(o::Text, b.Text);
    b.MainLine = in.Int16(o::MainLine);
    b.SubNumber = in.Int16(o::SubNumber);
    b.SubLine = in.Int16(o::SubLine);
    b.RecordNo = in.Int16(o::RecordNo);
    b.TableRow = in.Int16(o::TableRow);
    b.SkipLevel = in.Int16(o::SkipLevel);
    in.Run(o::Points, &b.Points.items[0].X, 3 * b.Points.size());
    in.Run(o::Values, b.Values.items.data(), b.Values.size());
    in.Run(o::Ints, b.Ints.items.data(), b.Ints.size());
    b.Side = in.Int16(o::Side);
    b.Spare = in.Int16(o::Spare);
    in.Run(o::Extent, &b.Extent.items[0].X, 2 * b.Extent.size());
    in.Run(o::OuterExtent, &b.OuterExtent.items[0].X, 2 * b.OuterExtent.size());
    DecodeElement(in, o::ElementA, b.ElementA);
    DecodeElement(in, o::ElementB, b.ElementB);
    b.Feed = in.Float(o::Feed);
    in.Run(o::Settings, b.Settings.items.data(), b.Settings.size());
    // Any non-zero value reads as true, while EncodeBlock writes only StoredTrue or StoredFalse,
    // so a different non-zero value does not survive a round trip.
    b.Joined = in.Int16(o::Joined) != 0;
    return b;
}

void ClearElement(BlockElement& element) { element = BlockElement{}; }

void ClearBlock(BlockRecord& block) { block = BlockRecord{}; }

void CopyElement(const BlockElement& source, BlockElement& destination) { destination = source; }

void CopyBlock(const BlockRecord& source, BlockRecord& destination) { destination = source; }

void SetStationElement(BlockElement& element, std::string_view stationName, StationRef station)
{
    // Clearing first puts the sizes and angles back to their defaults. The station name must not
    // be a view of this element's own Name, which is overwritten here before the view is read.
    ClearElement(element);
    element.Code = -1;
    element.Kind = "P";
    element.Name = stationName;
    element.StationNumber = station.Number;
    element.StationKind = station.Kind;
    element.Tag = 1;
}

void SetStationElement(BlockElement& element)
{
    const auto& machine = sys::MachineState();
    // Takes the station active at the moment of the call; a later change of station does not reach
    // the element.
    SetStationElement(element, machine.ActiveStation.Name, {machine.ActiveStationNumber, machine.ActiveStation.Kind});
}

// Sets code and name together so that they cannot disagree; an unlisted code leaves the name
// blank.
void SetBlockCode(BlockRecord& block, int16_t code)
{
    block.Code = code;
    block.Name = BlockCodeName(code);
}

BlockRecord MakeHeaderRecord(const SheetHeader& sheet)
{
    BlockRecord header;
    SetBlockCode(header, BlockCode::Sheet);
    header.Text = sheet.Material;
    header.Values[1] = sheet.SheetX;
    header.Values[2] = sheet.SheetY;
    // Clamp k goes to Values[7 + k]. Values[15] holds the kerf width, so more than 8 clamps would
    // run into it.
    for (std::size_t k = 0; k < sheet.Clamps.size(); ++k)
        header.Values[7 + k] = sheet.Clamps[k];
    header.Values[15] = sheet.KerfWidth;
    // The count includes the header itself, as the passes visit records 2 to this number: a header
    // and 4 blocks count as 5.
    header.Ints[1] = sheet.RecordCount;
    header.Ints[2] = sheet.Inch ? StoredTrue : StoredFalse;
    // In the header record Side carries YAxisUp and not a kerf side.
    header.Side = sheet.YAxisUp;
    return header;
}

SheetHeader ReadSheetHeader(const BlockRecord& header)
{
    SheetHeader sheet;
    // Text is padded to the width of its field, so the padding is trimmed here; a Material longer
    // than the field comes back cut.
    sheet.Material = platform::Trim(header.Text.view());
    sheet.SheetX = header.Values[1];
    sheet.SheetY = header.Values[2];
    for (std::size_t k = 0; k < sheet.Clamps.size(); ++k)
        sheet.Clamps[k] = header.Values[7 + k];
    sheet.KerfWidth = header.Values[15];
    sheet.RecordCount = header.Ints[1];
    sheet.Inch = header.Ints[2] != 0;
    sheet.YAxisUp = header.Side;
    return sheet;
}

} // namespace cordalis::processing
