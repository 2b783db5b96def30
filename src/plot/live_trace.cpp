/*
 * Splits each poll tick in two: PlanTrace decides what to draw without touching a plot box, and
 * DrawTrace hands it the settings and the icon's present visibility, then carries the plan out
 * through the plot drawing routines.
 */
#include "plot/live_trace.h"

#include "plot/colour_scheme.h"
#include "plot/plot_drawing.h"
#include "system/numbers.h"

namespace cordalis::plot {

TracePlan PlanTrace(const TraceTick& tick, const PlotSettingsState& settings, bool iconVisible)
{
    TracePlan plan;
    if (!tick.MachineRunning) {
        // WasRunning catches the tick on which the machine stops, iconVisible an icon still
        // showing later.
        plan.HideIcons = tick.WasRunning || iconVisible;
        return plan;
    }
    const bool moved = tick.PositionX != tick.PreviousX || tick.PositionY != tick.PreviousY;
    // A head at rest is placed only while its icon is hidden, so an icon already showing is not
    // placed again.
    plan.ShowIcon = settings.HeadIconOn && (moved || !iconVisible);
    if (!moved) return plan;

    TraceSegment segment{tick.PreviousX, tick.PreviousY, tick.PositionX, tick.PositionY};
    // A cut needs both ticks profiling; the tick that enters or leaves one counts as movement.
    if (tick.Profiling && tick.WasProfiling) {
        segment.Colour = SchemeColour(ColourName::RealTimeProfiling);
        segment.Style = TrailSolid;
        // The trail width is held to 1 to 100, so it always fits.
        segment.Width = sys::ToInt16(settings.TrailWidth).value_or(1);
        plan.Segment = segment;
    } else if (settings.MoveTrailStyle >= 0) {
        segment.Colour = SchemeColour(ColourName::RealTimeMovement);
        segment.Style = settings.MoveTrailStyle;
        segment.Width = 1;
        plan.Segment = segment;
    }
    return plan;
}

void DrawTrace(int16_t box, const TraceTick& tick)
{
    const PlotSettingsState& settings = PlotSettings();
    const TracePlan plan = PlanTrace(tick, settings, HeadIconVisible(box));
    if (plan.ShowIcon) ShowHeadIcon(box, tick.PositionX, tick.PositionY, settings.HeadIconOn);
    if (plan.Segment) {
        const TraceSegment& s = *plan.Segment;
        DrawRealTimeLine(box, s.X1, s.Y1, s.X2, s.Y2, s.Colour, s.Style, s.Width);
    }
    if (plan.HideIcons) {
        ShowHeadIcon(1, 0, 0, false);
        ShowHeadIcon(2, 0, 0, false);
    }
}

} // namespace cordalis::plot
