#pragma once
// The program file operations screen: DELETE, RENAME, COPY AS, MOVE TO and COPY TO of part
// programs, laid out when it loads for the operation the file handling menu chose
// (FileOperation). Its OK carries out the operation it was laid out for.
#include <array>
#include <cstdint>

#include "files/list_controls.h"
#include "files/operation_screen.h"

namespace cordalis::files {

class FileForm : public OperationScreen {
    Q_OBJECT
public:
    FileForm();

    std::array<platform::Panel3D*, 2> FilePanel{};
    platform::Frame3D* ListFrame = nullptr;
    platform::Label* ListLabel = nullptr;
    ListBox* FileList1 = nullptr;        // FileList(1): single choice (RENAME, COPY AS)
    MultiListBox* FileList2 = nullptr;   // FileList(2): multiple choice (DELETE, MOVE TO, COPY TO)
    // Elements 1 (source) and 2 (destination); element 0 is not used.
    std::array<platform::Frame3D*, 3> DirListFrame{};
    std::array<platform::Label*, 3> DirListLabel{};
    std::array<DropDownList*, 3> DirectoryList{};
    platform::Frame3D* BoxFrame = nullptr;
    platform::Label* BoxLabel = nullptr;
    platform::Readout* FileBox = nullptr;
    platform::TextBox* BoxTab = nullptr;

    void DirectoryList1_Click();
    void FileList1_Click();
    void FileBox_Click() { AskName(); }
    void OkButton_Click() override;

protected:
    void FormLoad() override;
    void SetColours() override;
    void Open() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayOut();
    void FocusProgramList();

    bool FormLoading = false;
};

} // namespace cordalis::files
