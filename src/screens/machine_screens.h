#pragma once
// The machine screens as one family: the machine menu (MachineForm), load position
// (LoadForm), move (MoveForm), X Y jog (XYJogForm) and laser status (LaserStatusForm), and
// what they share: the machine state that refuses a motion, the refusal box, sending a list
// of command lines, and the clickable read-outs that open the number pad.
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "screens/machine_commands.h"

namespace cordalis::screens {

// Registers the five screens under their names, so that the hot keys, the main window's menu
// and the machine menu open them.
void RegisterMachineScreens();

// The machine state of the latest poll tick.
MachineStateFlags CurrentMachineState();
// Refuses the motion when the machine state forbids it: the box (OK, warning picture) with its
// answer kept in WarningAnswer. True when refused.
bool RefuseMotion(Motion motion);
// Sends each line with Download, in order.
void SendLines(const std::vector<std::string>& lines);

// Runs `action` when the left mouse button is released over the widget (a label that acts as
// a button).
void OnClick(QWidget* widget, std::function<void()> action);

// The number pad over a value box: its text as the initial text, arithmetic keys. The value
// typed when it can be written plainly as a single; nothing (after a beep) when it cannot,
// and the box keeps its value.
std::optional<double> AskPlainNumber(const std::string& shownText);

} // namespace cordalis::screens
