#pragma once
// The FILE HANDLING menu: five operations on part programs, three on program directories and
// the two entries of the program transfer. It does no file work itself: it records the chosen
// operation (FileOperation, DirectoryOperation) and opens the screen that carries it out. F6
// and the main window's sixth menu button open it.
#include <array>
#include <cstdint>

#include "screens/screen.h"
#include "system/hooks.h"

namespace cordalis::files {

// What the menu asks of the program transfer: whether a transfer port is configured. A role
// (system/hooks.h); until the transfer settings install it, there is none and SEND stays
// greyed out.
class FileHandleHooks {
public:
    virtual ~FileHandleHooks() = default;
    virtual bool CommsAvailable() const { return false; }
};

inline FileHandleHooks& FileHandleScreenHooks() { return sys::Hook<FileHandleHooks>(); }
// The file-handling hooks uninstalled (tests).
void ResetFileHandleScreenHooks();

// Registers "FileHandleForm", "FileForm" and "DirectoryForm" with the screen registry.
void RegisterFileScreens();

class FileHandleForm : public screens::Screen {
    Q_OBJECT
public:
    FileHandleForm();

    std::array<platform::Panel3D*, 2> FilePanel{};
    platform::Frame3D* ProgramFrame = nullptr;
    platform::Frame3D* DirectoryFrame = nullptr;
    platform::Frame3D* CommsFrame = nullptr;
    // Elements 1 to 5, 1 to 3 and 1 to 2; element 0 is not used.
    std::array<platform::CommandButton*, 6> ProgramButton{};
    std::array<platform::CommandButton*, 4> DirectoryButton{};
    std::array<platform::CommandButton*, 3> CommsButton{};
    platform::CommandButton* ExitButton = nullptr;

    void ProgramButton_Click(int16_t index);
    void DirectoryButton_Click(int16_t index);
    void CommsButton_Click(int16_t index);
    void ExitButton_Click();

protected:
    void Open() override;
    bool ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers) override;
};

// What a closing operation screen does: when the menu is showing it becomes the working
// screen again and its EXIT button takes the focus.
void ReturnToFileHandleMenu();

} // namespace cordalis::files
