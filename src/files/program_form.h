#pragma once
// The PROGRAM screen: the operator names a program directory and a part program for the
// active program slot, then loads it (SELECT), edits it (EDIT), searches for it (SEARCH),
// picks it from lists (LISTS), or restarts the program already in the slot (BLOCK RESTART,
// VISUAL RESTART). F1 and the main window's first menu button open it.
//
// Names cannot be typed into the two combo boxes: they come from their lists or from the key
// pad (the buttons beside them, or the keys P and D). The screens it leads to are opened by
// name through the screen registry.
#include <QAbstractButton>

#include <array>
#include <cstdint>

#include "files/list_controls.h"
#include "screens/front_end.h"
#include "screens/screen.h"
#include "system/hooks.h"

class QLabel;

namespace cordalis::files {

// What VISUAL RESTART asks of the main window's graphics (screens/front_end.h).
using screens::ProgramScreenHooks;

// The program screen's hooks uninstalled (tests).
void ResetProgramScreen();

// Registers "ProgramForm" with the screen registry, so that F1 and the main window open it.
void RegisterProgramScreens();
// A child screen of the program screen closing: when the program screen is open with its
// program list showing, it is the working screen again and the list takes the focus.
void ReturnToProgramScreen();

// The small button beside a combo box that opens the key pad: a picture of a key pad, no
// caption, its own colours.
class PadPictureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PadPictureButton(QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ProgramForm : public screens::Screen {
    Q_OBJECT
public:
    ProgramForm();

    std::array<platform::Panel3D*, 2> ProgramPanel{};
    platform::Label* ProgramLabel = nullptr;
    ComboBox* ProgramCombo = nullptr;
    platform::Label* DirectoryLabel = nullptr;
    ComboBox* DirectoryCombo = nullptr;
    // Elements 1 (program name) and 2 (directory); element 0 is not used.
    std::array<PadPictureButton*, 3> PadButton{};
    platform::CommandButton* ListsButton = nullptr;
    platform::CommandButton* SearchButton = nullptr;
    platform::CommandButton* SelectButton = nullptr;
    platform::CommandButton* EditButton = nullptr;
    // Elements 1 (BLOCK RESTART) and 2 (VISUAL RESTART); element 0 is not used.
    std::array<platform::CommandButton*, 3> RestartButton{};
    platform::CommandButton* ExitButton = nullptr;

    // The buttons' actions; the letter keys run them also while a button is disabled.
    void SelectButton_Click();
    void EditButton_Click();
    void SearchButton_Click();
    void ListsButton_Click();
    void RestartButton_Click(int16_t index);
    void PadButton_Click(int16_t index);
    void ExitButton_Click();
    // A directory chosen from DirectoryCombo (by the operator, or selected from code).
    void DirectoryCombo_Click();
    // Fills the directory list again and the program list of the directory it then shows.
    void RefreshLists();

protected:
    void Open() override;
    bool ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Set while the directory click selects the program directory's entry from code, so
    // that the click this raises cannot select again.
    bool reselecting_ = false;
};

} // namespace cordalis::files
