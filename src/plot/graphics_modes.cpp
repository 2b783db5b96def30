/*
 * Runs the graphics menu and its zoom and pan modes, turning commands and cursor keys into a new
 * view window for the active plot box. GraphicsCommand carries out a redraw or zoom-out at once,
 * but for a zoom window or pan it only enters a select mode and places the cursor. GraphicsCursor
 * then moves the cursor or corner and, on select, goes on to the next stage or applies the result.
 * The mode, corners and step live in one shared state between these calls. The finishing paths go
 * through ShowGraphicsMenu(true), which clears the cursor and corners and returns the mode to the
 * menu.
 */
#include "plot/graphics_modes.h"

#include <algorithm>
#include <cmath>

#include "platform/qt/picture_area.h"
#include "plot/library.h"
#include "processing/restart_move.h"
#include "system/hooks.h"
#include "system/machine_settings.h"
#include "system/program_slots.h"

namespace cordalis::plot {

using processing::PointXY;

namespace {

// Holds a single set of corners and a single step, not one per plot box.
GraphicsState g_graphics;

bool YAxisUp()
{
    return sys::MachineState().Settings.YAxisUp == 1;
}

// Gives a copy of the two corners; a change takes effect only through SetBoxView.
ViewWindow BoxView(int16_t box)
{
    return {ViewCornerA(box), ViewCornerB(box)};
}

void SetBoxView(int16_t box, const ViewWindow& view)
{
    ViewCornerA(box) = view.A;
    ViewCornerB(box) = view.B;
}

// Takes the positions to hide from ZoomCorners, so it has to run before the corners are set back
// to zero, as both callers do.
void HideCursorAndRect(int16_t box)
{
    GraphicsState& g = g_graphics;
    MovePlotCursor(box, g.ZoomCorners.X1, g.ZoomCorners.Y1, false, g.CursorStep);
    ShowZoomRect(box, g.ZoomCorners.X1, g.ZoomCorners.Y1, g.ZoomCorners.X2, g.ZoomCorners.Y2, false);
}

// A new view window for the box, drawn with the graphics buttons held disabled meanwhile.
void RedrawWithView(int16_t box, const ViewWindow& view)
{
    // The new view and the zoomed mark must be in place before RedrawPlot, which draws from them;
    // with the mark off the box gets its full view instead. The closing ShowGraphicsMenu(true)
    // enables the buttons again and wipes the corners.
    SetBoxView(box, view);
    ViewZoomed(box) = true;
    ShowGraphicsMenu(false);
    RedrawPlot(box);
    ShowGraphicsMenu(true);
}

// The title of a command that draws, shown before it draws.
void BeginDrawingCommand(const char* title)
{
    GraphicsWindow& w = GraphicsView();
    w.SetTitle(title);
    w.SetPrompt("");
    DisableGraphicsButtons();
    // Repaints now so that the title and the disabled buttons show while the drawing is under way.
    w.Refresh();
    // Leaves a select mode that may still be up, so that GraphicsCursor ignores cursor keys from
    // here on.
    g_graphics.GraphicsMode = ModeMenu;
}

// The view arithmetic runs in double and is narrowed to the float corners only at the end.
float Single(double value)
{
    return static_cast<float>(value);
}

} // namespace

GraphicsWindow& GraphicsView()
{
    return sys::Hook<GraphicsWindow>();
}

GraphicsState& Graphics()
{
    return g_graphics;
}

void ResetGraphics()
{
    g_graphics = GraphicsState{};
}

// A slot number other than 2 counts as box 1.
int16_t ActiveBox()
{
    return sys::ProgramSlots().ActiveSlot == 2 ? 2 : 1;
}

// ---- Arithmetic ----------------------------------------------------------------------------

bool SoundView(const ViewWindow& view)
{
    // Rejects NaN and infinity first, then a window of no width or height, such as one with both
    // corners at 0. A may be larger than B, as it is in Y when the axis points up.
    for (float v : {view.A.X, view.A.Y, view.B.X, view.B.Y})
        if (!std::isfinite(v)) return false;
    return view.A.X != view.B.X && view.A.Y != view.B.Y;
}

// For X 0 to 100 and Y 0 to 50 this gives A (0, 50), B (100, 0) with the Y axis up, and A (0, 0),
// B (100, 50) with it down.
ViewWindow OrientedWindow(double xmin, double xmax, double ymin, double ymax, bool yAxisUp)
{
    ViewWindow view;
    view.A.X = Single(xmin);
    view.B.X = Single(xmax);
    view.A.Y = Single(yAxisUp ? ymax : ymin);
    view.B.Y = Single(yAxisUp ? ymin : ymax);
    return view;
}

ViewWindow ZoomedOutWindow(const ViewWindow& view, bool yAxisUp)
{
    if (!SoundView(view)) return view;
    // The corners are sorted first because A has the larger Y when the axis points up;
    // OrientedWindow restores the order at the end.
    const double xmin = std::min(view.A.X, view.B.X), xmax = std::max(view.A.X, view.B.X);
    const double ymin = std::min(view.A.Y, view.B.Y), ymax = std::max(view.A.Y, view.B.Y);
    const double hw = (xmax - xmin) / 2.0;
    const double hh = (ymax - ymin) / 2.0;
    const double cx = xmin + hw;
    const double cy = ymin + hh;
    // Three half-widths are the new full width. A view 100 wide from 0 has hw 50 and becomes -25
    // to 125, while one 700000 wide would reach 1050000 and is returned unchanged. One axis over
    // the limit holds back both.
    if (3.0 * hw > MaxViewSpan || 3.0 * hh > MaxViewSpan) return view;
    return OrientedWindow(cx - 1.5 * hw, cx + 1.5 * hw, cy - 1.5 * hh, cy + 1.5 * hh, yAxisUp);
}

std::optional<ViewWindow> ZoomWindowRule(float x1, float y1, float x2, float y2, double aspect, bool yAxisUp)
{
    const double left = std::min(x1, x2), right = std::max(x1, x2);
    const double low = std::min(y1, y2), high = std::max(y1, y2);
    double w = right - left;
    double h = high - low;
    // A straight line becomes a square: width 0 and height 30 give 30 by 30. Two equal corners
    // leave both sides 0 and fail the next test.
    if (w == 0) w = h;
    if (h == 0) h = w;
    // Written as a negated test so that NaN is turned away too.
    if (!(w > 1 && h > 1)) return std::nullopt;
    if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 1.0;
    // The rectangle only grows, so both chosen corners stay inside it. Corners (10, 10) and (50,
    // 30) at aspect 1 are 40 by 20; the ratio 2 is over 1, so the height becomes 40 and Y runs
    // from 10 to 50.
    if (w / h >= aspect) return OrientedWindow(left, left + w, low, low + w / aspect, yAxisUp);
    return OrientedWindow(left, left + h * aspect, low, low + h, yAxisUp);
}

ViewWindow RecentredWindow(const ViewWindow& view, float px, float py)
{
    // The half sizes keep their sign, which preserves the orientation. With A.Y 50 and B.Y 0, hh
    // is -25, and centring on 100 gives A.Y 125 and B.Y 75.
    const double hw = (static_cast<double>(view.B.X) - view.A.X) / 2.0;
    const double hh = (static_cast<double>(view.B.Y) - view.A.Y) / 2.0;
    return {{Single(px - hw), Single(py - hh)}, {Single(px + hw), Single(py + hh)}};
}

// Relies on the corner order of OrientedWindow: A is the left and top of the view, B the right and
// bottom. Only the edge being approached is tested: from X 98 a step of 5 to the right stops at an
// edge of 100.
PointXY StepCursor(int16_t action, PointXY at, float step, const ViewWindow& view, bool yAxisUp)
{
    const PointXY a = view.A, b = view.B;
    switch (action) {
    case 1:
        at.X -= step;
        if (at.X < a.X) at.X = a.X;
        break;
    case 2:
        at.X += step;
        if (at.X > b.X) at.X = b.X;
        break;
    case 3:
        if (yAxisUp) {
            at.Y += step;
            if (at.Y > a.Y) at.Y = a.Y;
        } else {
            at.Y -= step;
            if (at.Y < a.Y) at.Y = a.Y;
        }
        break;
    case 4:
        if (yAxisUp) {
            at.Y -= step;
            if (at.Y < b.Y) at.Y = b.Y;
        } else {
            at.Y += step;
            if (at.Y > b.Y) at.Y = b.Y;
        }
        break;
    default: break;
    }
    return at;
}

double ScaleAspect(int16_t box)
{
    if (platform::PictureArea* area = PlotArea(box)) {
        // Taken positive because a scale may run backwards, as the view does in Y with the axis
        // up.
        const double w = std::abs(area->ScaleWidth()), h = std::abs(area->ScaleHeight());
        if (w > 0 && h > 0 && std::isfinite(w / h)) return w / h;
    }
    const ViewWindow view = BoxView(box);
    if (SoundView(view)) return std::abs((static_cast<double>(view.B.X) - view.A.X) / (static_cast<double>(view.B.Y) - view.A.Y));
    return 1.0;
}

// ---- Operations ----------------------------------------------------------------------------

void BeginGraphicsSelect(int16_t mode)
{
    GraphicsWindow& w = GraphicsView();
    // The lock outlasts this call; ShowGraphicsMenu or ShowMainMenu releases it when the mode
    // ends.
    w.SetFormsLocked(true);
    g_graphics.GraphicsActive = true;
    w.ShowProgramButtons(false);
    w.SetShutdownButton("&CANCEL", true);
    if (mode == ModeRestartPick) {
        const char* captions[] = {"&FIRST", "&PREVIOUS", "&NEXT", "&LAST", "SPLI&T", "&SELECT"};
        for (int16_t i = 1; i <= 6; ++i) w.SetPathButton(i, captions[i - 1], true);
        w.SetTitle("VISUAL RESTART");
        w.SetPrompt("SELECT RESTART POSITION");
    } else if (mode == ModeZoomFirst || mode == ModePan) {
        const char* captions[] = {"&LEFT", "&RIGHT", "&UP", "&DOWN", "", "&SELECT"};
        // Button 5 has no use in these modes and is hidden, while the restart mode shows it.
        for (int16_t i = 1; i <= 6; ++i) w.SetPathButton(i, captions[i - 1], i != 5);
        w.SetTitle(mode == ModePan ? "GRAPHICS - PAN" : "GRAPHICS - ZOOM IN");
        w.SetPrompt(mode == ModePan ? "SELECT NEW CENTRE POSITION" : "SELECT FIRST CORNER");
    }
    w.ShowMenu(GraphicsWindow::Menu::Path);
    w.SetSelectDefault(true);
    w.ShowTitle(true);
    w.ShowPositionBox(false);
    w.Refresh();
}

void ShowGraphicsMenu(bool clear)
{
    GraphicsWindow& w = GraphicsView();
    w.SetFormsLocked(true);
    w.SetSelectDefault(false);
    if (clear) {
        // The cursor and rectangle are hidden while their positions are still known; only then are
        // the corners zeroed.
        HideCursorAndRect(ActiveBox());
        g_graphics.ZoomCorners = {};
        w.EnableGraphicsButtons(true);
        w.SetTitle("GRAPHICS");
    } else {
        w.EnableGraphicsButtons(false);
    }
    w.SetPrompt("");
    w.ShowPositionBox(false);
    w.ShowProgramButtons(false);
    w.ShowTitle(true);
    w.SetShutdownButton("E&XIT", true);
    w.ShowMenu(GraphicsWindow::Menu::Graphics);
    w.Refresh();
    w.SetFormsLocked(false);
    g_graphics.GraphicsActive = true;
    g_graphics.GraphicsMode = ModeMenu;
}

void ShowMainMenu()
{
    GraphicsWindow& w = GraphicsView();
    g_graphics.GraphicsActive = false;
    const int16_t box = ActiveBox();
    // A block the visual restart highlighted goes back to its own colours.
    DrawBlock(box, processing::RestartMove().RestartBlock, DrawNormal);
    HideCursorAndRect(box);
    g_graphics.ZoomCorners = {};
    w.SetSelectDefault(false);
    w.ShowMenu(GraphicsWindow::Menu::Main);
    w.ShowPositionBox(true);
    w.SetPrompt("");
    w.SetTitle("");
    w.ShowTitle(false);
    w.ShowProgramButtons(true);
    w.SetShutdownButton(" SHUTDOWN   F12", false);
    w.Refresh();
    // Releases the lock that a select mode may have left on; this function takes none itself.
    w.SetFormsLocked(false);
    g_graphics.GraphicsActive = false;
    g_graphics.GraphicsMode = ModeMenu;
}

void DisableGraphicsButtons()
{
    GraphicsView().EnableGraphicsButtons(false);
}

// Works from whatever mode is up. Commands 1 and 3 are finished on return, while 2 and 4 leave the
// box waiting for GraphicsCursor.
void GraphicsCommand(int16_t command)
{
    const int16_t box = ActiveBox();
    GraphicsState& g = g_graphics;
    switch (command) {
    case 1:
        BeginDrawingCommand("GRAPHICS - REDRAW");
        ViewZoomed(box) = false;
        RedrawPlot(box);
        ShowGraphicsMenu(true);
        return;
    case 3: {
        BeginDrawingCommand("GRAPHICS - ZOOM OUT");
        const ViewWindow view = BoxView(box);
        if (SoundView(view)) {
            SetBoxView(box, ZoomedOutWindow(view, YAxisUp()));
            ViewZoomed(box) = true;
        } else {
            // A box that has never had a view gets its full view instead.
            ViewZoomed(box) = false;
        }
        RedrawPlot(box);
        ShowGraphicsMenu(true);
        return;
    }
    case 2:
    case 4: {
        g.GraphicsMode = command == 2 ? ModeZoomFirst : ModePan;
        BeginGraphicsSelect(g.GraphicsMode);
        const ViewWindow view = BoxView(box);
        // The step is a 64th of the view's width and serves vertical moves too. A view 128 wide
        // gives a step of 2, so the cursor, which starts in the centre, reaches a side edge in 32
        // moves.
        g.CursorStep = Single(std::abs(static_cast<double>(view.B.X) - view.A.X) / 64.0);
        // Adding half the signed difference finds the centre whichever corner is larger: A.Y 50
        // and B.Y 0 give 25.
        g.ZoomCorners.X1 = Single(view.A.X + (static_cast<double>(view.B.X) - view.A.X) / 2.0);
        g.ZoomCorners.Y1 = Single(view.A.Y + (static_cast<double>(view.B.Y) - view.A.Y) / 2.0);
        MovePlotCursor(box, g.ZoomCorners.X1, g.ZoomCorners.Y1, true, g.CursorStep);
        return;
    }
    default: return;
    }
}

void GraphicsCursor(int16_t action)
{
    GraphicsState& g = g_graphics;
    const int16_t mode = g.GraphicsMode;
    // Keeps cursor keys from acting in the menus and in the restart and split modes.
    if (mode != ModeZoomFirst && mode != ModeZoomOpposite && mode != ModePan) return;
    const int16_t box = ActiveBox();
    ZoomCornersXY& z = g.ZoomCorners;
    if (action >= 1 && action <= 4) {
        const bool second = mode == ModeZoomOpposite;
        const PointXY moved =
            StepCursor(action, second ? PointXY{z.X2, z.Y2} : PointXY{z.X1, z.Y1}, g.CursorStep, BoxView(box), YAxisUp());
        if (second) {
            z.X2 = moved.X;
            z.Y2 = moved.Y;
            // FixFirstCorner leaves the cross showing on the first corner; it goes once the
            // rectangle starts to follow the second.
            MovePlotCursor(box, z.X1, z.Y1, false, g.CursorStep);
            ShowZoomRect(box, z.X1, z.Y1, z.X2, z.Y2, true);
        } else {
            z.X1 = moved.X;
            z.Y1 = moved.Y;
            MovePlotCursor(box, z.X1, z.Y1, true, g.CursorStep);
        }
        return;
    }
    if (action != 6) return;
    if (mode == ModeZoomFirst) {
        FixFirstCorner(box);
    } else if (mode == ModeZoomOpposite) {
        ApplyZoomWindow(box);
    } else {
        ApplyRecentre(box, z.X1, z.Y1);
    }
}

void FixFirstCorner(int16_t box)
{
    GraphicsState& g = g_graphics;
    ZoomCornersXY& z = g.ZoomCorners;
    // The second corner starts on the first. Selecting again without a move gives a rectangle with
    // no sides, which ZoomWindowRule refuses, and the zoom ends with the view unchanged.
    z.X2 = z.X1;
    z.Y2 = z.Y1;
    GraphicsView().SetPrompt("SELECT OPPOSITE CORNER");
    GraphicsView().Refresh();
    g.GraphicsMode = ModeZoomOpposite;
    MovePlotCursor(box, z.X1, z.Y1, true, g.CursorStep);
    ShowZoomRect(box, z.X1, z.Y1, z.X2, z.Y2, true);
}

void ApplyZoomWindow(int16_t box)
{
    const ZoomCornersXY& z = g_graphics.ZoomCorners;
    // The window is worked out before anything is redrawn, because returning to the menu clears
    // the corners that z refers to.
    const std::optional<ViewWindow> view = ZoomWindowRule(z.X1, z.Y1, z.X2, z.Y2, ScaleAspect(box), YAxisUp());
    if (!view) {
        ShowGraphicsMenu(true);
        return;
    }
    RedrawWithView(box, *view);
}

void ApplyRecentre(int16_t box, float px, float py)
{
    const ViewWindow view = BoxView(box);
    // The moved window is tested as well, since narrowing to float can merge its corners: a view 1
    // wide centred near 1e9 would lose its width.
    const ViewWindow moved = RecentredWindow(view, px, py);
    // A box without a view (nothing drawn yet) has nothing to move.
    if (!SoundView(view) || !SoundView(moved)) {
        ShowGraphicsMenu(true);
        return;
    }
    RedrawWithView(box, moved);
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{LibraryResets(), &ResetGraphics};

} // namespace cordalis::plot
