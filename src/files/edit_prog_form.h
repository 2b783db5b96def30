#pragma once
// PROGRAM EDIT (EditProgForm): a text file edited line by line with the key pad. The program
// screen's EDIT opens it on a part program, the file handling menu's SETUP on the transfer
// settings; both hand it the title and the path (Handover()). OK writes the lines back over
// the file; a failed write leaves the file as it was and the edits on the screen.
#include <array>

#include "files/line_editing.h"
#include "files/list_controls.h"
#include "screens/screen.h"

namespace cordalis::files {

class EditProgForm : public screens::Screen {
    Q_OBJECT
public:
    EditProgForm();

    std::array<platform::Panel3D*, 2> EditProgPanel{};
    ListBox* ProgList = nullptr;
    // Elements 1 INSERT, 2 EDIT, 3 DELETE; element 0 is not used.
    std::array<platform::CommandButton*, 4> EditButton{};
    // Elements 1 HOME, 2 PAGE UP, 3 PAGE DOWN, 4 END; element 0 is not used.
    std::array<platform::CommandButton*, 5> PageButton{};
    platform::CommandButton* OkButton = nullptr;
    platform::CommandButton* ExitButton = nullptr;
    platform::Label* ProgLabel = nullptr;

    const LineEditing& Editing() const { return editing_; }

    void EditButton_Click(int index);
    void PageButton_Click(int index);
    void OkButton_Click();

protected:
    void Open() override;
    void Closing() override;
    bool ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers) override;

private:
    // The list takes the model's lines (when they changed), top row and selection.
    void ShowLines(bool linesChanged);
    void FocusList();

    LineEditing editing_;
};

// Registers EditProgForm with the screen registry.
void RegisterEditProgScreen();

} // namespace cordalis::files
