#pragma once
// RS232 COMMS - SEND PROGRAM: the operator picks a program directory and one or more
// programs, presses OK, and they go out one after another over the transfer port
// (ProgramSender). The receive port is closed while the screen is loaded, and the screen
// will not close while a send runs. The file handling menu's SEND opens it.
#include <QProgressBar>

#include <array>

#include "files/list_controls.h"
#include "files/program_send.h"
#include "screens/screen.h"

namespace cordalis::files {

// Registers "SendForm" with the screen registry.
void RegisterSendScreen();

class SendForm : public screens::Screen {
    Q_OBJECT
public:
    SendForm();

    std::array<platform::Panel3D*, 2> SendPanel{};
    platform::Frame3D* ListFrame = nullptr;
    platform::Label* FileLabel = nullptr;
    MultiListBox* FileList = nullptr;
    platform::Label* DirectoryLabel = nullptr;
    DropDownList* DirectoryList = nullptr;
    platform::CommandButton* OkButton = nullptr;
    platform::CommandButton* ExitButton = nullptr;
    platform::Frame3D* SendFrame = nullptr;
    platform::Label* SendLabel = nullptr;
    QProgressBar* FloodBar = nullptr;
    platform::CommandButton* ForceButton = nullptr;
    platform::CommandButton* AbortButton = nullptr;
    ProgramSender SComm;

    void OkButton_Click();
    void ExitButton_Click();
    void ForceButton_Click();
    void AbortButton_Click();
    void DirectoryList_Click();

protected:
    void FormLoad() override;
    void SetColours() override;
    void Open() override;
    void Closing() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowListView();
    void ShowSendView();
};

} // namespace cordalis::files
