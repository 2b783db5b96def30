/*
 * Lets the operator pick a cut block on the drawing, choose a point along it and restart the
 * program there. BeginVisualRestart finds the first and last blocks in view; RestartNavigate then
 * passes the buttons to StepPick, Split, MoveSplitPoint or Select by action and graphics mode,
 * while PickBlockAt picks by position. Record numbers and the split step are held in g_restart,
 * the picked and split blocks in processing::RestartMove(), so Split has to come before Select.
 * PickEntries keeps a compact index of one block file for the searches; whole records are read
 * when a pick is shown or Select looks for the next program line.
 */
#include "plot/visual_restart.h"

#include "system/restart_rules.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>

#include "platform/file_system.h"
#include "platform/record_file.h"
#include "plot/graphics_modes.h"
#include "plot/library.h"
#include "processing/block_file.h"
#include "processing/gather.h"
#include "processing/geometry.h"
#include "processing/restart_block.h"
#include "processing/restart_move.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "system/program_slots.h"
#include "system/qt/machine_displays.h"
#include "system/qt/poll_cycle.h"
#include "system/slot_files.h"
#include "system/utility.h"

namespace cordalis::plot {

using processing::BlockCode;
using processing::BlockRecord;
using processing::PointXY;

namespace {

VisualRestartState g_restart;

bool YAxisUp()
{
    return sys::MachineState().Settings.YAxisUp == 1;
}

ViewWindow ActiveView()
{
    const int16_t box = ActiveBox();
    return {ViewCornerA(box), ViewCornerB(box)};
}

bool Splittable(int16_t code)
{
    return code == BlockCode::LineProfile || code == BlockCode::ArcProfile;
}

// The slot's block file, open for one operation: opening it leaves the breadcrumb, and it is
// closed when the operation ends, so none stays open between keys.
class SlotBlockFile {
public:
    // A failed open is not reported here: file_ stays empty and Read then returns nothing for any
    // record, so callers handle an absent file and an unreadable record in the same way.
    explicit SlotBlockFile(int16_t slot)
    {
        if (auto opened = processing::BlockFile::Open(BlockFilePath(slot, "drw"), platform::RecordMode::Read))
            file_.emplace(std::move(*opened));
    }
    ~SlotBlockFile()
    {
        if (file_) (void)file_->Close();
    }
    SlotBlockFile(const SlotBlockFile&) = delete;
    SlotBlockFile& operator=(const SlotBlockFile&) = delete;

    std::optional<BlockRecord> Read(int32_t r)
    {
        if (!file_) return std::nullopt;
        auto block = file_->Read(r);
        if (!block) return std::nullopt;
        return *block;
    }

private:
    std::optional<processing::BlockFile> file_;
};

// Record 1 has no entry, so record 2 is at index 0 and record r at r - 2. A record outside the
// index gives a null pointer, which RecordInView takes as not in view.
const PickEntry* Entry(int16_t slot, int32_t r)
{
    const std::vector<PickEntry>& entries = PickEntries(slot);
    if (r < 2 || static_cast<size_t>(r - 2) >= entries.size()) return nullptr;
    return &entries[static_cast<size_t>(r - 2)];
}

bool RecordInView(int16_t slot, int32_t r)
{
    const PickEntry* e = Entry(slot, r);
    return e && BlockInView(*e, ActiveView(), YAxisUp());
}

// The previous pick back in its colours, the current one read into RestartBlock and
// highlighted, and SPLIT offered for a line or an arc.
void ShowPick(int16_t slot, SlotBlockFile& file)
{
    VisualRestartState& s = g_restart;
    // The previous block is drawn before the current one. When both are the same record, as after
    // a step with a single block in view, the highlight is therefore what remains on the plot.
    if (s.RestartPrevious >= 2)
        if (const std::optional<BlockRecord> previous = file.Read(s.RestartPrevious))
            DrawBlock(slot, *previous, DrawNormal);
    BlockRecord& picked = processing::RestartMove().RestartBlock;
    // On a failed read the block is cleared, so that the data of the former pick can not be split
    // or restarted from under the new record number.
    if (const std::optional<BlockRecord> current = file.Read(s.RestartCurrent)) picked = *current;
    else processing::ClearBlock(picked);
    DrawBlock(slot, picked, DrawHighlight);
    GraphicsView().EnablePathButton(5, Splittable(picked.Code));
}

void Pick(int16_t slot, SlotBlockFile& file, int16_t record)
{
    VisualRestartState& s = g_restart;
    s.RestartPrevious = s.RestartCurrent;
    s.RestartCurrent = record;
    ShowPick(slot, file);
}

void StepPick(int16_t slot, int16_t action)
{
    VisualRestartState& s = g_restart;
    // Cleared record numbers are -1 and the first record that can be picked is 2, so anything
    // lower means there is no pick to step from.
    if (s.RestartCurrent < 2 || s.RestartFirst < 2 || s.RestartLast < 2) return;
    SlotBlockFile file(slot);
    if (action == 1 || action == 4) {
        Pick(slot, file, action == 1 ? s.RestartFirst : s.RestartLast);
        return;
    }
    // PREVIOUS and NEXT wrap round between the first and the last block in view. A pick by
    // the mouse may lie outside that range, so the walk is bounded by the file's records.
    const int32_t limit = sys::Slot(slot).PathRecordCount + 2;
    int32_t r = s.RestartCurrent;
    for (int32_t steps = 0; steps < limit; ++steps) {
        if (action == 2) {
            // With the first block at 5 and the last at 9, PREVIOUS from 5 goes to 4, which is
            // below the range, and so on to 9; NEXT from 9 goes to 10 and back to 5.
            if (--r < s.RestartFirst) r = s.RestartLast;
        } else {
            if (++r > s.RestartLast) r = s.RestartFirst;
        }
        // The records between the first and the last are not all in view, so each one is tested
        // and the others are stepped over. This comes before the test for a full round, so a lone
        // block in view is picked again.
        if (RecordInView(slot, r)) {
            Pick(slot, file, static_cast<int16_t>(r));
            return;
        }
        if (r == s.RestartCurrent) break;
    }
    // No block in view was found, for instance because the view has changed since the range was
    // set. The record numbers stay as they are and the present pick is drawn again.
    ShowPick(slot, file);
}

// Works on a reversed copy, leaving the picked block whole as the measure for the longest split.
// Changing GraphicsMode is what makes the next presses of buttons 1 to 4 reach MoveSplitPoint
// instead of StepPick. The step is taken from the block after its reversal, so for an arc it has
// the sign of the split block's sweep.
void Split()
{
    GraphicsState& g = Graphics();
    VisualRestartState& s = g_restart;
    processing::RestartMoveState& move = processing::RestartMove();
    if (move.RestartBlock.Code == BlockCode::LineProfile) {
        g.GraphicsMode = ModeSplitLine;
        processing::CopyBlock(move.RestartBlock, move.RestartSplitBlock);
        processing::ReverseLineBlock(move.RestartSplitBlock);
        s.RestartSplitStep = LineSplitStep(move.RestartSplitBlock.Values[1]);
    } else if (move.RestartBlock.Code == BlockCode::ArcProfile) {
        g.GraphicsMode = ModeSplitArc;
        processing::CopyBlock(move.RestartBlock, move.RestartSplitBlock);
        processing::ReverseArcBlock(move.RestartSplitBlock);
        s.RestartSplitStep =
            ArcSplitStep(move.RestartSplitBlock.Values[11], std::abs(move.RestartSplitBlock.Values[2]));
    }
    GraphicsView().EnablePathButton(5, false);
}

// Sets the length or sweep of the split block from the button: 1 the whole block, 2 one step more,
// 3 one step less, 4 a single step. The start of the split block stays put and its far end is the
// split point, which Select later reads from Points[3].
void MoveSplitPoint(int16_t slot, int16_t action)
{
    const float step = g_restart.RestartSplitStep;
    processing::RestartMoveState& move = processing::RestartMove();
    BlockRecord& split = move.RestartSplitBlock;
    if (Graphics().GraphicsMode == ModeSplitLine) {
        const float full = move.RestartBlock.Values[1];
        float v = split.Values[1];
        switch (action) {
        case 1: v = full; break;
        case 2: v += step; break;
        case 3: v -= step; break;
        default: v = step; break;
        }
        // The length is held between one step and the whole line. On a line of 10 with a step of
        // 1, button 2 at 10 gives 11 and is put back to 10; button 3 at 1 gives 0 and is put back
        // to 1.
        if (v < step) v = step;
        if (v > full) v = full;
        float dx = 0, dy = 0;
        sys::PolarToXY(v, split.Values[10], dx, dy);
        split.Points[3].X = split.Points[1].X + dx;
        split.Points[3].Y = split.Points[1].Y + dy;
    } else {
        const float g = move.RestartBlock.Values[11];
        float w = split.Values[11];
        switch (action) {
        case 1: w = -g; break;
        case 2: w += step; break;
        case 3: w -= step; break;
        default: w = step; break;
        }
        auto sign = [](float value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); };
        // The split sweep runs against the picked sweep g and must be at least one step. With g =
        // 90 and a step of -3, button 3 at -3 gives 0, which fails the test and becomes -3 again.
        if (!(std::abs(step) <= std::abs(w) && sign(w) != sign(g))) w = step;
        // The upper limit is the whole arc turned round: with g = 90, a sweep of -93 becomes -90.
        if (std::abs(g) < std::abs(w)) w = -g;
        split.Values[11] = w;
    }
    // The derived geometry has to follow the new length or sweep before the block is drawn, and
    // before Select takes the split point from it.
    processing::ComputeBlockGeometry(split);
    // The split block lies on the picked one, so the whole block goes first in its normal colours
    // to wipe the former highlight, and the shorter highlight is drawn over it.
    DrawBlock(slot, move.RestartBlock, DrawNormal);
    DrawBlock(slot, split, DrawHighlight);
}

// The 80-character line record of the slot's .rnd; empty when the program has no such line.
std::string LineText(int16_t slot, int16_t line)
{
    // A file that can not be opened gives the empty text as well, and Select passes that on
    // without a warning.
    const std::string path = sys::Paths().RootPath + "Actvprg" + sys::IntToText(slot) + ".rnd";
    sys::RecordLastFile(path);
    auto file = platform::RecordFile::Open(path, sys::LineRecordLength, platform::RecordMode::Read);
    if (!file) return {};
    auto text = file->Read(line);
    (void)file->Close();
    return text ? *text : std::string();
}

// Looks for where the program continues after the picked block, gathers the program state at that
// line, puts the split point in as the position and opens the restart screen. Each refusal with a
// warning returns to the main menu and clears the pick, so no half-made restart is left behind.
void Select(int16_t slot)
{
    GraphicsWindow& w = GraphicsView();
    const sys::PollState& poll = sys::Poll();
    if (sys::RestartRefusedByMachine(poll.MachineRunning, poll.ErrorActive, sys::Displays().WarningBit)) {
        w.ShowWarning(sys::RestartMachineBusyText);
        ShowMainMenu();
        ClearVisualRestart();
        return;
    }
    const int16_t mode = Graphics().GraphicsMode;
    // Without a split there is no split point to restart from, so the button does nothing and the
    // pick stays.
    if (mode != ModeSplitLine && mode != ModeSplitArc) return;

    // The first block after the pick that belongs to another main-program line: the restart
    // goes on from that line.
    VisualRestartState& s = g_restart;
    const BlockRecord& picked = processing::RestartMove().RestartBlock;
    BlockRecord& next = s.RestartNextBlock;
    const int32_t count = sys::Slot(slot).PathRecordCount;
    int32_t r = s.RestartCurrent;
    bool pastLastLine = false;
    bool unreadable = false;
    auto afterLastLine = [&] {
        // The copy gives the made-up block the picked block's other fields; only its place in the
        // program is moved on, to the line after the picked one with no subroutine position.
        processing::CopyBlock(picked, next);
        next.MainLine = static_cast<int16_t>(picked.MainLine + 1);
        next.SubNumber = 0;
        next.SubLine = 0;
        pastLastLine = true;
    };
    if (r >= count) {
        afterLastLine();
    } else {
        SlotBlockFile file(slot);
        for (;;) {
            ++r;
            const std::optional<BlockRecord> block = file.Read(r);
            // A record that cannot be read says nothing of where the program goes on: taking
            // it for the program's end would restart from the end row and cut nothing.
            if (!block) {
                unreadable = true;
                break;
            }
            if (block->MainLine != picked.MainLine) {
                next = *block;
                break;
            }
            // The file's end with the same line.
            if (r >= count) {
                afterLastLine();
                break;
            }
        }
    }
    s.RestartNextRecord = static_cast<int16_t>(r);

    // The controller goes on from the block that the next record became in base "krw"; after
    // the last line nothing of the program is left to run but the end row.
    const std::string base = sys::Paths().RootPath + "Actvprg" + sys::IntToText(slot) + ".";
    int16_t block = processing::BlockOfRecord(next.RecordNo);
    // Past the last line the next block is only a copy of the picked one, so the block number
    // derived from its record is replaced by that of the end row. A failed lookup gives 0, which
    // the test below refuses.
    if (pastLastLine) {
        const platform::Result<int16_t> end = processing::EndRowBlock(base);
        block = end ? *end : int16_t{0};
    }
    if (block < 1 || unreadable) {
        w.ShowWarning(sys::RestartNoBlockText);
        ShowMainMenu();
        ClearVisualRestart();
        return;
    }

    const std::string text = LineText(slot, next.MainLine);
    const sys::ProgramSlot& program = sys::Slot(slot);
    processing::GatherState& state = processing::RestartState();
    processing::GatherProgramState(program.Directory, program.Name, base, text, next.MainLine, next.SubLine,
                                   next.SubNumber, state);
    // The copy is taken before X, Y and Gathered are changed, so RestartNextState() keeps the
    // state as gathered for the next line, while state goes on to describe the split point.
    processing::CopyGatherState(state, processing::RestartNextState());
    const BlockRecord& split = processing::RestartMove().RestartSplitBlock;
    state.X = split.Points[3].X;
    state.Y = split.Points[3].Y;
    ShowMainMenu();
    // Gathered is 0 when no state was obtained. It is tested before being overwritten below, since
    // afterwards a failed gather could no longer be told from a good one.
    if (state.Gathered == 0) {
        ClearVisualRestart();
        return;
    }
    state.Gathered = processing::GatheredVisualRestart;
    processing::RestartFromBlock() = block;
    // The restart screen clears the pick when it closes; without it nothing would.
    if (!w.ShowRestartScreen()) ClearVisualRestart();
}

} // namespace

VisualRestartState& VisualRestart()
{
    return g_restart;
}

// The fresh object also drops the pick index, which ClearVisualRestart keeps, so the next search
// reads the block file again.
void ResetVisualRestart()
{
    g_restart = VisualRestartState{};
    processing::ResetRestartMove();
}

// ---- Rules ---------------------------------------------------------------------------------

bool InsideView(PointXY point, const ViewWindow& view, bool yAxisUp)
{
    const PointXY a = view.A, b = view.B;
    if (!(a.X < point.X && point.X < b.X)) return false;
    // Corner A has the smaller X in both cases, but which corner has the larger Y depends on the
    // axis. With Y up, A = (0, 100) and B = (200, 0) hold the point (50, 60); with Y down the same
    // window would be A = (0, 0) and B = (200, 100).
    return yAxisUp ? (b.Y < point.Y && point.Y < a.Y) : (a.Y < point.Y && point.Y < b.Y);
}

bool BlockInView(const PickEntry& e, const ViewWindow& view, bool yAxisUp)
{
    if (!Splittable(e.Code) || e.ElementCode == 0) return false;
    for (const PointXY& p : {e.Extent[0], e.Extent[1], e.Points[0], e.Points[2]})
        if (InsideView(p, view, yAxisUp)) return true;
    return false;
}

// The arrays of a block record are read from index 1 and those of an entry from 0, hence the
// shift. PickEntryFromBytes fills the same fields from the stored bytes, so a change to one has to
// be made in the other, or IsBlockInView and the stepping would disagree.
PickEntry PickEntryOf(const BlockRecord& block)
{
    PickEntry e;
    e.Code = block.Code;
    e.ElementCode = block.ElementA.Code;
    for (size_t k = 1; k <= 2; ++k) {
        e.Extent[k - 1] = block.Extent[k];
        e.Outer[k - 1] = block.OuterExtent[k];
    }
    for (size_t k = 1; k <= 6; ++k) e.Points[k - 1] = {block.Points[k].X, block.Points[k].Y};
    return e;
}

PickEntry PickEntryFromBytes(const uint8_t* record)
{
    namespace at = processing::record_offset;
    PickEntry e;
    e.Code = RecordInt16(record + at::Code);
    e.ElementCode = RecordInt16(record + at::ElementA + processing::element_offset::Code);
    for (size_t k = 0; k < 2; ++k) {
        // The strides differ: extent corners follow each other every 8 bytes, but points every 12,
        // and only X and Y of a point are kept.
        e.Extent[k] = RecordXY(record + at::Extent + k * 8);
        e.Outer[k] = RecordXY(record + at::OuterExtent + k * 8);
    }
    for (size_t k = 0; k < 6; ++k) e.Points[k] = RecordXY(record + at::Points + k * 12);
    return e;
}

// Divides the line into as many equal parts as possible, from 2 to 30, without a part falling
// below 1. A length of 10 gives 0.91 at n = 11, so the step is 10 / 10 = 1; a length of 100
// reaches n = 30 and gives 3.33.
float LineSplitStep(float length)
{
    float step = length / 30.0f;
    for (int n = 3; n <= 30; ++n) {
        step = length / static_cast<float>(n);
        if (step < 1.0f) {
            step = length / static_cast<float>(n - 1);
            break;
        }
    }
    if (step < 0.1f) step = 0.1f;
    // The half length is applied after the minimum of 0.1 and so wins over it on very short lines:
    // a length of 0.1 ends with a step of 0.05, which still leaves two positions.
    if (length / 2.0f < step) step = length / 2.0f;
    return step;
}

// The number of parts is chosen by arc length, as for a line, but the step returned is the
// matching share of the sweep. An arc of length 10 with a sweep of -90 is cut into 10 parts, so
// the step is -9. The sign is kept throughout, because MoveSplitPoint adds the step to a signed
// sweep.
float ArcSplitStep(float sweep, float arcLength)
{
    float step = sweep / 30.0f;
    for (int n = 3; n <= 30; ++n) {
        step = sweep / static_cast<float>(n);
        if (arcLength / static_cast<float>(n) < 1.0f) {
            step = sweep / static_cast<float>(n - 1);
            break;
        }
    }
    if (std::abs(step) < 0.1f) step = sweep > 0 ? 0.1f : (sweep < 0 ? -0.1f : 0.0f);
    if (std::abs(sweep / 2.0f) < std::abs(step)) step = sweep / 2.0f;
    return step;
}

// Entries whose outer box does not hold the point are dropped, and the rest compete by the
// distance from the press to the closest of their six points, not to the path between them.
int32_t NearestCandidate(const std::vector<PickEntry>& entries, size_t count, float x, float y)
{
    count = std::min(count, entries.size());
    int32_t pick = -1;
    double best = 99999.0;
    int candidates = 0;
    int32_t only = -1;
    for (size_t i = 0; i < count; ++i) {
        const PickEntry& e = entries[i];
        // The two outer corners may be stored in either order, so they are sorted here before the
        // comparison.
        const float x1 = std::min(e.Outer[0].X, e.Outer[1].X), x2 = std::max(e.Outer[0].X, e.Outer[1].X);
        const float y1 = std::min(e.Outer[0].Y, e.Outer[1].Y), y2 = std::max(e.Outer[0].Y, e.Outer[1].Y);
        if (x < x1 || x > x2 || y < y1 || y > y2) continue;
        ++candidates;
        only = static_cast<int32_t>(i);
        for (const PointXY& p : e.Points) {
            const double d = std::hypot(static_cast<double>(p.X) - x, static_cast<double>(p.Y) - y);
            // With equal distances the later entry wins, as when two blocks share the end point
            // that was pressed.
            if (d <= best) {
                best = d;
                pick = static_cast<int32_t>(i);
            }
        }
    }
    // A lone candidate is the pick however far its points lie.
    return candidates == 1 ? only : pick;
}

// ---- Operations ----------------------------------------------------------------------------

const std::vector<PickEntry>& PickEntries(int16_t slot)
{
    PickIndex& index = g_restart.Index;
    const std::string path = platform::ResolvePath(BlockFilePath(slot, "drw"));
    const std::optional<FileStamp> stamp = FileStampOf(path);
    if (!stamp) {
        index = PickIndex{};
        return index.Entries;
    }
    if (index.Path == path && index.Stamp == *stamp) return index.Entries;
    index.Path = path;
    index.Stamp = *stamp;
    index.Entries.clear();
    constexpr size_t RecordSize = processing::BlockRecordSize;
    // Whole records only: the division drops an incomplete one at the end of the file.
    const size_t records = std::min<size_t>(static_cast<size_t>(std::max<int64_t>(stamp->Size, 0)) / RecordSize,
                                            static_cast<size_t>(processing::MaxBlockRecords));
    if (records < 2) return index.Entries;
    index.Entries.reserve(records - 1);
    std::ifstream in(path, std::ios::binary);
    // Skips record 1, which makes Entries[0] record 2.
    in.seekg(static_cast<std::streamoff>(RecordSize));
    constexpr size_t ChunkRecords = 2048;
    std::vector<char> buffer(RecordSize * ChunkRecords);
    while (in && index.Entries.size() < records - 1) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read usually comes up short and ends the loop through the stream state, yet
        // gcount still tells how many whole records arrived. For 5000 records the chunks add 2048,
        // 2048 and 903 entries.
        const size_t got = static_cast<size_t>(in.gcount()) / RecordSize;
        for (size_t i = 0; i < got && index.Entries.size() < records - 1; ++i)
            index.Entries.push_back(PickEntryFromBytes(reinterpret_cast<const uint8_t*>(buffer.data()) + i * RecordSize));
    }
    return index.Entries;
}

bool IsBlockInView(const BlockRecord& block)
{
    return BlockInView(PickEntryOf(block), ActiveView(), YAxisUp());
}

void BeginVisualRestart()
{
    ClearVisualRestart();
    VisualRestartState& s = g_restart;
    const int16_t slot = ActiveBox();
    SlotBlockFile file(slot);
    const std::vector<PickEntry>& entries = PickEntries(slot);
    // The last indexed record is entries.size() + 1. Taking the smaller count keeps the loop
    // inside the index when the block file holds fewer records than the slot reports.
    const int32_t count = std::min<int32_t>(sys::Slot(slot).PathRecordCount, static_cast<int32_t>(entries.size()) + 1);
    const ViewWindow view = ActiveView();
    const bool up = YAxisUp();
    for (int32_t r = 2; r <= count; ++r) {
        if (!BlockInView(entries[static_cast<size_t>(r - 2)], view, up)) continue;
        // With records 4, 6 and 9 in view, the first and the current become 4, and the last moves
        // on to 9.
        if (s.RestartFirst < 2) s.RestartFirst = s.RestartCurrent = static_cast<int16_t>(r);
        s.RestartLast = static_cast<int16_t>(r);
    }
    s.RestartPrevious = s.RestartLast;
    if (s.RestartCurrent > 1) {
        BlockRecord& picked = processing::RestartMove().RestartBlock;
        if (const std::optional<BlockRecord> block = file.Read(s.RestartCurrent)) picked = *block;
        DrawBlock(slot, picked, DrawHighlight);
        GraphicsView().EnablePathButton(5, Splittable(picked.Code));
    } else {
        s.RestartFirst = s.RestartLast = s.RestartPrevious = s.RestartCurrent = -1;
    }
    if (s.RestartFirst < 2 || s.RestartCurrent < 2 || s.RestartLast < 2) {
        GraphicsView().ShowWarning("\nCan Not Visually Restart\n\nIf No Punches Are On View !");
        ShowMainMenu();
        ClearVisualRestart();
    }
}

void RestartNavigate(int16_t action)
{
    const int16_t slot = ActiveBox();
    const int16_t mode = Graphics().GraphicsMode;
    // SELECT is passed on in every mode, because Select makes its own checks, the machine's state
    // before the mode.
    if (action == 6) {
        Select(slot);
        return;
    }
    if (action == 5) {
        // Only from the pick mode, so a second press of SPLIT does not start the split over.
        if (mode == ModeRestartPick) Split();
        return;
    }
    if (action < 1 || action > 4) return;
    if (mode == ModeRestartPick) StepPick(slot, action);
    else if (mode == ModeSplitLine || mode == ModeSplitArc) MoveSplitPoint(slot, action);
}

// The pick index and the split step also stay as they are, so a new visual restart need not read
// an unchanged block file again. A failed delete of SplitCyc.drw is ignored.
void ClearVisualRestart()
{
    VisualRestartState& s = g_restart;
    processing::ClearBlock(processing::RestartMove().RestartBlock);
    processing::ClearBlock(s.RestartNextBlock);
    s.RestartFirst = s.RestartLast = s.RestartPrevious = s.RestartCurrent = -1;
    s.RestartNextRecord = 0;
    const std::string split = sys::Paths().RootPath + "SplitCyc.drw";
    if (platform::FileExists(split)) (void)platform::DeleteFile(split);
}

void PickBlockAt(int16_t slot, float x, float y)
{
    SlotBlockFile file(slot);
    const std::vector<PickEntry>& entries = PickEntries(slot);
    // One less than the record count, since record 1 has no entry. The lower limit of 0 keeps an
    // empty program's -1 from turning into a huge unsigned count.
    const size_t count = static_cast<size_t>(std::max<int32_t>(sys::Slot(slot).PathRecordCount - 1, 0));
    const int32_t found = NearestCandidate(entries, count, x, y);
    // A press that meets no block leaves the present pick and its highlight alone.
    if (found < 0) return;
    // Index 0 is record 2. The search does not look at the kind of block, so one that can not be
    // split may be picked too; ShowPick then disables SPLIT for it.
    Pick(slot, file, static_cast<int16_t>(found + 2));
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{LibraryResets(), &ResetVisualRestart};

} // namespace cordalis::plot
