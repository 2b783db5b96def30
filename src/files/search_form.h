#pragma once
// SEARCH (SearchForm): the programs whose directory and name contain the texts the program
// screen handed over, shown as pairs in two linked lists (programs on the left, their
// directories on the right) that one scroll bar moves together. VIEW shows a program's text;
// OK hands the chosen pair back to the program screen. The search runs once, when the screen
// loads; when nothing matches the screen says so and closes by itself.
#include <QLabel>
#include <QScrollBar>

#include <array>

#include "files/list_controls.h"
#include "files/program_choice_screen.h"

namespace cordalis::files {

class SearchForm : public ProgramChoiceScreen {
    Q_OBJECT
public:
    SearchForm();

    std::array<platform::Panel3D*, 2> SearchPanel{};
    platform::Panel3D* SearchFrame = nullptr;
    platform::Label* ProgramLabel = nullptr;
    platform::Label* DirectoryLabel = nullptr;
    // Elements 1 (programs) and 2 (their directories); element 0 is not used.
    std::array<ListBox*, 3> SearchList{};
    QScrollBar* SearchBar = nullptr;
    QLabel* SearchLabel = nullptr;

    // Set while the screen positions the bar and the selections itself.
    bool SearchListsBusy = false;
    bool NoMatchesFound = false;

    void OkButton_Click() override;
    void ViewButton_Click() override;
    void ExitButton_Click() override;
    // A row chosen in either list selects the same row of the other.
    void SearchList_Click(int index);
    void SearchList_DblClick(int index);
    void SearchBar_Change();

protected:
    void FormLoad() override;
    void SetColours() override;
    void Open() override;
    void FocusList(ListFocus focus) override;
};

} // namespace cordalis::files
