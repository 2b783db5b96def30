#pragma once
// The LASER screen: programmed, actual and override values of the feed rate and of the laser
// power and ten laser status values, refreshed by the poll while the screen is visible, and
// the buttons that step the feed and laser power overrides.
#include <array>
#include <cstdint>

#include "screens/machine_screens.h"

namespace cordalis::screens {

class LaserStatusForm : public MachineScreen {
    Q_OBJECT
public:
    LaserStatusForm();

    std::array<platform::Panel3D*, 2> StatusPanel{};
    std::array<platform::Frame3D*, 4> FeedFrame{};          // 0 the group, 1 to 3
    std::array<platform::TextBox*, 4> FeedBox{};            // 1 to 3
    platform::Label* FeedLabel = nullptr;
    std::array<platform::CommandButton*, 5> FeedButton{};   // 1 to 4
    std::array<platform::Frame3D*, 4> PowerFrame{};
    std::array<platform::TextBox*, 4> PowerBox{};
    platform::Label* PowerLabel = nullptr;
    std::array<platform::CommandButton*, 5> PowerButton{};
    platform::Frame3D* StatusFrame = nullptr;
    std::array<platform::Label*, 11> StatusLabel{};         // 1 to 10
    std::array<platform::Readout*, 11> StatusBox{};         // 1 to 10
    platform::CommandButton* ExitButton = nullptr;

    // The overrides the buttons step and send, taken when the screen opens.
    int16_t FeedSetting = 0;
    int16_t PowerOverride = 0;

protected:
    void Open() override;
    bool ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers) override;

private:
    // One group (feed or power): the group frame, PROGRAMMED, ACTUAL, OVERIDE (%) with its
    // four step buttons and its box, and the unit label.
    void BuildGroup(QWidget* body, int top, const char* name, const char* title, const char* unit, int firstKey,
                    std::array<platform::Frame3D*, 4>& frames, std::array<platform::TextBox*, 4>& boxes,
                    std::array<platform::CommandButton*, 5>& buttons, platform::Label*& unitLabel);
    void FeedButtonClick(int16_t index);
    void PowerButtonClick(int16_t index);
};

} // namespace cordalis::screens
