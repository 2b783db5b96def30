/*
 * Reads the optional Plot.cfg into one shared settings object and brings the plot's buttons to
 * their starting state. LoadPlotSettings finds and reads the file, ReadPlotSettings interprets its
 * lines, and the drawing code reaches the result through PlotSettings(). Problems do not stop the
 * load: they are gathered into one message for the caller, and the settings concerned keep their
 * defaults.
 */
#include "plot/plot_settings.h"

#include <algorithm>
#include <optional>

#include "platform/file_system.h"
#include "platform/text_file.h"
#include "plot/library.h"
#include "plot/plot_drawing.h"
#include "system/numbers.h"
#include "system/paths.h"
#include "system/utility.h"

namespace cordalis::plot {

namespace {

PlotSettingsState g_settings;

constexpr float MinTrailWidth = 1.0f;
constexpr float MaxTrailWidth = 100.0f;

// The value of a settings line as the rules read it: after the first ":", upper-cased.
std::string ValueOf(const std::string& line)
{
    return sys::UpperCase(sys::ValueAfterColon(line));
}

// "Line 2 (Head Icon) : Missing" and the like, one per line not read.
void Note(std::string& out, int line, const char* setting, const char* problem)
{
    out += "\nLine " + std::to_string(line) + " (" + setting + ") : " + problem;
}

} // namespace

PlotSettingsState& PlotSettings()
{
    return g_settings;
}

void ResetPlotSettings()
{
    g_settings = PlotSettingsState{};
}

std::string ReadPlotSettings(const std::vector<std::string>& lines, PlotSettingsState& settings)
{
    settings = PlotSettingsState{};
    std::string problems;

    if (lines.size() < 1) {
        Note(problems, 1, "Trail Width", "Missing");
    } else if (const std::optional<double> width = sys::ValOrNone(ValueOf(lines[0]))) {
        // A number out of range is held to the nearer limit and not reported: 250 gives 100, and
        // 0.2 gives 1.
        settings.TrailWidth = static_cast<float>(std::clamp(*width, double(MinTrailWidth), double(MaxTrailWidth)));
    } else {
        Note(problems, 1, "Trail Width", "Not A Number");
    }

    if (lines.size() < 2) {
        Note(problems, 2, "Head Icon", "Missing");
    } else {
        const std::string value = ValueOf(lines[1]);
        // "Y" is looked for first and anywhere in the value, so a value holding both letters turns
        // the icon on. A value with "N" alone needs no assignment, because the default is already
        // off.
        if (value.find('Y') != std::string::npos) settings.HeadIconOn = true;
        else if (value.find('N') == std::string::npos) Note(problems, 2, "Head Icon", "Neither Yes Nor No");
    }

    if (lines.size() < 3) {
        Note(problems, 3, "Movement Trail", "Missing");
    } else {
        const std::string value = ValueOf(lines[2]);
        const char first = value.empty() ? '\0' : value[0];
        // "N" is accepted without an assignment, since the reset above has left NoMoveTrail in
        // place. An empty value becomes the null character and so falls through to the note.
        if (first == 'S') settings.MoveTrailStyle = TrailSolid;
        else if (first == 'D') settings.MoveTrailStyle = TrailDotted;
        else if (first != 'N') Note(problems, 3, "Movement Trail", "Not Solid, Dotted Or None");
    }

    if (problems.empty()) return {};
    return "\nPlot.cfg Lines Not Read :" + problems + "\n\nDefaults Used For Those Lines";
}

std::string LoadPlotSettings()
{
    // ReadPlotSettings resets too, but it runs only once the lines are in hand. This reset covers
    // a file that is absent or can not be read.
    g_settings = PlotSettingsState{};
    std::string message;
    const std::string path = sys::Paths().RootPath + "Plot.cfg";
    if (platform::FileExists(path)) {
        sys::RecordLastFile(path);
        const auto lines = platform::ReadTextLines(path);
        if (lines) message = ReadPlotSettings(*lines, g_settings);
        else message = "\nPlot.cfg Can Not Be Read\n\n" + lines.error().Text() + "\n\nDefault Plot Settings Used";
    }

    // SHOW LIMITS and SHOW KERF start unticked; their click handlers stay idle meanwhile.
    PlotState& plot = Plot();
    plot.GraphicsButtonsBusy = true;
    plot.LimitsVisible = false;
    sys::Hook<PlotHooks>().SetLimitsButton(false);
    plot.KerfVisible = false;
    sys::Hook<PlotHooks>().SetKerfButton(false);
    plot.GraphicsButtonsBusy = false;
    sys::Hook<PlotGraphicsHooks>().ResetGraphicsState();
    return message;
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{LibraryResets(), &ResetPlotSettings};

} // namespace cordalis::plot
