#pragma once
// The graphics of the main window: which of its three button panels is up (main menu,
// graphics menu, the path buttons of a select mode), the four graphics commands (redraw, zoom
// window, zoom out, pan), the keyboard cursor of the zoom and pan modes, and the rules that
// give a plot box a new view window. Every operation acts on the plot box of the active slot.
//
// The main window's controls are reached through the GraphicsWindow role, which the screens
// install; until they do, the operations keep their state and draw, and set no control.
//
// The arithmetic of the view windows is kept apart from the operations (ZoomedOutWindow,
// ZoomWindowRule, RecentredWindow, StepCursor), so that it is checked without any window.
#include <cstdint>
#include <optional>
#include <string>

#include "plot/plot_drawing.h"

namespace cordalis::plot {

// The main window as the graphics modes drive it.
class GraphicsWindow {
public:
    virtual ~GraphicsWindow() = default;

    enum class Menu { Main, Graphics, Path };
    // Shows one of the three panels of the menu column, hides the other two and gives the
    // shown one the focus.
    virtual void ShowMenu(Menu menu) { (void)menu; }
    // TextPanel: the title of the graphics state.
    virtual void SetTitle(const std::string& caption) { (void)caption; }
    virtual void ShowTitle(bool visible) { (void)visible; }
    // StatusPanel: the prompt line.
    virtual void SetPrompt(const std::string& text) { (void)text; }
    // PathButton(index), 1 to 6.
    virtual void SetPathButton(int16_t index, const std::string& caption, bool visible)
    {
        (void)index; (void)caption; (void)visible;
    }
    virtual void EnablePathButton(int16_t index, bool enabled) { (void)index; (void)enabled; }
    // PathButton(6) as the window's default button (Enter), or no default button.
    virtual void SetSelectDefault(bool on) { (void)on; }
    // GraphicsButton(1..4), SHOW KERF and SHOW LIMITS (their ticks stay).
    virtual void EnableGraphicsButtons(bool enabled) { (void)enabled; }
    // ShutdownButton's caption, and whether it is the window's cancel button (Escape).
    virtual void SetShutdownButton(const std::string& caption, bool cancel) { (void)caption; (void)cancel; }
    virtual void ShowProgramButtons(bool visible) { (void)visible; }
    virtual void ShowPositionBox(bool visible) { (void)visible; }
    // An immediate repaint of the window.
    virtual void Refresh() {}
    // The screen lock that the select modes hold, set directly (no screen is disabled).
    virtual void SetFormsLocked(bool locked) { (void)locked; }
    // The open working screens in front of the main window again.
    virtual void ReshowOpenForms() {}
    // The message box with OK and the warning icon; the answer is kept as WarningAnswer.
    virtual void ShowWarning(const std::string& text) { (void)text; }
    // The restart screen shown modeless and made the active screen ("RestartForm"); false
    // when it cannot be shown.
    virtual bool ShowRestartScreen() { return false; }
};

// The main window's side as installed (sys::InstallHook<GraphicsWindow>), or one that sets
// nothing.
GraphicsWindow& GraphicsView();

struct ZoomCornersXY {
    float X1 = 0, Y1 = 0;  // the cursor (modes 1 and 4), the first corner (mode 2)
    float X2 = 0, Y2 = 0;  // the opposite corner (mode 2)
};

// GraphicsMode values.
inline constexpr int16_t ModeMenu = 0;          // main menu or graphics menu
inline constexpr int16_t ModeZoomFirst = 1;
inline constexpr int16_t ModeZoomOpposite = 2;
inline constexpr int16_t ModePan = 4;
inline constexpr int16_t ModeRestartPick = 5;
inline constexpr int16_t ModeSplitLine = 7;
inline constexpr int16_t ModeSplitArc = 8;

struct GraphicsState {
    bool GraphicsActive = false;   // the graphics menu or a select mode is up
    int16_t GraphicsMode = 0;
    ZoomCornersXY ZoomCorners;
    float CursorStep = 0;          // one cursor move, and the width of the cursor cross
};

GraphicsState& Graphics();
// The main menu, corners and step 0.
void ResetGraphics();

// The slot whose box the operations act on (1 or 2).
int16_t ActiveBox();

// ---- Arithmetic of the view windows (no window needed) -------------------------------------

// Beyond this width or height (drawing units) a zoom-out leaves the view as it is, so that
// repeated zooming out stays within numbers the drawing can scale.
inline constexpr double MaxViewSpan = 1.0e6;

// A view window the plot can scale to: finite corners that differ on both axes.
bool SoundView(const ViewWindow& view);
// The window's corners ordered as the full view orders them: A left, B right; with the Y axis
// up A at the larger Y, otherwise at the smaller.
ViewWindow OrientedWindow(double xmin, double xmax, double ymin, double ymax, bool yAxisUp);
// 1.5 times as wide and as high about the same centre; the view itself when it is not sound
// or the result would pass MaxViewSpan.
ViewWindow ZoomedOutWindow(const ViewWindow& view, bool yAxisUp);
// The zoom window of two corners (any order) for a box of scale aspect `aspect` (width over
// height, positive): the rectangle from its corner of smallest X and Y, lengthened on the
// side of larger X or Y to the aspect. None when its sides (a zero side taking the other's
// length) are not both greater than 1.
std::optional<ViewWindow> ZoomWindowRule(float x1, float y1, float x2, float y2, double aspect, bool yAxisUp);
// The same size and orientation, centred on the point.
ViewWindow RecentredWindow(const ViewWindow& view, float px, float py);
// The cursor moved one step (action 1 left, 2 right, 3 up, 4 down) and held inside the view.
processing::PointXY StepCursor(int16_t action, processing::PointXY at, float step, const ViewWindow& view,
                               bool yAxisUp);
// The width-to-height ratio of the box's scale (both taken positive); that of its view
// window when the box has no scale, 1 when neither has one.
double ScaleAspect(int16_t box);

// ---- Operations ----------------------------------------------------------------------------

// Shows the graphics menu; with clear false its buttons stay disabled (the busy guard).
void ShowGraphicsMenu(bool clear);
// Leaves graphics for the main menu.
void ShowMainMenu();
// The path-button panel of select mode 1, 4 or 5; the caller sets GraphicsMode first.
void BeginGraphicsSelect(int16_t mode);
void DisableGraphicsButtons();
// 1 redraw, 2 zoom window, 3 zoom out, 4 pan; other values do nothing.
void GraphicsCommand(int16_t command);
// 1 left, 2 right, 3 up, 4 down, 6 select; only in modes 1, 2 and 4.
void GraphicsCursor(int16_t action);
// The first corner fixed at (X1, Y1): mode 2, the cursor and a rectangle of no size there.
void FixFirstCorner(int16_t box);
// The zoom-window rule on the ZoomCorners, then back to the graphics menu.
void ApplyZoomWindow(int16_t box);
// The re-centring rule at the point, then back to the graphics menu.
void ApplyRecentre(int16_t box, float px, float py);

} // namespace cordalis::plot
