/*
 * Turns a press on a plot box into the zoom, pan or block pick that the current graphics mode
 * waits for. The zoom and pan points are kept in the shared ZoomCorners, so the first corner
 * stored by one press is still there when a later press supplies the opposite one.
 */
#include "plot/plot_mouse.h"

#include "plot/graphics_modes.h"
#include "plot/plot_drawing.h"
#include "plot/visual_restart.h"
#include "system/numbers.h"

namespace cordalis::plot {

float RoundPressCoordinate(float value)
{
    return static_cast<float>(sys::Round(value, 2));
}

void PlotBoxMouseDown(int16_t box, int16_t /*button*/, int16_t /*shift*/, float x, float y)
{
    x = RoundPressCoordinate(x);
    y = RoundPressCoordinate(y);
    GraphicsState& g = Graphics();
    ZoomCornersXY& z = g.ZoomCorners;
    // The lower bound refuses box 0 or less even when ActiveBox() returns that same number.
    if (box >= 1 && box == ActiveBox()) {
        switch (g.GraphicsMode) {
        case ModeZoomFirst:
            z.X1 = x;
            z.Y1 = y;
            FixFirstCorner(box);
            break;
        case ModeZoomOpposite:
            z.X2 = x;
            z.Y2 = y;
            MovePlotCursor(box, z.X1, z.Y1, false, g.CursorStep);
            ShowZoomRect(box, z.X1, z.Y1, z.X2, z.Y2, true);
            ApplyZoomWindow(box);
            break;
        case ModePan:
            z.X1 = x;
            z.Y1 = y;
            MovePlotCursor(box, z.X1, z.Y1, true, g.CursorStep);
            ApplyRecentre(box, z.X1, z.Y1);
            break;
        case ModeRestartPick: PickBlockAt(box, x, y); break;
        default: break;
        }
    }
    GraphicsView().ReshowOpenForms();
}

} // namespace cordalis::plot
