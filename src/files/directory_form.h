#pragma once
// The directory operations screen: CREATE, DELETE or RENAME of a program directory under
// DataRoot, laid out when it loads for the operation the file handling menu chose
// (DirectoryOperation). Its OK carries out the operation it was laid out for.
#include <array>
#include <cstdint>

#include "files/list_controls.h"
#include "screens/screen.h"

namespace cordalis::files {

class DirectoryForm : public screens::Screen {
    Q_OBJECT
public:
    DirectoryForm();

    // The operation the screen was laid out for (0 when DirectoryOperation named none).
    int16_t Operation() const { return operation_; }

    std::array<platform::Panel3D*, 2> DirectoryPanel{};
    platform::Frame3D* ListFrame = nullptr;
    platform::Label* ListLabel = nullptr;
    DropDownList* DirectoryList = nullptr;
    platform::Frame3D* BoxFrame = nullptr;
    platform::Label* BoxLabel = nullptr;
    platform::Readout* DirectoryBox = nullptr;
    platform::Frame3D* ButtonFrame = nullptr;
    platform::CommandButton* OkButton = nullptr;
    platform::CommandButton* ExitButton = nullptr;

    void DirectoryList_Click();
    void DirectoryBox_Click();
    void OkButton_Click();
    void ExitButton_Click();

protected:
    void FormLoad() override;
    void Open() override;
    void Closing() override;
    bool ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayOut();

    int16_t operation_ = 0;
};

} // namespace cordalis::files
