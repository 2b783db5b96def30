/*
 * Registers the screens by name and ties the main window's controls to the keys, the plot and the
 * orderly end. The callbacks look up the main window when they are called, not when they are
 * installed, so InstallScreens can run before the window exists. It has to run before
 * ShowSplashScreen or ShowMainWindow, which open their screens by the registered names.
 * UninstallScreens takes the connections out again.
 */
#include "screens/install_screens.h"

#include "files/file_handle_form.h"
#include "files/program_form.h"
#include "plot/plot_drawing.h"
#include "screens/front_end.h"
#include "screens/global_keys.h"
#include "screens/graphics_window.h"
#include "screens/machine_screens.h"
#include "screens/restart_form.h"
#include "screens/screen_registry.h"
#include "screens/screen_services_impl.h"
#include "screens/shutdown_form.h"
#include "screens/splash_form.h"
#include "screens/status_screens.h"
#include "system/qt/machine_displays.h"
#include "system/qt/table_streaming.h"

namespace cordalis::screens {

namespace {

// Kept in static storage because sys::Shutdown() holds a plain pointer to the hooks inside.
struct InstallState {
    ScreensShutdownHooks shutdownHooks;
};

InstallState g_install;

// The pointer to member chooses the control, so one function serves both check boxes:
// &FrontEnd::KerfButton reads main->KerfButton. With no window loaded the result is 0, the value
// of a clear box.
int16_t ButtonValue(platform::CommandButton* FrontEnd::*button)
{
    FrontEnd* main = MainWindow();
    return main ? (main->*button)->Value() : int16_t{0};
}

// Setting the value runs the check box's click handler.
void SetButtonValue(platform::CommandButton* FrontEnd::*button, int16_t value)
{
    if (FrontEnd* main = MainWindow()) (main->*button)->SetValue(value);
}

} // namespace

void ScreensShutdownHooks::UnloadMainWindow()
{
    // A window that is loaded but hidden is left alone; the null test has to come first.
    if (FrontEnd* main = MainWindow(); main && main->isVisible()) main->Unload();
}

void InstallScreens()
{
    InstallScreenServices();

    // What is registered is a way to make the screen, not a finished one.
    RegisterScreen("FrontEnd", [] { return new FrontEnd; });
    RegisterScreen("SplashForm", [] { return new SplashForm; });
    RegisterScreen("ShutdownForm", [] { return new ShutdownForm; });
    files::RegisterProgramScreens();
    RegisterStatusScreens();
    RegisterMachineScreens();
    RegisterRestartScreens();
    files::RegisterFileScreens();

    GlobalKeyHooks& keys = KeyHooks();
    keys.LimitsButtonValue = [] { return ButtonValue(&FrontEnd::LimitsButton); };
    keys.SetLimitsButtonValue = [](int16_t value) { SetButtonValue(&FrontEnd::LimitsButton, value); };
    keys.KerfButtonValue = [] { return ButtonValue(&FrontEnd::KerfButton); };
    keys.SetKerfButtonValue = [](int16_t value) { SetButtonValue(&FrontEnd::KerfButton, value); };
    keys.SelectActiveSlot = [](int16_t slot) { sys::SelectActiveSlot(slot); };

    plot::PlotHooks& plotHooks = plot::Plot().Hooks;
    // The flag becomes 1 or 0, so the plot never puts a box into the greyed state 2.
    plotHooks.SetLimitsButton = [](bool ticked) { SetButtonValue(&FrontEnd::LimitsButton, ticked ? 1 : 0); };
    plotHooks.SetKerfButton = [](bool ticked) { SetButtonValue(&FrontEnd::KerfButton, ticked ? 1 : 0); };
    plotHooks.ClearCycleTime = [] { sys::Displays().CycleTime = 0.0f; };

    InstallGraphics();
    sys::Shutdown().hooks = &g_install.shutdownHooks;
}

void UninstallScreens()
{
    UninstallScreenServices();
    UninstallGraphics();
    ResetScreenRegistry();
    GlobalKeyHooks& keys = KeyHooks();
    keys.LimitsButtonValue = nullptr;
    keys.SetLimitsButtonValue = nullptr;
    keys.KerfButtonValue = nullptr;
    keys.SetKerfButtonValue = nullptr;
    keys.SelectActiveSlot = nullptr;
    plot::PlotHooks& plotHooks = plot::Plot().Hooks;
    plotHooks.SetLimitsButton = nullptr;
    plotHooks.SetKerfButton = nullptr;
    plotHooks.ClearCycleTime = nullptr;
    // The pointer is cleared only while it is still this file's own, so shutdown hooks that
    // someone else has set in the meantime survive.
    if (sys::Shutdown().hooks == &g_install.shutdownHooks) sys::Shutdown().hooks = nullptr;
}

void ShowSplashScreen()
{
    ShowScreen("SplashForm");
}

void ShowMainWindow()
{
    ShowScreen("FrontEnd");
}

} // namespace cordalis::screens
