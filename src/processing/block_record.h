#pragma once
// One interpreted block of a part program and its fixed 516-byte file form.
//
// Every pass after the interpreter exchanges blocks through block files (Actvprg<n>.drw and
// .krw), so the file form below is a contract: field after field, packed, little-endian,
// written and read byte by byte so that the bytes never depend on the compiler's layout.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace cordalis::processing {

// A fixed-size array indexed from 1, as the record's fields are numbered (Points(1) is the
// start point, Values(10) the direction, ...), so that code reads like the record's layout.
template <typename T, std::size_t N>
struct OneBased {
    std::array<T, N> items{};

    T& operator[](std::size_t k) { return items.at(k - 1); }
    const T& operator[](std::size_t k) const { return items.at(k - 1); }
    static constexpr std::size_t size() { return N; }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
    bool operator==(const OneBased&) const = default;
};

struct PointXYZ {
    float X = 0;
    float Y = 0;
    float Z = 0;
    bool operator==(const PointXYZ&) const = default;
};

struct PointXY {
    float X = 0;
    float Y = 0;
    bool operator==(const PointXY&) const = default;
};

// The block codes a block file holds. `Code` fields stay plain 16-bit integers because a file
// read back may hold any value.
struct BlockCode {
    static constexpr int16_t Sheet = 100;
    static constexpr int16_t Move = 110;
    static constexpr int16_t LineProfile = 120;
    static constexpr int16_t ArcProfile = 130;
    static constexpr int16_t Dwell = 311;
    static constexpr int16_t ProgramStop = 321;
    static constexpr int16_t Reposition = 350;
    static constexpr int16_t FlipRotate = 355;
    static constexpr int16_t LoadPosition = 360;
    static constexpr int16_t OpenClamps = 365;
    static constexpr int16_t CancelOffsets = 370;
    static constexpr int16_t Settings = 400;
};

// The name literal stored beside a code ("Sheet", "Line Profile", ...); empty for a code the
// system never writes.
std::string_view BlockCodeName(int16_t code);

// Widths of the fixed texts in the file form.
inline constexpr std::size_t ElementKindWidth = 1;
inline constexpr std::size_t ElementNameWidth = 18;
inline constexpr std::size_t BlockNameWidth = 18;
inline constexpr std::size_t BlockTextWidth = 72;

// The text cut to the width or padded on the right with blanks, as a fixed text field holds it.
std::string FixedText(std::string_view text, std::size_t width);

// A fixed text field of N characters held in place: a text assigned to it is cut to N or
// padded with blanks, as the file form stores it, and it reads back as its N characters with
// their blanks. Records hold their texts this way so that a record is one flat value: a pass
// copies, clears and stores blocks by the ten thousand without a text on the heap.
template <std::size_t N>
class TextField {
public:
    TextField() { chars_.fill(' '); }
    explicit TextField(std::string_view text) { Assign(text); }

    TextField& operator=(std::string_view text) { return Assign(text); }
    TextField& operator=(const std::string& text) { return Assign(text); }
    TextField& operator=(const char* text) { return Assign(text); }

    std::string_view view() const { return {chars_.data(), N}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    const char* data() const { return chars_.data(); }
    static constexpr std::size_t size() { return N; }
    char operator[](std::size_t i) const { return chars_[i]; }

    bool operator==(const TextField&) const = default;
    friend bool operator==(const TextField& field, std::string_view text) { return field.view() == text; }
    friend std::ostream& operator<<(std::ostream& out, const TextField& field) { return out << field.view(); }
    friend std::string operator+(std::string text, const TextField& field) { return text.append(field.view()); }
    friend std::string operator+(const TextField& field, std::string_view text) { return field.str().append(text); }

private:
    TextField& Assign(std::string_view text)
    {
        const std::size_t kept = std::min(text.size(), N);
        std::copy_n(text.data(), kept, chars_.data());
        std::fill(chars_.begin() + static_cast<std::ptrdiff_t>(kept), chars_.end(), ' ');
        return *this;
    }
    std::array<char, N> chars_;
};

struct BlockElement {
    int16_t Code = 0;
    TextField<ElementKindWidth> Kind;
    TextField<ElementNameWidth> Name;
    OneBased<float, 4> Sizes;
    int16_t StationNumber = 0;
    int16_t StationKind = 0;
    float AngleA = 0;
    float AngleB = 0;
    int32_t Tag = 0;
    bool operator==(const BlockElement&) const = default;
};

struct BlockRecord {
    int16_t Code = 0;
    TextField<BlockNameWidth> Name;
    TextField<BlockTextWidth> Text;
    int16_t MainLine = 0;
    int16_t SubNumber = 0;
    int16_t SubLine = 0;
    int16_t RecordNo = 0;
    int16_t TableRow = 0;
    int16_t SkipLevel = 0;
    OneBased<PointXYZ, 6> Points;
    OneBased<float, 18> Values;
    OneBased<int16_t, 12> Ints;
    int16_t Side = 0;
    int16_t Spare = 0;
    OneBased<PointXY, 2> Extent;
    OneBased<PointXY, 2> OuterExtent;
    BlockElement ElementA;
    BlockElement ElementB;
    float Feed = 0;
    OneBased<float, 24> Settings = UnsetSettings();
    bool Joined = false;  // stored as -1 / 0

    bool operator==(const BlockRecord&) const = default;

    static OneBased<float, 24> UnsetSettings();
};

// The marker of a technology value that is not set.
inline constexpr float UnsetValue = -999.0f;

// Stored flags.
inline constexpr int16_t StoredTrue = -1;
inline constexpr int16_t StoredFalse = 0;

// ----- the file form -----

inline constexpr std::size_t BlockElementSize = 53;
inline constexpr std::size_t BlockRecordSize = 516;
using BlockRecordBytes = std::array<uint8_t, BlockRecordSize>;

// Byte offsets of the fields within an element and within a record.
namespace element_offset {
inline constexpr std::size_t Code = 0;
inline constexpr std::size_t Kind = 2;
inline constexpr std::size_t Name = 3;
inline constexpr std::size_t Sizes = 21;
inline constexpr std::size_t StationNumber = 37;
inline constexpr std::size_t StationKind = 39;
inline constexpr std::size_t AngleA = 41;
inline constexpr std::size_t AngleB = 45;
inline constexpr std::size_t Tag = 49;
} // namespace element_offset

namespace record_offset {
inline constexpr std::size_t Code = 0;
inline constexpr std::size_t Name = 2;
inline constexpr std::size_t Text = 20;
inline constexpr std::size_t MainLine = 92;
inline constexpr std::size_t SubNumber = 94;
inline constexpr std::size_t SubLine = 96;
inline constexpr std::size_t RecordNo = 98;
inline constexpr std::size_t TableRow = 100;
inline constexpr std::size_t SkipLevel = 102;
inline constexpr std::size_t Points = 104;
inline constexpr std::size_t Values = 176;
inline constexpr std::size_t Ints = 248;
inline constexpr std::size_t Side = 272;
inline constexpr std::size_t Spare = 274;
inline constexpr std::size_t Extent = 276;
inline constexpr std::size_t OuterExtent = 292;
inline constexpr std::size_t ElementA = 308;
inline constexpr std::size_t ElementB = 361;
inline constexpr std::size_t Feed = 414;
inline constexpr std::size_t Settings = 418;
inline constexpr std::size_t Joined = 514;
} // namespace record_offset

// Field by field into the file form; fixed texts are cut or padded to their widths.
BlockRecordBytes EncodeBlock(const BlockRecord& block);
// The exact reverse; fixed texts keep their trailing blanks.
BlockRecord DecodeBlock(const BlockRecordBytes& bytes);

// ----- record operations -----

// Every field to its empty value: 0, blank texts, Settings(1..24) -999.0, both elements cleared.
void ClearBlock(BlockRecord& block);
void ClearElement(BlockElement& element);
void CopyElement(const BlockElement& source, BlockElement& destination);
void CopyBlock(const BlockRecord& source, BlockRecord& destination);

// Makes the element the station element of the active station of the machine settings:
// Code -1, Kind "P", the station's name cut or padded to 18, its number and kind, Tag 1,
// everything else 0.
void SetStationElement(BlockElement& element);
// The station reference a station element carries (its StationNumber and StationKind).
struct StationRef {
    int16_t Number = 0;
    int16_t Kind = 0;
};
// The same for a given station.
void SetStationElement(BlockElement& element, std::string_view stationName, StationRef station);

// Sets Code and the matching Name literal.
void SetBlockCode(BlockRecord& block, int16_t code);

// ----- the sheet header (record 1 of a block file) -----

// The header as the program-selection road and the slot restore read it.
struct SheetHeader {
    std::string Material;          // Text, trimmed
    float SheetX = 0;              // Values(1)
    float SheetY = 0;              // Values(2)
    std::array<float, 4> Clamps{}; // Values(7..10)
    float KerfWidth = 0;           // Values(15)
    int16_t RecordCount = 0;       // Ints(1), the header included
    bool Inch = false;             // Ints(2) not 0
    int16_t YAxisUp = 0;           // Side
    bool operator==(const SheetHeader&) const = default;
};

// A cleared record with the header's fields set from the sheet (Code 100 "Sheet").
BlockRecord MakeHeaderRecord(const SheetHeader& sheet);
SheetHeader ReadSheetHeader(const BlockRecord& header);

} // namespace cordalis::processing
