#pragma once
// RESTART: the last step of both restart roads (block restart and visual restart). It shows
// the restart point, writes Restart.tbx and sends its TABLE line, tells the controller to wait
// for a restart, waits until the operator has pressed and let go of CYCLE START with the
// machine running, and gives the controller the slot and the block at which to go on. CANCEL
// ends it at any step before the start command. Every end unloads the screen, which clears the
// restart states, the visual-restart pick and Gather.rep, unlocks the screens and restarts the
// poll timer.
//
// Before Restart.tbx the rows of the restarted run go to the controller, one row a step: on a
// long program they are hundreds of exchanges, many seconds on a real line, and the prompt
// counts them ("SENDING ROWS  n / m") while keys and clicks run between two rows, so CANCEL
// stops them at the next row. The controller is told to wait for the restart before the
// first of them, so a cycle start pressed while they go waits for the start command, which
// follows once the rows and Restart.tbx's line are sent. Every step lets the keys and clicks
// queued meanwhile run before it sends.
//
// The steps run one at a time from the event loop: the two wait steps poll the controller at
// the poll interval (the poll timer stands still meanwhile), so the screens stay responsive
// and never two poll cycles run at once. No step starts inside an exchange or a wait that
// another handler began: it waits until that one is over.
//
// Whatever the controller answers, the restart leaves it ready for a plain cycle start. The
// status is read once more right before "VR(91)=3": a machine that runs, or whose cycle start
// is held, refuses the restart before anything is sent. A "VR(91)=3" left unanswered may have
// been taken. A refused or unanswered restart line ends the restart as a refused row does. At
// the start, a refused slot word or start command ends the restart; an unanswered start
// command counts as started. Once the start command has gone the screen closes and the poll
// follows the run at once.
//
// A restart that ends without its start command puts the controller back as it found it
// before it says why (slot_word.h): the program's first rows back in the ring, then its slot,
// then its status read; then the poll goes on, and only then does the message show. So a cycle
// start pressed while the operator reads it runs the program whole from its first row, fed by
// the poll, or finds the controller waiting where the message says to stop the cycle.
#include <array>

#include <QTimer>

#include "screens/restart_program.h"
#include "screens/screen.h"
#include "system/qt/table_streaming.h"

namespace cordalis::screens {

class RestartForm : public Screen {
    Q_OBJECT
public:
    RestartForm();

    std::array<platform::Panel3D*, 2> RestartPanel{};
    std::array<platform::Label*, 4> PositnLabel{};   // 0 units, 1 X, 2 Y, 3 kerf code
    platform::Label* HitsLabel = nullptr;
    std::array<platform::Label*, 3> ToolLabel{};     // 1 (always empty) and 2 (station)
    platform::Label* CycleStartLabel = nullptr;
    platform::CommandButton* ExitButton = nullptr;

    // Writes Restart.tbx and, while the link is in use, sends its TABLE line.
    void DownRestartProgram();
    // Tells the controller to wait for the restart ("VR(91)=3"), unless cancelled before, and
    // begins the rows; a refusal ends the restart.
    void GetGoing();

    bool Cancelled() const { return cancelled_; }
    RestartStep Step() const { return step_; }
    // The rows of the restarted run and how many of them went.
    const sys::RestartRowPlan& Rows() const { return rows_; }

protected:
    void SetColours() override;
    bool PanelsAtOpening() const override { return false; }
    void Open() override;
    void Closing() override;

private:
    void ExitButton_Click();
    // One step of the restart, then the next one scheduled.
    void RunStep();
    void ShowPrompt(bool visible);
    // The prompt's own text, in black on black.
    void HidePrompt();
    // Works out and reads the rows of the restarted run; a refusal ends the restart.
    void PrepareRows();
    // Sends the next of them; one the controller refuses ends the restart.
    void SendRow();
    // The slot word and the start command; either refused ends the restart.
    void StartRun();
    // The restart ends here with `why` shown when it ends (empty: nothing to say). The poll
    // holds back until the controller has been put back.
    void Refuse(const std::string& why);
    // A restart that ends without its start command: the controller put back, the poll going
    // on, and what the operator must know.
    void EndWithoutStart();
    // The prompt panel while the rows go: how many went of how many, never green.
    void ShowRowCount();

    QTimer stepTimer_;
    RestartStep step_ = RestartStep::PrepareRows;
    sys::RestartRowPlan rows_;
    bool cancelled_ = false;
    bool locked_ = false;
    bool starting_ = false;   // the start step has begun: CANCEL has nothing left to stop
    bool started_ = false;    // the start command was taken, or left unanswered
    std::string refusal_;     // why the restart ended, told when it ends
    uint32_t armedAtRead_ = 0;  // the poll's status reads when "VR(91)=3" went
};

// Registers BlockStartForm and RestartForm.
void RegisterRestartScreens();

} // namespace cordalis::screens
