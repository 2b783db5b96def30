#include "system/qt/shutdown.h"

#include <QProcess>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "platform/file_system.h"
#include "platform/text_file.h"
#include "system/paths.h"
#include "system/program_slots.h"
#include "system/qt/controller_link.h"
#include "system/qt/library.h"
#include "system/qt/machine_displays.h"
#include "system/qt/poll_cycle.h"
#include "system/screen_services.h"
#include "system/slot_files.h"
#include "system/utility.h"

namespace cordalis::sys {

namespace {

struct ShutdownModule {
    ShutdownState state;
};

ShutdownModule g_shutdown;

const char kDefaultPowerOff[] = "systemctl poweroff";
const char kPowerOffVariable[] = "CORDALIS_POWEROFF_COMMAND";

bool StartDetachedProcess(const std::string& program, const QStringList& arguments)
{
    return QProcess::startDetached(QString::fromLocal8Bit(program.c_str()), arguments);
}

// No further event runs and no screen's unload handler is called.
void EndProcessNow(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

void StartProgram(const ServiceCommand& command)
{
    if (command.Program.empty()) return;
    ShutdownState& s = Shutdown();
    // A program that cannot be started leaves nothing behind: the process ends anyway.
    if (s.StartDetached(command.Program, command.Arguments)) s.LastStarted = command.Program;
}

// The steps the two exits share, up to (not including) what each starts. False when an end
// is already under way.
bool BeginOrderlyEnd(bool readService, ServiceCommand& service)
{
    ShutdownState& s = Shutdown();
    if (s.Ending) return false;
    s.Ending = true;

    RefreshBatchCounters();
    const int16_t active = ProgramSlots().ActiveSlot;
    (void)SaveBatchCounters(active, Slot(active).Counters);

    if (readService) service = ReadServiceCommand();

    StopPolling(true);

    ShutdownHooks& hooks = Hook<ShutdownHooks>();
    hooks.CloseReceivePort();
    hooks.CloseReceiveFile();
    const std::string receiveTemp = hooks.ReceiveTempPath();
    if (!receiveTemp.empty()) platform::DeleteIfExists(receiveTemp);

    PlotView().ReleaseBlockFiles(1);
    PlotView().ReleaseBlockFiles(2);

    CloseTrioLink();
    hooks.UnloadMainWindow();
    return true;
}

} // namespace

ShutdownState& Shutdown()
{
    ShutdownState& s = g_shutdown.state;
    if (!s.StartDetached) s.StartDetached = StartDetachedProcess;
    if (!s.EndProcess) s.EndProcess = EndProcessNow;
    return s;
}

void ResetShutdown()
{
    g_shutdown.state = ShutdownState{};
    InstallHook<ShutdownHooks>(nullptr);
}

std::string PowerOffCommandLine()
{
    const char* replaced = std::getenv(kPowerOffVariable);
    if (replaced && !Trim(replaced).empty()) return Trim(replaced);
    return kDefaultPowerOff;
}

ServiceCommand SplitCommandLine(const std::string& line)
{
    ServiceCommand command;
    const QStringList words = QProcess::splitCommand(QString::fromLatin1(line.c_str()));
    if (words.isEmpty()) return command;
    command.Program = words.front().toLatin1().toStdString();
    command.Arguments = words.mid(1);
    return command;
}

ServiceCommand ReadServiceCommand()
{
    const std::string path = Paths().RootPath + "Service.cfg";
    if (!platform::FileExists(path)) return {};
    RecordLastFile(path);
    auto reader = platform::TextReader::Open(path);
    if (!reader || reader->AtEnd()) return {};
    auto first = reader->ReadLine();
    if (!first) return {};
    const std::string line = Trim(*first);
    if (line.empty() || line == "******") return {};

    // The whole line may name the program (a path with blanks in it); otherwise its first
    // word is the program and the rest its arguments.
    ServiceCommand command;
    if (platform::FileExists(platform::SlashPath(line))) {
        command.Program = platform::ResolvePath(line);
        return command;
    }
    command = SplitCommandLine(line);
    if (command.Program.empty() || !platform::FileExists(platform::SlashPath(command.Program))) return {};
    command.Program = platform::ResolvePath(command.Program);
    return command;
}

void ExitToService()
{
    ServiceCommand service;
    if (!BeginOrderlyEnd(true, service)) return;
    StartProgram(service);
    Shutdown().EndProcess(0);
}

void ShutdownSystem(bool windowsToo)
{
    ServiceCommand unused;
    if (!BeginOrderlyEnd(false, unused)) return;
    // The power-off request is not checked: the process ends either way.
    if (windowsToo) StartProgram(SplitCommandLine(PowerOffCommandLine()));
    Shutdown().EndProcess(0);
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{QtLibraryResets(), &ResetShutdown};

} // namespace cordalis::sys
