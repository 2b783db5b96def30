#pragma once
// What the screens give the rest of the system, installed once at start-up (after the
// application object exists, before Main):
// - the screen services for the GUI-free code;
// - the screens opened by name: the main window "FrontEnd", "SplashForm" and "ShutdownForm";
// - the key hooks that the main window answers: the values of SHOW LIMITS and SHOW KERF, and
//   the program-slot switch (SelectActiveSlot) for F10 and F11;
// - the plot's hooks into the main window (its two check boxes) and into the displays (the
//   cycle time back to 0 when a plot is redrawn);
// - the orderly end's unloading of the main window.
// Hooks owned elsewhere (the graphics modes, the transfer port) are left as they are.
#include <string>

#include "system/qt/shutdown.h"

namespace cordalis::screens {

// The screens' and the transfer side's part of the orderly end.
class ScreensShutdownHooks : public sys::ShutdownHooks {
public:
    void CloseReceivePort() override;
    void CloseReceiveFile() override;
    std::string ReceiveTempPath() const override;
    void UnloadMainWindow() override;
};

void InstallScreens();
// Everything InstallScreens installed back to nothing (tests).
void UninstallScreens();

// Start-up's two screens, as the start-up hooks show them.
void ShowSplashScreen();
void ShowMainWindow();

} // namespace cordalis::screens
