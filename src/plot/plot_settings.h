#pragma once
// The plot settings of Plot.cfg in the installation root: the width of the cutting trail,
// whether the head icon shows while the machine runs, and the style of the trail left by
// movements without cutting. Read once at start-up; optional, never written by the system.
#include <cstdint>
#include <string>
#include <vector>

namespace cordalis::plot {

// MoveTrailStyle: solid, dotted, or no movement trail at all.
inline constexpr int16_t TrailSolid = 0;
inline constexpr int16_t TrailDotted = 2;
inline constexpr int16_t NoMoveTrail = -999;

struct PlotSettingsState {
    float TrailWidth = 1.0f;               // 1 to 100
    bool HeadIconOn = false;
    int16_t MoveTrailStyle = NoMoveTrail;  // TrailSolid, TrailDotted or NoMoveTrail
};

PlotSettingsState& PlotSettings();
// The defaults (tests).
void ResetPlotSettings();

// The settings of the lines of a Plot.cfg, each value being the text after the first ":",
// upper-cased: line 1 the trail width (its leading number, held to 1 to 100), line 2 the head
// icon (on when the value holds "Y"), line 3 the movement trail (first letter "S" solid, "D"
// dotted, anything else none). A missing line, a width that is not a number, or a value that
// is empty or none of the expected words leaves that setting at its default. Returns the empty
// text when every line was read, else a message for the operator naming the lines concerned
// (lines separated by LF).
std::string ReadPlotSettings(const std::vector<std::string>& lines, PlotSettingsState& settings);

// Start-up's reader: the defaults, then RootPath & "Plot.cfg" when it exists (recorded as the
// last file first); then SHOW LIMITS and SHOW KERF are unticked under GraphicsButtonsBusy and
// the main window goes back to its main menu. Returns the message of ReadPlotSettings, or one
// saying the file could not be read; the defaults stand for whatever was not read.
std::string LoadPlotSettings();

} // namespace cordalis::plot
