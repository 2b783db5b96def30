#pragma once
// RESTART: the last step of both restart roads (block restart and visual restart). It shows
// the restart point, writes Restart.tbx and sends its TABLE line, tells the controller to wait
// for a restart, waits until the operator has pressed and let go of CYCLE START with the
// machine running, and gives the controller the slot and the block at which to go on. CANCEL
// ends it at any step before the start command. Every end unloads the screen, which clears the
// restart states, the visual-restart pick and Gather.rep, unlocks the screens and restarts the
// poll timer.
//
// The steps run one at a time from the event loop: the two wait steps poll the controller at
// the poll interval (the poll timer stands still meanwhile), so the screens stay responsive
// and never two poll cycles run at once.
#include <array>

#include <QTimer>

#include "screens/restart_program.h"
#include "screens/screen.h"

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

    // Sends the rows of the restarted run, then writes Restart.tbx and, while the link is in
    // use, sends its TABLE line.
    void DownRestartProgram();
    // Starts the wait for cycle start ("VR(91)=3"); unless cancelled before it began.
    void GetGoing();

    bool Cancelled() const { return cancelled_; }
    RestartStep Step() const { return step_; }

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

    QTimer stepTimer_;
    RestartStep step_ = RestartStep::WriteProgram;
    bool cancelled_ = false;
    bool locked_ = false;
    bool rowsSent_ = false;   // rows went to the controller for this restart
    bool started_ = false;    // the start command went
    uint32_t armedAtRead_ = 0;  // the poll's status reads when "VR(91)=3" went
};

// Registers BlockStartForm and RestartForm.
void RegisterRestartScreens();

} // namespace cordalis::screens
