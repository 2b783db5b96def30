#pragma once
// The live trace of the cutting head on the active slot's plot box, one poll tick at a time:
// the head icon follows the head while the machine runs, each tick's movement leaves a trail
// segment (cutting in "Real Time Profiling" at the trail width, other movement in "Real Time
// Movement" in the movement trail's style, when Plot.cfg asks for one), and the icon goes
// when the cycle ends.
#include <cstdint>
#include <optional>

#include "plot/plot_settings.h"

namespace cordalis::plot {

// What the poll cycle knows at a tick. The positions are those of the previous refresh and
// the one before it, so the segment drawn is the previous tick's movement.
struct TraceTick {
    bool MachineRunning = false;
    bool WasRunning = false;
    bool Profiling = false;
    bool WasProfiling = false;
    float PreviousX = 0.0f;
    float PreviousY = 0.0f;
    float PositionX = 0.0f;
    float PositionY = 0.0f;
};

struct TraceSegment {
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int32_t Colour = 0;
    int16_t Style = 0;
    int16_t Width = 1;
};

// What one tick draws.
struct TracePlan {
    bool ShowIcon = false;    // the head icon at the position
    bool HideIcons = false;   // the head icon hidden in both boxes
    std::optional<TraceSegment> Segment;
};

// The tick's drawing, given the settings and whether the active box's head icon shows now.
TracePlan PlanTrace(const TraceTick& tick, const PlotSettingsState& settings, bool iconVisible);

// Plans the tick with the plot settings in force and draws it on the box.
void DrawTrace(int16_t box, const TraceTick& tick);

} // namespace cordalis::plot
