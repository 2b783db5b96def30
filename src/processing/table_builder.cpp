#include "processing/table_builder.h"

#include <charconv>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/file_system.h"
#include "platform/text_file.h"
#include "processing/block_file.h"
#include "system/numbers.h"
#include "system/utility.h"

namespace cordalis::processing {
namespace {

// The row codes the controller's program acts on.
constexpr int16_t RowPoint = 0;      // a move, or a stop, dwell or clamp action where the head is
constexpr int16_t RowLine = 1;
constexpr int16_t RowArcCw = 2;
constexpr int16_t RowArcCcw = 3;
constexpr int16_t RowNoSettings = 4;
constexpr int16_t RowSettings = 5;
constexpr int16_t RowOther = 9;
constexpr int16_t OtherAction = 99;
constexpr int16_t StopAction = -1;
constexpr int16_t ClampsAndPark = -3;   // M87
constexpr int16_t ClampsOnly = -2;      // M99
constexpr int16_t EndOfTable = -999;
// Every line begins so; its values follow.
constexpr std::string_view RowPrefix = "TABLE(";
constexpr std::size_t RowPrefixLength = RowPrefix.size();
// A Settings block's technology values whose word T13 picks the second row's layout.
constexpr float NoShift = 0.0f;
constexpr float ShiftBase = 6.0f;

double R(float v, int places) { return sys::Round(v, places); }
double R4(float v) { return R(v, 4); }

// What the builder knows while it writes: where the next line goes and where the head is.
struct TableBuildState {
    int16_t TableStartIndex = 500;
    int16_t TableLimitIndex = 700;
    int16_t TableIndex = 500;
    int16_t TableRowCount = 0;
    float LastX = 0;
    float LastY = 0;
    float LastZ = 0;
    float RowFeed = 0;   // the last positive block feed (0 before the first)
    int16_t RowSkip = 0;
};

// One value of a line, composed into the line where it stands: integers as their digits,
// measured values in their plain form ("0.25", "-0.25", "1000"), a double with its 15 digits
// and a single with its 7.
struct Int {
    int32_t Value;
};
struct Measure {
    double Value;
};
struct Single {
    float Value;
};

} // namespace

class TableBuilder {
public:
    TableBuilder(int16_t slot, TableTexts& texts) : tbl_(texts.Records), tbx_(texts.Lines)
    {
        const TableRing ring = TableRingOf(slot);
        state_.TableStartIndex = ring.Start;
        state_.TableLimitIndex = ring.Limit;
        state_.TableIndex = ring.Start;
        line_.reserve(2 * TableRecordLength);
    }

    // Every block's rows, then the end row; the texts hold every row written when this
    // returns, and the rows must not be used unless the error text is empty.
    std::string Build(BlockRecords& blocks)
    {
        Reserve(blocks.size());
        std::string error = WriteBlocks(blocks);
        if (error.empty())
            error = WriteTableEnd();
        return error;
    }

    // Room for about one and a bit rows a block, so that the texts seldom move.
    void Reserve(std::size_t records)
    {
        const std::size_t rows = records + records / 8 + 2;
        tbl_.reserve(tbl_.size() + rows * TableRecordLength);
        tbx_.reserve(tbx_.size() + rows * (TableRecordLength / 2));
    }

    // The rows of block record r, and its TableRow.
    std::string Block(int32_t r, BlockRecord& block)
    {
        if (std::string error = WriteBlock(block); !error.empty())
            return "Block record " + std::to_string(r) + ": " + error;
        block.TableRow = state_.TableRowCount;
        return {};
    }

    std::string WriteTableEnd() { return WriteLine(Int{EndOfTable}); }

    int16_t Rows() const { return state_.TableRowCount; }
    bool Critical() const { return critical_; }

private:
    std::string WriteBlocks(BlockRecords& blocks)
    {
        if (std::string incomplete = BlockRecordsIncomplete(blocks); !incomplete.empty())
            return incomplete;
        const int32_t count = blocks.front().Ints[1];
        for (int32_t r = 2; r <= count; ++r) {
            if (std::string error = Block(r, blocks[static_cast<std::size_t>(r - 1)]); !error.empty())
                return error;
        }
        return {};
    }

    std::string WriteBlock(const BlockRecord& b)
    {
        if (b.Feed > 0)
            state_.RowFeed = b.Feed;
        state_.RowSkip = b.SkipLevel;
        switch (b.Code) {
        case BlockCode::Move: return WriteTableMove(b);
        case BlockCode::LineProfile: return WriteTableLine(b);
        case BlockCode::ArcProfile: return WriteTableArc(b);
        case BlockCode::Dwell: return WriteTableDwell(b);
        case BlockCode::ProgramStop: return WriteTableStop(b);
        case BlockCode::LoadPosition: return WriteTableLoad(b);
        case BlockCode::OpenClamps: return WriteTableClamps(b);
        case BlockCode::Settings: return WriteTableSettings(b);
        default: return WriteTableOther(b);
        }
    }

    // ---- The rows --------------------------------------------------------------------

    // A row at the last point, where the head stands: its code and action, feed and skip level.
    template <typename Action>
    std::string PointRow(int16_t code, Action action)
    {
        return WriteLine(Int{code}, Single{state_.LastX}, Single{state_.LastY}, Single{state_.LastZ}, action, Feed(),
                         Skip());
    }

    std::string WriteTableMove(const BlockRecord& b)
    {
        const double x = R4(b.Points[3].X);
        const double y = R4(b.Points[3].Y);
        std::string error =
            WriteLine(Int{RowPoint}, Measure{x}, Measure{y}, Single{state_.LastZ}, Int{0}, Feed(), Skip());
        MoveTo(x, y);
        return error;
    }

    std::string WriteTableStop(const BlockRecord&) { return PointRow(RowPoint, Int{StopAction}); }

    std::string WriteTableDwell(const BlockRecord& b) { return PointRow(RowPoint, Measure{R(b.Values[1], 2)}); }

    // A line row carries the line's end (as the kerf pass left it): the controller cuts from
    // where the head is, the end of the row before, to that point, as it runs an arc row from
    // its start. The line's start alone would leave the end of a line that a move, a settings
    // row or the end of the table follows in no row at all: the last side of every contour
    // would never be cut, and an arc after a line would start at the line's start.
    std::string WriteTableLine(const BlockRecord& b)
    {
        const double x = R4(b.Points[6].X);
        const double y = R4(b.Points[6].Y);
        std::string error =
            WriteLine(Int{RowLine}, Measure{x}, Measure{y}, Single{state_.LastZ}, Joined(b), Feed(), Skip());
        MoveTo(x, y);
        return error;
    }

    // An arc row is relative to the arc's start: the end and the centre as offsets from it.
    // Both differences are of values kept to 4 decimals, and are kept to 4 decimals again: the
    // binary remainder of a subtraction ("-0.200000000000003") would tell the controller
    // nothing and could push a sound row past the length of its record.
    std::string WriteTableArc(const BlockRecord& b)
    {
        const double endX = R4(b.Points[3].X);
        const double endY = R4(b.Points[3].Y);
        const double startX = R4(b.Points[1].X);
        const double startY = R4(b.Points[1].Y);
        auto offset = [](double to, double from) { return Measure{sys::Round(to - from, 4)}; };
        std::string error = WriteLine(Int{b.Values[11] < 0 ? RowArcCw : RowArcCcw}, offset(endX, startX),
                                      offset(endY, startY), offset(R4(b.Points[4].X), startX),
                                      offset(R4(b.Points[4].Y), startY), Joined(b), Feed(), Skip());
        MoveTo(endX, endY);
        return error;
    }

    std::string WriteTableLoad(const BlockRecord& b)
    {
        std::string error = WriteLine(Int{RowPoint}, Measure{R(b.Points[4].X, 3)}, Measure{R(b.Points[4].Y, 3)},
                                      Single{state_.LastZ}, Int{0}, Feed(), Skip());
        state_.LastX = b.Points[4].X;
        state_.LastY = b.Points[4].Y;
        return error;
    }

    std::string WriteTableClamps(const BlockRecord& b)
    {
        return PointRow(RowPoint, Int{b.Ints[1] != 0 ? ClampsAndPark : ClampsOnly});
    }

    // G30 sends no setting; G31 and G32 send T1 to T6 in one line and T8 and four values of
    // the cutting technology (chosen by T13 and T10) in a second.
    std::string WriteTableSettings(const BlockRecord& b)
    {
        const auto& t = b.Settings;
        if (b.Ints[1] <= 0)
            return WriteLine(Int{RowNoSettings}, Skip());
        std::string error = WriteLine(Int{RowSettings}, Measure{R4(t[1])}, Measure{R4(t[2])}, Measure{R4(t[3])},
                                      Measure{R4(t[4])}, Measure{R4(t[5])}, Measure{R4(t[6])});
        if (!error.empty())
            return error;
        if (t[13] <= NoShift || t[10] != 0)
            return WriteLine(Measure{R4(t[8])}, Single{t[10]}, Measure{R4(t[11])}, Measure{R4(t[12])},
                             Measure{R4(t[14])}, Skip());
        return WriteLine(Measure{R4(t[8])}, Single{t[13] + ShiftBase}, Measure{R4(t[14])}, Measure{R4(t[15])},
                         Measure{R4(t[16])}, Skip());
    }

    std::string WriteTableOther(const BlockRecord&) { return PointRow(RowOther, Int{OtherAction}); }

    // ---- Lines -----------------------------------------------------------------------

    Single Feed() const { return Single{state_.RowFeed}; }
    Int Skip() const { return Int{state_.RowSkip}; }
    static Int Joined(const BlockRecord& b) { return Int{b.Joined ? StoredTrue : StoredFalse}; }

    void MoveTo(double x, double y)
    {
        state_.LastX = static_cast<float>(x);
        state_.LastY = static_cast<float>(y);
    }

    void Append(Int v)
    {
        char digits[16];
        line_.append(digits, std::to_chars(digits, digits + sizeof digits, v.Value).ptr);
    }
    void Append(Measure v) { sys::AppendPlainNumber(line_, v.Value, 15); }
    void Append(Single v) { sys::AppendPlainNumber(line_, static_cast<double>(v.Value), 7); }

    // One line of n values at the next index of the ring, to both table files. The line is
    // composed in the one buffer that every line uses.
    template <typename... Values>
    std::string WriteLine(Values... values)
    {
        if (state_.TableIndex > state_.TableLimitIndex)
            state_.TableIndex = state_.TableStartIndex;
        line_.assign(RowPrefix);
        Append(Int{state_.TableIndex});
        ((line_ += ',', Append(values)), ...);
        line_ += ')';
        // Only plain decimals reach the controller: it would read a number in exponent form
        // as a sum ("9.9996E+19" as 9.9996 + 19), a plausible value far from the program's.
        if (line_.find_first_not_of("0123456789.-,)", RowPrefixLength) != std::string::npos) {
            critical_ = true;
            return "Number Out Of Range in the table line " + line_;
        }
        // A cut line would send the controller other numbers than the program's.
        if (line_.size() > TableRecordLength) {
            critical_ = true;
            return "The table line " + line_ + " is longer than " + std::to_string(TableRecordLength) + " characters";
        }
        if (state_.TableRowCount >= MaxTableRows) {
            critical_ = true;
            return "The program needs more than " + std::to_string(MaxTableRows) + " table rows";
        }
        tbx_ += line_;
        tbx_ += "\r\n";
        ++state_.TableRowCount;
        tbl_ += line_;
        tbl_.append(TableRecordLength - line_.size(), ' ');
        state_.TableIndex = static_cast<int16_t>(state_.TableIndex + static_cast<int16_t>(sizeof...(values)));
        return {};
    }

    std::string& tbl_;
    std::string& tbx_;
    TableBuildState state_;
    std::string line_;
    bool critical_ = false;
};

TableStream::TableStream(int16_t slot, TableTexts& texts, std::size_t records)
    : builder_(std::make_unique<TableBuilder>(slot, texts))
{
    builder_->Reserve(records);
}

TableStream::~TableStream() = default;

std::string TableStream::Block(int32_t r, BlockRecord& block) { return builder_->Block(r, block); }
std::string TableStream::End() { return builder_->WriteTableEnd(); }
int16_t TableStream::Rows() const { return builder_->Rows(); }
bool TableStream::Critical() const { return builder_->Critical(); }

TableRing TableRingOf(int16_t slot)
{
    if (slot == 2)
        return {750, 950};
    return {500, 700};
}

TableResult BuildTable(int16_t slot, std::string_view base)
{
    const std::string trimmed = sys::Trim(base);
    auto blocks = ReadBlockRecords(trimmed + "krw");
    if (!blocks) {
        // Without blocks the table files are made all the same, empty.
        BlockRecords none;
        TableResult result = BuildTable(slot, trimmed, none);
        result.Error = blocks.error().Text();
        result.Critical = false;
        return result;
    }
    TableResult result = BuildTable(slot, trimmed, *blocks);
    if (result.Completed()) {
        if (auto s = WriteBlockRecords(trimmed + "krw", *blocks); !s)
            result.Error = s.error().Text();
    }
    return result;
}

TableResult BuildTable(int16_t slot, BlockRecords& blocks, TableTexts& texts)
{
    TableBuilder builder(slot, texts);
    TableResult result;
    result.Error = builder.Build(blocks);
    result.Critical = builder.Critical();
    result.Rows = builder.Rows();
    return result;
}

TableResult BuildTable(int16_t slot, std::string_view base, BlockRecords& blocks)
{
    const std::string trimmed = sys::Trim(base);
    TableTexts texts;
    TableResult result = BuildTable(slot, blocks, texts);
    // Each file new in place of the old one (as the block files are), written whole: that
    // spares the file system a flush to disk when it is closed.
    for (const auto& [ext, bytes] : {std::pair{"tbl", &texts.Records}, std::pair{"tbx", &texts.Lines}}) {
        const std::string path = trimmed + ext;
        platform::DeleteIfExists(path);
        auto file = platform::TextWriter::Open(path, platform::WriteMode::Create);
        platform::Status written = file ? file->Write(*bytes) : platform::Status(file.error());
        if (written && file)
            written = file->Close();
        if (!written && result.Error.empty()) {
            result.Error = written.error().Text();
            result.Critical = false;
        }
    }
    return result;
}

} // namespace cordalis::processing
