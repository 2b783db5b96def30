// The command lines of the machine screens, without a window: the command word, refusals by
// machine state, override steps held at both ends, rollers, load positions and move targets
// (refused when a value would be sent in exponent form), jog directions, distances, speeds
// and the options the jog screen's opening picks from the controller's values.
#include "screens/machine_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cordalis::screens {
namespace {

using Lines = std::vector<std::string>;

// A reference command is 10 plus the button number, so button 2 sends 12 on the same register that
// stops a jog with 0 and starts a move with 15.
TEST(MachineCommandsTest, CommandWordAndReferences)
{
    EXPECT_EQ(MachineCommandText(MachineCommand::StopJog), "VR(48)=0");
    EXPECT_EQ(MachineCommandText(MachineCommand::MoveToTarget), "VR(48)=15");
    for (int16_t button = 0; button <= 3; ++button)
        EXPECT_EQ(ReferenceCommand(button), "VR(48)=" + std::to_string(10 + button));
}

TEST(MachineCommandsTest, RefusalsByMachineState)
{
    const std::string whileRunning = "\nWhile Machine Is Running Or In Feedhold !";
    // Running and feed hold refuse all three motions, an error still lets the jog through, and a
    // warning stops only the move. Flags not named in a row are false.
    struct Case {
        MachineStateFlags state;
        bool reference, move, jog;
    } cases[] = {
        {{}, false, false, false},
        {{.running = true}, true, true, true},
        {{.feedHold = true}, true, true, true},
        {{.error = true}, true, true, false},
        {{.warning = true}, false, true, false},
    };
    for (const Case& c : cases) {
        const auto reference = RefusalText(Motion::Reference, c.state);
        const auto move = RefusalText(Motion::Move, c.state);
        const auto jog = RefusalText(Motion::Jog, c.state);
        EXPECT_EQ(reference.has_value(), c.reference);
        EXPECT_EQ(move.has_value(), c.move);
        EXPECT_EQ(jog.has_value(), c.jog);
        // An allowed motion gives an empty optional, so the text is read only where there is one.
        // The wording stays the same when an error or a warning is the cause.
        if (reference) EXPECT_EQ(*reference, "\nCan Not Reference" + whileRunning);
        if (move) EXPECT_EQ(*move, "\nCan Not Move" + whileRunning);
        if (jog) EXPECT_EQ(*jog, "\nCan Not Jog" + whileRunning);
    }
}

// Buttons 1 to 4 step by -20, -5, +5 and +20. The limit is applied after the step: -10 with button
// 4 gives 10, where limiting first would give 20.
TEST(MachineCommandsTest, OverrideStepsAreHeldWithinZeroToHundredAtBothEnds)
{
    struct Case {
        int16_t setting, button, expected;
    } cases[] = {
        {10, 1, 0}, {0, 1, 0},   {85, 2, 80},   {3, 2, 0},   {95, 3, 100}, {95, 4, 100},
        {100, 3, 100}, {50, 4, 70}, {-30, 3, 0}, {150, 2, 100}, {150, 1, 100}, {-10, 4, 10},
    };
    for (const Case& c : cases) EXPECT_EQ(StepOverride(c.setting, c.button), c.expected) << c.setting << " " << c.button;
    EXPECT_EQ(OverrideSetting(0.0f), 0);
    EXPECT_EQ(OverrideSetting(85.0f), 85);
    EXPECT_EQ(OverrideSetting(140.0f), 100);
    EXPECT_EQ(OverrideSetting(-5.0f), 0);
    // Not-a-number has no integer value, so it has to be caught before the conversion; it counts
    // as 0.
    EXPECT_EQ(OverrideSetting(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(OverrideKeyButton(34), 1);   // Page Down "- 20"
    EXPECT_EQ(OverrideKeyButton(40), 2);   // Down "- 5"
    EXPECT_EQ(OverrideKeyButton(38), 3);   // Up "+ 5"
    EXPECT_EQ(OverrideKeyButton(33), 4);   // Page Up "+ 20"
    // 0 means that the key steps no override.
    EXPECT_EQ(OverrideKeyButton(37), 0);
    EXPECT_EQ(FeedOverrideCommand(85), "VR(68)=85");
    EXPECT_EQ(PowerOverrideCommand(0), "VR(69)=0");
}

TEST(MachineCommandsTest, RollersOffTakesTheBitOnlyWhenItIsSet)
{
    // 131072 is bit 17 and 32 is bit 5. OR leaves a bit that is already set as it was, so
    // repeating these lines does no harm.
    EXPECT_EQ(RollersOnCommands(), (Lines{"VR(19)=VR(19) OR 131072", "VR(17)=VR(17) OR 32", "OP(8,VR(9))"}));
    // Off subtracts instead of masking, so the bit must be known to be set: 36 - 32 leaves 4, but
    // 4 - 32 would give -28 and upset the other bits.
    EXPECT_EQ(RollersOffCommands(32 + 4), (Lines{"VR(17)=VR(17)-32"}));
    EXPECT_EQ(RollersOffCommands(4), Lines{});
    EXPECT_EQ(RollersOffCommands(0), Lines{});
}

TEST(MachineCommandsTest, LoadPositionsAndMoveTargetsAtFullPrecision)
{
    // The coordinates come before the VR(48) line, so the controller holds the new target when it
    // is told to go.
    EXPECT_EQ(LoadPositionCommands(1, 123.456f, 12.5f), (Lines{"VR(86)=123.456", "VR(87)=12.5", "VR(48)=17"}));
    EXPECT_EQ(LoadPositionCommands(2, -0.5f, 0.0f), (Lines{"VR(88)=-0.5", "VR(89)=0", "VR(48)=18"}));
    EXPECT_EQ(MoveCommands(250.0f, 12.35f, -3.0f),
              (Lines{"VR(22)=250", "VR(23)=12.35", "VR(95)=-3", "VR(48)=15"}));
    // A value that would go out in exponent form is never sent.
    EXPECT_FALSE(LoadPositionCommands(1, 1.0e9f, 0.0f));
    // One unfit value voids the whole set; the two good zeros are not sent on their own.
    EXPECT_FALSE(MoveCommands(0.0f, 0.0f, 123456789.0f));
}

TEST(MachineCommandsTest, TypedNumbersThatWouldPrintInExponentFormAreRefused)
{
    EXPECT_EQ(PlainSingle(125.0), 125.0f);
    EXPECT_EQ(PlainSingle(-12.346), -12.346f);
    // Seven digits are the most that still print plainly; one digit more switches to exponent
    // form.
    EXPECT_EQ(PlainSingle(1234567.0), 1234567.0f);
    EXPECT_EQ(PlainSingle(1e-9), 1e-9f);   // prints as 0, never with an exponent
    EXPECT_FALSE(PlainSingle(12345678.0));   // seven digits of a single: "1.234568E+07"
    EXPECT_FALSE(PlainSingle(1e20));
    EXPECT_FALSE(PlainSingle(1e300));        // does not fit a single
    EXPECT_FALSE(PlainSingle(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(PlainSingle(std::nan("")));
    // The single nearest to 0.1 is not exactly 0.1, but rounding to seven digits gives the short
    // text back.
    EXPECT_EQ(PlainNumberText(0.1f), "0.1");
    EXPECT_FALSE(PlainNumberText(3.0e10f));
}

TEST(MachineCommandsTest, JogDirectionsFollowTheYAxis)
{
    constexpr int16_t left = 37, up = 38, right = 39, down = 40;
    EXPECT_EQ(JogCommand(right, 0), MachineCommand::JogXPlus);
    EXPECT_EQ(JogCommand(left, 1), MachineCommand::JogXMinus);
    EXPECT_EQ(JogCommand(up, 1), MachineCommand::JogYPlus);
    EXPECT_EQ(JogCommand(down, 1), MachineCommand::JogYMinus);
    EXPECT_EQ(JogCommand(up, 0), MachineCommand::JogYMinus);
    EXPECT_EQ(JogCommand(down, 0), MachineCommand::JogYPlus);
    EXPECT_EQ(JogCommand(up, 2), MachineCommand::JogYMinus);   // only 1 means up
    // A key that is not an arrow gives no command at all, not a stop.
    EXPECT_FALSE(JogCommand('K', 1));
    // The captions swap together with the keys, so the upper button names the direction that the
    // up arrow drives.
    EXPECT_STREQ(TopJogLabel(1), "Y+");
    EXPECT_STREQ(BottomJogLabel(1), "Y-");
    EXPECT_STREQ(TopJogLabel(0), "Y-");
    EXPECT_STREQ(BottomJogLabel(0), "Y+");
}

TEST(MachineCommandsTest, DistanceAndSpeedOptions)
{
    // The empty first entry lets the option number serve as the index. Options 1 to 6 set a fixed
    // step and its length; option 7 switches to continuous and sends no length.
    const Lines distances[] = {{},
                               {"VR(11)=1", "VR(12)=0.01"},
                               {"VR(11)=1", "VR(12)=0.10"},
                               {"VR(11)=1", "VR(12)=1.00"},
                               {"VR(11)=1", "VR(12)=10.00"},
                               {"VR(11)=1", "VR(12)=50.00"},
                               {"VR(11)=1", "VR(12)=100.00"},
                               {"VR(11)=0"}};
    for (int16_t n = 1; n <= 7; ++n) EXPECT_EQ(DistanceOptionCommands(n), distances[n]) << n;

    const char* speeds[] = {"", "200.00", "1000.00", "2000.00", "5000.00", "10000.00", "15000.00", "20000.00"};
    // The options are 1, 5, 10, 25, 50, 75 and 100 percent of the limit, so option 3 with a limit
    // of 3000 gives 300.00.
    for (int16_t n = 1; n <= 7; ++n) EXPECT_EQ(SpeedOptionCommand(n, 20000.0), std::string("VR(10)=") + speeds[n]);
    EXPECT_EQ(SpeedOptionCommand(3, 3000.0), "VR(10)=300.00");

    // A missing, zero or negative limit falls back to 20000, since no percentage could be taken of
    // it.
    EXPECT_EQ(JogSpeedLimit(std::nullopt), 20000.0);
    EXPECT_EQ(JogSpeedLimit(0.0), 20000.0);
    EXPECT_EQ(JogSpeedLimit(-5.0), 20000.0);
    EXPECT_EQ(JogSpeedLimit(3000.0), 3000.0);
}

TEST(MachineCommandsTest, TheOpeningPicksOptionsFromTheControllersValues)
{
    // Without step mode the distance is ignored, so 50 does not pick option 5 here.
    EXPECT_EQ(DistanceOptionFor(false, 50), ContinuousOption);
    EXPECT_EQ(DistanceOptionFor(true, 1), 3);
    EXPECT_EQ(DistanceOptionFor(true, 10), 4);
    EXPECT_EQ(DistanceOptionFor(true, 50), 5);
    EXPECT_EQ(DistanceOptionFor(true, 100), 6);
    EXPECT_FALSE(DistanceOptionFor(true, 0));   // 0.01 and 0.1 read as 0
    EXPECT_FALSE(DistanceOptionFor(true, 7));
    // Sets the same mode value as option 7, but sends a distance along with it.
    EXPECT_EQ(NoDistanceOptionCommands(), (Lines{"VR(11)=0", "VR(12)=10"}));

    // Percent of the limit and the option chosen; a value on a bound goes to the lower band.
    struct Case {
        double percent;
        int16_t option;
    } cases[] = {{0, 1},  {2.5, 1},  {3.99, 1}, {4, 2},  {8, 2},  {8.01, 3}, {15, 3},  {20, 3},   {20.5, 4},
                 {40, 4}, {40.1, 5}, {60, 5},   {62.5, 6}, {80, 6}, {80.5, 7}, {85, 7}, {150, 7}};
    // Percent times 200 is the speed at a limit of 20000. The first bound differs from the rest: 4
    // percent, or 800, already gives option 2, while 8, 20, 40, 60 and 80 still belong to the
    // lower option. Above 80 there is no upper end.
    for (const Case& c : cases)
        EXPECT_EQ(SpeedOptionFor(static_cast<float>(c.percent * 200.0), 20000.0), c.option) << c.percent;
    EXPECT_EQ(SpeedOptionFor(3000.0f, 20000.0), 3);   // p = 15
}

TEST(MachineCommandsTest, LaserStatusCaptions)
{
    EXPECT_STREQ(LaserStatusCaption(1), "LASER MODE :");
    EXPECT_STREQ(LaserStatusCaption(3), "LASER FREQUENCY (Hz) :");
    EXPECT_STREQ(LaserStatusCaption(8), "RAMP MINIMUM POWER (%) :");
    EXPECT_STREQ(LaserStatusCaption(10), "TIP HEIGHT (mm) :");
    // A number past the last caption gives an empty text, not a null pointer.
    EXPECT_STREQ(LaserStatusCaption(11), "");
}

} // namespace
} // namespace cordalis::screens
