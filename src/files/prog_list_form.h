#pragma once
// PROGRAMS (ProgListForm): the program directories and the programs of the chosen directory
// in two sorted lists, a viewer for a program's text, and OK, which makes the chosen
// directory the program directory and shows it and the program selected on the program
// screen. Nothing is loaded here.
#include <array>

#include "files/list_controls.h"
#include "files/program_choice_screen.h"

namespace cordalis::files {

class ProgListForm : public ProgramChoiceScreen {
    Q_OBJECT
public:
    ProgListForm();

    std::array<platform::Panel3D*, 2> ProgramPanel{};
    platform::Panel3D* ListsFrame = nullptr;
    platform::Label* ProgramLabel = nullptr;
    ListBox* ProgramList = nullptr;
    platform::Label* DirectoryLabel = nullptr;
    ListBox* DirectoryList = nullptr;

    void OkButton_Click() override;
    void ViewButton_Click() override;
    void DirectoryList_Click();
    void ProgramList_DblClick();

protected:
    void Open() override;
    void FocusList(ListFocus focus) override;
    bool ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers) override;

private:
    // The checks of OK and VIEW; false after a refusal.
    bool CheckChoice();
    void FocusIfShowing(QWidget* control);
};

} // namespace cordalis::files
