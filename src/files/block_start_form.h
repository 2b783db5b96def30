#pragma once
// BLOCK RESTART: the lines of the program in the active slot, from which the operator chooses
// the line at which to restart it. SELECT gathers the program's modal state at that line and
// at the line after it and hands over to the restart screen.
#include <array>

#include "screens/screen.h"

namespace cordalis::files {
class ListBox;
}

namespace cordalis::screens {

class BlockStartForm : public Screen {
    Q_OBJECT
public:
    BlockStartForm();

    std::array<platform::Panel3D*, 2> BlockStartPanel{};
    files::ListBox* BlockList = nullptr;   // one entry per program line; item data its record
    platform::CommandButton* SelectButton = nullptr;
    std::array<platform::CommandButton*, 3> PageButton{};   // 1 PAGE UP, 2 PAGE DOWN
    platform::CommandButton* ExitButton = nullptr;

    // The entry at the top of the list's view.
    int TopIndex() const;
    // The record number an entry carries.
    int16_t ItemData(int index) const;

protected:
    void Open() override;
    void Closing() override;

private:
    void PageButton_Click(int index);
    void SelectButton_Click();
    void FocusList();
};

// Lines to the page of the list.
inline constexpr int BlockListPage = 20;

} // namespace cordalis::screens
