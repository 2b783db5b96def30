#pragma once
// The system's only two exits. Both end in one orderly way: the active slot's batch counters
// are read back and saved, polling stops for good, the program-receive port, the receive file
// and the controller port are closed, the receive temporary file is deleted, the main window
// is unloaded, and the process ends at once. ExitToService then starts the service program
// named in Service.cfg; ShutdownSystem(true) powers the machine off.
#include <QStringList>

#include <functional>
#include <string>

#include "system/hooks.h"

namespace cordalis::sys {

// What the orderly end asks of the screens and the transfer side: a role (system/hooks.h)
// that start-up installs with the real screens; the defaults do nothing.
class ShutdownHooks {
public:
    virtual ~ShutdownHooks() = default;
    // Closes the program-receive port when it is open.
    virtual void CloseReceivePort() {}
    // Closes the file of a program being received (and clears its open flag).
    virtual void CloseReceiveFile() {}
    // The path of the receive temporary file; empty before the receive port was set up.
    virtual std::string ReceiveTempPath() const { return {}; }
    // Unloads the main window when it is visible (its unload handler does not run).
    virtual void UnloadMainWindow() {}
};

// The service program's command: Service.cfg line 1 split into the program and its
// arguments (no shell). Empty program: nothing is started.
struct ServiceCommand {
    std::string Program;
    QStringList Arguments;
};

struct ShutdownState {
    // Starts a program without waiting for it; true when it started. Tests replace it.
    std::function<bool(const std::string& program, const QStringList& arguments)> StartDetached;
    // Ends the process at once with a status. Tests replace it so that the exits return.
    std::function<void(int status)> EndProcess;
    // True from the first exit on: a second exit (the comms-error question answered during
    // the orderly end) returns at once, so the end runs once.
    bool Ending = false;
    // What the last exit started (tests and logs).
    std::string LastStarted;
};

ShutdownState& Shutdown();
// Default process start and end, not ending, the hooks uninstalled (tests).
void ResetShutdown();

// The command line that replaces "systemctl poweroff": the environment variable
// CORDALIS_POWEROFF_COMMAND when set and not empty, else "systemctl poweroff".
std::string PowerOffCommandLine();
// A command line split into program and arguments as a shell would split words (blanks
// separate, double quotes group), without running a shell.
ServiceCommand SplitCommandLine(const std::string& line);

// Reads RootPath & "Service.cfg": line 1 trimmed, "\" read as "/". Empty when the file is
// missing or empty, the line is "******", or its program names no existing file. A line that
// names an existing file as a whole is that program without arguments.
ServiceCommand ReadServiceCommand();

// The orderly end, then the service program is started. Does not return (unless a test
// replaced EndProcess).
void ExitToService();
// The orderly end; with windowsToo the machine is powered off. Does not return (unless a
// test replaced EndProcess).
void ShutdownSystem(bool windowsToo);

} // namespace cordalis::sys
