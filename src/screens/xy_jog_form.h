#pragma once
// The X Y JOG screen: moves X and Y by hand with the arrow keys or the four jog buttons,
// continuously while a key or button is held or by a fixed step, at one of seven speeds.
//
// A jog never runs on by itself: besides the release of its key or button, losing the focus,
// a modal box opening over the screen and closing the screen all stop a jog that is held.
#include <array>
#include <cstdint>

#include "screens/machine_screens.h"

class QButtonGroup;

namespace cordalis::screens {

class XYJogForm : public MachineScreen {
    Q_OBJECT
public:
    XYJogForm();

    std::array<platform::Panel3D*, 3> JogPanel{};            // 0 title, 1 body, 2 direction labels
    platform::Panel3D* PositionBox = nullptr;
    std::array<platform::Label*, 3> PositionLabel{};         // 0 heading, 1 X, 2 Y
    std::array<platform::TextBox*, 3> PositionText{};        // 1 and 2
    std::array<platform::CommandButton*, 5> JogButton{};     // 1 right, 2 up, 3 left, 4 down
    std::array<platform::Label*, 5> JogLabel{};              // 1 to 4
    platform::Frame3D* DistanceFrame = nullptr;
    platform::Label* DistanceLabel = nullptr;
    std::array<platform::CommandButton*, 8> DistanceOption{};   // 1 to 7, option buttons
    platform::Frame3D* SpeedFrame = nullptr;
    platform::Label* SpeedLabel = nullptr;
    std::array<platform::CommandButton*, 8> SpeedOption{};      // 1 to 7, option buttons
    platform::CommandButton* ExitButton = nullptr;

    // The speed that counts as 100 %, taken when the screen opens.
    double SpeedLimit = 0.0;
    // A jog command went out and its stop has not.
    bool JogHeld() const { return jogHeld_; }

protected:
    void SetColours() override;
    void Open() override;
    void Closing() override;
    bool ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers) override;
    bool FormKeyUp(int16_t keyCode, Qt::KeyboardModifiers modifiers) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartJog(int16_t arrowKey);
    void StopJog();
    void StopHeldJog();
    // Selects an option that is not selected (which runs its click); with `always`, an option
    // that is already selected runs its click too.
    void SelectDistance(int16_t option, bool always = false);
    void SelectSpeed(int16_t option, bool always = false);
    void DistanceOptionClick(int16_t option);
    void SpeedOptionClick(int16_t option);

    QButtonGroup* distanceGroup_ = nullptr;
    QButtonGroup* speedGroup_ = nullptr;
    bool jogHeld_ = false;
};

} // namespace cordalis::screens
