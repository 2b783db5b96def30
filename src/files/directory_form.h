#pragma once
// The directory operations screen: CREATE, DELETE or RENAME of a program directory under
// DataRoot, laid out when it loads for the operation the file handling menu chose
// (DirectoryOperation). Its OK carries out the operation it was laid out for.
#include <array>
#include <cstdint>

#include "files/list_controls.h"
#include "files/operation_screen.h"

namespace cordalis::files {

class DirectoryForm : public OperationScreen {
    Q_OBJECT
public:
    DirectoryForm();

    std::array<platform::Panel3D*, 2> DirectoryPanel{};
    platform::Frame3D* ListFrame = nullptr;
    platform::Label* ListLabel = nullptr;
    DropDownList* DirectoryList = nullptr;
    platform::Frame3D* BoxFrame = nullptr;
    platform::Label* BoxLabel = nullptr;
    platform::Readout* DirectoryBox = nullptr;

    void DirectoryList_Click();
    void DirectoryBox_Click() { AskName(); }
    void OkButton_Click() override;

protected:
    void FormLoad() override;
    void Open() override;
    bool ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers) override;

private:
    void LayOut();
};

} // namespace cordalis::files
