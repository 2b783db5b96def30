// The controller link against the simulated controller on a pseudo-terminal, through the
// real serial code: queries and their values, error replies, a silent controller, the link
// switched off, the delay between command and reply, parameter files and the comms log.
#include "system/qt/controller_link.h"

#include <QTimer>
#include <chrono>
#include <ctime>

#include "link_fixture.h"

namespace cordalis::sys {
namespace {

using Clock = std::chrono::steady_clock;
using test::SimOptions;

int64_t MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

class ControllerLinkTest : public test::LinkTest {};

TEST_F(ControllerLinkTest, AQueryAnswersTheNumberAfterTheEcho)
{
    auto& sim = StartSim({.args = {"--set", "VR(19)=16384"}});
    EXPECT_EQ(GetRspnsLng("  VR(19) "), 16384);
    EXPECT_TRUE(Link().LastQueryGood);
    EXPECT_EQ(Received(), std::vector<std::string>{"? VR(19)"});
    EXPECT_TRUE(screens.warnings.empty());
    EXPECT_FALSE(Exists("Service/Errors.txt"));
    (void)sim;
}

TEST_F(ControllerLinkTest, QueryValuesAreConvertedToTheirTypes)
{
    StartSim({.args = {"--set", "VR(30)=2.5", "--set", "VR(31)=3.5", "--set", "VR(32)=40000", "--set", "VR(33)=0.4",
                       "--set", "VR(34)=-1", "--set", "VR(35)=-2.7", "--set", "VR(36)=1.23456"}});
    // Rounding halves to even; negative decimals leave the value as it is.
    EXPECT_EQ(GetRspnsSngl("VR(30)", 0), 2.0f);
    EXPECT_EQ(GetRspnsSngl("VR(31)", 0), 4.0f);
    EXPECT_EQ(GetRspnsSngl("VR(30)", -1), 2.5f);
    EXPECT_EQ(GetRspnsSngl("VR(36)", 3), 1.235f);
    // Truncation toward zero; a value outside 16 bits answers 0 as a failed query.
    EXPECT_EQ(GetRspnsInt("VR(35)"), -2);
    EXPECT_EQ(GetRspnsInt("VR(32)"), 0);
    EXPECT_FALSE(Link().LastQueryGood);
    EXPECT_EQ(GetRspnsLng("VR(32)"), 40000);
    EXPECT_TRUE(Link().LastQueryGood);
    EXPECT_FALSE(GetRspnsBln("VR(33)"));
    EXPECT_TRUE(Link().LastQueryGood);
    EXPECT_TRUE(GetRspnsBln("VR(34)"));
    EXPECT_TRUE(screens.warnings.empty());
}

TEST_F(ControllerLinkTest, AReplyTooShortForAValueAnswersZeroWithoutAReport)
{
    StartSim({.args = {"--set", "VR(40)=7"}, .script = "after \"? VR(40)\" silent\n"
                        "after \"? VR(40)\" send \"? VR(40)\\r\\n>>\"\n"
                        "after \"? VR(41)\" silent\n"
                        "after \"? VR(41)\" send \"? VR(41)\\r\\n\\n>>\"\n"});
    // The echo and four further characters: too short.
    EXPECT_EQ(GetRspnsInt("VR(40)"), 0);
    EXPECT_FALSE(Link().LastQueryGood);
    // The echo and exactly five: an empty value, which is 0.
    EXPECT_EQ(GetRspnsInt("VR(41)"), 0);
    EXPECT_TRUE(Link().LastQueryGood);
    EXPECT_TRUE(screens.warnings.empty());
    EXPECT_FALSE(Exists("Service/Errors.txt"));
    // No resynchronisation either: nothing but the two queries went out.
    EXPECT_EQ(Received(), (std::vector<std::string>{"? VR(40)", "? VR(41)"}));
}

TEST_F(ControllerLinkTest, AnErrorReplyIsAskedAboutLoggedAndResynchronised)
{
    auto& sim = StartSim({.args = {"--set", "VR(19)=5"}, .script = "after \"? VR(19)\" error\n"});
    EXPECT_EQ(GetRspnsLng("VR(19)"), 0);
    EXPECT_FALSE(Link().LastQueryGood);

    const std::string reply = "? VR(19)\r\n%[Command Line] - Error\r\n>>";
    ASSERT_EQ(screens.warnings.size(), 1u);
    EXPECT_EQ(screens.warnings[0].text, "An error occurred while talking to TRIO !\n\nLast Comms :  ? VR(19)\n\n"
                                        "GetTrio Error : " + reply + "\n\nShutdown Paxtel ?");
    EXPECT_EQ(screens.warnings[0].buttons, ButtonsCancelOk);
    EXPECT_EQ(screens.warnings[0].icon, IconWarning);
    EXPECT_EQ(Read("Service/Errors.txt"),
              "*** ERROR ***\r\nLast Comms :  ? VR(19)\r\nError Text :  GetTrio Error : " + reply + "\r\n\r\n");
    EXPECT_TRUE(Link().LastCommand.empty());
    EXPECT_EQ(exits, 0);   // CANCEL goes on

    // The empty line brought the link back in step; the failed query is not repeated.
    EXPECT_EQ(Received(), (std::vector<std::string>{"? VR(19)", ""}));
    EXPECT_EQ(GetRspnsLng("VR(19)"), 5);
    EXPECT_TRUE(Link().LastQueryGood);
    (void)sim;
}

TEST_F(ControllerLinkTest, OkToTheQuestionEndsTheSystem)
{
    StartSim({.script = "each \"VR(1)=1\" error\n"});
    screens.answer = true;
    Download("VR(1)=1");
    EXPECT_EQ(exits, 1);
    Download("VR(1)=1");   // already ending: neither asked again nor ended twice
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(screens.warnings.size(), 1u);
}

TEST_F(ControllerLinkTest, ASilentControllerTimesOutAndTheResynchronisationIsBounded)
{
    auto& sim = StartSim({}, 300);
    sim.Control("silent");
    const auto start = Clock::now();
    Download("VR(1)=1");
    const int64_t elapsed = MsSince(start);
    // One time-out for the reply, one more at most for the empty line after it.
    EXPECT_GE(elapsed, 580);
    EXPECT_LT(elapsed, 1500);
    ASSERT_EQ(screens.warnings.size(), 1u);
    EXPECT_EQ(screens.warnings[0].text, "An error occurred while talking to TRIO !\n\nLast Comms :  VR(1)=1\n\n"
                                        "GetTrio Timeout : \n\nShutdown Paxtel ?");
    EXPECT_EQ(Read("Service/Errors.txt"),
              "*** ERROR ***\r\nLast Comms :  VR(1)=1\r\nError Text :  GetTrio Timeout : \r\n\r\n");
    EXPECT_TRUE(sim.WaitForLogLine("", 1000, 2));   // the resynchronisation's empty line
    EXPECT_FALSE(Link().ReplyTimedOut);
}

TEST_F(ControllerLinkTest, WithoutTheErrorQuestionFailuresAreStillLoggedToPollingOnly)
{
    auto& sim = StartSim({}, 200);
    Link().CommsLogEnabled = true;
    Link().CommsErrorBoxEnabled = false;
    sim.Control("silent");
    EXPECT_EQ(GetRspnsInt("VR(81)"), 0);
    EXPECT_TRUE(screens.warnings.empty());
    EXPECT_FALSE(Exists("Service/Errors.txt"));
    EXPECT_EQ(Read("Service/Polling.txt"), "*** GetRspnsInt ***\r\nQuery   :     ? VR(81)\r\nResponse:     \r\n"
                                           "Status  :     0\r\n\r\n");
}

TEST_F(ControllerLinkTest, TheQuestionIsNotAskedAgainWhileItShowsAndEndsTheSystemOnce)
{
    Link().CommsErrorBoxEnabled = true;
    Link().LastCommand = "VR(2)=2";
    screens.answer = true;
    // A handler that runs while the box is up meets a failure of its own.
    screens.whileShowing = [] { ReportCommsError("GetTrio Timeout : "); };
    ReportCommsError("GetTrio Error : %");
    EXPECT_EQ(screens.warnings.size(), 1u);
    EXPECT_EQ(exits, 1);
    const std::string errors = Read("Service/Errors.txt");
    EXPECT_NE(errors.find("Error Text :  GetTrio Timeout : \r\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Error Text :  GetTrio Error : %\r\n"), std::string::npos) << errors;
    ReportCommsError("GetTrio Error : %");
    EXPECT_EQ(exits, 1);
}

TEST_F(ControllerLinkTest, TheLinkSwitchedOffSendsAndLogsNothing)
{
    StartSim();
    Link().LinkEnabled = false;
    Link().CommsLogEnabled = true;
    Download("VR(1)=1");
    EXPECT_EQ(GetRspnsLng("VR(19)"), 0);
    EXPECT_FALSE(Link().LastQueryGood);
    EXPECT_FALSE(GetRspnsBln("VR(19)"));
    EXPECT_EQ(GetRspnsSngl("VR(19)", 2), 0.0f);
    WriteLines("Data/Machine.prm", {"UNITS AXIS(0)=100"});
    EXPECT_TRUE(DownParameters(Paths().DataPath, "Machine.prm").ok());
    Pause(100);
    EXPECT_TRUE(Received().empty());
    EXPECT_FALSE(Exists("Service/Polling.txt"));
    EXPECT_TRUE(screens.locks.empty());
}

TEST_F(ControllerLinkTest, AReplyDelayLocksTheScreensAndPausesPolling)
{
    StartSim();
    // No delay: nothing locked, polling untouched.
    Download("VR(1)=1");
    EXPECT_TRUE(screens.locks.empty());
    EXPECT_TRUE(pollCalls.empty());

    Link().ReplyDelay = 80;
    pollingActive = true;
    auto start = Clock::now();
    EXPECT_EQ(GetRspnsInt("VR(1)"), 1);
    EXPECT_GE(MsSince(start), 80);
    using Lock = std::pair<bool, std::string>;
    EXPECT_EQ(screens.locks, (std::vector<Lock>{{true, "LockAllForms"}, {false, "LockAllForms"}}));
    EXPECT_EQ(pollCalls, (std::vector<std::string>{"stop(false)", "restart(false)"}));

    // Polling not meant to run: stopped, but not started again.
    pollingActive = false;
    pollCalls.clear();
    Download("VR(1)=2");
    EXPECT_EQ(pollCalls, std::vector<std::string>{"stop(false)"});
    EXPECT_FALSE(Link().DelayElapsed);
}

TEST_F(ControllerLinkTest, ParameterFilesSendTheirCommandsAndKeepTheJogSpeed)
{
    StartSim();
    Link().CommsLogEnabled = true;
    pollingActive = true;
    WriteLines("Data/Axes.prm", {"units axis(0)=100 ; steps per mm", "", "   ", "SPEED AXIS(0)=50", "BASE(0,1) ! comment",
                                 "SYS(1) 3", "SYS(3) 2500", "SYS(2)=4", "; only a comment"});
    EXPECT_TRUE(DownParameters(Paths().DataPath, " Axes.prm ").ok());
    EXPECT_EQ(Received(), (std::vector<std::string>{"UNITS AXIS(0)=100", "SPEED AXIS(0)=50"}));
    ASSERT_TRUE(Link().MaxJogSpeed.has_value());
    EXPECT_EQ(*Link().MaxJogSpeed, 2500.0);
    using Lock = std::pair<bool, std::string>;
    EXPECT_EQ(screens.locks, (std::vector<Lock>{{true, "LockAllForms"}, {false, "LockAllForms"}}));
    EXPECT_EQ(pollCalls, (std::vector<std::string>{"stop(false)", "restart(false)"}));
    // One entry for the file after the entries of its commands.
    const std::string log = Read("Service/Polling.txt");
    const std::string fileEntry = "*** DownParameters ***\r\nQuery   :     Axes.prm\r\nResponse:     \r\n"
                                  "Status  :     0\r\n\r\n";
    ASSERT_GE(log.size(), fileEntry.size());
    EXPECT_EQ(log.substr(log.size() - fileEntry.size()), fileEntry);
    EXPECT_EQ(log.find("DownParameters"), log.rfind("DownParameters"));

    // "=" between the word and its number gives 0; a missing file does nothing at all.
    WriteLines("Data/Jog.prm", {"SYS(3)=7"});
    EXPECT_TRUE(DownParameters(Paths().DataPath, "Jog.prm").ok());
    EXPECT_EQ(*Link().MaxJogSpeed, 0.0);
    const std::string before = Read("Service/Polling.txt");
    EXPECT_TRUE(DownParameters(Paths().DataPath, "None.prm").ok());
    EXPECT_EQ(Read("Service/Polling.txt"), before);
}

TEST_F(ControllerLinkTest, ThePollingLogHoldsFiveLinesPerExchange)
{
    StartSim();
    Link().CommsLogEnabled = true;
    Download("  VR(10)=5  ");
    EXPECT_EQ(GetRspnsInt("VR(10)"), 5);
    EXPECT_EQ(Read("Service/Polling.txt"),
              "*** Download ***\r\nQuery   :     VR(10)=5\r\nResponse:     VR(10)=5\r\n>>\r\nStatus  :     -1\r\n\r\n"
              "*** GetRspnsInt ***\r\nQuery   :     ? VR(10)\r\nResponse:     ? VR(10)\r\n5.0000\r\n>>\r\n"
              "Status  :     -1\r\n\r\n");
}

TEST_F(ControllerLinkTest, ExchangesNeverNest)
{
    // The reply to the first command comes late; a timer handler asks for more meanwhile.
    StartSim({.args = {"--set", "VR(3)=9"}, .script = "after \"VR(1)=1\" delay 200\n"});
    int32_t nestedValue = -1;
    bool nestedGood = true;
    QTimer::singleShot(50, [&] {
        Download("VR(2)=2");
        nestedValue = GetRspnsLng("VR(3)");
        nestedGood = Link().LastQueryGood;
    });
    Download("VR(1)=1");
    EXPECT_EQ(nestedValue, 0);   // refused, not interleaved
    EXPECT_FALSE(nestedGood);
    // The command asked for during the wait went out after the exchange, in order.
    EXPECT_EQ(Received(), (std::vector<std::string>{"VR(1)=1", "VR(2)=2"}));
    EXPECT_TRUE(screens.warnings.empty());
    EXPECT_FALSE(ExchangeInProgress());
}

TEST_F(ControllerLinkTest, WaitingForALateReplyDoesNotSpin)
{
    StartSim({.args = {"--reply-delay-ms", "300"}});
    const double cpu = CpuSeconds();
    const auto start = Clock::now();
    EXPECT_EQ(GetRspnsInt("VR(68)"), 100);
    const double wall = static_cast<double>(MsSince(start)) / 1000.0;
    EXPECT_GE(wall, 0.29);
    EXPECT_LT((CpuSeconds() - cpu) / wall, 0.25);
}

TEST_F(ControllerLinkTest, OpeningFailsWithoutAnAnswerOrAPort)
{
    sim = std::make_unique<test::SimProcess>(SimOptions{.args = {"--silent"}});
    WriteLines("Ports.cfg", {"COM1 : " + sim->LinkPath(), "COM2 : " + dir.file("no-such-device"), "******"});
    LinkState& link = Link();
    link.PortSettings = "9600,N,8,1";
    link.ReplyTimeout = 200;

    link.ComPort = 1;
    bool flag = true;
    const auto start = Clock::now();
    OpenTrioLink(flag);
    EXPECT_FALSE(flag);
    EXPECT_LT(MsSince(start), 1000);   // one time-out
    EXPECT_NE(link.OpenError.find("No answer"), std::string::npos) << link.OpenError;
    CloseTrioLink();

    link.ComPort = 2;
    flag = true;
    OpenTrioLink(flag);
    EXPECT_FALSE(flag);
    EXPECT_NE(link.OpenError.find("no-such-device"), std::string::npos) << link.OpenError;

    flag = false;   // a link switched off is not opened at all
    link.OpenError.clear();
    OpenTrioLink(flag);
    EXPECT_TRUE(link.OpenError.empty());
}

TEST_F(ControllerLinkTest, APortThatHangsUpIsOpenedAgainOnceATickAndSaysSo)
{
    StartSim({}, 2000);
    ASSERT_TRUE(Download("VR(1)=1"));

    // The line goes under an exchange: the wait ends at once, not after the reply time-out.
    sim->Control("after \"VR(2)=2\" hangup 300");
    const auto start = Clock::now();
    EXPECT_FALSE(Download("VR(2)=2"));
    EXPECT_LT(MsSince(start), 1000);
    ASSERT_EQ(screens.warnings.size(), 1u);
    EXPECT_NE(screens.warnings[0].text.find("GetTrio Port Failed : "), std::string::npos) << screens.warnings[0].text;

    // While the controller is away: one attempt to open the port again, reported as a closed
    // port; the exchanges after it in the same tick fail at once without a second report.
    AllowPortReopen();
    EXPECT_EQ(GetRspnsLng("VR(1)"), 0);
    EXPECT_FALSE(Download("VR(3)=3"));
    ASSERT_EQ(screens.warnings.size(), 2u);
    EXPECT_NE(screens.warnings[1].text.find("Last Comms :  ? VR(1)\n\nGetTrio Port Closed : "), std::string::npos)
        << screens.warnings[1].text;
    EXPECT_NE(screens.warnings[1].text.find("cannot be opened"), std::string::npos) << screens.warnings[1].text;
    const std::string errors = Read("Service/Errors.txt");
    EXPECT_NE(errors.find("Error Text :  GetTrio Port Failed : "), std::string::npos) << errors;
    EXPECT_NE(errors.find("Error Text :  GetTrio Port Closed : "), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Timeout"), std::string::npos) << errors;

    // Back: not before the next tick allows it, then the port opens and the link works on.
    const auto back = Clock::now();
    while (sim->Notes().find("line back") == std::string::npos && MsSince(back) < 3000) Pause(10);
    EXPECT_FALSE(Download("VR(4)=4"));
    AllowPortReopen();
    EXPECT_TRUE(Download("VR(5)=5"));
    EXPECT_TRUE(Download("VR(6)=6"));
    EXPECT_EQ(GetRspnsLng("VR(1)"), 1) << "the controller kept its variables";
    EXPECT_EQ(screens.warnings.size(), 2u);
    const std::vector<std::string> received = Received();
    EXPECT_EQ(std::count(received.begin(), received.end(), "VR(3)=3"), 0);
    EXPECT_EQ(std::count(received.begin(), received.end(), "VR(4)=4"), 0);
    EXPECT_EQ(std::count(received.begin(), received.end(), "VR(5)=5"), 1);
}

TEST(QueryValueText, TakesTheValueByPosition)
{
    EXPECT_EQ(QueryValueText("? VR(19)", "? VR(19)\r\n16384\r\n>>"), "16384\r");
    EXPECT_EQ(QueryValueText("? VR(19)", "? VR(19)\r\n\n>>"), "");
    EXPECT_EQ(QueryValueText("? VR(19)", "? VR(19)\r\n>>"), std::nullopt);
    EXPECT_EQ(QueryValueText("? X", "? X\r\n  -2.5  \r\n>>"), "-2.5  \r");
}

} // namespace
} // namespace cordalis::sys
