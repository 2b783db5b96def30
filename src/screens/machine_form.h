#pragma once
// The MACHINE screen: references the axes, steps the feed override, switches the rollers and
// opens the load position, move and jog screens. While it is visible the poll refreshes its
// feed override box and its ROLLERS tick.
#include <array>
#include <cstdint>

#include "screens/machine_screens.h"

namespace cordalis::screens {

class MachineForm : public MachineScreen {
    Q_OBJECT
public:
    MachineForm();

    // Controls, arrays indexed as the screen numbers them (unused elements nullptr).
    std::array<platform::Panel3D*, 2> MachinePanel{};
    std::array<platform::CommandButton*, 4> ReferenceButton{};   // 0 ALL, 1 X, 2 Y, 3 Z
    platform::CommandButton* RollerButton = nullptr;             // check box drawn as a button
    platform::Frame3D* FeedFrame = nullptr;
    std::array<platform::CommandButton*, 5> FeedButton{};        // 1 to 4
    platform::TextBox* FeedBox = nullptr;
    std::array<platform::CommandButton*, 4> MachineButton{};     // 1 LOAD, 2 MOVE, 3 JOG
    platform::CommandButton* ExitButton = nullptr;

    // The feed override the buttons step and send, taken from the controller's when the
    // screen opens.
    int16_t FeedSetting = 0;

protected:
    void SetColours() override;
    void Open() override;
    bool ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers) override;

private:
    void ReferenceButtonClick(int16_t index);
    void FeedButtonClick(int16_t index);
    void RollerButtonClick();
    void MachineButtonClick(int16_t index);
};

} // namespace cordalis::screens
