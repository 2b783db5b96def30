#pragma once
// The STATUS screen and the displays it opens: the position and auxiliary displays and the
// running-program view; beside them the KEYPAD screen of the user keys. The MESSAGES screen is
// registered here too.
#include <array>

#include "screens/screen.h"

class QButtonGroup;

namespace cordalis::screens {

// STATUS: block skip 1 and 2 (VR(92), VR(93)) and the buttons of the status displays.
class StatusMenuForm : public Screen {
    Q_OBJECT
public:
    StatusMenuForm();

    std::array<platform::Panel3D*, 2> DisplayPanel{};
    platform::Frame3D* MachineFrame = nullptr;
    platform::Frame3D* ProgramFrame = nullptr;
    std::array<platform::CommandButton*, 3> MachineButton{};   // 1 and 2
    std::array<platform::CommandButton*, 3> SkipButton{};      // 1 and 2, check boxes
    std::array<platform::CommandButton*, 4> ProgramButton{};   // 1 to 3
    platform::CommandButton* ExitButton = nullptr;
    std::array<bool, 3> BlockSkip{};

protected:
    void Open() override;
    bool ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers) override;

private:
    void SkipButton_Click(int index);
    void OpenDisplay(const char* name);
    bool skipClickGuard_ = false;
};

// POSITION (XYPositionForm) and AUXILLARY (AuxPositionForm): the X and Y (or A and B) values of
// the quantity chosen with the four option buttons. The poll cycle fills the POSITION display.
class PositionForm : public Screen {
    Q_OBJECT
public:
    explicit PositionForm(bool auxiliary);

    std::array<platform::Panel3D*, 2> PositionPanel{};
    std::array<platform::CommandButton*, 4> PositionButton{};   // 0 to 3, option buttons
    QWidget* PositionBox = nullptr;
    std::array<platform::Label*, 4> PositionLabel{};      // 0 the quantity, 1 to 3 the axes
    std::array<platform::TextBox*, 4> PositionText{};     // 1 to 3 (1 and 2 on the auxiliary display)
    platform::CommandButton* ExitButton = nullptr;

protected:
    void SetColours() override;
    void Open() override;
    bool ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers) override;

private:
    void PositionButton_Click(int index);
    void FocusPositionBox();
    bool auxiliary_;
    QButtonGroup* options_ = nullptr;
};

// PROGRAM view: 18 lines of the active slot's program around the executing block.
class ViewProgForm : public Screen {
    Q_OBJECT
public:
    ViewProgForm();

    std::array<platform::Panel3D*, 2> ViewProgPanel{};
    QWidget* ViewProgBox = nullptr;
    std::array<platform::TextBox*, 19> ViewProg{};   // 1 to 18
    platform::CommandButton* ExitButton = nullptr;

protected:
    void SetColours() override;
    void Open() override;
    bool ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers) override;
};

// KEYPAD: the 16 user keys of Keypad.cfg.
class UserForm : public Screen {
    Q_OBJECT
public:
    UserForm();

    std::array<platform::Panel3D*, 2> UserPanel{};
    std::array<platform::CommandButton*, 17> UserButton{};   // 1 to 16, momentary keys
    std::array<platform::CommandButton*, 17> UserCheck{};    // 1 to 16, latching keys
    platform::CommandButton* ExitButton = nullptr;

    // Rebuilds the key table from Keypad.cfg and the controller and sets up the 32 key
    // controls; a file that is missing or holds records that cannot be used is reported.
    void LoadKeypad();
    void RefreshUserKey(int16_t key);
    void ClearUserKey(int16_t key);

protected:
    void Open() override;
    bool ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers) override;

private:
    void UserButton_Click(int16_t key);
    void UserCheck_Click(int16_t key);
    // Sets a check box's tick from code; its click handler sees the table busy.
    void SetTick(int16_t key, bool ticked);
};

// Registers the status menu, position, program view, keypad and message screens.
void RegisterStatusScreens();

} // namespace cordalis::screens
