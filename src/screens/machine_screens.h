#pragma once
// The machine screens as one family: the machine menu (MachineForm), load position
// (LoadForm), move (MoveForm), X Y jog (XYJogForm) and laser status (LaserStatusForm), and
// what they share: the machine state that refuses a motion, the refusal box, sending a list
// of command lines, and the clickable read-outs that open the number pad.
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/controls.h"
#include "screens/machine_commands.h"
#include "screens/screen.h"

namespace cordalis::screens {

// The skeleton of the machine screens: a fixed-size screen at its place, its title panel across
// the top and its body below.
class MachineScreen : public Screen {
    Q_OBJECT
public:
    MachineScreen(const std::string& name, const std::string& panelArray, const std::string& title, QRect place);

protected:
    static constexpr int TitleHeight = 34;
    std::array<platform::Panel3D*, 2> Panels{};
    QWidget* Body() const { return Panels[1]; }
};

// Registers the five screens under their names, so that the hot keys, the main window's menu
// and the machine menu open them.
void RegisterMachineScreens();

// The machine state of the latest poll tick.
MachineStateFlags CurrentMachineState();
// Refuses the motion when the machine state forbids it: the box (OK, warning picture) with its
// answer kept in WarningAnswer. True when refused.
bool RefuseMotion(Motion motion);
// Gives the control the focus when it can take it (enabled and showing).
void FocusIfShowing(QWidget* control);
// Sends each line with Download, in order.
void SendLines(const std::vector<std::string>& lines);

// Runs `action` when the left mouse button is released over the widget (a label that acts as
// a button).
void OnClick(QWidget* widget, std::function<void()> action);

// "Name(index)", the object name of an element of a control array.
std::string IndexedName(const char* name, int index);

// The number pad over a value box (arithmetic keys, the box's text as the initial text); the
// box then shows the value at full precision, or keeps its value (after a beep) when the value
// cannot be written plainly as a single. The new text, or nothing when the box kept its value.
std::optional<std::string> EditValueBox(platform::Readout* box);
// Sends the lines; a beep and nothing sent when they could not be made.
void SendOrBeep(const std::optional<std::vector<std::string>>& lines);

} // namespace cordalis::screens
