// Start-up from the sample installation, headless, against the simulated controller: what the
// controller receives from the first line to the first poll ticks, the files written, a
// controller that does not answer, mandatory files that stop start-up, and Control.cfg.
#include "system/qt/startup.h"

#include <QElapsedTimer>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

#include "platform/file_system.h"
#include "processing/road.h"
#include "system/comms_settings.h"
#include "system/link_settings.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "support/kill_point.h"
#include "support/sample_install.h"
#include "system_fixture.h"

namespace cordalis::sys {
namespace {

namespace fs = std::filesystem;

// Files named as the system's temporary files begin, in the installation root, the programs
// root and the directories directly in it.
std::vector<std::string> TemporaryFilesIn(const std::string& root, const std::string& programs)
{
    std::vector<std::string> found;
    const auto look = [&found](const fs::path& dir) {
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind(".~cordalis-", 0) == 0) found.push_back(e.path().string());
    };
    look(root);
    look(programs);
    for (const auto& e : fs::directory_iterator(programs))
        if (e.is_directory() && !e.is_symlink()) look(e.path());
    std::sort(found.begin(), found.end());
    return found;
}

// The screens of start-up, recorded; the main window does what the real one does when it
// loads and first takes the focus.
struct RecordingStartupScreens : StartupHooks {
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, std::string>> messages;
    std::string colourMessage;
    std::string fontsNotice;
    std::optional<platform::FileError> commsError;
    QElapsedTimer clock;
    qint64 mainWindowAt = -1;

    std::string LoadScreenFonts() override
    {
        calls.push_back("screen fonts");
        return fontsNotice;
    }
    std::string LoadColourScheme() override
    {
        calls.push_back("colour scheme");
        return colourMessage;
    }
    void ShowSplash() override { calls.push_back("splash"); }
    std::string LoadPlotSettings() override
    {
        calls.push_back("plot settings");
        return {};
    }
    platform::Status LoadCommsSettings(std::vector<platform::FileError>& unread) override
    {
        calls.push_back("comms settings");
        if (commsError) return *commsError;
        return sys::LoadCommsSettings(unread);
    }
    void OpenReceivePort() override { calls.push_back("receive port"); }
    void ShowMainWindow() override
    {
        calls.push_back("main window");
        mainWindowAt = clock.isValid() ? clock.elapsed() : -1;
        SetupPositionDisplay();
        RestartPolling(true);
    }
    void PlatformMessage(const std::string& text, const std::string& title) override
    {
        messages.emplace_back(text, title);
    }
};

class StartupTest : public test::SystemTest {
protected:
    void SetUp() override
    {
        SystemTest::SetUp();
        previousDirectory = fs::current_path();
        InstallHook<StartupHooks>(&startupScreens);
        Startup().SplashInterval = 100;
    }
    void TearDown() override
    {
        fs::current_path(previousDirectory);
        SystemTest::TearDown();
    }

    // The sample installation copied into `into`: root/ and programs/, the templates filled
    // in, the link on `linkDevice`. The working directory becomes the installation root.
    std::string MakeInstallation(const std::string& into, const std::string& linkDevice)
    {
        const test::SampleInstallation install = test::CopySampleInstallation(into, linkDevice);
        root = install.root;
        programs = install.programs;
        fs::current_path(root);
        SetInstallRoot(root);   // for the slot files a test writes before start-up
        return root;
    }

    // Replaces line `n` (1-based) of a settings file of the root; a negative n cuts the file
    // to -n lines.
    void EditLine(const std::string& name, int n, const std::string& text = {})
    {
        std::vector<std::string> lines;
        std::string all = test::ReadBytes(root + name), line;
        for (char c : all) {
            if (c == '\n') { lines.push_back(line); line.clear(); }
            else if (c != '\r') line += c;
        }
        if (n < 0) lines.resize(static_cast<size_t>(-n));
        else lines[static_cast<size_t>(n - 1)] = text;
        std::string out;
        for (const std::string& l : lines) out += l + "\r\n";
        test::WriteBytes(root + name, out);
    }

    RecordingStartupScreens startupScreens;
    fs::path previousDirectory;
    std::string root, programs;
};

TEST_F(StartupTest, TheSampleInstallationStartsAgainstTheController)
{
    sim = std::make_unique<test::SimProcess>();
    MakeInstallation(dir.path(), sim->LinkPath());
    WriteLoadedSlot(1, 30, 40);
    Startup().SplashInterval = SplashMilliseconds;

    startupScreens.clock.start();
    ASSERT_TRUE(Main()) << Startup().FailureMessage;
    EXPECT_GE(startupScreens.mainWindowAt, SplashMilliseconds) << "the splash stays up for its full time";
    EXPECT_EQ(startupScreens.calls,
              (std::vector<std::string>{"screen fonts", "colour scheme", "splash", "plot settings", "comms settings",
                                        "receive port", "main window"}));
    EXPECT_TRUE(startupScreens.messages.empty());

    // Two poll ticks of the main window's polling.
    ASSERT_TRUE(test::RunEventsUntil(
        [&] {
            const auto lines = sim->LogLines();
            return std::count(lines.begin(), lines.end(), "? VR(81)") >= 2;
        },
        5000));
    StopPolling(true);

    std::vector<std::string> expected = {"",   // the opening check
                                         "VR(59)=1", "VR(86)=2950", "VR(87)=1450", "VR(88)=50", "VR(89)=1450",
                                         "VR(10)=1200", "VR(11)=0", "VR(12)=10", "VR(68)=100", "VR(69)=100",
                                         "? VR(59)", "? VR(86)", "? VR(87)"};
    expected.insert(expected.end(), tableRows[1].begin(), tableRows[1].begin() + 20);
    const std::vector<std::string> restored = {"VR(91)=1", "VR(90)=0",  "VR(87)=1450.00", "M848=0",
                                               "M849=0",   "M850=1.5",  "VR(82)=4",       "VR(83)=10",
                                               "VR(84)=3", "VR(85)=1",  "VR(91)=1",       "VR(18)=VR(18) OR 1"};
    expected.insert(expected.end(), restored.begin(), restored.end());
    const std::vector<std::string> tick = {"? VR(19)",       "? VR(52)", "? MPOS AXIS(0)", "? MPOS AXIS(1)",
                                           "? MPOS AXIS(4)", "? VR(98)", "? VR(25)",       "? VR(81)"};
    for (int i = 0; i < 2; ++i) expected.insert(expected.end(), tick.begin(), tick.end());
    std::vector<std::string> received = sim->LogLines();
    ASSERT_GE(received.size(), expected.size()) << ::testing::PrintToString(received);
    received.resize(expected.size());
    EXPECT_EQ(received, expected);

    // What start-up leaves behind.
    EXPECT_EQ(test::ReadBytes(root + "Control.cfg"), root + "\r\n" + programs + "\r\nShapes\r\n1\r\n******\r\n");
    const std::string lastFile = test::ReadBytes(root + "Service/LastFile.txt");
    ASSERT_GE(lastFile.size(), 2u);
    EXPECT_TRUE(fs::exists(lastFile.substr(0, lastFile.size() - 2))) << lastFile;
    for (const char* sub : {"Trio", "RevSubs", "Tools", "Subs/One", "Subs/Two", "Service"})
        EXPECT_TRUE(fs::is_directory(root + sub)) << sub;
    EXPECT_TRUE(Link().LinkEnabled);
    EXPECT_EQ(Link().MaxJogSpeed, 12000.0);
    EXPECT_FLOAT_EQ(MachineState().Settings.LoadPointX, 2950.0f);
    EXPECT_EQ(Paths().DataDir, programs + "Shapes/");
    EXPECT_TRUE(Slot(1).Loaded);
    EXPECT_EQ(TableStreaming().LastTableRow, 20);
    EXPECT_EQ(ui.pressedButtons, std::vector<int16_t>{1});
    EXPECT_TRUE(ui.warnings.empty());
}

TEST_F(StartupTest, WithASilentControllerTheSystemRunsWithoutTheLink)
{
    sim = std::make_unique<test::SimProcess>(test::SimOptions{.args = {"--silent"}});
    MakeInstallation(dir.path(), sim->LinkPath());
    EditLine("Trio.cfg", 3, "Reply Timeout (ms) : 300");
    startupScreens.colourMessage = "\nColour.cfg Line 5 (Sheet Fill) Is Damaged\n\nDefault Colours Used";
    // Slot 2's block file is cut short: that slot alone is emptied, and the operator told.
    WriteLoadedSlot(1, 30, 40);
    WriteLoadedSlot(2, 30, 40);
    fs::resize_file(SlotFilePath(2, "drw"), 100);

    ASSERT_TRUE(Main());
    EXPECT_EQ(startupScreens.messages,
              (std::vector<std::pair<std::string, std::string>>{{"Initialisation Failure !", "Paxtel 32"}}));
    ASSERT_EQ(ui.warnings.size(), 2u);
    EXPECT_EQ(ui.warnings[0].text, startupScreens.colourMessage);
    EXPECT_EQ(ui.warnings[1].text.rfind("\nProgram 2 Could Not Be Restored\n\n", 0), 0u) << ui.warnings[1].text;
    EXPECT_NE(ui.warnings[1].text.find("Actvprg2.drw"), std::string::npos) << ui.warnings[1].text;
    EXPECT_TRUE(Slot(1).Loaded);
    EXPECT_FALSE(Slot(2).Loaded);
    EXPECT_FALSE(fs::exists(SlotFilePath(2, "drw")));
    EXPECT_FALSE(Link().LinkEnabled);
    EXPECT_EQ(startupScreens.calls.back(), "main window");
    EXPECT_FLOAT_EQ(Displays().PositionDivisorX, 1.0f);
    EXPECT_FLOAT_EQ(MachineState().Settings.LoadPointX, 0.0f);
    EXPECT_FLOAT_EQ(MachineState().Settings.LoadPointY, 0.0f);
    EXPECT_EQ(test::ReadBytes(root + "Control.cfg"), root + "\r\n" + programs + "\r\nShapes\r\n1\r\n******\r\n");

    // Polling runs on, reading nothing.
    Poll().ShownSlot = -1;
    ASSERT_TRUE(test::RunEventsUntil([] { return Poll().ShownSlot == 1; }, 3000));
    StopPolling(true);
    EXPECT_EQ(Poll().StatusWord, 0);
    EXPECT_EQ(sim->LogLines(), std::vector<std::string>{""}) << "only the unanswered opening check";
}

TEST_F(StartupTest, AMissingShortOrUnreadableMandatoryFileStopsStartUpAndChangesNothing)
{
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* named;   // in the message
    };
    const std::vector<Case> cases = {
        {"no Machine.dat", [this] { fs::remove(root + "Data/Machine.dat"); }, "Data/Machine.dat"},
        {"no Machine.stn", [this] { fs::remove(root + "Data/Machine.stn"); }, "Data/Machine.stn"},
        {"no IO.msg", [this] { fs::remove(root + "Messages/IO.msg"); }, "Messages/IO.msg"},
        {"no Logic.msg", [this] { fs::remove(root + "Messages/Logic.msg"); }, "Messages/Logic.msg"},
        {"short Trio.cms", [this] { EditLine("Trio.cms", -5); }, "Trio.cms"},
        {"no Trio.cms", [this] { fs::remove(root + "Trio.cms"); }, "Trio.cms"},
        {"no Control.cms", [this] { fs::remove(root + "Control.cms"); }, "Control.cms"},
        {"short Control.cms", [this] { EditLine("Control.cms", -16); }, "Line 17 of 17 is missing"},
        {"short Control.cfg", [this] { EditLine("Control.cfg", -2); }, "Line 3 of 3 is missing"},
        {"unreadable Machine.dat",
         [this] {
             fs::remove(root + "Data/Machine.dat");
             fs::create_directory(root + "Data/Machine.dat");
         },
         "Data/Machine.dat"},
        {"no installation root", [this] { EditLine("Control.cfg", 1, root + "gone/"); }, "gone/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir place;
        MakeInstallation(place.path(), place.file("no-controller"));
        WriteLoadedSlot(1, 30, 40);
        c.damage();
        const std::string controlCfg = test::ReadBytes(root + "Control.cfg");
        const std::string slotTable = test::ReadBytes(root + "Actvprg1.tbl");
        startupScreens = RecordingStartupScreens{};

        EXPECT_FALSE(Main());
        ASSERT_EQ(startupScreens.messages.size(), 1u);
        EXPECT_NE(startupScreens.messages[0].first.find(c.named), std::string::npos) << startupScreens.messages[0].first;
        EXPECT_EQ(startupScreens.messages[0].second, "Paxtel 32");
        EXPECT_EQ(Startup().FailureMessage, startupScreens.messages[0].first);
        EXPECT_EQ(test::ReadBytes(root + "Control.cfg"), controlCfg);
        EXPECT_EQ(test::ReadBytes(root + "Actvprg1.tbl"), slotTable);
        EXPECT_TRUE(fs::exists(root + "Actvprg1.cfg"));
        EXPECT_EQ(std::count(startupScreens.calls.begin(), startupScreens.calls.end(), "main window"), 0);
        EXPECT_FALSE(platform::TrioForm().TComm.IsOpen());
        fs::current_path(previousDirectory);
        ResetLink();
    }
}

// A Machine.dat or Profiler.cfg number that does not read does not stop start-up: the
// operator is told the file and the line, and the field keeps its default. Read as 0, the Y travel maximum would
// refuse slot 1's load point and empty the slot.
TEST_F(StartupTest, ASettingsNumberThatDoesNotReadIsShownAndStartUpGoesOn)
{
    MakeInstallation(dir.path(), dir.file("no-controller"));
    EditLine("Control.cnc", 1, "Controller Link Enabled : false");
    EditLine("Data/Machine.dat", 12, "Y Travel Limit Max (mm)         : abc");
    EditLine("Data/Profiler.cfg", 3, "Kerf Intersection Steps Per Degree  : ten");
    EditLine("Control.cfg", 4, "9999");
    EditLine("Control.cms", 9, "Trigger Character               : 300");
    WriteLoadedSlot(1, 30, 40);

    ASSERT_TRUE(Main()) << Startup().FailureMessage;
    StopPolling(true);
    EXPECT_EQ(startupScreens.messages,
              (std::vector<std::pair<std::string, std::string>>{
                  {"Line 4: active slot (9999) is neither 1 nor 2, slot 1 used: " + root + "Control.cfg", "Paxtel 32"},
                  {"Line 12: not a number (abc): " + root + "Data/Machine.dat", "Paxtel 32"},
                  {"Line 3: not a number (ten): " + root + "Data/Profiler.cfg", "Paxtel 32"},
                  {"Line 9: value out of range (300): " + root + "Control.cms", "Paxtel 32"}}));
    EXPECT_EQ(sys::Comms().TriggerText, "") << "a code that names no character leaves the setting empty";
    EXPECT_EQ(startupScreens.calls.back(), "main window");
    const MachineSettings& machine = MachineState().Settings;
    EXPECT_FLOAT_EQ(machine.LimitYMax, MachineSettings{}.LimitYMax);
    EXPECT_FLOAT_EQ(machine.LimitYMin, -10.0f);
    EXPECT_FLOAT_EQ(machine.LimitXMax, 3050.0f);
    EXPECT_EQ(machine.IntersectionStep, MachineSettings{}.IntersectionStep);
    EXPECT_TRUE(Slot(1).Loaded);
    EXPECT_TRUE(ui.warnings.empty());
}

// Screen faces that could not be loaded leave the machine's own: start-up goes on, and the
// reason is written down in the installation's Errors.txt, where the maintainer looks.
TEST_F(StartupTest, ScreenFacesThatCannotBeLoadedAreWrittenDownAndStartUpGoesOn)
{
    MakeInstallation(dir.path(), dir.file("no-controller"));
    EditLine("Control.cnc", 1, "Controller Link Enabled : false");
    fs::create_directory(root + "Service");
    test::WriteBytes(root + "Service/Errors.txt", "*** ERROR ***\r\nEarlier\r\n\r\n");
    startupScreens.fontsNotice = "fonts-liberation2 is not installed";

    ASSERT_TRUE(Main()) << Startup().FailureMessage;
    StopPolling(true);
    EXPECT_EQ(test::ReadBytes(root + "Service/Errors.txt"),
              "*** ERROR ***\r\nEarlier\r\n\r\n*** ERROR ***\r\nScreen Fonts :  fonts-liberation2 is not installed\r\n\r\n");
    EXPECT_TRUE(startupScreens.messages.empty());
    EXPECT_TRUE(ui.warnings.empty());
    EXPECT_EQ(startupScreens.calls.back(), "main window");
}

TEST_F(StartupTest, OkToTheLinksQuestionDuringStartUpEndsTheSystemThere)
{
    sim = std::make_unique<test::SimProcess>(test::SimOptions{.script = "after \"VR(86)=2950\" error\n"});
    MakeInstallation(dir.path(), sim->LinkPath());
    ui.answer = true;
    ender.throwOnEnd = true;   // the process ends inside the link's report
    EXPECT_THROW(Main(), test::ProcessEnded);
    EXPECT_EQ(ender.ends, std::vector<int>{0});
    EXPECT_EQ(startupScreens.calls, (std::vector<std::string>{"screen fonts", "colour scheme", "splash"}))
        << "the transfer port was never opened";
    const std::vector<std::string> lines = sim->LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "? VR(59)"), 0);
    EXPECT_FALSE(platform::TrioForm().TComm.IsOpen());
}

// ---- A kill at any write ------------------------------------------------------------------

// The system is killed at each moment of each replacement of Control.cfg and of a slot file:
// while starting up, loading a program into slot 1 and choosing the program directory. Each
// time the next start-up reaches the main window, Control.cfg is whole, and each slot is
// either restored with every file it needs, agreeing, or empty without a file left; slot 2,
// which nothing touched, is always restored.
TEST_F(StartupTest, AKillAtAnyWriteOfTheSettingsOrSlotFilesLeavesAStartUpWithConsistentSlots)
{
    const auto work = [this] {
        if (!Main()) return;
        StopPolling(true);
        (void)processing::LoadProgramIntoSlot(1, "Shapes", "Rectangle");
        (void)SetProgramDirectory("Production");
    };
    std::set<std::string> killedIn;
    int kills = 0;
    for (int k = 1;; ++k) {
        test::TempDir place;
        MakeInstallation(place.path(), place.file("no-controller"));
        WriteLoadedSlot(1, 30, 40);
        WriteLoadedSlot(2, 30, 40);
        const test::KillOutcome outcome = test::RunKilledAt(k, work);
        ASSERT_FALSE(outcome.failed) << "kill point " << k;
        const std::string where = outcome.killedIn.value_or("the end");
        SCOPED_TRACE("killed in " + where);
        if (outcome.killedIn) {
            ++kills;
            const size_t moment = outcome.killedIn->find(" (");
            killedIn.insert(platform::BaseName(outcome.killedIn->substr(0, moment)) + outcome.killedIn->substr(moment));
        }

        fs::current_path(root);
        startupScreens = RecordingStartupScreens{};
        ui.warnings.clear();
        ASSERT_TRUE(Main()) << Startup().FailureMessage;
        StopPolling(true);
        EXPECT_EQ(startupScreens.calls.back(), "main window");
        for (const auto& warning : ui.warnings)
            EXPECT_EQ(warning.text.find("Could Not Be Restored"), std::string::npos) << warning.text;
        const std::string controlCfg = test::ReadBytes(root + "Control.cfg");
        EXPECT_TRUE(controlCfg == root + "\r\n" + programs + "\r\nShapes\r\n1\r\n******\r\n" ||
                    controlCfg == root + "\r\n" + programs + "\r\nProduction\r\n1\r\n******\r\n")
            << controlCfg;
        for (int16_t n = 1; n <= 2; ++n) {
            SCOPED_TRACE("slot " + std::to_string(n));
            const auto left = platform::ListDirectory(root, "Actvprg" + std::to_string(n) + ".*");
            ASSERT_TRUE(left);
            if (Slot(n).Loaded) {
                EXPECT_TRUE(CheckSlotFilesAgree(n, Slot(n)));
                EXPECT_TRUE(Slot(n).Name == "PART" + std::to_string(n) || (n == 1 && Slot(n).Name == "Rectangle"))
                    << Slot(n).Name;
            } else {
                EXPECT_TRUE(left->empty()) << left->front().name;
            }
        }
        EXPECT_TRUE(Slot(2).Loaded);
        EXPECT_EQ(TemporaryFilesIn(root, programs), std::vector<std::string>{});
        fs::current_path(previousDirectory);
        ResetLink();
        if (!outcome.killedIn) {
            EXPECT_EQ(Slot(1).Name, "Rectangle") << "the work that ran to its end loaded the program";
            break;
        }
    }
    RecordProperty("kills", kills);
    // Every file that the work replaces was killed in, each at both moments.
    for (const char* file : {"Control.cfg", "Actvprg1.prg", "Actvprg1.rnd", "Actvprg1.cfg", "Actvprg1.sts", "Actvprg1.btc"})
        for (const char* moment : {" (temporary created)", " (temporary complete)"})
            EXPECT_EQ(killedIn.count(std::string(file) + moment), 1u) << file << moment;
}

// A kill between a replacement's temporary file and its rename leaves the temporary file
// beside the old file: in the installation root (Control.cfg) and in a program directory (a
// program saved). The next start-up removes them and finds the old files whole; a file of a
// name not quite the system's own stays, and so do temporary files in another directory of the
// installation or deeper than a program directory. A program saved afterwards keeps its bits.
TEST_F(StartupTest, StartUpRemovesTheTemporaryFilesOfAReplacementCutOff)
{
    test::TempDir place;
    MakeInstallation(place.path(), place.file("no-controller"));
    const std::string program = programs + "Shapes/Rectangle.prg";
    const std::string oldProgram = test::ReadBytes(program);
    const std::string oldControlCfg = test::ReadBytes(root + "Control.cfg");
    ASSERT_EQ(::chmod(program.c_str(), 0640), 0);
    for (int k : {1, 2}) {   // killed with the temporary file empty, then complete
        const test::KillOutcome outcome =
            test::RunKilledAt(k, [&] { (void)platform::WriteFileBytes(program, "M30\r\n"); });
        ASSERT_TRUE(outcome.killedIn) << k;
    }
    ASSERT_TRUE(test::RunKilledAt(2, [&] { (void)platform::WriteFileBytes(root + "Control.cfg", "nonsense\r\n"); })
                    .killedIn);
    fs::create_directories(programs + "Shapes/Old");
    const std::vector<std::string> staying = {programs + "Shapes/.~cordalis-0000abcd.tmp.bak",
                                              programs + "Shapes/Old/.~cordalis-0000abcd.tmp",
                                              root + "Data/.~cordalis-0000abcd.tmp"};
    for (const std::string& path : staying) test::WriteBytes(path, "keep");
    ASSERT_EQ(TemporaryFilesIn(root, programs).size(), 4u) << "two in Shapes, one in the root, and the .bak";
    ASSERT_EQ(test::ReadBytes(root + "Control.cfg"), oldControlCfg);

    ASSERT_TRUE(Main()) << Startup().FailureMessage;
    StopPolling(true);
    EXPECT_EQ(TemporaryFilesIn(root, programs), std::vector<std::string>{staying[0]});
    for (const std::string& path : staying) EXPECT_EQ(test::ReadBytes(path), "keep") << path;
    EXPECT_EQ(test::ReadBytes(program), oldProgram);

    ASSERT_TRUE(platform::WriteFileBytes(program, "M30\r\n"));
    struct stat st {};
    ASSERT_EQ(::stat(program.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// ---- Control.cfg ------------------------------------------------------------------------

class ControlCfgTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        MakeInstallation(dir.path(), dir.file("no-controller"));
        fs::create_directory("Service");
    }
    void WriteControlCfg(const std::vector<std::string>& lines) { WriteLines("root/Control.cfg", lines); }
    std::string Rewritten() const { return test::ReadBytes(root + "Control.cfg"); }
};

TEST_F(ControlCfgTest, RootsGetTheirFinalSlashAndTheSlotDefaultsToOne)
{
    const std::string bareRoot = root.substr(0, root.size() - 1);
    const std::string barePrograms = programs.substr(0, programs.size() - 1);
    const std::vector<std::vector<std::string>> files = {
        {bareRoot, barePrograms, "Shapes"},
        {"  " + bareRoot + "  ", barePrograms, "Shapes", "3", "******"},
        {bareRoot, barePrograms, "Shapes", "abc"},
        {bareRoot, barePrograms, "Shapes", "-1"},
        {bareRoot, barePrograms, "Shapes", "0"},
    };
    for (const auto& lines : files) {
        WriteControlCfg(lines);
        ProgramSlots().ActiveSlot = 2;
        std::vector<platform::FileError> notices;
        ASSERT_TRUE(LoadControlCfg(true, &notices));
        EXPECT_EQ(ProgramSlots().ActiveSlot, 1);
        // A slot that is not there is the default; one that says something else is told.
        if (lines.size() > 3) {
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0].Text(), "Line 4: active slot (" + lines[3] + ") is neither 1 nor 2, slot 1 used: " +
                                             root + "Control.cfg");
        } else {
            EXPECT_TRUE(notices.empty());
        }
        EXPECT_EQ(Paths().InstallRoot, root);
        EXPECT_EQ(Paths().ServicePath, root + "Service/");
        EXPECT_EQ(Rewritten(), root + "\r\n" + programs + "\r\nShapes\r\n1\r\n******\r\n");
    }
    WriteControlCfg({root, programs, "Shapes", "2"});
    ASSERT_TRUE(LoadControlCfg());
    EXPECT_EQ(ProgramSlots().ActiveSlot, 2);
}

TEST_F(ControlCfgTest, AProgramDirectoryThatIsNotThereIsReplaced)
{
    // "Halvorn" is preferred when it exists.
    fs::create_directory(programs + "Halvorn");
    WriteControlCfg({root, programs, "Gone", "1"});
    ASSERT_TRUE(LoadControlCfg());
    EXPECT_EQ(Paths().DataSubDir, "Halvorn");
    EXPECT_EQ(Paths().DataDir, programs + "Halvorn/");
    EXPECT_EQ(Rewritten(), root + "\r\n" + programs + "\r\nHalvorn\r\n1\r\n******\r\n");

    // Otherwise the first entry of the programs root.
    fs::remove(programs + "Halvorn");
    ASSERT_TRUE(LoadControlCfg());
    EXPECT_EQ(Paths().DataSubDir, "Production");

    // A file of the programs root is never the program directory: with no directory left the
    // programs root itself is.
    for (const char* d : {"Production", "Shapes"}) fs::remove_all(programs + d);
    ASSERT_TRUE(fs::is_regular_file(programs + "Template.prg"));
    WriteControlCfg({root, programs, "Gone", "1"});
    ASSERT_TRUE(LoadControlCfg());
    EXPECT_EQ(Paths().DataSubDir, "");
    EXPECT_EQ(Rewritten(), root + "\r\n" + programs + "\r\n\r\n1\r\n******\r\n");

    // A drive entry counts as empty, which names the programs root itself.
    WriteControlCfg({root, programs, "E: [USB]", "1"});
    ASSERT_TRUE(LoadControlCfg());
    EXPECT_EQ(Paths().DataSubDir, "");

    // A missing programs root is made when the directory above it exists.
    WriteControlCfg({root, programs + "New/", "", "1"});
    ASSERT_TRUE(LoadControlCfg());
    EXPECT_TRUE(fs::is_directory(programs + "New"));
    WriteControlCfg({root, programs + "No/Such/", "", "1"});
    const platform::Status missing = LoadControlCfg();
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().Text().find(programs + "No/"), std::string::npos) << missing.error().Text();
}

TEST_F(ControlCfgTest, AWorkingDirectoryApartFromTheRootKeepsItsOwnFiles)
{
    EditLine("Control.cnc", 1, "Controller Link Enabled : false");
    test::TempDir elsewhere;
    test::WriteBytes(elsewhere.file("Control.cfg"), test::ReadBytes(root + "Control.cfg"));
    const std::string original = test::ReadBytes(elsewhere.file("Control.cfg"));
    fs::remove(root + "Control.cfg");
    fs::current_path(elsewhere.path());

    ASSERT_TRUE(Main()) << Startup().FailureMessage;
    StopPolling(true);
    EXPECT_FALSE(Link().LinkEnabled);
    EXPECT_TRUE(startupScreens.messages.empty()) << "a link switched off is no failure";
    // Read here, its breadcrumb written here before the root was known; rewritten in the root.
    EXPECT_EQ(test::ReadBytes(elsewhere.file("Control.cfg")), original);
    EXPECT_EQ(test::ReadBytes(elsewhere.file("Service/LastFile.txt")), "Control.cfg\r\n");
    EXPECT_EQ(test::ReadBytes(root + "Control.cfg"), root + "\r\n" + programs + "\r\nShapes\r\n1\r\n******\r\n");
    EXPECT_TRUE(fs::exists(root + "Service/LastFile.txt"));
}

} // namespace
} // namespace cordalis::sys
