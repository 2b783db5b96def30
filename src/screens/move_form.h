#pragma once
// The MOVE screen: a target for X, Y and the third axis entered on the number pad and sent
// with one move command.
#include <array>
#include <cstdint>

#include "screens/machine_screens.h"

namespace cordalis::screens {

class MoveForm : public MachineScreen {
    Q_OBJECT
public:
    MoveForm();

    std::array<platform::Panel3D*, 2> MovePanel{};
    std::array<platform::Label*, 4> MoveLabel{};     // 1 to 3
    std::array<platform::Readout*, 4> MoveBox{};     // 1 to 3: X, Y, third axis
    platform::CommandButton* MoveButton = nullptr;
    platform::CommandButton* ExitButton = nullptr;

    // The target as last sent, read from the boxes when MOVE is pressed.
    float MoveX = 0.0f;
    float MoveY = 0.0f;
    float MoveZ = 0.0f;

    void MoveBoxClick(int16_t index);
    void MoveButtonClick();

protected:
    void Open() override;
    bool ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers) override;
};

} // namespace cordalis::screens
