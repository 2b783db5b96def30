// The splash screen and the shut-down dialog: the splash's look and its end in the main
// window's opening step, the dialog's keys and buttons, its two orderly ends (power-off and the
// service program, both replaced here) and the poll running on behind it.
#include "screens/shutdown_form.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <cstdlib>

#include "main_window_fixture.h"
#include "screens/splash_form.h"
#include "platform/qt/picture_area.h"
#include "screens/warning_form.h"

namespace cordalis::screens {
namespace {

using platform::CommandButton;
using plot::ColourName;

// Fixture for runs that skip the controller start-up. The tests read two records that come with
// the fixture header: `started`, pairs of a program and its argument list, and `ends`, the exit
// codes.
class SplashShutdownTest : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Set after the base set-up, so that this is the root in force when a test begins. The
        // service test puts its Service.cfg in the same folder.
        sys::SetInstallRoot(dir.path());
    }

    // The main window opened without start-up.
    FrontEnd* OpenMainWindow()
    {
        ShowMainWindow();
        FrontEnd* window = MainWindow();
        // The opening step comes later than the showing, from the event loop, so the window is
        // only usable after this wait. EXPECT is used because a fatal assertion needs a function
        // that returns void; a window that fails to open is still returned.
        EXPECT_TRUE(test::WaitFor([window] { return window->Opened(); }));
        return window;
    }

    // Opens the dialog with `open`, then runs `answer` on it while it is up; the dialog is
    // closed afterwards if the answer left it open (its ends return in tests).
    void WithDialog(const std::function<void()>& open, const std::function<void(ShutdownForm*)>& answer)
    {
        bool answered = false;
        // The answer must be armed before open() runs: the modal dialog holds open() until it is
        // closed, so nothing after that call could act on it.
        test::AnswerModal(
            [&answer](platform::Form* form) {
                auto* dialog = qobject_cast<ShutdownForm*>(form);
                // A fatal failure here leaves only this lambda; the code after open() still runs.
                ASSERT_TRUE(dialog);
                answer(dialog);
                // Looked up by name and not through `dialog`, because the answer may already have
                // unloaded the form and the pointer may then be stale.
                if (platform::FindLoadedForm("ShutdownForm")) dialog->Unload();
            },
            &answered);
        open();
        // Without this check a dialog that never came up would let the test pass with none of the
        // checks in `answer` made.
        EXPECT_TRUE(answered);
    }
};

TEST_F(SplashShutdownTest, TheSplashCoversTheScreenTakesNoKeysAndTheMainWindowEndsIt)
{
    std::vector<std::string> asked;
    // Takes the place of the real dialog: a request for it is written down and the null result
    // opens nothing. F12 is the key that asks for this form, so `asked` shows whether the splash
    // passed it on.
    RegisterScreen("ShutdownForm", [&asked]() -> platform::Form* {
        asked.push_back("ShutdownForm");
        return nullptr;
    });
    ShowSplashScreen();
    auto* splash = qobject_cast<SplashForm*>(platform::FindLoadedForm("SplashForm"));
    ASSERT_TRUE(splash);
    ASSERT_TRUE(test::WaitFor([splash] { return splash->Opened(); }));
    EXPECT_EQ(splash->windowTitle(), "D.V.K.");
    EXPECT_EQ(splash->size(), QSize(1024, 768));
    EXPECT_EQ(splash->TitlePanel->Caption(), "Paxtel 32");
    EXPECT_EQ(splash->VersionPanel->Caption(), "RX710 - TRIO");
    for (platform::Panel3D* panel : {splash->SplashPanel, splash->TitlePanel, splash->VersionPanel}) {
        EXPECT_EQ(platform::BackColour(panel), plot::SchemeColour(ColourName::PanelBackground));
        EXPECT_EQ(platform::ForeColour(panel), plot::SchemeColour(ColourName::PanelText));
    }
    QTest::keyClick(splash, Qt::Key_F12);
    EXPECT_TRUE(asked.empty()) << "the splash hands no key on";
    test::GrabToPng(splash, "splash_form");

    OpenMainWindow();
    // Nothing in the test closes the splash; it has to go as a result of the main window opening,
    // which may come a little after Opened() turns true.
    EXPECT_TRUE(test::WaitFor([] { return !platform::FindLoadedForm("SplashForm"); }));
    EXPECT_TRUE(sys::Poll().PollingActive) << "the opening step starts polling";
}

TEST_F(SplashShutdownTest, EscapeCancelsAndOtherKeysDoNothing)
{
    std::vector<std::string> opened;
    // Records any request for the program screen, so that a key reaching past the dialog would
    // leave an entry in `opened`.
    RegisterScreen("ProgramForm", [&opened]() -> platform::Form* {
        opened.push_back("ProgramForm");
        return nullptr;
    });
    FrontEnd* window = OpenMainWindow();
    // Puts the focus somewhere other than the plot first, so that the focus check at the end
    // cannot pass merely because the plot had it all along.
    window->MessageButton->setFocus();
    WithDialog([window] { QTest::mouseClick(window->ShutdownButton, Qt::LeftButton); },
               [](ShutdownForm* dialog) {
                   EXPECT_EQ(dialog->ShutdownLabel->text(), "SHUT DOWN ?");
                   EXPECT_EQ(dialog->ShutdownPanel[0]->Caption(), "PAXTEL 32");
                   EXPECT_TRUE(dialog->QuestionImage[1]->isVisible());
                   EXPECT_TRUE(dialog->QuestionImage[2]->isVisible());
                   // The window system activates the dialog after it shows; on a busy machine
                   // that can come a moment after the opening step.
                   EXPECT_TRUE(test::WaitFor([dialog] {
                       return QApplication::focusWidget() == static_cast<QWidget*>(dialog->ShutdownButton);
                   }));
                   EXPECT_EQ(platform::BackColour(dialog->ShutdownPanel[0]),
                             plot::SchemeColour(ColourName::HeaderBackground));
                   test::GrabToPng(dialog, "shutdown_form");
                   QTest::keyClick(dialog, Qt::Key_F1);
                   QTest::keyClick(dialog, Qt::Key_X);
                   QTest::keyClick(dialog, Qt::Key_Space);
                   EXPECT_TRUE(dialog->isVisible());
                   QTest::keyClick(dialog, Qt::Key_Escape);
                   // Checked without a wait: Escape has to unload the dialog within the key event
                   // itself. WithDialog then finds no form and skips its own Unload.
                   EXPECT_FALSE(platform::FindLoadedForm("ShutdownForm"));
               });
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(ends.empty());
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(window->focusWidget(), static_cast<QWidget*>(window->PlotBox[1]))
        << "CANCEL gives the focus back to the plot";
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SplashShutdownTest, EnterShutsTheMachineDown)
{
    ::setenv("CORDALIS_POWEROFF_COMMAND", "/bin/true power off", 1);
    OpenMainWindow();
    // Opens the dialog by the global key instead of the button, so both ways in are covered
    // between the tests.
    WithDialog([] { GlobalKeyDown(platform::KeyF12); },
               [](ShutdownForm* dialog) {
                   QTest::keyClick(dialog, Qt::Key_Return);
                   // The label can still be read after Enter because the shut-down returns in
                   // tests and leaves the dialog loaded; WithDialog closes it afterwards.
                   EXPECT_EQ(dialog->ShutdownLabel->text(), "SHUTTING DOWN !");
                   EXPECT_EQ(platform::ForeColour(dialog->ShutdownLabel),
                             plot::SchemeColour(ColourName::BoldPanelText));
               });
    ::unsetenv("CORDALIS_POWEROFF_COMMAND");
    ASSERT_EQ(started.size(), 1u);
    // The command line is split at its spaces: "/bin/true power off" gives the program "/bin/true"
    // and the arguments "power" and "off".
    EXPECT_EQ(started[0].first, "/bin/true");
    EXPECT_EQ(started[0].second, (QStringList{"power", "off"}));
    EXPECT_EQ(ends, std::vector<int>{0});
    EXPECT_FALSE(sys::Poll().PollingActive);
    EXPECT_TRUE(test::WaitFor([] { return !platform::FindLoadedForm("FrontEnd"); })) << "the main window is unloaded";
}

TEST_F(SplashShutdownTest, ServiceKeyStartsTheServiceProgram)
{
    // The line ends in CR LF as a DOS text file does. The last argument is compared with plain
    // "now" below, so a carriage return left on it would fail the test.
    test::WriteBytes(dir.file("Service.cfg"), "/bin/echo service now\r\n");
    OpenMainWindow();
    WithDialog([] { GlobalKeyDown(platform::KeyF12); },
               [](ShutdownForm* dialog) { QTest::keyClick(dialog, Qt::Key_S); });
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, "/bin/echo");
    EXPECT_EQ(started[0].second, (QStringList{"service", "now"}));
    EXPECT_EQ(ends, std::vector<int>{0});
}

// On the running system: the dialog from SHUTDOWN, the poll going on behind it, and SERVICE.
class ShutdownOnTheControllerTest : public test::MainWindowTest {};

TEST_F(ShutdownOnTheControllerTest, ThePollRunsBehindTheDialogAndServiceEndsTheRun)
{
    StartUp();
    bool polled = false;
    bool answered = false;
    test::AnswerModal(
        [&](platform::Form* form) {
            auto* dialog = qobject_cast<ShutdownForm*>(form);
            ASSERT_TRUE(dialog);
            // Both values change only once the dialog is up. The read-out can reach "77.0" only if
            // the poll timer is served by the event loop that the dialog runs.
            sim->Control("set VR(22)=77");
            sim->Control("set VR(48)=15");
            polled = test::WaitFor([this] { return Text(1) == "77.0"; });
            // Comes after the wait, because the service end stops the polling and closes the port;
            // clicked earlier, the read-out could no longer follow.
            QTest::mouseClick(dialog->ServiceButton, Qt::LeftButton);
            if (platform::FindLoadedForm("ShutdownForm")) dialog->Unload();
        },
        &answered);
    QTest::mouseClick(main->ShutdownButton, Qt::LeftButton);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(polled) << "the read-out follows the controller while the dialog is up";
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, "/bin/echo");
    EXPECT_EQ(started[0].second, (QStringList{"Cordalis", "service", "program"}));
    EXPECT_EQ(ends, std::vector<int>{0});
    EXPECT_FALSE(sys::Poll().PollingActive);
    EXPECT_FALSE(platform::TrioForm().TComm.IsOpen()) << "the controller port is closed";
}

} // namespace
} // namespace cordalis::screens
