/*
 * Queries the controller one variable at a time, keeps the answers in a single shared DisplayState
 * and writes them to controls addressed by form name, control name and index. UpdatePositions and
 * UpdateFeed fill the state; UpdateLiveTrace, UpdateMachineForm, UpdateLaserStatus and
 * ShowCycleTime draw on it, so they show what the latest fill left there. A query blocks until its
 * reply or time-out, which is why the jog, position and message screens are served only while
 * visible. The previous and current positions form a pair that the live trace joins into a line,
 * so the order of calls within a tick matters.
 */
#include "system/qt/machine_displays.h"

#include <array>
#include <optional>

#include "platform/file_system.h"
#include "platform/record_file.h"
#include "system/link_settings.h"
#include "system/machine_messages.h"
#include "system/numbers.h"
#include "system/program_slots.h"
#include "system/qt/controller_link.h"
#include "system/qt/library.h"
#include "system/qt/poll_cycle.h"
#include "system/screen_services.h"
#include "system/slot_files.h"
#include "system/utility.h"

namespace cordalis::sys {

namespace {

DisplayState g_displays;

// These two names serve as back and fore colour; swapping them is how ShowRunningLines highlights
// a row.
const char kTextBackground[] = "Text Background";
const char kText[] = "Text";
// The batch screen's button reads this while nothing is being edited; RefreshBatchCounters
// compares against it exactly, ampersand included.
const char kSetCaption[] = "&SET";
// The head icon's figure kind: a rounded square, which the plot sizes at 0.9 of its unit.
constexpr int16_t kRoundedSquare = 5;

int16_t ActiveSlot() { return ProgramSlots().ActiveSlot; }

// A measured value in program units: divided by its divisor unless that is 0.
float Scaled(float counts, float divisor) { return divisor != 0.0f ? counts / divisor : counts; }

void SetText(const char* form, const char* control, int16_t index, const std::string& text)
{
    DisplayTargets().SetControlText(form, control, index, text);
}

// A query that tells a failed one apart from a value of 0.
std::optional<int32_t> QueryLng(const std::string& name)
{
    const int32_t value = GetRspnsLng(name);
    // The flag describes the latest query, so it has to be read before another one is sent.
    if (!Link().LastQueryGood) return std::nullopt;
    return value;
}

} // namespace

DisplayState& Displays() { return g_displays; }

// Assigning a fresh DisplayState also puts the divisors back to 1, so positions read as raw counts
// until they are set again.
void ResetDisplays() { g_displays = DisplayState{}; }

void UpdatePositions()
{
    if (!Link().LinkEnabled) return;
    DisplayState& d = Displays();
    // The old position is saved before the new one is read. A second call within a tick would make
    // both ends of the pair almost equal, and the live trace would lose that stretch of movement.
    d.PreviousX = d.PositionX;
    d.PreviousY = d.PositionY;
    d.PreviousZ = d.PositionZ;
    // The -1 asks for the unrounded value, so rounding happens only when the text is made: 12340
    // counts with a divisor of 100 become 123.4.
    d.PositionX = Scaled(GetRspnsSngl("MPOS AXIS(0)", -1), d.PositionDivisorX);
    d.PositionY = Scaled(GetRspnsSngl("MPOS AXIS(1)", -1), d.PositionDivisorY);
    d.PositionZ = Scaled(GetRspnsSngl("MPOS AXIS(4)", -1), d.PositionDivisorZ);
    SetText(MainWindowName, "PositionText", 1, FormatNumber(d.PositionX, 1));
    SetText(MainWindowName, "PositionText", 2, FormatNumber(d.PositionY, 1));
    SetText(MainWindowName, "PositionText", 3, FormatNumber(d.PositionZ, 1));

    if (FormLocks().IsFormVisible("XYJogForm")) {
        SetText("XYJogForm", "PositionText", 1, FormatNumber(d.PositionX, 2));
        SetText("XYJogForm", "PositionText", 2, FormatNumber(d.PositionY, 2));
    }

    if (FormLocks().IsFormVisible("XYPositionForm")) {
        float x = d.PositionX;
        float y = d.PositionY;
        // Stays null for mode 0 and for unknown modes; the measured position is then shown without
        // further queries.
        const char* word = nullptr;
        switch (d.PositionDisplayMode) {
        case 1: word = "DPOS"; break;
        case 2: word = "ENDMOVE"; break;
        case 3: word = "FE"; break;
        default: break;
        }
        if (word) {
            x = Scaled(GetRspnsSngl(std::string(word) + " AXIS(0)", -1), d.PositionDivisorX);
            y = Scaled(GetRspnsSngl(std::string(word) + " AXIS(1)", -1), d.PositionDivisorY);
        }
        SetText("XYPositionForm", "PositionText", 1, FormatNumber(x, 2));
        SetText("XYPositionForm", "PositionText", 2, FormatNumber(y, 2));
    }
}

void UpdateFeed()
{
    if (!Link().LinkEnabled) return;
    DisplayState& d = Displays();
    d.FeedOverride = GetRspnsSngl("VR(98)", 0);
    d.FeedRate = GetRspnsSngl("VR(25)", 0);
    SetText(MainWindowName, "PositionText", 5, FormatNumber(d.FeedOverride, 0));
    SetText(MainWindowName, "PositionText", 6, FormatNumber(d.FeedRate, 0));
}

void UpdateLiveTrace()
{
    const int16_t box = ActiveSlot();
    if (!Link().LinkEnabled || !Slot(box).Loaded) return;
    DisplayState& d = Displays();
    const PollState& poll = Poll();

    // True only on the first tick of a run, because WasRunning holds the state of the tick before.
    if (poll.MachineRunning && !poll.WasRunning) {
        // A cycle has started: its trail starts on a clean drawing.
        PlotView().RedrawPlot(box);
        d.CycleTime = 0.0f;
    }
    d.CycleTime = GetRspnsSngl("VR(52)", 2);

    if (poll.MachineRunning) {
        const PlotViewService::TrailSettings trail = PlotView().PlotTrailSettings();
        // An exact comparison of X and Y; a movement of Z alone draws nothing.
        const bool moved = d.PositionX != d.PreviousX || d.PositionY != d.PreviousY;
        // The visibility test puts the icon up at the start of a run even when the head is
        // standing still.
        if (trail.HeadIconOn && (moved || !PlotView().HeadIconVisible(box)))
            PlotView().ShowHeadIcon(box, d.PositionX, d.PositionY, trail.HeadIconOn);
        // The segment spans two ticks, so it counts as profiling only when both ends were
        // profiling. The ticks on which profiling starts or stops fall through to the movement
        // trail.
        if (poll.Profiling && poll.WasProfiling) {
            if (moved) {
                // A width that does not fit 16 bits falls back to 1.
                const int16_t width = ToInt16(trail.TrailWidth).value_or(1);
                PlotView().DrawRealTimeLine(box, d.PreviousX, d.PreviousY, d.PositionX, d.PositionY,
                                         "Real Time Profiling", 0, width);
            }
        } else if (trail.MoveTrailStyle >= 0 && moved) {
            // A negative MoveTrailStyle turns this trail off; otherwise the value is passed on as
            // the line style.
            PlotView().DrawRealTimeLine(box, d.PreviousX, d.PreviousY, d.PositionX, d.PositionY, "Real Time Movement",
                                     trail.MoveTrailStyle, 1);
        }
    } else if (poll.WasRunning || PlotView().HeadIconVisible(box)) {
        // Both plots are cleared, not just the active one, so an icon left on the other slot's
        // plot goes too.
        for (int16_t b = 1; b <= 2; ++b) PlotView().ShowHeadIcon(b, 0.0f, 0.0f, false);
    }
}

void UpdateMessageButton(int32_t statusWord)
{
    Displays().WarningBit = UpdateMessageButtonColours(statusWord, Poll().FeedholdActive);
    if (FormLocks().IsFormVisible("MessageForm")) {
        const int32_t ioMessage = GetRspnsLng(IoMessageVariable);
        const int32_t logicBits = GetRspnsLng(LogicMessageVariable);
        RefreshMachineMessages(ioMessage, logicBits);
    }
}

void ShowRunningLines(int16_t slot, int16_t block)
{
    const std::string blank(LineRecordLength, ' ');
    auto setLine = [&](int16_t line, const std::string& text, const char* back, const char* fore) {
        DisplayTargets().SetControlColours("ViewProgForm", "ViewProg", line, back, fore);
        DisplayTargets().SetControlText("ViewProgForm", "ViewProg", line, text);
    };

    const bool validSlot = slot == 1 || slot == 2;
    BlockSourceLine source;
    // A failed read needs no handling of its own: MainLine 0 leads to the view from record 1
    // without a highlight.
    if (validSlot) (void)ReadBlockSourceLine(slot, block, source);   // all zero when unreadable

    const std::string path = validSlot ? SlotFilePath(slot, "rnd") : std::string();
    // The slot number is tested first, so Slot is never asked for a number other than 1 or 2.
    if (!validSlot || !platform::FileExists(path) || !Slot(slot).Loaded) {
        for (int16_t i = 1; i <= RunningLineCount; ++i) setLine(i, blank, kTextBackground, kText);
        return;
    }

    const int32_t mainLine = source.MainLine;
    int32_t record = 1;
    int16_t highlight = 0;
    if (block == 0 || mainLine == 0) {
        record = 1;
    } else if (mainLine <= 2) {
        highlight = 1;
    } else {
        // Starts the window a little before the running line, to keep some context above it. With
        // MainLine 10 the rows begin at record 8 and row 2, holding record 9, is highlighted.
        record = mainLine - 2;
        highlight = 2;
    }

    RecordLastFile(path);
    auto file = platform::RecordFile::Open(path, LineRecordLength, platform::RecordMode::Read);
    const int32_t lineCount = Slot(slot).LineCount;
    for (int16_t i = 1; i <= RunningLineCount; ++i) {
        std::string text = blank;
        // Rows past the last line, or all rows when the file did not open, stay blank. A record
        // that fails to read leaves its own row blank, and the count still moves on, so later rows
        // keep their places.
        if (record <= lineCount && file) {
            auto data = file->Read(record);
            if (data) text = Trim(*data);
            ++record;
        }
        setLine(i, text, kTextBackground, kText);
    }
    if (file) (void)file->Close();
    // Comes after the loop because setLine gives every row the normal colours.
    if (highlight > 0) DisplayTargets().SetControlColours("ViewProgForm", "ViewProg", highlight, kText, kTextBackground);
}

void UpdateMachineForm(int32_t statusWord, bool force)
{
    DisplayState& d = Displays();
    SetText("MachineForm", "FeedBox", 0, FormatNumber(d.FeedOverride, 0));
    d.RollersOn = (statusWord & StatusRollers) != 0;
    // The box is written only on a change, to avoid needless updates; force writes it regardless,
    // for when the screen may not match RollersShown.
    if (d.RollersOn == d.RollersShown && !force) return;
    d.RollerClickGuard = true;
    DisplayTargets().SetControlValue("MachineForm", "RollerButton", 0, d.RollersOn ? 1 : 0);
    d.RollerClickGuard = false;
    d.RollersShown = d.RollersOn;
}

void UpdateLaserStatus()
{
    struct Value {
        const char* control;
        int16_t index;
        const char* variable;   // nullptr: a value the poll already holds
        // queryPlaces rounds the reading itself, shownPlaces only sets the decimals of the text.
        int16_t queryPlaces;
        int16_t shownPlaces;
    };
    // In the order the screen is filled.
    static constexpr std::array<Value, 16> kValues = {{
        {"FeedBox", 1, "VR(25)", 0, 0},
        {"FeedBox", 2, nullptr, 0, 0},   // FeedRate
        {"FeedBox", 3, nullptr, 0, 0},   // FeedOverride
        {"PowerBox", 1, "VR(70)", 0, 0},
        {"PowerBox", 2, "VR(65)", 0, 0},
        {"PowerBox", 3, "VR(69)", 0, 0},
        {"StatusBox", 1, "VR(71)", 0, 0},
        {"StatusBox", 2, "VR(72)", 0, 0},
        {"StatusBox", 3, "VR(73)", 0, 0},
        {"StatusBox", 4, "VR(78)", 0, 0},
        {"StatusBox", 5, "VR(74)", 0, 0},
        {"StatusBox", 6, "VR(75)", 0, 2},
        {"StatusBox", 7, "VR(76)", 0, 2},
        {"StatusBox", 8, "VR(77)", 0, 0},
        {"StatusBox", 9, "VR(30)", 0, 0},
        {"StatusBox", 10, "VR(31)", 2, 2},
    }};
    const DisplayState& d = Displays();
    for (const Value& v : kValues) {
        float value = 0.0f;
        // Rows without a variable are told apart by index alone: 2 takes FeedRate, anything else
        // FeedOverride. Another such row would need its own case here.
        if (v.variable) value = GetRspnsSngl(v.variable, v.queryPlaces);
        else value = v.index == 2 ? d.FeedRate : d.FeedOverride;
        SetText("LaserStatusForm", v.control, v.index, FormatNumber(value, v.shownPlaces));
    }
}

std::string CycleTimeText(float seconds)
{
    // Whole seconds first, so that 59.6 s shows as "1:00", never "0:60".
    const int32_t s = ToInt32(seconds).value_or(0);
    // 754.4 s becomes 754, which gives 12 minutes and 34 seconds, "12:34". A value that does not
    // fit 32 bits counts as 0 seconds.
    return LongToText(s / 60) + ":" + ZeroPad(static_cast<int16_t>(s % 60), 2);
}

void ShowCycleTime() { SetText("SetupForm", "TimeBox", 0, CycleTimeText(Displays().CycleTime)); }

void RefreshBatchCounters()
{
    if (!Link().LinkEnabled) return;
    // A batch screen that is not loaded is not being edited either.
    const std::string caption = DisplayTargets().ControlText("BatchForm", "SetButton", 0);
    // Any other caption means the operator is editing, and a refresh would overwrite the entries.
    if (!caption.empty() && caption != kSetCaption) return;
    const int16_t slot = ActiveSlot();
    if (slot != 1 && slot != 2) return;

    BatchCounters& counters = Slot(slot).Counters;
    // The braces fix the order of the four exchanges. Each reading stands alone, so one failure
    // leaves an empty entry without discarding the others.
    const std::array<std::optional<int32_t>, 4> readings = {QueryLng("VR(82)"), QueryLng("VR(83)"),
                                                              QueryLng("VR(84)"), QueryLng("VR(85)")};
    (void)ApplyBatchCounterReadings(counters, readings);
    const std::array<int32_t, 5> shown = {counters.PartsPerSheet, counters.PartsRequired, counters.SheetsRequired,
                                          counters.CompletedSheets, counters.SheetsToGo};
    // The boxes count from 1 and the array from 0. All five are rewritten from the counters,
    // including those whose query failed.
    for (int16_t i = 1; i <= 5; ++i) SetText("BatchForm", "BatchBox", i, LongToText(shown[i - 1]));
}

void SetupPositionDisplay()
{
    for (int16_t i = 1; i <= 6; ++i) {
        // UpdateFeed keeps writing the feed override to row 5 although it is hidden here; row 6,
        // the feed rate, stays visible.
        const bool shown = i != 4 && i != 5;
        DisplayTargets().SetControlVisible(MainWindowName, "PositionLabel", i, shown);
        DisplayTargets().SetControlVisible(MainWindowName, "PositionText", i, shown);
    }
    for (int16_t box = 1; box <= 2; ++box) {
        PlotView().ShowHeadIcon(box, 0.0f, 0.0f, false);
        PlotView().SetHeadIconLook(box, kRoundedSquare, "Profiler Movement Icon");
    }
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{QtLibraryResets(), &ResetDisplays};

} // namespace cordalis::sys
