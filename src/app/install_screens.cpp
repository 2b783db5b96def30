/*
 * Ties the screens and the transfer side to the rest of the system through screen factories
 * registered by name and small adapter objects behind hook interfaces. A request made through a
 * hook lands in an adapter, which passes it to a sys or files function or, for a button, looks up
 * the main window at that moment. The adapters hold no data of their own and live in one static
 * object, so the addresses handed over by InstallScreens still hold when UninstallScreens gives
 * back the same ones.
 */
#include "app/install_screens.h"

#include "files/file_handle_form.h"
#include "files/program_form.h"
#include "files/program_receive.h"
#include "files/receive_port.h"
#include "files/send_form.h"
#include "plot/plot_drawing.h"
#include "screens/front_end.h"
#include "screens/global_keys.h"
#include "screens/graphics_window.h"
#include "screens/machine_screens.h"
#include "files/restart_form.h"
#include "screens/screen_registry.h"
#include "screens/screen_services_impl.h"
#include "screens/shutdown_form.h"
#include "screens/splash_form.h"
#include "screens/status_screens.h"
#include "system/comms_settings.h"
#include "system/qt/machine_displays.h"
#include "system/qt/shutdown.h"
#include "system/qt/table_streaming.h"

namespace cordalis::app {

using namespace screens;

namespace {

// The screens' and the transfer side's part of the orderly end.
class ScreensShutdownHooks : public sys::ShutdownHooks {
public:
    // The files:: prefix is needed: without it the member would find its own name first and call
    // itself without end.
    void CloseReceivePort() override { files::CloseReceivePort(); }
    void CloseReceiveFile() override { files::CloseReceiveFile(); }
    std::string ReceiveTempPath() const override { return files::Receive().ReceiveTempPath; }
    void UnloadMainWindow() override
    {
        // Nothing is unloaded when the main window does not exist or is hidden.
        if (FrontEnd* main = MainWindow(); main && main->isVisible()) main->Unload();
    }
};

// The pointer to member lets one function serve both check boxes. Without a main window the result
// is 0, the same value the plot hooks write for an unticked box.
int16_t ButtonValue(platform::CommandButton* FrontEnd::*button)
{
    FrontEnd* main = MainWindow();
    return main ? (main->*button)->Value() : int16_t{0};
}

// Setting the value runs the check box's click handler.
void SetButtonValue(platform::CommandButton* FrontEnd::*button, int16_t value)
{
    // Without a main window the value is dropped, not kept for a window made later.
    if (FrontEnd* main = MainWindow()) (main->*button)->SetValue(value);
}

// The main window's answers to the keys: SHOW LIMITS, SHOW KERF and the slot switch.
class FrontEndKeyHooks : public MainWindowKeyHooks {
public:
    int16_t LimitsButtonValue() const override { return ButtonValue(&FrontEnd::LimitsButton); }
    void SetLimitsButtonValue(int16_t value) override { SetButtonValue(&FrontEnd::LimitsButton, value); }
    int16_t KerfButtonValue() const override { return ButtonValue(&FrontEnd::KerfButton); }
    void SetKerfButtonValue(int16_t value) override { SetButtonValue(&FrontEnd::KerfButton, value); }
    void SelectActiveSlot(int16_t slot) override { sys::SelectActiveSlot(slot); }
};

// What the main window and the displays do for the plot.
class FrontEndPlotHooks : public plot::PlotHooks {
public:
    void ClearCycleTime() override { sys::Displays().CycleTime = 0.0f; }
    // This goes through SetButtonValue, so a change made by the plot runs the click handler too.
    void SetLimitsButton(bool ticked) override { SetButtonValue(&FrontEnd::LimitsButton, ticked ? 1 : 0); }
    void SetKerfButton(bool ticked) override { SetButtonValue(&FrontEnd::KerfButton, ticked ? 1 : 0); }
};

// The file handling menu offers SEND while the transfer port's settings allow it.
class TransferFileHandleHooks : public files::FileHandleHooks {
public:
    // Read afresh at each call, so a later change of the settings shows without installing the
    // hook again.
    bool CommsAvailable() const override { return sys::Comms().CommsAvailable; }
};

struct InstallState {
    ScreensShutdownHooks shutdownHooks;
    TransferFileHandleHooks fileHandleHooks;
    FrontEndKeyHooks keyHooks;
    FrontEndPlotHooks plotHooks;
};

InstallState g_install;

} // namespace

void InstallScreens()
{
    InstallScreenServices();

    // Each factory makes a new screen only when it is called; nothing is built here.
    RegisterScreen("FrontEnd", [] { return new FrontEnd; });
    RegisterScreen("SplashForm", [] { return new SplashForm; });
    RegisterScreen("ShutdownForm", [] { return new ShutdownForm; });
    files::RegisterProgramScreens();
    RegisterStatusScreens();
    RegisterMachineScreens();
    RegisterRestartScreens();
    files::RegisterFileScreens();
    files::RegisterSendScreen();

    // Each adapter is installed under its interface type, not its own class. UninstallScreens
    // names the same interface and address, so a hook added here needs its counterpart there.
    sys::InstallHook<files::FileHandleHooks>(&g_install.fileHandleHooks);
    sys::InstallHook<MainWindowKeyHooks>(&g_install.keyHooks);
    sys::InstallHook<plot::PlotHooks>(&g_install.plotHooks);
    InstallGraphics();
    sys::InstallHook<sys::ShutdownHooks>(&g_install.shutdownHooks);
}

void UninstallScreens()
{
    UninstallScreenServices();
    UninstallGraphics();
    ResetScreenRegistry();
    sys::UninstallHook<files::FileHandleHooks>(&g_install.fileHandleHooks);
    sys::UninstallHook<MainWindowKeyHooks>(&g_install.keyHooks);
    sys::UninstallHook<plot::PlotHooks>(&g_install.plotHooks);
    sys::UninstallHook<sys::ShutdownHooks>(&g_install.shutdownHooks);
}

} // namespace cordalis::app
