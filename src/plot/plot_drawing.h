#pragma once
// The drawing of the program slots in the main window's two plot boxes: the view window of
// each box, the sheet with its datum marker, the programmed path and the kerf path in the
// colours of their compensation, the travel-limit rectangle, the plot cursor, the zoom
// rectangle, the head icon and the live trail of the cutting head.
//
// Box n shows program slot n. The main window owns the two picture areas and hands them over
// with AttachPlotBox; until then every drawing routine of that box does nothing.
//
// A box's picture is drawn once per DrawProgram and kept in the area's image; trail segments
// and highlights go into the same image, while the cursor, the zoom rectangle, the limit
// rectangle and the head icon are overlay figures, so a poll tick repaints only the pixels of
// one trail segment and of the head icon.
#include <QPointer>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plot/colour_scheme.h"
#include "processing/block_record.h"
#include "system/hooks.h"

namespace cordalis::platform {
class PictureArea;
class OverlayRect;
class OverlayLine;
}

namespace cordalis::plot {

// Draw modes of DrawBlock.
inline constexpr int16_t DrawNormal = 1;     // the block's own colour
inline constexpr int16_t DrawHighlight = 3;  // "Highlighted Drawing"

// The head icon is sized to a 64th of the view window's width.
inline constexpr float PlotUnitsPerView = 64.0f;

// The fields of a block record that the plot draws.
struct PlotBlock {
    int16_t Code = 0;
    int16_t SkipLevel = 0;
    int16_t Side = 0;
    int16_t ElementCode = 0;    // ElementA's code: 0 for a block that does not cut
    bool Joined = false;
    processing::PointXY Start;  // Points(1)
    processing::PointXY End;    // Points(3)
    processing::PointXY Centre; // Points(4)
    float Radius = 0.0f;        // Values(1)
    float StartAngle = 0.0f;    // Values(10), degrees
    float Sweep = 0.0f;         // Values(11), degrees, positive counter-clockwise
};

// ---- State ---------------------------------------------------------------------------------

// What the main window does for the plot: a role (system/hooks.h) that the main window
// installs; until then it does nothing.
class PlotHooks {
public:
    virtual ~PlotHooks() = default;
    // CycleTime of the machine-state displays back to 0 (RedrawPlot).
    virtual void ClearCycleTime() {}
    // Ticks or unticks the main window's SHOW LIMITS / SHOW KERF check box (its click handler
    // runs and sees GraphicsButtonsBusy).
    virtual void SetLimitsButton(bool ticked) { (void)ticked; }
    virtual void SetKerfButton(bool ticked) { (void)ticked; }
};

// What the graphics modes do for the plot: a role that the graphics install.
class PlotGraphicsHooks {
public:
    virtual ~PlotGraphicsHooks() = default;
    // The graphics state back to the main menu (GraphicsActive false, GraphicsMode 0).
    virtual void ResetGraphicsState() {}
};

// Which file, and as it was when it was read: another file, size or time means new content.
struct FileStamp {
    uint64_t Device = 0, Inode = 0;
    int64_t Size = -1;
    int64_t Modified = 0, Changed = 0;  // nanoseconds
    bool operator==(const FileStamp&) const = default;
};
// The drawn fields of a block file's records, kept from one drawing to the next while the
// file's stamp stays the same, so that a redraw of an unchanged program (zoom, pan, a cycle
// start) does not read the file again.
// The stamp of an existing regular file; none otherwise.
std::optional<FileStamp> FileStampOf(const std::string& path);
struct BlockFileCache {
    std::string Path;
    FileStamp Stamp;
    std::vector<PlotBlock> Blocks;  // records 2 onwards
};

struct PlotBoxState {
    // The view window: A at the top left of the box, B at the bottom right; all four 0 until
    // the box has one.
    processing::PointXY ViewCornerA;
    processing::PointXY ViewCornerB;
    // Set by zoom and pan: DrawProgram keeps the view window.
    bool ViewZoomed = false;
    // The view window's width / 64 (never negative): the size of the head icon.
    float PlotUnit = 0.0f;

    BlockFileCache PathBlocks;  // base "drw"
    BlockFileCache KerfBlocks;  // base "krw"

    QPointer<platform::PictureArea> Area;
    platform::OverlayRect* LimitRect = nullptr;
    platform::OverlayRect* ZoomRect = nullptr;
    platform::OverlayRect* IconShape = nullptr;
    platform::OverlayLine* CrossLine1 = nullptr;
    platform::OverlayLine* CrossLine2 = nullptr;
    platform::OverlayLine* IconLine1 = nullptr;
    platform::OverlayLine* IconLine2 = nullptr;
};

struct PlotState {
    // [1] and [2]; [0] stands for any other box number and is never drawn.
    std::array<PlotBoxState, 3> Boxes;
    bool KerfVisible = false;          // SHOW KERF ticked: the kerf path is drawn
    bool LimitsVisible = false;        // SHOW LIMITS ticked: the limit rectangle shows
    bool GraphicsButtonsBusy = false;  // the two check boxes are being set from here
};

PlotState& Plot();
// Everything back to the start (tests): no boxes attached, no view windows, flags false,
// no hooks.
void ResetPlot();

// Box n's state (1 or 2); any other number gives a spare entry that nothing draws.
PlotBoxState& PlotBox(int16_t box);
processing::PointXY& ViewCornerA(int16_t box);
processing::PointXY& ViewCornerB(int16_t box);
bool& ViewZoomed(int16_t box);
float PlotUnit(int16_t box);

// Takes a picture area as plot box n (1 or 2): adds its overlay figures (the limit and zoom
// rectangles, the cursor cross and the head icon, all hidden) and colours it from the scheme:
// background "Plot Background", limit rectangle "Punching Zones", cursor cross and zoom
// rectangle "Plot Cursor", head icon a rounded square in "Profiler Movement Icon". The
// caller draws the box afterwards (RedrawPlot).
void AttachPlotBox(int16_t box, platform::PictureArea* area);
platform::PictureArea* PlotArea(int16_t box);

// ---- Computation (no window needed) --------------------------------------------------------

struct ViewWindow {
    processing::PointXY A;  // shown at the top left
    processing::PointXY B;  // shown at the bottom right
};

// The full view of sheet and travel limits for a box of the given width-to-height ratio:
// from 10 below the lower limits to 10 beyond |lower limit| + sheet size on each axis,
// widened from its low corner to the box's ratio; with the Y axis up, A is the corner of low
// X and high Y. A ratio that is not a positive number counts as 1.
ViewWindow FullViewWindow(double aspect, float limitXMin, float limitYMin, float sheetX, float sheetY,
                          bool yAxisUp);

// Fields of a record's 516-byte file form, little-endian as block files hold them.
int16_t RecordInt16(const uint8_t* field);
float RecordFloat(const uint8_t* field);
processing::PointXY RecordXY(const uint8_t* field);  // X, then Y

PlotBlock PlotBlockOf(const processing::BlockRecord& block);
// The same fields straight from a record's 516-byte file form.
PlotBlock PlotBlockFromBytes(const uint8_t* record);

// The colour a block is drawn in, or none when the plot does not draw it (anything but a
// cutting line or arc, or a draw mode other than DrawNormal and DrawHighlight). DrawNormal:
// skip level 1 or 2 "Block Skip 1/2"; else "Background Profiling Blended" when joined; else by
// kerf side 1 "G41", 2 "G42", any other "G40". DrawHighlight: "Highlighted Drawing".
std::optional<ColourName> BlockColour(const PlotBlock& block, int16_t drawMode);

// ---- Drawing -----------------------------------------------------------------------------

// DrawProgram, then the cycle time back to 0.
void RedrawPlot(int16_t box);
// Clears the box to "Plot Background" and hides its limit rectangle; when the slot has a
// block file (base "drw"): sets the full view (unless zoomed), the scale, the sheet, the
// limits, the programmed path and, with SHOW KERF, the kerf path (base "krw") over it.
void DrawProgram(int16_t box);
// One cutting line or arc block in its colour (nothing for other blocks).
void DrawBlock(int16_t box, const processing::BlockRecord& block, int16_t drawMode);
void DrawLineBlock(int16_t box, const processing::BlockRecord& block, int32_t colour);
// The arc about Points(4) from its start angle through its sweep, drawn as a true arc, joined
// by straight lines to Points(1) and Points(3) where its ends differ from them.
void DrawArcBlock(int16_t box, const processing::BlockRecord& block, int32_t colour);
// The sheet from (0, 0) to (sheet X, sheet Y) filled and outlined, and with the datum flag the
// datum marker at (0, 0): a circle of radius 5 and a cross of two lines 10 long.
void DrawSheet(int16_t box, bool datum, float sheetX, float sheetY);
// Shows the travel-limit rectangle (visible while SHOW LIMITS is ticked, and only when the box
// has a view window and its slot a program with a sheet), or hides it.
void ShowLimits(int16_t box, bool show);
// The plot cursor cross at (x, y), its arms reaching half the cursor step each way (the step
// is made positive, 0 becoming 10, and stored back), or hidden.
void MovePlotCursor(int16_t box, float x, float y, bool show, float& cursorStep);
// The zoom rectangle between two corners given in any order, or hidden.
void ShowZoomRect(int16_t box, float x1, float y1, float x2, float y2, bool show);
// The head icon centred on (x, y): a figure a plot unit wide (10 without a view; 0.8 of it for
// a rectangle or square, 0.9 for a rounded one) and its two diagonals; or hidden.
void ShowHeadIcon(int16_t box, float x, float y, bool show);
bool HeadIconVisible(int16_t box);
// One trail segment in the colour, line style and width, drawn over the picture; the box
// draws solid lines of width 1 again afterwards. A negative style draws nothing.
void DrawRealTimeLine(int16_t box, float x1, float y1, float x2, float y2, int32_t colour, int16_t style,
                      int16_t width);

// Forgets what the box kept of its slot's block files, so that the next drawing reads them
// again (the slot's files are about to be deleted or replaced). No file stays open between
// drawings.
void ReleaseBlockFiles(int16_t box);

// The slot's block file paths: RootPath & "Actvprg" & box & ".drw" / ".krw".
std::string BlockFilePath(int16_t box, const std::string& extension);

} // namespace cordalis::plot
