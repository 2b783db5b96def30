#include "processing/table_builder.h"

#include <initializer_list>

#include "platform/file_system.h"
#include "platform/text_file.h"
#include "processing/block_window.h"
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
// A Settings block's technology values whose word T13 picks the second row's layout.
constexpr float NoShift = 0.0f;
constexpr float ShiftBase = 6.0f;

// One value of a line as text: integers as their digits, measured values in their plain form
// ("0.25", "-0.25", "1000").
std::string Int(int32_t v) { return sys::LongToText(v); }
std::string Measure(double v) { return sys::FormatNumber(v, -1); }
std::string Single(float v) { return sys::FormatNumber(v, -1); }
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

class TableBuilder {
public:
    TableBuilder(int16_t slot, const std::string& base) : base_(base)
    {
        const TableRing ring = TableRingOf(slot);
        state_.TableStartIndex = ring.Start;
        state_.TableLimitIndex = ring.Limit;
        state_.TableIndex = ring.Start;
    }

    TableResult Run()
    {
        TableResult result;
        result.Error = Build();
        result.Critical = critical_;
        result.Rows = state_.TableRowCount;
        return result;
    }

private:
    std::string Build()
    {
        platform::DeleteIfExists(base_ + "tbl");
        auto tbl = platform::TextWriter::Open(base_ + "tbl", platform::WriteMode::Create);
        if (!tbl)
            return tbl.error().Text();
        auto tbx = platform::TextWriter::Open(base_ + "tbx", platform::WriteMode::Create);
        if (!tbx)
            return tbx.error().Text();
        auto krw = BlockWindow::Open(base_ + "krw", false);
        if (!krw)
            return krw.error().Text();
        tbl_ = &*tbl;
        tbx_ = &*tbx;

        auto header = krw->Read(1);
        if (!header)
            return header.error().Text();
        const int32_t count = header->Ints[1];
        for (int32_t r = 2; r <= count; ++r) {
            auto block = krw->Read(r);
            if (!block)
                return block.error().Text();
            if (std::string error = WriteBlock(*block); !error.empty())
                return "Block record " + std::to_string(r) + ": " + error;
            block->TableRow = state_.TableRowCount;
            if (auto s = krw->Write(r, *block); !s)
                return s.error().Text();
        }
        if (auto s = krw->Close(); !s)
            return s.error().Text();
        if (std::string error = WriteTableEnd(); !error.empty())
            return error;
        if (auto s = tbl_->Close(); !s)
            return s.error().Text();
        if (auto s = tbx_->Close(); !s)
            return s.error().Text();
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
    std::string PointRow(int16_t code, const std::string& action)
    {
        return WriteLine({Int(code), Single(state_.LastX), Single(state_.LastY), Single(state_.LastZ), action, Feed(),
                          Skip()});
    }

    std::string WriteTableMove(const BlockRecord& b)
    {
        const double x = R4(b.Points[3].X);
        const double y = R4(b.Points[3].Y);
        std::string error = WriteLine({Int(RowPoint), Measure(x), Measure(y), Single(state_.LastZ), Int(0), Feed(), Skip()});
        MoveTo(x, y);
        return error;
    }

    std::string WriteTableStop(const BlockRecord&) { return PointRow(RowPoint, Int(StopAction)); }

    std::string WriteTableDwell(const BlockRecord& b) { return PointRow(RowPoint, Measure(R(b.Values[1], 2))); }

    // A line row carries the line's start; its end is where the head is afterwards.
    std::string WriteTableLine(const BlockRecord& b)
    {
        std::string error = WriteLine({Int(RowLine), Measure(R4(b.Points[5].X)), Measure(R4(b.Points[5].Y)),
                                       Single(state_.LastZ), Joined(b), Feed(), Skip()});
        MoveTo(R4(b.Points[6].X), R4(b.Points[6].Y));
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
        auto offset = [](double to, double from) { return Measure(sys::Round(to - from, 4)); };
        std::string error = WriteLine({Int(b.Values[11] < 0 ? RowArcCw : RowArcCcw), offset(endX, startX),
                                       offset(endY, startY), offset(R4(b.Points[4].X), startX),
                                       offset(R4(b.Points[4].Y), startY), Joined(b), Feed(), Skip()});
        MoveTo(endX, endY);
        return error;
    }

    std::string WriteTableLoad(const BlockRecord& b)
    {
        std::string error = WriteLine({Int(RowPoint), Measure(R(b.Points[4].X, 3)), Measure(R(b.Points[4].Y, 3)),
                                       Single(state_.LastZ), Int(0), Feed(), Skip()});
        state_.LastX = b.Points[4].X;
        state_.LastY = b.Points[4].Y;
        return error;
    }

    std::string WriteTableClamps(const BlockRecord& b)
    {
        return PointRow(RowPoint, Int(b.Ints[1] != 0 ? ClampsAndPark : ClampsOnly));
    }

    // G30 sends no setting; G31 and G32 send T1 to T6 in one line and T8 and four values of
    // the cutting technology (chosen by T13 and T10) in a second.
    std::string WriteTableSettings(const BlockRecord& b)
    {
        const auto& t = b.Settings;
        if (b.Ints[1] <= 0)
            return WriteLine({Int(RowNoSettings), Skip()});
        std::string error = WriteLine({Int(RowSettings), Measure(R4(t[1])), Measure(R4(t[2])), Measure(R4(t[3])),
                                       Measure(R4(t[4])), Measure(R4(t[5])), Measure(R4(t[6]))});
        if (!error.empty())
            return error;
        if (t[13] <= NoShift || t[10] != 0)
            return WriteLine({Measure(R4(t[8])), Single(t[10]), Measure(R4(t[11])), Measure(R4(t[12])),
                              Measure(R4(t[14])), Skip()});
        return WriteLine({Measure(R4(t[8])), Single(t[13] + ShiftBase), Measure(R4(t[14])), Measure(R4(t[15])),
                          Measure(R4(t[16])), Skip()});
    }

    std::string WriteTableOther(const BlockRecord&) { return PointRow(RowOther, Int(OtherAction)); }

    std::string WriteTableEnd() { return WriteLine({Int(EndOfTable)}); }

    // ---- Lines -----------------------------------------------------------------------

    std::string Feed() const { return Single(state_.RowFeed); }
    std::string Skip() const { return Int(state_.RowSkip); }
    static std::string Joined(const BlockRecord& b) { return Int(b.Joined ? StoredTrue : StoredFalse); }

    void MoveTo(double x, double y)
    {
        state_.LastX = static_cast<float>(x);
        state_.LastY = static_cast<float>(y);
    }

    // One line of n values at the next index of the ring, to both table files.
    std::string WriteLine(std::initializer_list<std::string> values)
    {
        if (state_.TableIndex > state_.TableLimitIndex)
            state_.TableIndex = state_.TableStartIndex;
        std::string line = "TABLE(" + Int(state_.TableIndex);
        for (const auto& v : values)
            line += "," + v;
        line += ")";
        // A cut line would send the controller other numbers than the program's.
        if (line.size() > TableRecordLength) {
            critical_ = true;
            return "The table line " + line + " is longer than " + std::to_string(TableRecordLength) + " characters";
        }
        if (state_.TableRowCount >= MaxTableRows) {
            critical_ = true;
            return "The program needs more than " + std::to_string(MaxTableRows) + " table rows";
        }
        if (auto s = tbx_->WriteLine(line); !s)
            return s.error().Text();
        ++state_.TableRowCount;
        if (auto s = tbl_->Write(sys::PadRight(line, static_cast<int32_t>(TableRecordLength))); !s)
            return s.error().Text();
        state_.TableIndex = static_cast<int16_t>(state_.TableIndex + static_cast<int16_t>(values.size()));
        return {};
    }

    std::string base_;
    TableBuildState state_;
    bool critical_ = false;
    platform::TextWriter* tbl_ = nullptr;
    platform::TextWriter* tbx_ = nullptr;
};

} // namespace

TableRing TableRingOf(int16_t slot)
{
    if (slot == 2)
        return {750, 950};
    return {500, 700};
}

TableResult BuildTable(int16_t slot, std::string_view base)
{
    TableBuilder builder(slot, sys::Trim(base));
    return builder.Run();
}

} // namespace cordalis::processing
