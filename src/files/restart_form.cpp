#include "files/restart_form.h"

#include <QPointer>

#include "platform/file_system.h"
#include "platform/qt/event_wait.h"
#include "plot/colour_scheme.h"
#include "plot/visual_restart.h"
#include "processing/gather.h"
#include "processing/restart_block.h"
#include "files/block_start_form.h"
#include "screens/screen_conventions.h"
#include "screens/screen_registry.h"
#include "screens/warning_form.h"
#include "system/link_settings.h"
#include "system/machine_settings.h"
#include "system/program_slots.h"
#include "system/qt/controller_link.h"
#include "system/qt/machine_displays.h"
#include "system/qt/poll_cycle.h"
#include "system/qt/slot_word.h"
#include "system/qt/table_streaming.h"
#include "system/utility.h"

namespace cordalis::screens {

using platform::CommandButton;
using platform::Label;

namespace {

constexpr int kTitleHeight = 36;
constexpr int32_t kBlack = 0x000000;
constexpr int32_t kGreen = 0x00FF00;
constexpr const char* kCycleStartPrompt = " PRESS  CYCLE START";
// How soon a step held back by another handler's exchange looks again.
constexpr int kBusyRetryMs = 5;

} // namespace

RestartForm::RestartForm() : Screen("RestartForm")
{
    constexpr int width = 520, height = 400;
    setFixedSize(width, height);
    move((1024 - width) / 2, 160);
    RestartPanel = MakePanels("RestartPanel", "RESTART", QRect(0, 0, width, kTitleHeight),
                              QRect(0, kTitleHeight, width, height - kTitleHeight));
    QWidget* body = RestartPanel[1];
    QFont big = font();
    big.setBold(true);
    big.setPointSize(14);

    const auto label = [&](const std::string& name, const QRect& rect) {
        auto* l = new Label(body);
        l->setObjectName(platform::ToQString(name));
        l->setGeometry(rect);
        l->setFont(big);
        return l;
    };
    PositnLabel[0] = label("PositnLabel(0)", QRect(24, 14, 220, 30));
    PositnLabel[1] = label("PositnLabel(1)", QRect(24, 50, 220, 30));
    PositnLabel[2] = label("PositnLabel(2)", QRect(24, 86, 220, 30));
    PositnLabel[3] = label("PositnLabel(3)", QRect(24, 122, 220, 30));
    ToolLabel[1] = label("ToolLabel(1)", QRect(270, 14, 230, 30));
    ToolLabel[2] = label("ToolLabel(2)", QRect(270, 50, 230, 30));
    HitsLabel = label("HitsLabel", QRect(24, 160, 476, 30));

    CycleStartLabel = new Label(body, kCycleStartPrompt);
    CycleStartLabel->setObjectName("CycleStartLabel");
    QFont prompt = big;
    prompt.setPointSize(20);
    CycleStartLabel->setFont(prompt);
    CycleStartLabel->setAlignment(Qt::AlignCenter);
    CycleStartLabel->setAutoFillBackground(true);
    CycleStartLabel->setGeometry(24, 204, 476, 56);

    ExitButton = MakeButton(body, "ExitButton", "&CANCEL", QRect((width - 200) / 2, height - kTitleHeight - 76, 200, 60));
    SetCancelButton(ExitButton);
    connect(ExitButton, &CommandButton::clicked, this, [this] { ExitButton_Click(); });

    stepTimer_.setSingleShot(true);
    connect(&stepTimer_, &QTimer::timeout, this, [this] { RunStep(); });
}

void RestartForm::SetColours()
{
    Screen::SetColours();
    HidePrompt();
}

void RestartForm::HidePrompt()
{
    // The prompt cannot be seen until the wait colours it.
    CycleStartLabel->SetCaption(kCycleStartPrompt);
    platform::SetBackColour(CycleStartLabel, kBlack);
    platform::SetForeColour(CycleStartLabel, kBlack);
}

void RestartForm::ShowPrompt(bool visible)
{
    platform::SetForeColour(CycleStartLabel, visible ? kGreen : kBlack);
    CycleStartLabel->repaint();
}

void RestartForm::Open()
{
    LockForms(true, "RestartForm");
    locked_ = true;
    const sys::PollState& poll = sys::Poll();
    const processing::GatherState& state = processing::RestartState();
    const char* refusal = nullptr;
    if (RestartRefusedByMachine(poll.MachineRunning, poll.ErrorActive, sys::Displays().WarningBit))
        refusal = restart_message::MachineBusy;
    else if (processing::RestartFromBlock() < 1)
        refusal = restart_message::NoBlock;
    if (refusal) {
        Warning().WarningAnswer = ShowWarning(refusal, 1, 1);
        Unload();
        return;
    }

    const RestartPointTexts t = RestartPointTextsOf(state, sys::MachineState().ActiveStation.Name);
    ToolLabel[1]->SetCaption("");
    ToolLabel[2]->SetCaption(t.Station);
    PositnLabel[0]->SetCaption(t.Units);
    PositnLabel[1]->SetCaption(t.X);
    PositnLabel[2]->SetCaption(t.Y);
    PositnLabel[3]->SetCaption(t.KerfCode);
    HitsLabel->SetCaption(t.KerfText);
    ShowPanels();

    sys::StopPolling(false);
    // The restart itself runs from the event loop, one step at a time.
    step_ = RestartStep::PrepareRows;
    stepTimer_.start(0);
}

void RestartForm::Refuse(const std::string& why)
{
    cancelled_ = true;
    refusal_ = why;
    // With a reply delay a tick could come before the restart ends, and send the rest of the
    // restart's rows itself.
    sys::HoldPollUntilRestartEnds();
}

void RestartForm::PrepareRows()
{
    rows_ = sys::PlanRestartRows(processing::RestartFromBlock());
    // Nothing went out: without the map no one can say which rows are the block's, and
    // without every row of the run the program could not go on to its end.
    if (!rows_.Error.empty()) Refuse("\nCan Not Restart\n\n" + rows_.Error);
}

void RestartForm::SendRow()
{
    switch (sys::SendNextRestartRow(rows_)) {
    case sys::RestartRowResult::Sent:
        if (rows_.Next < rows_.Rows.size()) {
            ShowRowCount();
        } else {
            HidePrompt();
            CycleStartLabel->repaint();
        }
        break;
    case sys::RestartRowResult::Refused:
        // A row that was not answered may still have reached the ring: the program's first
        // rows go back when the restart ends.
        Refuse(restart_message::RowsNotSent);
        break;
    case sys::RestartRowResult::Busy:
    case sys::RestartRowResult::AllSent:
        break;
    }
}

void RestartForm::ShowRowCount()
{
    CycleStartLabel->SetCaption("SENDING ROWS  " + std::to_string(rows_.Next) + " / " +
                                std::to_string(rows_.Rows.size()));
    plot::PaintControl(CycleStartLabel, plot::ColourName::PanelBackground, plot::ColourName::PanelText);
    CycleStartLabel->repaint();
}

void RestartForm::DownRestartProgram()
{
    const platform::Status written = WriteRestartProgram(processing::RestartState(), sys::TableStreaming().LastTableRow);
    if (!written) {
        // Nothing but rows has been sent yet: the restart ends here, with the reason.
        Refuse("\nCan Not Restart\n\n" + written.error().Text());
        return;
    }
    if (!sys::Link().LinkEnabled) return;
    auto commands = RestartTableCommands(RestartProgramPath());
    if (!commands) {
        // Without its restart program the run must not start.
        Refuse("\nCan Not Restart\n\n" + commands.error().Text());
        return;
    }
    // The closing line stores -999 at the index of the row count; where that index lies in a
    // slot's ring it would end the run at a row still to come, so it stays in the file only.
    for (const std::string& command : *commands) {
        if (sys::WritesIntoTableRing(command)) continue;
        if (sys::SendCommand(command) == sys::CommandReply::Taken) continue;
        // Without its restart program the run must not start: the restart ends as on a
        // refused row.
        Refuse(restart_message::ProgramNotSent);
        return;
    }
}

void RestartForm::GetGoing()
{
    // A CANCEL pressed before the wait began is kept: the restart ends without asking the
    // controller to wait.
    if (cancelled_) return;
    if (sys::Link().LinkEnabled) {
        // The status the screen opened on may be a poll old: a cycle start pressed since runs
        // the slot from block 1, and the restart's rows would stream into that run.
        const int32_t status = sys::GetRspnsLng("VR(19)");
        if (!sys::Link().LastQueryGood) {
            Refuse(restart_message::StatusNotRead);
            return;
        }
        if (RestartRefusedByStatus(status)) {
            Refuse(restart_message::MachineBusy);
            return;
        }
        switch (sys::SendRestartWait()) {
        case sys::CommandReply::Refused:
            // A cycle start would run the slot from a ring the rows are about to overwrite:
            // nothing of the restart goes.
            Refuse(restart_message::WaitNotTaken);
            return;
        case sys::CommandReply::Unanswered:
            // The controller may wait for the restart all the same: it gets its slot back.
            Refuse(restart_message::WaitNotAnswered);
            return;
        case sys::CommandReply::Taken: break;
        }
    }
    // Only a status word read after this command tells of this restart's cycle start.
    armedAtRead_ = sys::Poll().StatusReads;
    // The controller runs whatever its ring holds where the restart block's rows belong, so
    // they go out before Restart.tbx, which then names the rows sent.
    (void)sys::BeginRestartRows(rows_);
    if (!rows_.Rows.empty()) ShowRowCount();
}

void RestartForm::RunStep()
{
    // Inside an exchange or a wait that another handler began (a query of a screen opened by
    // F9, a reply delay), a command of ours would only be queued behind it: the step waits.
    if (sys::ExchangeInProgress() || platform::WaitDepth() > 0) {
        stepTimer_.start(kBusyRetryMs);
        return;
    }
    if (step_ == RestartStep::Finished) {
        if (!started_) EndWithoutStart();
        Unload();
        return;
    }
    // Keys and clicks that came during the last exchange run before this step sends anything
    // (a timer can come before them): a CANCEL among them ends the restart here, and nothing
    // more of it goes.
    QPointer<RestartForm> self(this);
    platform::PumpEvents();
    if (!self) return;
    if (!cancelled_) {
        switch (step_) {
        case RestartStep::PrepareRows: PrepareRows(); break;
        case RestartStep::Arm: GetGoing(); break;
        case RestartStep::SendRows: SendRow(); break;
        case RestartStep::WriteProgram: DownRestartProgram(); break;
        case RestartStep::AwaitPress:
        case RestartStep::AwaitRelease: sys::PollController(); break;
        case RestartStep::Start:
            StartRun();
            if (started_) {
                // The run has begun: the screen closes, and the poll follows the run at once,
                // so the stream catches up before the look-ahead runs out.
                step_ = RestartStep::Finished;
                Unload();
                sys::PollAtOnce();
                return;
            }
            break;
        case RestartStep::Finished: break;
        }
    }
    const sys::PollState& poll = sys::Poll();
    const bool readSinceArmed = poll.StatusReads != armedAtRead_;
    const RestartStep next =
        NextRestartStep(step_, cancelled_, readSinceArmed ? poll.StatusWord : 0, rows_.Next < rows_.Rows.size());
    if (next == RestartStep::AwaitPress && step_ != RestartStep::AwaitPress) ShowPrompt(true);
    if (next == RestartStep::AwaitRelease && step_ != RestartStep::AwaitRelease) ShowPrompt(false);
    step_ = next;
    stepTimer_.start(IsWaitStep(step_) ? std::max<int32_t>(sys::Link().PollInterval, 1) : 0);
}

void RestartForm::StartRun()
{
    // From here on CANCEL has nothing left to stop.
    starting_ = true;
    if (sys::SendStartSlotWord() == sys::CommandReply::Refused) {
        // The controller would go on in a slot it did not take: no start command.
        Refuse(restart_message::CommandNotTaken(sys::SlotWordCommand(sys::ProgramSlots().ActiveSlot)));
        return;
    }
    const std::string command = StartCommand(sys::ProgramSlots().ActiveSlot, processing::RestartFromBlock());
    if (sys::SendCommand(command) == sys::CommandReply::Refused) {
        // The controller took the press and waits for a start command that did not come.
        Refuse(restart_message::CommandNotTaken(command));
        return;
    }
    // A start command left unanswered may have reached the controller: it counts as started,
    // and the poll follows the run.
    started_ = true;
    sys::RestartStarted();
}

void RestartForm::EndWithoutStart()
{
    const sys::ControllerWaits waits = sys::PutBackAfterRestart();
    // A cycle start pressed while the operator reads why runs the program from its first row,
    // fed by the poll as any run is.
    sys::RestartPolling(false);
    const std::string message = RestartEndMessage(refusal_, waits);
    if (!message.empty()) Warning().WarningAnswer = ShowWarning(message, 1, 1);
}

void RestartForm::ExitButton_Click()
{
    // Once the start command is on its way there is nothing left to cancel; a second CANCEL
    // changes nothing.
    if (cancelled_ || starting_ || step_ == RestartStep::Finished) return;
    // The restart ends at its next step, which puts the controller back, as after a refusal;
    // the operator chose it, so there is nothing to tell.
    Refuse({});
    // The next step sees the cancel at once, without waiting out a poll interval.
    if (stepTimer_.isActive()) stepTimer_.start(0);
}

void RestartForm::Closing()
{
    stepTimer_.stop();
    plot::ClearVisualRestart();
    processing::ClearGatherState(processing::RestartState());
    processing::ClearGatherState(processing::RestartNextState());
    processing::RestartFromBlock() = 0;
    (void)platform::DeleteIfExists(GatherMarkerPath());
    // A restart closed by other means is put back all the same; one that ended has been
    // already, and nothing is left to do.
    if (!started_) (void)sys::PutBackAfterRestart();
    if (locked_) LockForms(false, "RestartForm");
    locked_ = false;
    sys::RestartPolling(false);
}

void RegisterRestartScreens()
{
    RegisterScreen("BlockStartForm", [] { return new BlockStartForm; });
    RegisterScreen("RestartForm", [] { return new RestartForm; });
}

} // namespace cordalis::screens
