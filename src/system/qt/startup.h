#pragma once
// Start-up: Main brings the system up in one fixed order, from the service directory and the
// colour scheme through the settings files, the controller link, the parameter files and the
// program slots to the main window. From then on the system lives in the event loop; the poll
// timer is started by the main window when it first takes the focus.
//
// The screens that start-up shows or asks (colour scheme, splash, plot settings, transfer
// settings and receive port, main window, the platform's message box) are reached through
// StartupHooks, a role (system/hooks.h) that the application installs, so that start-up runs
// without widgets in tests.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_result.h"
#include "system/hooks.h"

namespace cordalis::platform {
class IntervalTimer;
}

namespace cordalis::sys {

class StartupHooks {
public:
    virtual ~StartupHooks() = default;
    // Registers the screens' own faces; runs before any screen is made. Returns a line for
    // Errors.txt when they could not be loaded (the machine's own fonts stand in for them).
    virtual std::string LoadScreenFonts() { return {}; }
    // Loads the colour scheme from Colour.cfg in the working directory (writing it with the
    // defaults when missing). Returns a message for the operator when lines were damaged.
    virtual std::string LoadColourScheme() { return {}; }
    // Shows the splash screen without waiting for it.
    virtual void ShowSplash() {}
    // Reads Plot.cfg (trail width, head icon, movement trail). Returns a message for the
    // operator when lines could not be read (their defaults stand).
    virtual std::string LoadPlotSettings() { return {}; }
    // Reads the program-transfer settings (Control.cms); an error names the file and what is
    // wrong with it. Values read as empty because they name nothing are noted in `unread`.
    virtual platform::Status LoadCommsSettings(std::vector<platform::FileError>& unread)
    {
        unread.clear();
        return {};
    }
    // Sets up the received-programs state and opens the program-receive port when the
    // transfer settings name one.
    virtual void OpenReceivePort() {}
    // Shows the main window without waiting for it. Its load sets up the position display;
    // its opening step shows the active slot's plot, unloads the splash screen and starts
    // polling.
    virtual void ShowMainWindow() {}
    // The platform's own modal message box (an exclamation icon, OK), for the messages that
    // come before the system's screens are up.
    virtual void PlatformMessage(const std::string& text, const std::string& title)
    {
        (void)text; (void)title;
    }
};

// Title of the platform message boxes of start-up.
inline constexpr const char* StartupTitle = "Paxtel 32";
inline constexpr const char* InitialisationFailureText = "Initialisation Failure !";
// The least time the splash screen stays up.
inline constexpr int32_t SplashMilliseconds = 4000;
// Lines that the mandatory settings files must hold.
inline constexpr int32_t ControlCfgLines = 3;
inline constexpr int32_t ControlCmsLines = 17;

struct StartupState {
    // Set by the splash timer; Main waits for it before it shows the main window.
    bool SplashTimeUp = false;
    int32_t SplashInterval = SplashMilliseconds;   // tests shorten it
    std::unique_ptr<platform::IntervalTimer> SplashTimer;
    // Why start-up stopped (empty when it did not).
    std::string FailureMessage;
};

StartupState& Startup();
// The state back to its defaults and the start-up hooks uninstalled (tests).
void ResetStartup();

// The installed hooks, or the do-nothing defaults.
inline StartupHooks& StartupScreens() { return Hook<StartupHooks>(); }

// The start-up procedure. True once the main window is shown. Screen faces that could not be
// loaded do not stop it: the reason goes to ServicePath & "Errors.txt" once the installation
// root is known. False when a mandatory
// settings file is missing, short or unreadable, or the installation root or the parent of
// the programs root does not exist: the platform message box has named the file and what is
// wrong, no settings or working file was changed, and the caller ends the process with a
// non-zero status. Also false when the system was ended during start-up (OK to the link's
// error question).
bool Main();

// Connects the controller link to the poll cycle and the orderly end (StopPolling,
// RestartPolling, the machine state, the running view, the batch counters, ExitToService).
// Main does it first; tests that use the link without Main call it themselves.
void InstallLinkHooks();

// Reads Control.cfg of the working directory into the path variables and ActiveSlot,
// creates the missing working directories and the programs root, replaces a program
// directory that does not exist (by a directory, never a file), and (with rewrite) rewrites
// RootPath & "Control.cfg". An active slot other than 1 or 2 becomes 1; when `notices` is
// given, it gets the line that said otherwise.
platform::Status LoadControlCfg(bool rewrite = true, std::vector<platform::FileError>* notices = nullptr);

// Checks that a mandatory file exists, can be read and holds at least `lines` lines; the
// error names the file and what is wrong.
platform::Status CheckMandatoryFile(const std::string& path, int32_t lines);

} // namespace cordalis::sys
