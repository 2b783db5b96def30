/*
 * Draws two plot boxes from one shared state, g_plot, which holds a view window, overlay figures
 * and cached block files for each box. AttachPlotBox must come first, because the drawing routines
 * look the box up through Attached and return when it has no area. DrawProgram then rebuilds the
 * picture: it settles the view window, sets the scale, and paints the sheet and the block files
 * over it. Block records, whether in memory or as file bytes, are first reduced to PlotBlock, so
 * that BlockColour and the line and arc drawing serve both. The overlay routines only move and
 * show figures that already exist.
 */
#include "plot/plot_drawing.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/file_system.h"
#include "platform/qt/picture_area.h"
#include "plot/library.h"
#include "processing/block_file.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "system/program_slots.h"
#include "system/utility.h"

namespace cordalis::plot {

using platform::PictureArea;
using processing::BlockCode;
using processing::BlockRecord;
using processing::PointXY;

namespace {

// Holds the areas by QPointer and does not own them; whoever made an area destroys it.
PlotState g_plot;

bool ValidBox(int16_t box)
{
    return box == 1 || box == 2;
}

// The box's state when it is 1 or 2 and has a picture area, else nullptr.
PlotBoxState* Attached(int16_t box)
{
    // The number is tested before it becomes an index. Area turns null by itself when the picture
    // area is destroyed, while the figure pointers beside it do not, so they may be used only
    // after this check.
    if (!ValidBox(box)) return nullptr;
    PlotBoxState& state = g_plot.Boxes[static_cast<size_t>(box)];
    return state.Area ? &state : nullptr;
}

// Taken from the X corners alone: corners at -60 and 580 span 640 and give 10. A box without a
// view window gives 0, which ShowHeadIcon replaces with a default.
float WidthUnit(const PlotBoxState& state)
{
    return std::abs(state.ViewCornerB.X - state.ViewCornerA.X) / PlotUnitsPerView;
}

// Y grows upwards on the screen when the box's scale runs backwards in Y.
bool YGrowsUp(const PictureArea& area)
{
    // Depends on the scale last set on the area, so figures that need a top edge must be placed
    // after SetScale.
    return area.ScaleHeight() < 0;
}

const sys::MachineSettings& Machine()
{
    return sys::MachineState().Settings;
}

// Sizes in the file form, in bytes: three floats of 4 to a point, one to a value.
constexpr size_t PointSize = 12;  // X, Y, Z
constexpr size_t ValueSize = 4;

PointXY PointAt(const uint8_t* record, size_t k)
{
    // k counts from 1, so Points(3) starts 2 * 12 = 24 bytes into the points. Z is not read.
    return RecordXY(record + processing::record_offset::Points + (k - 1) * PointSize);
}

float ValueAt(const uint8_t* record, size_t k)
{
    // k counts from 1 here too: Values(10) starts 9 * 4 = 36 bytes into the values.
    return RecordFloat(record + processing::record_offset::Values + (k - 1) * ValueSize);
}

// ---- Drawing one block ----

void DrawLine(PictureArea& area, PointXY a, PointXY b, int32_t colour)
{
    area.Line(a.X, a.Y, b.X, b.Y, colour);
}

void DrawArc(PictureArea& area, const PlotBlock& block, int32_t colour)
{
    // The ends of the arc as the block's own geometry computes them; where they differ from
    // the block's start and end points (rounding of the stored values), short lines close
    // the gaps so that the path stays continuous.
    float dx = 0, dy = 0;
    sys::PolarToXY(block.Radius, block.StartAngle, dx, dy);
    const PointXY first{block.Centre.X + dx, block.Centre.Y + dy};
    // The sum is formed in double, which keeps float rounding of the angle from adding to the gap
    // at the end. It is not reduced to one turn: start 350 with sweep 20 passes 370.
    sys::PolarToXY(block.Radius, static_cast<double>(block.StartAngle) + block.Sweep, dx, dy);
    const PointXY last{block.Centre.X + dx, block.Centre.Y + dy};
    // The comparison is exact, so even a tiny difference gets its joining line.
    if (!(first == block.Start)) DrawLine(area, block.Start, first, colour);
    area.Arc(block.Centre.X, block.Centre.Y, block.Radius, block.StartAngle, block.Sweep, colour);
    if (!(last == block.End)) DrawLine(area, last, block.End, colour);
}

void DrawPlotBlock(PictureArea& area, const PlotBlock& block, int16_t drawMode)
{
    // BlockColour also acts as the filter: it gives a colour only to cutting lines and arcs, which
    // is why whatever is not a line below can be drawn as an arc.
    const std::optional<ColourName> colour = BlockColour(block, drawMode);
    if (!colour) return;
    const int32_t value = SchemeColour(*colour);
    if (block.Code == BlockCode::LineProfile) DrawLine(area, block.Start, block.End, value);
    else DrawArc(area, block, value);
}

} // namespace

std::optional<FileStamp> FileStampOf(const std::string& path)
{
    struct stat info {};
    // A directory or device gives no stamp, just as a missing file does, and DrawBlockFile then
    // draws nothing.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    FileStamp stamp;
    stamp.Device = static_cast<uint64_t>(info.st_dev);
    stamp.Inode = static_cast<uint64_t>(info.st_ino);
    stamp.Size = static_cast<int64_t>(info.st_size);
    // Seconds and nanoseconds are joined in one number, so 2 s and 5 ns become 2000000005, and two
    // writes within the same second can still be told apart.
    stamp.Modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    // The change time also moves when a file is rewritten and its modification time is then set
    // back.
    stamp.Changed = static_cast<int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

namespace {

// The drawn fields of every block record of the file (records 2 onwards), read in pieces
// into `blocks` (whose memory is used again from one reading to the next).
void ReadPlotBlocks(const std::string& path, std::vector<PlotBlock>& blocks)
{
    constexpr qint64 RecordSize = static_cast<qint64>(processing::BlockRecordSize);
    constexpr qint64 ChunkRecords = 64;
    blocks.clear();
    QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    // Starting one record in skips record 1, so blocks[0] holds record 2.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !file.seek(RecordSize)) return;
    // The division drops an incomplete record at the end, and the 1 taken off is the skipped first
    // record: ten whole records and a part give 9.
    const qint64 records = std::min<qint64>(file.size() / RecordSize - 1, processing::MaxBlockRecords);
    // An empty file comes to -1 here, which would turn into a huge size in the reserve below.
    if (records < 1) return;
    blocks.reserve(static_cast<size_t>(records));
    uint8_t buffer[ChunkRecords * RecordSize];
    while (static_cast<qint64>(blocks.size()) < records) {
        const qint64 want = std::min(ChunkRecords, records - static_cast<qint64>(blocks.size()));
        // A failed read returns -1, which the integer division turns into 0 records, so the loop
        // ends through the short-count test below instead of running on.
        const qint64 got = file.read(reinterpret_cast<char*>(buffer), want * RecordSize) / RecordSize;
        for (qint64 i = 0; i < got; ++i) blocks.push_back(PlotBlockFromBytes(buffer + i * RecordSize));
        if (got < want) break;
    }
}

// Draws records 2 to `count` of a block file (fewer when the file ends first). What was read
// of the file last time serves again while the file is unchanged.
void DrawBlockFile(PictureArea& area, const std::string& path, int32_t count, BlockFileCache& cache)
{
    // The stamp, the reading and the cache key all use the resolved path, so they speak of the
    // same file.
    const std::string resolved = platform::ResolvePath(path);
    // Taken before the reading: a file that changes while it is read is kept under its older stamp
    // and no longer matches at the next drawing.
    const std::optional<FileStamp> stamp = FileStampOf(resolved);
    if (!stamp) return;
    // The path is compared as well as the stamp, and both are stored only after the blocks have
    // been replaced.
    if (cache.Path != resolved || !(cache.Stamp == *stamp)) {
        ReadPlotBlocks(resolved, cache.Blocks);
        cache.Path = resolved;
        cache.Stamp = *stamp;
    }
    // count includes record 1, which is not in the cache: a count of 10 draws 9 blocks, and 0 or 1
    // draws none. The cache holds the whole file, so a changed count needs no new reading.
    const size_t drawn = std::min(cache.Blocks.size(), static_cast<size_t>(std::max(count - 1, 0)));
    for (size_t i = 0; i < drawn; ++i) DrawPlotBlock(area, cache.Blocks[i], DrawNormal);
}

} // namespace

// ---- State ---------------------------------------------------------------------------------

PlotState& Plot()
{
    return g_plot;
}

void ResetPlot()
{
    // Assigned in place, so references handed out by Plot and PlotBox stay valid and see the
    // cleared values.
    g_plot = PlotState{};
    sys::InstallHook<PlotHooks>(nullptr);
    sys::InstallHook<PlotGraphicsHooks>(nullptr);
}

PlotBoxState& PlotBox(int16_t box)
{
    // Numbers such as 0, 3 or -1 share entry 0, so a reference can be returned without a check by
    // the caller, and writes through it leave both real boxes alone.
    return g_plot.Boxes[ValidBox(box) ? static_cast<size_t>(box) : 0];
}

PointXY& ViewCornerA(int16_t box)
{
    // A corner written through this reference takes effect at the next DrawProgram, and only with
    // ViewZoomed set; otherwise the full view replaces it.
    return PlotBox(box).ViewCornerA;
}

PointXY& ViewCornerB(int16_t box)
{
    return PlotBox(box).ViewCornerB;
}

bool& ViewZoomed(int16_t box)
{
    return PlotBox(box).ViewZoomed;
}

float PlotUnit(int16_t box)
{
    // The value of the last DrawProgram; moving the view corners does not update it by itself.
    return PlotBox(box).PlotUnit;
}

void AttachPlotBox(int16_t box, PictureArea* area)
{
    if (!ValidBox(box)) return;
    PlotBoxState& state = PlotBox(box);
    state.Area = area;
    // Cleared before the null test, so that detaching a box leaves no pointer to a figure of the
    // former area. The view window and the cached blocks stay.
    state.LimitRect = state.ZoomRect = state.IconShape = nullptr;
    state.CrossLine1 = state.CrossLine2 = state.IconLine1 = state.IconLine2 = nullptr;
    if (!area) return;

    // Looked up by name first, so attaching the same area again takes over its figures instead of
    // adding second ones.
    auto rect = [area](const char* name) {
        platform::OverlayRect* r = area->FindRect(name);
        return r ? r : &area->AddRect(name);
    };
    auto line = [area](const char* name) {
        platform::OverlayLine* l = area->FindLine(name);
        return l ? l : &area->AddLine(name);
    };
    // Added in painting order: the head icon ends on top.
    state.LimitRect = rect("LimitRect");
    state.ZoomRect = rect("ZoomRect");
    state.CrossLine1 = line("CrossLine1");
    state.CrossLine2 = line("CrossLine2");
    state.IconShape = rect("IconShape");
    state.IconLine1 = line("IconLine1");
    state.IconLine2 = line("IconLine2");

    area->SetBackColour(SchemeColour(ColourName::PlotBackground));
    state.LimitRect->SetBorderColour(SchemeColour(ColourName::PunchingZones));
    for (platform::OverlayFigure* f : {static_cast<platform::OverlayFigure*>(state.ZoomRect),
                                       static_cast<platform::OverlayFigure*>(state.CrossLine1),
                                       static_cast<platform::OverlayFigure*>(state.CrossLine2)})
        f->SetBorderColour(SchemeColour(ColourName::PlotCursor));
    // ShowHeadIcon reads this kind back to choose its size factor, 0.9 for a rounded square.
    state.IconShape->SetKind(platform::FigureKind::RoundedSquare);
    for (platform::OverlayFigure* f : {static_cast<platform::OverlayFigure*>(state.IconShape),
                                       static_cast<platform::OverlayFigure*>(state.IconLine1),
                                       static_cast<platform::OverlayFigure*>(state.IconLine2)}) {
        f->SetBorderColour(SchemeColour(ColourName::ProfilerMovementIcon));
        f->SetVisible(false);
    }
    for (platform::OverlayFigure* f : {static_cast<platform::OverlayFigure*>(state.LimitRect),
                                       static_cast<platform::OverlayFigure*>(state.ZoomRect),
                                       static_cast<platform::OverlayFigure*>(state.CrossLine1),
                                       static_cast<platform::OverlayFigure*>(state.CrossLine2)})
        f->SetVisible(false);
}

PictureArea* PlotArea(int16_t box)
{
    PlotBoxState* state = Attached(box);
    return state ? state->Area.data() : nullptr;
}

// ---- Computation ---------------------------------------------------------------------------

ViewWindow FullViewWindow(double aspect, float limitXMin, float limitYMin, float sheetX, float sheetY,
                          bool yAxisUp)
{
    // Written as a negated test so that NaN, which fails every comparison, is caught as well.
    if (!(aspect > 0.0) || !std::isfinite(aspect)) aspect = 1.0;
    // With X limit -50 and sheet X 1000 the window runs from -60 to 1060, 1120 wide. With Y limit
    // -20 and sheet Y 480 it runs from -30 to 510, 540 high. For a ratio of 2 it is too wide
    // (2.07), so the high Y moves to -30 + 1120 / 2 = 530. For sheet sizes of 0 or more both spans
    // are at least 20, so the division below has no zero divisor.
    const double x1 = static_cast<double>(limitXMin) - 10.0;
    const double x2 = std::abs(static_cast<double>(limitXMin)) + sheetX + 10.0;
    const double y1 = static_cast<double>(limitYMin) - 10.0;
    const double y2 = std::abs(static_cast<double>(limitYMin)) + sheetY + 10.0;
    const double w = x2 - x1;
    const double h = y2 - y1;
    double lowX = x1, highX = x2, lowY = y1, highY = y2;
    // Widened from the low corner until the window has the box's ratio.
    if (w / h >= aspect) highY = y1 + w / aspect;
    else highX = x1 + h * aspect;
    ViewWindow view;
    // Only Y changes places between the corners; X runs from low to high either way.
    if (yAxisUp) {
        view.A = {static_cast<float>(lowX), static_cast<float>(highY)};
        view.B = {static_cast<float>(highX), static_cast<float>(lowY)};
    } else {
        view.A = {static_cast<float>(lowX), static_cast<float>(lowY)};
        view.B = {static_cast<float>(highX), static_cast<float>(highY)};
    }
    return view;
}

int16_t RecordInt16(const uint8_t* field)
{
    // Put together byte by byte, so neither the host's byte order nor the alignment of the field
    // matters. Bytes FF FF pass through 65535 and come out as -1.
    return static_cast<int16_t>(static_cast<uint16_t>(field[0] | (field[1] << 8)));
}

float RecordFloat(const uint8_t* field)
{
    // Each byte is widened to unsigned before its shift, since a high byte of 80 or more shifted
    // by 24 would not fit a signed int.
    const uint32_t bits = static_cast<uint32_t>(field[0]) | (static_cast<uint32_t>(field[1]) << 8) |
                          (static_cast<uint32_t>(field[2]) << 16) | (static_cast<uint32_t>(field[3]) << 24);
    float value;
    // Copies the bit pattern as it is; reading the integer through a float pointer would break the
    // aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

PointXY RecordXY(const uint8_t* field)
{
    return {RecordFloat(field), RecordFloat(field + 4)};
}

PlotBlock PlotBlockOf(const BlockRecord& block)
{
    // Must pick the same fields as PlotBlockFromBytes, or a highlighted block would not lie over
    // the one drawn from the file. The arrays are indexed here with the numbers that PointAt and
    // ValueAt take.
    PlotBlock p;
    p.Code = block.Code;
    p.SkipLevel = block.SkipLevel;
    p.Side = block.Side;
    p.ElementCode = block.ElementA.Code;
    p.Joined = block.Joined;
    p.Start = {block.Points[1].X, block.Points[1].Y};
    p.End = {block.Points[3].X, block.Points[3].Y};
    p.Centre = {block.Points[4].X, block.Points[4].Y};
    p.Radius = block.Values[1];
    p.StartAngle = block.Values[10];
    p.Sweep = block.Values[11];
    return p;
}

PlotBlock PlotBlockFromBytes(const uint8_t* record)
{
    namespace at = processing::record_offset;
    PlotBlock p;
    p.Code = RecordInt16(record + at::Code);
    p.SkipLevel = RecordInt16(record + at::SkipLevel);
    p.Side = RecordInt16(record + at::Side);
    p.ElementCode = RecordInt16(record + at::ElementA + processing::element_offset::Code);
    // Stored as a 16-bit number in the file; whatever is not zero counts as joined.
    p.Joined = RecordInt16(record + at::Joined) != 0;
    p.Start = PointAt(record, 1);
    p.End = PointAt(record, 3);
    p.Centre = PointAt(record, 4);
    p.Radius = ValueAt(record, 1);
    p.StartAngle = ValueAt(record, 10);
    p.Sweep = ValueAt(record, 11);
    return p;
}

std::optional<ColourName> BlockColour(const PlotBlock& block, int16_t drawMode)
{
    // These two tests come before the draw mode, so highlighting cannot make a block appear that
    // the normal drawing leaves out.
    if (block.Code != BlockCode::LineProfile && block.Code != BlockCode::ArcProfile) return std::nullopt;
    if (block.ElementCode == 0) return std::nullopt;
    if (drawMode == DrawHighlight) return ColourName::HighlightedDrawing;
    if (drawMode != DrawNormal) return std::nullopt;
    // The order decides when several hold: a joined block with skip level 1 takes the skip colour,
    // and the side matters only for a block that is neither skipped nor joined.
    if (block.SkipLevel == 1) return ColourName::BlockSkip1;
    if (block.SkipLevel == 2) return ColourName::BlockSkip2;
    if (block.Joined) return ColourName::BackgroundProfilingBlended;
    if (block.Side == 1) return ColourName::BackgroundProfilingG41;
    if (block.Side == 2) return ColourName::BackgroundProfilingG42;
    return ColourName::BackgroundProfilingG40;
}

void ReleaseBlockFiles(int16_t box)
{
    if (!ValidBox(box)) return;
    for (BlockFileCache* cache : {&PlotBox(box).PathBlocks, &PlotBox(box).KerfBlocks}) {
        // With an empty path and a stamp of size -1 the entry matches no existing file, so the
        // next drawing has to read. The block memory is kept for that reading.
        cache->Path.clear();
        cache->Stamp = {};
        cache->Blocks.clear();
    }
}

std::string BlockFilePath(int16_t box, const std::string& extension)
{
    // The parts are joined as they are: RootPath has to bring its own separator, and the extension
    // comes without a dot.
    return sys::Paths().RootPath + "Actvprg" + sys::IntToText(box) + "." + extension;
}

// ---- Drawing -------------------------------------------------------------------------------

void RedrawPlot(int16_t box)
{
    DrawProgram(box);
    // Runs even when the box has no area and DrawProgram has returned at once.
    sys::Hook<PlotHooks>().ClearCycleTime();
}

void DrawProgram(int16_t box)
{
    PlotBoxState* state = Attached(box);
    if (!state) return;
    PictureArea& area = *state->Area;

    area.SetBackColour(SchemeColour(ColourName::PlotBackground));
    // Done before the look for a block file, so a slot without one ends as an empty box rather
    // than with its former picture.
    area.Clear();
    ShowLimits(box, false);
    // Worked out here for the return just below, and again once the view window is settled.
    state->PlotUnit = WidthUnit(*state);

    const std::string drw = BlockFilePath(box, "drw");
    if (!platform::FileExists(drw)) return;

    const sys::ProgramSlot& slot = sys::Slot(box);
    if (!state->ViewZoomed) {
        // An area without height would divide by zero, so it counts as square.
        const double aspect = area.height() > 0 ? static_cast<double>(area.width()) / area.height() : 1.0;
        const ViewWindow view = FullViewWindow(aspect, Machine().LimitXMin, Machine().LimitYMin, slot.SheetX,
                                               slot.SheetY, Machine().YAxisUp == 1);
        // Kept in the state, not just used here: ShowLimits, the plot unit and later zooming start
        // from these corners.
        state->ViewCornerA = view.A;
        state->ViewCornerB = view.B;
    }
    // Has to come before the drawing below, which is in sheet coordinates, and before ShowLimits,
    // which asks the area which way Y grows.
    area.SetScale(state->ViewCornerA.X, state->ViewCornerA.Y, state->ViewCornerB.X, state->ViewCornerB.Y);
    state->PlotUnit = WidthUnit(*state);

    sys::RecordLastFile(drw);
    // The sheet is filled, so it must go under the paths. The datum marker appears only on a
    // machine without clamps.
    DrawSheet(box, Machine().ClampCount == 0, slot.SheetX, slot.SheetY);
    ShowLimits(box, true);
    DrawBlockFile(area, drw, slot.PathRecordCount, state->PathBlocks);

    const std::string krw = BlockFilePath(box, "krw");
    if (g_plot.KerfVisible && platform::FileExists(krw)) {
        // Over the programmed path, so that the compensated path shows where both run.
        sys::RecordLastFile(krw);
        DrawBlockFile(area, krw, slot.KerfRecordCount, state->KerfBlocks);
    }
}

void DrawBlock(int16_t box, const BlockRecord& block, int16_t drawMode)
{
    if (PlotBoxState* state = Attached(box)) DrawPlotBlock(*state->Area, PlotBlockOf(block), drawMode);
}

void DrawLineBlock(int16_t box, const BlockRecord& block, int32_t colour)
{
    if (PlotBoxState* state = Attached(box)) {
        // The block's code is not looked at: start and end are joined whatever the block is, so
        // choosing the right blocks is up to the caller.
        const PlotBlock p = PlotBlockOf(block);
        DrawLine(*state->Area, p.Start, p.End, colour);
    }
}

void DrawArcBlock(int16_t box, const BlockRecord& block, int32_t colour)
{
    // As with DrawLineBlock, the code is not checked; the centre, radius and angles must describe
    // an arc.
    if (PlotBoxState* state = Attached(box)) DrawArc(*state->Area, PlotBlockOf(block), colour);
}

void DrawSheet(int16_t box, bool datum, float sheetX, float sheetY)
{
    PlotBoxState* state = Attached(box);
    if (!state) return;
    PictureArea& area = *state->Area;
    // The outline follows the fill, which would otherwise paint over its inner edge.
    area.FilledBox(0, 0, sheetX, sheetY, SchemeColour(ColourName::SheetFill));
    area.Box(0, 0, sheetX, sheetY, SchemeColour(ColourName::SheetBoundry));
    if (!datum) return;
    const int32_t marker = SchemeColour(ColourName::DatumMarker);
    area.Circle(0, 0, 5, marker);
    area.Line(-5, 0, 5, 0, marker);
    area.Line(0, -5, 0, 5, marker);
}

void ShowLimits(int16_t box, bool show)
{
    PlotBoxState* state = Attached(box);
    if (!state || !state->LimitRect) return;
    const PointXY a = state->ViewCornerA;
    const PointXY b = state->ViewCornerB;
    // One corner value other than 0 is enough to count as a view, since a real window may well
    // have a corner at 0.
    const bool hasView = a.X != 0 || a.Y != 0 || b.X != 0 || b.Y != 0;
    const sys::ProgramSlot& slot = sys::Slot(box);
    if (!show || !hasView || !slot.Loaded || slot.SheetX == 0 || slot.SheetY == 0) {
        state->LimitRect->SetVisible(false);
        return;
    }
    const sys::MachineSettings& m = Machine();
    // Place takes the upper edge as seen on the screen and a positive height. With Y limits -20
    // and 500 the height is 520, and the top is 500 when Y grows upwards, -20 when it does not.
    const double top = YGrowsUp(*state->Area) ? m.LimitYMax : m.LimitYMin;
    state->LimitRect->Place(m.LimitXMin, top, static_cast<double>(m.LimitXMax) - m.LimitXMin,
                            static_cast<double>(m.LimitYMax) - m.LimitYMin);
    // Placed even while the limits are switched off, so only the visibility is left to change when
    // they are switched on.
    state->LimitRect->SetVisible(g_plot.LimitsVisible);
}

void MovePlotCursor(int16_t box, float x, float y, bool show, float& cursorStep)
{
    // Comes before the look for the box, so the caller's step is put right even when nothing can
    // be drawn: -5 becomes 5, and 0 becomes 10.
    cursorStep = std::abs(cursorStep);
    if (cursorStep == 0) cursorStep = 10;
    PlotBoxState* state = Attached(box);
    if (!state) return;
    // With step 10 at (100, 50) the arms run from 95 to 105 in X and from 45 to 55 in Y.
    const double half = cursorStep / 2.0;
    if (show) {
        state->CrossLine1->Place(x - half, y, x + half, y);
        state->CrossLine2->Place(x, y - half, x, y + half);
    }
    state->CrossLine1->SetVisible(show);
    state->CrossLine2->SetVisible(show);
}

void ShowZoomRect(int16_t box, float x1, float y1, float x2, float y2, bool show)
{
    PlotBoxState* state = Attached(box);
    if (!state) return;
    // The parameters are copies, so sorting them does not disturb the caller's corners, and width
    // and height cannot come out negative.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (show) {
        const double top = YGrowsUp(*state->Area) ? y2 : y1;
        state->ZoomRect->Place(x1, top, static_cast<double>(x2) - x1, static_cast<double>(y2) - y1);
    }
    state->ZoomRect->SetVisible(show);
}

void ShowHeadIcon(int16_t box, float x, float y, bool show)
{
    PlotBoxState* state = Attached(box);
    if (!state) return;
    if (show) {
        // For a view 640 wide the unit is 10; a rounded square takes 0.9 of it, so the icon is 9
        // wide and reaches 4.5 each way from the head.
        double s = state->PlotUnit == 0 ? 10.0 : state->PlotUnit;
        switch (state->IconShape->Kind()) {
        case platform::FigureKind::Rectangle:
        case platform::FigureKind::Square: s *= 0.8; break;
        case platform::FigureKind::RoundedRectangle:
        case platform::FigureKind::RoundedSquare: s *= 0.9; break;
        default: break;
        }
        const double h = s / 2.0;
        const double top = YGrowsUp(*state->Area) ? y + h : y - h;
        state->IconShape->Place(x - h, top, s, s);
        // The two lines are the diagonals of the same square, so they need no choice of top:
        // turning Y over only swaps one for the other.
        state->IconLine1->Place(x - h, y - h, x + h, y + h);
        state->IconLine2->Place(x - h, y + h, x + h, y - h);
    }
    state->IconShape->SetVisible(show);
    state->IconLine1->SetVisible(show);
    state->IconLine2->SetVisible(show);
}

bool HeadIconVisible(int16_t box)
{
    PlotBoxState* state = Attached(box);
    // A box without an area counts as not showing its icon.
    return state && state->IconShape->Visible();
}

void DrawRealTimeLine(int16_t box, float x1, float y1, float x2, float y2, int32_t colour, int16_t style,
                      int16_t width)
{
    PlotBoxState* state = Attached(box);
    // Leaves before the pen is touched, so there is nothing to restore.
    if (!state || style < 0) return;
    PictureArea& area = *state->Area;
    area.SetDrawStyle(style);
    area.SetDrawWidth(width);
    area.Line(x1, y1, x2, y2, colour);
    // Style and width stay set on the area, so without this the lines drawn next, such as the
    // sheet or the path, would take on the trail's look.
    area.SetDrawWidth(1);
    area.SetDrawStyle(platform::StyleSolid);
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{LibraryResets(), &ResetPlot};

} // namespace cordalis::plot
