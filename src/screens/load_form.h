#pragma once
// The LOAD POSITION screen: the controller's two load positions (X and Y of position 1 in
// VR(86), VR(87), of position 2 in VR(88), VR(89)), edited on the number pad and sent with a
// go to either position.
#include <array>
#include <cstdint>

#include "screens/machine_screens.h"

namespace cordalis::screens {

class LoadForm : public MachineScreen {
    Q_OBJECT
public:
    LoadForm();

    std::array<platform::Panel3D*, 2> LoadPanel{};
    std::array<platform::CommandButton*, 3> LoadButton{};   // 1 "A", 2 "B"
    std::array<platform::Label*, 5> LoadLabel{};            // 1 to 4
    std::array<platform::Readout*, 5> LoadBox{};            // 1 to 4: X1, Y1, X2, Y2
    platform::CommandButton* ExitButton = nullptr;

    // X1, Y1, X2, Y2; LoadPos[n - 1] belongs to LoadBox(n).
    std::array<float, 4> LoadPos{};

    // The clicks, as the keys and the mouse run them.
    void LoadBoxClick(int16_t index);
    void LoadButtonClick(int16_t index);

protected:
    void Open() override;
    bool ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers) override;
};

} // namespace cordalis::screens
