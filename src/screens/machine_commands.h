#pragma once
// The command lines of the machine screens (machine menu, load position, move, jog and laser
// status) and the small rules behind them: the controller's command word VR(48), the override
// steps, the rollers, the load-position and move targets, the jog directions, distances and
// speeds, and the check that keeps a typed number that cannot be written plainly away from
// the controller. Plain C++, so that every line these screens send is tested without a window.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cordalis::screens {

// Values of the controller's command word VR(48) (MachineCommand).
enum class MachineCommand : int16_t {
    StopJog = 0,
    ReferenceAll = 10,
    ReferenceX = 11,
    ReferenceY = 12,
    ReferenceZ = 13,
    MoveToTarget = 15,
    LoadPosition1 = 17,
    LoadPosition2 = 18,
    JogXPlus = 19,
    JogXMinus = 20,
    JogYPlus = 21,
    JogYMinus = 22,
};

// "VR(48)=" and the command's value.
std::string MachineCommandText(MachineCommand command);
// REFERENCE ALL (0), REF X (1), REF Y (2), REF Z (3): "VR(48)=10" to "VR(48)=13".
std::string ReferenceCommand(int16_t button);

// ---- Refusals -------------------------------------------------------------------------------

// The machine state that decides whether a motion is refused.
struct MachineStateFlags {
    bool running = false;
    bool feedHold = false;
    bool error = false;
    bool warning = false;   // WarningBit above 0
};

enum class Motion { Reference, Move, Jog };

// The message box text that refuses the motion in this state; nothing when it may go ahead.
// A reference is refused while running, in feed hold or in error; a move (and a go-to-load-
// position) also with the warning bit; a jog only while running or in feed hold.
std::optional<std::string> RefusalText(Motion motion, const MachineStateFlags& state);

// ---- Overrides ------------------------------------------------------------------------------

// The override in percent that the screen's buttons step from: the controller's value as the
// poll last read it (0 while none was read), held within 0 to 100.
int16_t OverrideSetting(float controllerValue);
// One step of an override button (1 "- 20", 2 "- 5", 3 "+ 5", 4 "+ 20"), held within 0 to 100
// at both ends whatever the setting stepped from.
int16_t StepOverride(int16_t setting, int16_t button);
// The override button (1 to 4) that Page Down, Down, Up and Page Up press; 0 for another key.
int16_t OverrideKeyButton(int16_t keyCode);
// "VR(68)=" (feed) and "VR(69)=" (laser power) with the setting as a whole number.
std::string FeedOverrideCommand(int16_t setting);
std::string PowerOverrideCommand(int16_t setting);

// ---- Rollers --------------------------------------------------------------------------------

// Ticking ROLLERS: sets the rollers bit of the status word, bit 5 of VR(17) and output 8.
std::vector<std::string> RollersOnCommands();
// Unticking ROLLERS takes bit 5 off VR(17), but only when VR(17) holds it: a blind
// subtraction would corrupt the other bits of that word.
std::vector<std::string> RollersOffCommands(int32_t vr17);
inline constexpr const char* RollersVariable = "VR(17)";

// ---- Typed numbers, load positions and move targets ------------------------------------------

// A number the operator typed for a value the controller keeps as a single: the value as a
// single when it can be shown and sent as plain decimal text; nothing when it would print in
// exponent form or does not fit a single (such an entry is refused and the old value kept).
std::optional<float> PlainSingle(double value);
// The text of a single as it goes to the controller (full precision); nothing when it would
// print in exponent form.
std::optional<std::string> PlainNumberText(float value);

// Load position 1 or 2: its X and Y into VR(86), VR(87) or VR(88), VR(89), then
// "VR(48)=17" or "VR(48)=18". Nothing when a value cannot be written plainly.
std::optional<std::vector<std::string>> LoadPositionCommands(int16_t position, float x, float y);
// The move target into VR(22), VR(23), VR(95), then "VR(48)=15". Nothing when a value cannot
// be written plainly.
std::optional<std::vector<std::string>> MoveCommands(float x, float y, float z);

// ---- Jog ------------------------------------------------------------------------------------

// The jog command of an arrow key (platform key codes Left 37, Up 38, Right 39, Down 40): the
// top button and the Up arrow move towards the top label, which is Y+ when the Y axis points
// up (yAxisUp 1) and Y- otherwise. Nothing for another key.
std::optional<MachineCommand> JogCommand(int16_t keyCode, int16_t yAxisUp);
// The captions of the top and bottom direction labels.
const char* TopJogLabel(int16_t yAxisUp);
const char* BottomJogLabel(int16_t yAxisUp);

inline constexpr int16_t DistanceOptionCount = 7;   // 1 to 6 distances, 7 continuous
inline constexpr int16_t ContinuousOption = 7;
inline constexpr int16_t SpeedOptionCount = 7;

// The speed that counts as 100 %: the parameter files' SYS(3) when above 0, else 20000.
double JogSpeedLimit(const std::optional<double>& maxJogSpeed);
// What a distance option sends: "VR(11)=1" and "VR(12)=" with its distance (two decimals);
// CONT sends "VR(11)=0".
std::vector<std::string> DistanceOptionCommands(int16_t option);
// What a speed option sends: "VR(10)=" with its share of the limit, two decimals.
std::string SpeedOptionCommand(int16_t option, double speedLimit);

// The distance option that the controller's step switch VR(11) and distance VR(12) name when
// the screen opens: CONT when VR(11) is clear; the option of 1, 10, 50 or 100 when it is set
// and VR(12) holds one of them; nothing otherwise.
std::optional<int16_t> DistanceOptionFor(bool stepJog, int16_t distance);
// What the opening sends when the values name no distance option (CONT is selected then).
std::vector<std::string> NoDistanceOptionCommands();
// The speed option of the controller's jog speed VR(10): by its percentage of the limit in
// bands 4, 8, 20, 40, 60 and 80, a value on a bound going to the lower band.
int16_t SpeedOptionFor(float jogSpeed, double speedLimit);

// ---- Laser status -----------------------------------------------------------------------------

// The captions of the ten laser status lines, 1 to 10 (index 0 unused).
const char* LaserStatusCaption(int16_t line);

} // namespace cordalis::screens
