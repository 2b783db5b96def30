#include "system/qt/startup.h"

#include <QObject>

#include <array>
#include <filesystem>
#include <vector>

#include "platform/drives.h"
#include "platform/file_system.h"
#include "platform/qt/event_wait.h"
#include "platform/qt/hidden_hosts.h"
#include "platform/qt/serial_port.h"
#include "platform/text_file.h"
#include "system/link_settings.h"
#include "system/machine_messages.h"
#include "system/machine_settings.h"
#include "system/numbers.h"
#include "system/paths.h"
#include "system/program_slots.h"
#include "system/qt/controller_link.h"
#include "system/qt/library.h"
#include "system/qt/machine_displays.h"
#include "system/qt/poll_cycle.h"
#include "system/qt/shutdown.h"
#include "system/qt/slot_word.h"
#include "system/qt/table_streaming.h"
#include "system/screen_services.h"
#include "system/settings_lines.h"
#include "system/utility.h"

namespace cordalis::sys {

namespace {

using platform::FileErrorCode;
using platform::MakeFileError;
using platform::Status;

struct StartupModule {
    StartupState state;
};

StartupModule g_startup;

// The link's hooks answered by the poll cycle and the orderly end.
class PollCycleLinkHooks : public LinkHooks {
public:
    void StopPolling(bool clearFlag) override { sys::StopPolling(clearFlag); }
    void RestartPolling(bool setFlag) override { sys::RestartPolling(setFlag); }
    void ResumeAfterExchange() override { sys::RestartPollingAfterExchange(); }
    void ExchangeEnded() override { sys::PollAfterExchange(); }
    bool PollingActive() const override { return Poll().PollingActive; }
    bool MachineRunning() const override { return Poll().MachineRunning; }
    void RefreshRunningView() override
    {
        Poll().ShownSlot = -1;
        Poll().ShownBlock = -1;
    }
    void RefreshBatchCounters() override { sys::RefreshBatchCounters(); }
    void ExitToService() override { sys::ExitToService(); }
};

const char kControlCfg[] = "Control.cfg";
const char kServiceDirectory[] = "Service";

// The working directories under the installation root, in the order they are created.
// "Trio", "RevSubs" and "Tools" are made for the machine's maintainers and not used here.
constexpr std::array<const char*, 11> kWorkingDirectories = {
    "Trio", "Messages", "Messages/Help", "Data", "Settings", "Service", "RevSubs", "Tools", "Subs", "Subs/One", "Subs/Two"};

// A program directory that is chosen when the one of Control.cfg does not exist.
const char kPreferredProgramDirectory[] = "Halvorn";

std::string WorkingDirectoryFile(const std::string& name)
{
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    return ec ? name : platform::JoinPath(cwd.string(), name);
}

// Stops start-up with a message naming the file and what is wrong.
bool Fail(const platform::FileError& error)
{
    StartupState& st = Startup();
    st.FailureMessage = "Start-up stopped:\n\n" + error.Text();
    StartupScreens().PlatformMessage(st.FailureMessage, StartupTitle);
    return false;
}

// The system was ended during start-up (OK to the link's error question).
bool Ending() { return Shutdown().Ending; }

Status MakeMissingDirectory(const std::string& path)
{
    const std::string dir = path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
    if (platform::IsDirectory(dir)) return {};
    Status made = platform::MakeDirectory(dir);
    if (!made && !platform::IsDirectory(dir))
        return MakeFileError(made.error().code, dir, "Directory cannot be created (" + made.error().message + ")");
    return {};
}

void StartSplashTimer()
{
    StartupState& st = Startup();
    st.SplashTimeUp = false;
    if (!st.SplashTimer) {
        st.SplashTimer = std::make_unique<platform::IntervalTimer>();
        // Each tick only says that the splash has been up long enough.
        QObject::connect(st.SplashTimer.get(), &platform::IntervalTimer::Tick, [] { Startup().SplashTimeUp = true; });
    }
    st.SplashTimer->Stop();
    st.SplashTimer->SetInterval(st.SplashInterval);
    st.SplashTimer->Start();
}

// A replacement cut off by a kill or a power cut leaves its hidden temporary file beside the
// file it was to replace, and nothing else would ever remove it. Done before any of those
// files is read; the programs root and the program directories directly in it are looked at,
// nothing deeper.
void RemoveReplacementLeftovers()
{
    const PathState& paths = Paths();
    (void)platform::RemoveLeftoverTemporaries(paths.RootPath);
    (void)platform::RemoveLeftoverTemporaries(paths.DataRoot, true);
}

void SendParameterFiles()
{
    const std::string dataPath = Paths().DataPath;
    for (const std::string& name : platform::FindFiles(dataPath, "*.prm")) {
        Status sent = DownParameters(dataPath, name);
        if (Ending()) return;
        if (!sent) StartupScreens().PlatformMessage(sent.error().Text(), StartupTitle);
    }
}

} // namespace

StartupState& Startup() { return g_startup.state; }

void ResetStartup()
{
    InstallHook<StartupHooks>(nullptr);
    g_startup.state.SplashTimeUp = false;
    g_startup.state.SplashInterval = SplashMilliseconds;
    g_startup.state.SplashTimer.reset();
    g_startup.state.FailureMessage.clear();
}

void InstallLinkHooks()
{
    static PollCycleLinkHooks hooks;
    InstallHook<LinkHooks>(&hooks);
    InstallTableStreaming();
}

Status CheckMandatoryFile(const std::string& path, int32_t lines)
{
    auto reader = platform::TextReader::Open(path);
    if (!reader) return reader.error();
    for (int32_t n = 1; n <= lines; ++n) {
        auto line = ReadNumberedLine(*reader, n, lines);
        if (!line) return line.error();
    }
    return {};
}

Status LoadControlCfg(bool rewrite, std::vector<platform::FileError>* notices)
{
    RecordLastFile(kControlCfg);
    const std::string path = WorkingDirectoryFile(kControlCfg);
    auto reader = platform::TextReader::Open(path);
    if (!reader) return reader.error();
    std::array<std::string, 4> lines;
    for (int32_t n = 1; n <= ControlCfgLines; ++n) {
        auto line = ReadNumberedLine(*reader, n, ControlCfgLines);
        if (!line) return line.error();
        lines[n - 1] = Trim(*line);
    }
    if (!reader->AtEnd()) {
        auto line = reader->ReadLine();
        if (line) lines[3] = Trim(*line);
    }
    if (lines[0].empty()) return MakeFileError(FileErrorCode::NotANumber, path, "Line 1 holds no installation root");
    if (lines[1].empty()) return MakeFileError(FileErrorCode::NotANumber, path, "Line 2 holds no programs root");

    // Drive letters of the paths below are mapped through the root's Drives.cfg.
    const std::string installRoot = platform::DirectoryPath(platform::SlashPath(lines[0]));
    (void)platform::LoadDriveTable(installRoot);
    if (!platform::IsDirectory(installRoot))
        return MakeFileError(FileErrorCode::NotFound, installRoot, "Installation root (line 1 of " + path + ") not found");
    const std::string dataRoot = platform::DirectoryPath(platform::SlashPath(lines[1]));
    const std::string dataRootDir = dataRoot.substr(0, dataRoot.size() - 1);
    const std::string dataParent = platform::ParentPath(dataRootDir);
    if (!dataParent.empty() && !platform::IsDirectory(dataParent))
        return MakeFileError(FileErrorCode::NotFound, dataParent,
                             "Directory above the programs root (line 2 of " + path + ") not found");

    PathState& paths = Paths();
    SetInstallRoot(installRoot);
    paths.DataRoot = dataRoot;
    paths.DataSubDir = HasDriveLetter(lines[2]) ? std::string() : lines[2];
    const double slot = Fix(Val(lines[3]));
    ProgramSlots().ActiveSlot = slot == 2.0 ? 2 : 1;
    // A line that names no slot is not a choice the operator made: say that slot 1 is used.
    if (!lines[3].empty() && slot != 1.0 && slot != 2.0 && notices)
        notices->push_back(MakeFileError(FileErrorCode::NotANumber, path,
                                         "Line 4: active slot (" + lines[3] + ") is neither 1 nor 2, slot 1 used"));
    platform::SetPortsDirectory(paths.RootPath);

    for (const char* sub : kWorkingDirectories) {
        Status made = MakeMissingDirectory(paths.InstallRoot + sub);
        if (!made) return made;
    }
    if (Status made = MakeMissingDirectory(dataRootDir); !made) return made;

    if (!platform::IsDirectory(paths.DataRoot + paths.DataSubDir)) {
        if (platform::IsDirectory(paths.DataRoot + kPreferredProgramDirectory)) {
            paths.DataSubDir = kPreferredProgramDirectory;
        } else {
            auto entries = platform::ListDirectory(paths.DataRoot, "*", platform::EntryKind::Directory);
            paths.DataSubDir = entries && !entries->empty() ? entries->front().name : std::string();
        }
    }
    paths.DataDir = DirectoryPrefix(paths.DataSubDir);

    if (rewrite) return RewriteControlCfg();
    return {};
}

bool Main()
{
    StartupState& st = Startup();
    StartupHooks& hooks = StartupScreens();
    LinkState& link = Link();
    st.FailureMessage.clear();
    platform::CreateHiddenHosts();
    InstallLinkHooks();
    ConnectPollTimer();
    const std::string fontsNotice = hooks.LoadScreenFonts();

    // The breadcrumb of RecordLastFile can be written before the installation root is known.
    if (!platform::IsDirectory(kServiceDirectory)) (void)platform::MakeDirectory(kServiceDirectory);
    Paths().ServicePath = std::string(kServiceDirectory) + "/";

    const std::string colourMessage = hooks.LoadColourScheme();
    if (!colourMessage.empty()) MessageBox().ShowWarning(colourMessage, ButtonsOk, IconWarning);

    StartSplashTimer();
    hooks.ShowSplash();
    platform::PumpEvents();

    link.CommsErrorBoxEnabled = true;
    Poll().Profiling = false;
    Poll().WasProfiling = false;
    Poll().PollingActive = false;

    // Every mandatory settings file is read before anything is written or sent, so that a
    // start-up stopped by one of them changes nothing. Control.cfg is therefore rewritten
    // once the others have been read. An active slot that Control.cfg cannot give, and a
    // number of Machine.dat or Profiler.cfg that does not read, keep their defaults: the
    // operator is told the file and the line, and start-up goes on.
    std::vector<platform::FileError> unread;
    if (Status read = LoadControlCfg(false, &unread); !read) return Fail(read.error());
    if (!fontsNotice.empty())
        (void)platform::AppendTextLines(Paths().ServicePath + "Errors.txt",
                                        {"*** ERROR ***", "Screen Fonts :  " + fontsNotice, ""});
    RemoveReplacementLeftovers();
    std::vector<platform::FileError> unreadSettings;
    if (Status read = LoadMachineSettings(unreadSettings); !read) return Fail(read.error());
    unread.insert(unread.end(), unreadSettings.begin(), unreadSettings.end());
    for (const platform::FileError& line : unread) hooks.PlatformMessage(line.Text(), StartupTitle);
    if (Status read = LoadMessageTables(); !read) return Fail(read.error());
    // Control.cnc and Trio.cfg are optional: what they could not give stays at its default.
    if (Status read = LoadLinkSettings(link.LinkEnabled, link.CommsLogEnabled); !read)
        hooks.PlatformMessage(read.error().Text(), StartupTitle);
    if (Status read = LoadSerialSettings(link.LinkEnabled); !read) return Fail(read.error());
    if (Status read = CheckMandatoryFile(Paths().RootPath + "Control.cms", ControlCmsLines); !read)
        return Fail(read.error());
    if (Status written = RewriteControlCfg(); !written) return Fail(written.error());

    if (link.LinkEnabled) {
        CloseTrioLink();
        OpenTrioLink(link.LinkEnabled);
        if (!link.LinkEnabled) hooks.PlatformMessage(InitialisationFailureText, StartupTitle);
    }
    if (Ending()) return false;

    SendParameterFiles();
    if (Ending()) return false;

    DisplayState& displays = Displays();
    const float divisor = GetRspnsSngl("VR(59)", 3);
    displays.PositionDivisorX = divisor != 0.0f ? divisor : 1.0f;
    displays.PositionDivisorY = displays.PositionDivisorX;
    displays.PositionDivisorZ = 1.0f;
    // The controller's load position replaces the one of Machine.dat.
    MachineSettings& machine = MachineState().Settings;
    machine.LoadPointX = GetRspnsSngl("VR(86)", -1);
    machine.LoadPointY = GetRspnsSngl("VR(87)", -1);
    if (Ending()) return false;

    const std::string plotMessage = hooks.LoadPlotSettings();
    if (!plotMessage.empty()) MessageBox().ShowWarning(plotMessage, ButtonsOk, IconWarning);

    LinkSlotRestore restoreLink;
    const std::array<Status, 3> restored = RestoreProgramSlots(restoreLink);
    if (Ending()) return false;
    // A slot whose working files could not be read has been emptied; the operator is told why
    // the program is gone.
    for (int16_t n = 1; n <= 2; ++n) {
        const Status& slot = restored[static_cast<size_t>(n)];
        if (!slot)
            MessageBox().ShowWarning("\nProgram " + IntToText(n) + " Could Not Be Restored\n\n" + slot.error().Text(),
                                  ButtonsOk, IconWarning);
    }

    if (Status written = RewriteControlCfg(); !written) hooks.PlatformMessage(written.error().Text(), StartupTitle);
    (void)SendSlotWord(ProgramSlots().ActiveSlot);
    if (Ending()) return false;

    std::vector<platform::FileError> unreadComms;
    if (Status read = hooks.LoadCommsSettings(unreadComms); !read) return Fail(read.error());
    for (const platform::FileError& line : unreadComms) hooks.PlatformMessage(line.Text(), StartupTitle);
    hooks.OpenReceivePort();

    // The splash stays up for its full time even when all of the above was quick.
    {
        platform::EventWait splashWait(platform::EventWait::AllowUserInput);
        splashWait.WakeOn(*st.SplashTimer);
        splashWait.Until([] { return Startup().SplashTimeUp || Ending(); });
    }
    if (Ending()) return false;

    Download("VR(18)=VR(18) OR 1");
    if (Ending()) return false;

    st.SplashTimer->Stop();
    hooks.ShowMainWindow();
    return true;
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{QtLibraryResets(), &ResetStartup};

} // namespace cordalis::sys
