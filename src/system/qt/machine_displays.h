#pragma once
// The refreshers that turn controller variables into what the operator sees: the position
// and feed read-out of the main window, the live head trace on the plot, the MESSAGES button,
// the running program lines of the program view, the laser screen, the machine screen, the
// cycle time and the batch counters, and the one-time set-up of the read-out and head icons.
// The poll cycle calls them on every tick (most only while their screen is open); some
// screens call them when they open. They write through the screen services.
#include <cstdint>
#include <string>

namespace cordalis::sys {

struct DisplayState {
    // Measured positions of axes 0, 1 and 4 in program units, and those before the latest
    // refresh.
    float PositionX = 0.0f;
    float PositionY = 0.0f;
    float PositionZ = 0.0f;
    float PreviousX = 0.0f;
    float PreviousY = 0.0f;
    float PreviousZ = 0.0f;
    // Counts per unit: X and Y from VR(59) at start-up, Z fixed.
    float PositionDivisorX = 1.0f;
    float PositionDivisorY = 1.0f;
    float PositionDivisorZ = 1.0f;
    // What the position screen shows: 0 actual, 1 command, 2 target, 3 following error (set
    // by that screen). AuxDisplayMode is kept for the auxiliary position screen only.
    int16_t PositionDisplayMode = 0;
    int16_t AuxDisplayMode = 0;
    float FeedOverride = 0.0f;   // VR(98), percent
    float FeedRate = 0.0f;       // VR(25)
    float CycleTime = 0.0f;      // seconds, VR(52); 0 when the plot is redrawn
    int16_t WarningBit = 0;      // the status word masked with 4096
    bool RollersOn = false;      // bit 17 as last read
    bool RollersShown = false;   // ... and as last shown on the machine screen
    // True while the rollers check box is set from here, so that its click handler on the
    // machine screen does nothing.
    bool RollerClickGuard = false;
};

DisplayState& Displays();
void ResetDisplays();

// Screens and controls that the refreshers write.
inline constexpr const char* MainWindowName = "FrontEnd";
inline constexpr int16_t RunningLineCount = 18;

// Positions from MPOS AXIS(0), (1), (4) divided by their divisors, into the main window's
// read-out (1 place) and, while open, the jog screen (2 places) and the position screen (2
// places, by PositionDisplayMode). Nothing while the link is off.
void UpdatePositions();
// FeedOverride and FeedRate from VR(98) and VR(25), into read-out rows 5 and 6. Nothing
// while the link is off.
void UpdateFeed();
// The live trace of the active slot's plot: the plot redrawn when a cycle starts, the cycle
// time, the head icon and the trail segment of the previous tick's movement. Runs before
// UpdatePositions within a tick, so it draws with the positions of the tick before.
void UpdateLiveTrace();
// The MESSAGES button's colours from the status word and feed hold; while the message
// screen is open, its list from VR(16) and VR(17).
void UpdateMessageButton(int32_t statusWord);
// The 18 lines of the program view around the program line of `block`.
void ShowRunningLines(int16_t slot, int16_t block);
// The machine screen's feed override and, when the rollers changed or `force`, its ROLLERS
// check box.
void UpdateMachineForm(int32_t statusWord, bool force);
// The laser screen's feed, power and laser values.
void UpdateLaserStatus();
// "m:ss" of CycleTime into the program-information screen's TimeBox.
void ShowCycleTime();
// The cycle time as shown: whole seconds (halves to even), then minutes and two-digit
// seconds ("0:59", "1:00", "12:34").
std::string CycleTimeText(float seconds);
// The active slot's batch counters from VR(82) to VR(85) into the batch screen (only while
// the link is on and that screen is not being edited). A failed query leaves the saved
// counters as they were.
void RefreshBatchCounters();
// The main window's read-out rows 1, 2, 3 and 6 shown, 4 and 5 hidden; both head icons
// hidden, rounded squares in "Profiler Movement Icon".
void SetupPositionDisplay();

} // namespace cordalis::sys
