/*
 * Turns screen actions into controller command lines and controller values back into option
 * numbers, without sending anything itself. Functions that write typed numbers first check that
 * they have a plain decimal form and return nothing otherwise, so a caller never receives a
 * partial group. Where a group ends in a motion command, its target values come before it. The
 * distance and speed tables are indexed by option number, so their order is part of the meaning.
 */
#include "screens/machine_commands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "system/utility.h"

namespace cordalis::screens {

namespace {

constexpr const char* kWhileRunning = "While Machine Is Running Or In Feedhold !";

constexpr std::array<int16_t, 5> kOverrideSteps = {0, -20, -5, 5, 20};
// Distances of options 1 to 6 (index 0 unused) and the VR(12) values the opening recognises.
constexpr std::array<double, 7> kDistances = {0, 0.01, 0.1, 1, 10, 50, 100};
// Each percentage lies inside the band of the same number below, so a speed sent by an option is
// recognised as that option again: 25 falls in the band ending at 40, which is option 4.
constexpr std::array<double, 8> kSpeedPercent = {0, 1, 5, 10, 25, 50, 75, 100};
// Upper bounds of speed bands 1 to 6 (band 1 ends below its bound, the others on it).
constexpr std::array<double, 6> kSpeedBands = {4, 8, 20, 40, 60, 80};
constexpr double kDefaultJogSpeedLimit = 20000.0;

bool HasExponent(const std::string& text)
{
    return text.find_first_of("EeDd") != std::string::npos;
}

std::string Assignment(const char* variable, const std::string& value)
{
    return std::string(variable) + "=" + value;
}

} // namespace

std::string MachineCommandText(MachineCommand command)
{
    return "VR(48)=" + sys::IntToText(static_cast<int16_t>(command));
}

// Adds the button number to the value of ReferenceAll, so the four reference commands must stay
// consecutive. Button 2 gives 10 + 2 = 12; the caller must pass 0 to 3.
std::string ReferenceCommand(int16_t button)
{
    return MachineCommandText(static_cast<MachineCommand>(static_cast<int16_t>(MachineCommand::ReferenceAll) + button));
}

std::optional<std::string> RefusalText(Motion motion, const MachineStateFlags& s)
{
    // Running and feed hold refuse every motion; the cases below only add conditions. A jog adds
    // none, so error or warning alone does not refuse it.
    bool refused = s.running || s.feedHold;
    const char* what = "Can Not Jog";
    switch (motion) {
    case Motion::Reference:
        refused = refused || s.error;
        what = "Can Not Reference";
        break;
    case Motion::Move:
        refused = refused || s.error || s.warning;
        what = "Can Not Move";
        break;
    case Motion::Jog:
        break;
    }
    if (!refused) return std::nullopt;
    return std::string("\n") + what + "\n" + kWhileRunning;
}

int16_t OverrideSetting(float controllerValue)
{
    if (!std::isfinite(controllerValue)) return 0;
    // Clamping happens before the cast, so a huge reading cannot overflow int16_t. For example,
    // 250 becomes 100 and -3 becomes 0.
    return static_cast<int16_t>(std::clamp<double>(std::nearbyint(controllerValue), 0.0, 100.0));
}

int16_t StepOverride(int16_t setting, int16_t button)
{
    // An unknown button steps by 0, yet the result is still clamped. From 95, button 4 gives 115,
    // held at 100.
    const int step = (button >= 1 && button <= 4) ? kOverrideSteps[static_cast<size_t>(button)] : 0;
    return static_cast<int16_t>(std::clamp(setting + step, 0, 100));
}

int16_t OverrideKeyButton(int16_t keyCode)
{
    switch (keyCode) {
    case 34: return 1;   // Page Down
    case 40: return 2;   // Down
    case 38: return 3;   // Up
    case 33: return 4;   // Page Up
    default: return 0;
    }
}

std::string FeedOverrideCommand(int16_t setting)
{
    return Assignment("VR(68)", sys::IntToText(setting));
}

std::string PowerOverrideCommand(int16_t setting)
{
    return Assignment("VR(69)", sys::IntToText(setting));
}

// OR leaves the other bits alone and can be repeated without changing the result, so no reading is
// needed first. 131072 is bit 17 and 32 is bit 5.
std::vector<std::string> RollersOnCommands()
{
    return {"VR(19)=VR(19) OR 131072", "VR(17)=VR(17) OR 32", "OP(8,VR(9))"};
}

std::vector<std::string> RollersOffCommands(int32_t vr17)
{
    // Subtraction clears the bit only if it is set: 40 - 32 leaves 8, but 8 - 32 would give -24.
    // The caller must pass a current reading.
    if ((vr17 & 32) == 0) return {};
    return {"VR(17)=VR(17)-32"};
}

std::optional<float> PlainSingle(double value)
{
    // The range is tested on the double, because converting a value beyond the float range is
    // undefined behaviour. NaN and infinity are refused here too.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
    const auto single = static_cast<float>(value);
    // Both forms are checked: the typed double and the single it becomes, since rounding to a
    // single can change the text.
    if (HasExponent(sys::FormatNumber(value, -1)) || !PlainNumberText(single)) return std::nullopt;
    return single;
}

std::optional<std::string> PlainNumberText(float value)
{
    if (!std::isfinite(value)) return std::nullopt;
    std::string text = sys::FormatNumber(value, -1);
    if (HasExponent(text)) return std::nullopt;
    return text;
}

// Both texts are made before any line is built, so an unusable Y also holds back X. Position 2
// selects the second pair and command 18; any other number selects the first pair and command 17.
std::optional<std::vector<std::string>> LoadPositionCommands(int16_t position, float x, float y)
{
    const auto xText = PlainNumberText(x);
    const auto yText = PlainNumberText(y);
    if (!xText || !yText) return std::nullopt;
    const bool second = position == 2;
    return std::vector<std::string>{
        Assignment(second ? "VR(88)" : "VR(86)", *xText),
        Assignment(second ? "VR(89)" : "VR(87)", *yText),
        MachineCommandText(second ? MachineCommand::LoadPosition2 : MachineCommand::LoadPosition1),
    };
}

std::optional<std::vector<std::string>> MoveCommands(float x, float y, float z)
{
    const auto xText = PlainNumberText(x);
    const auto yText = PlainNumberText(y);
    const auto zText = PlainNumberText(z);
    if (!xText || !yText || !zText) return std::nullopt;
    return std::vector<std::string>{
        Assignment("VR(22)", *xText),
        Assignment("VR(23)", *yText),
        Assignment("VR(95)", *zText),
        MachineCommandText(MachineCommand::MoveToTarget),
    };
}

// Only the Y directions depend on the axis setting. With yAxisUp 1 the Up arrow gives JogYPlus,
// otherwise JogYMinus; the labels below use the same test and must agree with it.
std::optional<MachineCommand> JogCommand(int16_t keyCode, int16_t yAxisUp)
{
    const bool up = yAxisUp == 1;
    switch (keyCode) {
    case 37: return MachineCommand::JogXMinus;
    case 39: return MachineCommand::JogXPlus;
    case 38: return up ? MachineCommand::JogYPlus : MachineCommand::JogYMinus;
    case 40: return up ? MachineCommand::JogYMinus : MachineCommand::JogYPlus;
    default: return std::nullopt;
    }
}

const char* TopJogLabel(int16_t yAxisUp)
{
    return yAxisUp == 1 ? "Y+" : "Y-";
}

const char* BottomJogLabel(int16_t yAxisUp)
{
    return yAxisUp == 1 ? "Y-" : "Y+";
}

// The result is above 0 in either case, which the division in SpeedOptionFor relies on.
double JogSpeedLimit(const std::optional<double>& maxJogSpeed)
{
    return (maxJogSpeed && *maxJogSpeed > 0) ? *maxJogSpeed : kDefaultJogSpeedLimit;
}

std::vector<std::string> DistanceOptionCommands(int16_t option)
{
    // Any option outside 1 to 6 becomes continuous, which also keeps the table index in range.
    // Option 4 switches stepping on with a distance of 10.
    if (option < 1 || option >= ContinuousOption) return {"VR(11)=0"};
    return {"VR(11)=1", Assignment("VR(12)", sys::FormatNumber(kDistances[static_cast<size_t>(option)], 2))};
}

std::string SpeedOptionCommand(int16_t option, double speedLimit)
{
    // Options outside the table are held to its ends, so 0 acts as 1. With a limit of 20000,
    // option 4 gives 20000 / 100 * 25 = 5000.
    const int16_t n = std::clamp<int16_t>(option, 1, SpeedOptionCount);
    return Assignment("VR(10)", sys::FormatNumber(speedLimit / 100.0 * kSpeedPercent[static_cast<size_t>(n)], 2));
}

std::optional<int16_t> DistanceOptionFor(bool stepJog, int16_t distance)
{
    if (!stepJog) return ContinuousOption;
    // 0.01 and 0.1 read as 0 and cannot be told apart: only the whole distances are named.
    for (int16_t option = 3; option < ContinuousOption; ++option)
        if (distance == kDistances[static_cast<size_t>(option)]) return option;
    return std::nullopt;
}

std::vector<std::string> NoDistanceOptionCommands()
{
    return {"VR(11)=0", "VR(12)=10"};
}

int16_t SpeedOptionFor(float jogSpeed, double speedLimit)
{
    // At a limit of 20000 a speed of 5000 is 25 %, above 20 and within 40, so it is option 4.
    // Exactly 4 % fails the strict first test and is option 2; above 80 % it is option 7.
    const double p = static_cast<double>(jogSpeed) / speedLimit * 100.0;
    if (p < kSpeedBands[0]) return 1;
    for (size_t band = 1; band < kSpeedBands.size(); ++band)
        if (p <= kSpeedBands[band]) return static_cast<int16_t>(band + 1);
    return SpeedOptionCount;
}

const char* LaserStatusCaption(int16_t line)
{
    static constexpr std::array<const char*, 11> kCaptions = {
        "",
        "LASER MODE :",
        "LASER DUTY (%) :",
        "LASER FREQUENCY (Hz) :",
        "ASSIST GAS :",
        "RAMPING MODE :",
        "RAMP UP VALUE :",
        "RAMP DOWN VALUE :",
        "RAMP MINIMUM POWER (%) :",
        "AUTO HEAD COMP :",
        "TIP HEIGHT (mm) :",
    };
    return (line >= 1 && line <= 10) ? kCaptions[static_cast<size_t>(line)] : "";
}

} // namespace cordalis::screens
