/*
 * Turns a gathered restart point into the texts shown on screen, the lines of Restart.tbx and the
 * start command, and works out which restart step comes next. WriteRestartProgram puts the head
 * lines, the restart move and the TABLE line on disk, and RestartTableCommands reads the commands
 * to send back from such a file. NextRestartStep keeps no state of its own: the caller passes in
 * the current step with the latest poll and stores the answer.
 */
#include "screens/restart_program.h"

#include "platform/file_system.h"
#include "platform/text_file.h"
#include "processing/restart_move.h"
#include "system/paths.h"
#include "system/qt/poll_cycle.h"
#include "system/utility.h"

namespace cordalis::screens {

std::string restart_message::CommandNotTaken(const std::string& command)
{
    return "\nCan Not Restart\n\nThe Controller Did Not Take " + command + " !";
}

std::string RestartEndMessage(const std::string& refusal, sys::ControllerWaits waits)
{
    // An empty refusal passes straight through here, so a cancel with the controller not waiting
    // yields an empty text.
    if (waits == sys::ControllerWaits::No) return refusal;
    // Every value but Yes and No ends up with the "may wait" wording.
    return (refusal.empty() ? std::string(restart_message::Cancelled) : refusal) +
           (waits == sys::ControllerWaits::Yes ? restart_message::StopTheCycle : restart_message::MayHaveToStopTheCycle);
}

bool RestartRefusedByStatus(int32_t statusWord)
{
    const auto bit = [statusWord](int32_t mask) { return (statusWord & mask) != 0; };
    // A held cycle start counts as running, so it refuses the restart before the machine has begun
    // to move.
    return RestartRefusedByMachine(bit(sys::StatusRunning) || bit(sys::StatusCycleStart), bit(sys::StatusError),
                                   bit(sys::StatusWarning) ? int16_t{1} : int16_t{0});
}

std::string BlockFraction(int16_t block)
{
    if (block <= 0) return {};
    // An int16_t block is at most 32767, so five digits always hold it. Block 120 becomes "00120",
    // then "0012"; a positive block keeps at least one non-zero digit, which stops the loop.
    std::string digits = sys::ZeroPad(block, 5);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    return "." + digits;
}

std::string StartCommand(int16_t slot, int16_t block)
{
    // Slot 1 with block 95 gives "B1.00095R"; block 0 adds no fraction and gives "B1R".
    return "B" + sys::IntToText(slot) + BlockFraction(block) + "R";
}

RestartPointTexts RestartPointTextsOf(const processing::GatherState& state, const std::string& stationName)
{
    // With the profiler off, the station and both kerf texts stay empty.
    RestartPointTexts t;
    t.Units = state.Imperial ? "IMPERIAL" : "METRIC";
    t.X = "X" + sys::FormatNumber(state.X, 2);
    t.Y = "Y" + sys::FormatNumber(state.Y, 2);
    if (state.Profiler) {
        t.Station = stationName;
        t.KerfCode = "G4" + sys::IntToText(state.KerfSide);
        t.KerfText = state.KerfSide == 1   ? "Kerf Compensation : Left"
                     : state.KerfSide == 2 ? "Kerf Compensation : Right"
                                           : "Kerf Compensation : None";
    }
    return t;
}

std::vector<std::string> RestartProgramHead(const std::vector<std::string>& gatherReport,
                                            const processing::GatherState& state)
{
    std::vector<std::string> lines;
    for (const std::string& line : gatherReport) {
        std::string t = sys::Trim(line);
        if (!t.empty() && t != "******") lines.push_back(std::move(t));
    }
    // The gather report comes first, so these lines set position, kerf side and technology after
    // anything the report holds.
    lines.emplace_back("M100");
    lines.push_back("G00 X" + sys::FormatNumber(state.X, -1) + " Y" + sys::FormatNumber(state.Y, -1) + " G4" +
                    sys::IntToText(state.KerfSide));
    std::string technology;
    // Element 0 of Technology is not written: element 1 becomes P101 and element 10 becomes P110,
    // all on one line with a space after each value.
    for (int16_t i = 1; i <= 10; ++i)
        technology += "P" + sys::IntToText(static_cast<int16_t>(100 + i)) + "=" +
                      sys::FormatNumber(state.Technology[i], -1) + " ";
    lines.push_back(std::move(technology));
    if (state.Profiler) lines.emplace_back("M04");
    return lines;
}

std::string RestartTableLine(int16_t lastTableRow)
{
    // For last row 12 this is "TABLE (12,-999)".
    return "TABLE (" + sys::IntToText(lastTableRow) + "," + sys::IntToText(-999) + ")";
}

std::vector<std::string> RestartProgramLines(const std::vector<std::string>& gatherReport,
                                             const processing::GatherState& state, const std::string& restartMove,
                                             int16_t lastTableRow)
{
    // Same order as WriteRestartProgram, which builds its file separately: a change to the
    // sequence has to be made in both.
    std::vector<std::string> lines = RestartProgramHead(gatherReport, state);
    if (!restartMove.empty()) lines.push_back(restartMove);
    lines.push_back(RestartTableLine(lastTableRow));
    return lines;
}

std::string RestartProgramPath()
{
    return sys::Paths().RootPath + "Restart.tbx";
}

std::string GatherMarkerPath()
{
    return sys::Paths().RootPath + "Gather.rep";
}

platform::Status WriteRestartProgram(const processing::GatherState& state, int16_t lastTableRow)
{
    // Opened before anything else, so a failure returns without touching the breadcrumb or running
    // the restart-move writer.
    auto file = platform::TextWriter::Open(RestartProgramPath(), platform::WriteMode::Create);
    if (!file) return file.error();
    // The marker of the gather pass; a pass that never ran leaves none, which adds no line.
    const std::string marker = GatherMarkerPath();
    // Recorded before the existence test, so the breadcrumb names the marker even when there is
    // none.
    sys::RecordLastFile(marker);
    std::vector<std::string> report;
    if (platform::FileExists(marker)) {
        // A marker that exists but cannot be read is treated like a missing one: the report stays
        // empty and the program is still written.
        if (auto lines = platform::ReadTextLines(marker)) report = std::move(*lines);
    }
    for (const std::string& line : RestartProgramHead(report, state)) (void)file->WriteLine(line);
    // Only a visual restart has a picked block to finish; the writer turns the split block
    // round, so it runs once per restart.
    if (state.Gathered == processing::GatheredVisualRestart) processing::WriteRestartMove(*file, 1000);
    (void)file->WriteLine(RestartTableLine(lastTableRow));
    return file->Close();
}

platform::Result<std::vector<std::string>> RestartTableCommands(const std::string& path)
{
    auto lines = platform::ReadTextLines(path);
    if (!lines) return lines.error();
    std::vector<std::string> commands;
    for (const std::string& line : *lines) {
        // Upper-casing comes before the search, so a line with "table" in small letters matches as
        // well.
        std::string t = sys::UpperCase(sys::Trim(line));
        // The word may stand anywhere in the line. A gather report line that holds it is therefore
        // returned too, ahead of the closing one, because file order is kept.
        if (!t.empty() && t.find("TABLE") != std::string::npos) commands.push_back(std::move(t));
    }
    // The file as written always ends with its TABLE line: one read back without it is not the
    // file that was written.
    if (commands.empty())
        return platform::MakeFileError(platform::FileErrorCode::ReadFailed, path, "No TABLE line could be read from");
    return commands;
}

RestartStep NextRestartStep(RestartStep step, bool cancelled, int32_t statusWord, bool rowsLeft)
{
    const bool pressed = (statusWord & sys::StatusCycleStart) != 0;
    switch (step) {
    case RestartStep::PrepareRows: return cancelled ? RestartStep::Finished : RestartStep::Arm;
    case RestartStep::Arm:
    // Arm shares the rule of SendRows, so with no rows to send the restart goes from Arm straight
    // to WriteProgram.
    case RestartStep::SendRows:
        if (cancelled) return RestartStep::Finished;
        return rowsLeft ? RestartStep::SendRows : RestartStep::WriteProgram;
    case RestartStep::WriteProgram: return cancelled ? RestartStep::Finished : RestartStep::AwaitPress;
    case RestartStep::AwaitPress:
        // Tested before the button, so a cancel wins over a press seen in the same poll. A status
        // word of 0 just keeps this step waiting.
        if (cancelled) return RestartStep::Finished;
        if (pressed) return RestartStep::AwaitRelease;
        // A press that came and went between two polls is never seen, but the machine it
        // started runs, waiting for the start command.
        return (statusWord & sys::StatusRunning) != 0 ? RestartStep::Start : RestartStep::AwaitPress;
    case RestartStep::AwaitRelease:
        if (cancelled) return RestartStep::Finished;
        // Tested before the running bit: even with the machine already running, the start command
        // is held back until the button is let go.
        if (pressed) return RestartStep::AwaitRelease;
        // The button let go: the restart goes on only once the machine has started to run.
        return (statusWord & sys::StatusRunning) != 0 ? RestartStep::Start : RestartStep::AwaitPress;
    // The cancel flag is not looked at here; once the start command's step is done, the restart is
    // over either way.
    case RestartStep::Start:
    case RestartStep::Finished: return RestartStep::Finished;
    }
    // Reached only by a value outside the enumeration, which ends the restart.
    return RestartStep::Finished;
}

bool IsWaitStep(RestartStep step)
{
    return step == RestartStep::AwaitPress || step == RestartStep::AwaitRelease;
}

} // namespace cordalis::screens
