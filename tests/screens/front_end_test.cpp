// The main window: start-up against the simulated controller up to the opened window, the
// read-out and the MESSAGES button following the controller, the program-slot switch by its
// buttons and by F10 / F11 (refused while a cycle runs), the menu and graphics handlers with
// their hooks, and a picture of the window with programs drawn.
#include "screens/front_end.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <cstdlib>
#include <map>
#include <set>

#include "main_window_fixture.h"
#include "platform/qt/picture_area.h"
#include "screens/screenshot.h"
#include "screens/shutdown_form.h"

namespace cordalis::screens {
namespace {

using platform::CommandButton;
using plot::ColourName;

// How many pixels of a picture differ from a colour.
int PixelsOtherThan(const QImage& image, int32_t colour)
{
    // The mask in the loop drops the alpha byte that QRgb carries in its top eight bits, so two
    // pixels that differ only in alpha count as the same colour.
    const QRgb background = platform::ColourOf(colour).rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) ++count;
    return count;
}

// Leaves it to each test to bring up the window: four go through StartUp and the simulated
// controller, while the screenshot test calls ShowMainWindow directly.
class FrontEndTest : public test::MainWindowTest {};

TEST_F(FrontEndTest, StartUpAgainstTheControllerOpensTheMainWindow)
{
    StartUp();
    EXPECT_TRUE(startupScreens.messages.empty());
    EXPECT_TRUE(startupScreens.splashUpAtMainWindow) << "the splash covers start-up";
    EXPECT_FALSE(platform::FindLoadedForm("SplashForm")) << "the opening step unloads the splash";
    // ORing with 1 sets the lowest bit of VR(18) and leaves its other bits as the controller had
    // them.
    EXPECT_TRUE(Sent("VR(18)=VR(18) OR 1"));

    EXPECT_EQ(main->windowTitle(), "VORENTIS 32000");
    EXPECT_EQ(main->size(), QSize(1024, 768));
    EXPECT_TRUE(main->HeaderPanel->isVisible());
    EXPECT_TRUE(main->MainPanel->isVisible());
    EXPECT_TRUE(main->MainButtonPanel->isVisible());
    EXPECT_FALSE(main->GraphicsButtonPanel->isVisible());
    EXPECT_FALSE(main->PathButtonPanel->isVisible());
    EXPECT_FALSE(main->TextPanel->isVisible());

    // Slot 1 is active: its plot shows and holds the drawing; slot 2's is drawn but hidden.
    EXPECT_TRUE(main->PlotBox[1]->isVisible());
    EXPECT_FALSE(main->PlotBox[2]->isVisible());
    // The cast gives both sides of the comparison the type QWidget*, so a failure prints two
    // comparable pointers.
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(main->PlotBox[1]));
    const int32_t background = plot::SchemeColour(ColourName::PlotBackground);
    // An empty plot would count 0 here. The floor of 1000 pixels asks for a real drawing without
    // tying the test to the exact place of any line, and it works for the hidden box too, because
    // the picture is kept apart from what is on screen.
    EXPECT_GT(PixelsOtherThan(main->PlotBox[1]->Image(), background), 1000);
    EXPECT_GT(PixelsOtherThan(main->PlotBox[2]->Image(), background), 1000);

    EXPECT_TRUE(main->ProgramButton[1]->isChecked());
    EXPECT_FALSE(main->ProgramButton[2]->isChecked());
    EXPECT_EQ(main->ProgramButton[1]->Caption(), "Rectangle   F10");
    EXPECT_EQ(main->ProgramButton[2]->Caption(), "Nest   F11");

    // The read-out: X, Y, Z and the feed rate; the fourth field and the override hidden.
    const std::map<int, bool> shown = {{1, true}, {2, true}, {3, true}, {4, false}, {5, false}, {6, true}};
    // A field's text and its label have to be shown or hidden together; streaming the index names
    // the field in a failure.
    for (const auto& [i, visible] : shown) {
        EXPECT_EQ(main->PositionText[static_cast<size_t>(i)]->isVisible(), visible) << i;
        EXPECT_EQ(main->PositionLabel[static_cast<size_t>(i)]->isVisible(), visible) << i;
    }
    EXPECT_EQ(platform::BackColour(main->PositionBox), plot::SchemeColour(ColourName::StatusBackground));
    EXPECT_EQ(platform::ForeColour(main->PositionText[1]), plot::SchemeColour(ColourName::StatusPositionText));
    EXPECT_EQ(platform::ForeColour(main->PositionText[6]), plot::SchemeColour(ColourName::StatusFeedText));
}

TEST_F(FrontEndTest, TheReadoutAndTheMessageButtonFollowTheController)
{
    StartUp();
    // The values also pin the number format: 56.75 has to appear as 56.8 and -3 as -3.0, so the
    // axis fields keep one decimal, while field 5 shows a plain 75.
    sim->Control("set VR(22)=123.4");
    sim->Control("set VR(23)=56.75");
    sim->Control("set VR(95)=-3");
    sim->Control("set VR(48)=15");
    sim->Control("set VR(68)=75");
    // The values reach the window some time after they are set, so each check polls. This first
    // one is an ASSERT: if nothing arrives at all, the test stops here instead of letting every
    // later wait run out.
    ASSERT_TRUE(test::WaitFor([this] { return Text(1) == "123.4"; })) << Text(1);
    EXPECT_TRUE(test::WaitFor([this] { return Text(2) == "56.8"; })) << Text(2);
    EXPECT_TRUE(test::WaitFor([this] { return Text(3) == "-3.0"; })) << Text(3);
    EXPECT_TRUE(test::WaitFor([this] { return Text(5) == "75"; })) << Text(5);

    // Reads the colour afresh on each call, which the polling below depends on; a stored value
    // would never change.
    const auto back = [this] { return platform::BackColour(main->MessageButton); };
    EXPECT_EQ(back(), plot::SchemeColour(ColourName::OkMessageButton));
    // 2048 is bit 11, and the OR keeps the other bits of VR(19).
    sim->Control("set VR(19)=VR(19) OR 2048");   // feed hold
    EXPECT_TRUE(test::WaitFor([&] { return back() == plot::SchemeColour(ColourName::CriticalMessageButton); }));
    EXPECT_EQ(platform::ForeColour(main->MessageButton), plot::SchemeColour(ColourName::CriticalMessageButtonText));
    // A plain assignment this time: 4096 is bit 12, and replacing the whole value removes the
    // feed-hold bit in the same step. With an OR both bits would be set and the warning colour
    // would not be tested alone.
    sim->Control("set VR(19)=4096");   // only the warning bit
    EXPECT_TRUE(test::WaitFor([&] { return back() == plot::SchemeColour(ColourName::WarningMessageButton); }));
    sim->Control("set VR(19)=0");
    EXPECT_TRUE(test::WaitFor([&] { return back() == plot::SchemeColour(ColourName::OkMessageButton); }));

    test::GrabToPng(main, "front_end");
}

TEST_F(FrontEndTest, SlotButtonsAndFunctionKeysSwitchTheProgramSlot)
{
    StartUp();
    QTest::mouseClick(main->ProgramButton[2], Qt::LeftButton);
    EXPECT_EQ(sys::ProgramSlots().ActiveSlot, 2);
    EXPECT_TRUE(main->ProgramButton[2]->isChecked());
    EXPECT_FALSE(main->ProgramButton[1]->isChecked());
    EXPECT_TRUE(main->PlotBox[2]->isVisible());
    EXPECT_FALSE(main->PlotBox[1]->isVisible());
    // The focus has to move along with the slot, because the plot that held it is now hidden.
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(main->PlotBox[2]));
    EXPECT_TRUE(Sent("VR(91)=2", 1));

    // A press on the selected button changes nothing.
    QTest::mouseClick(main->ProgramButton[2], Qt::LeftButton);
    EXPECT_EQ(sys::ProgramSlots().ActiveSlot, 2);
    // An ordinary toggle button would come up again on a second press; the selected slot button
    // must stay down.
    EXPECT_TRUE(main->ProgramButton[2]->isChecked());

    QTest::keyClick(main, Qt::Key_F10);
    EXPECT_EQ(sys::ProgramSlots().ActiveSlot, 1);
    EXPECT_TRUE(main->ProgramButton[1]->isChecked());
    EXPECT_TRUE(main->PlotBox[1]->isVisible());
    QTest::keyClick(main, Qt::Key_F11);
    EXPECT_EQ(sys::ProgramSlots().ActiveSlot, 2);
    EXPECT_TRUE(main->ProgramButton[2]->isChecked());
    // Two switches to slot 2 have happened by now, the mouse click and F11, hence the 2 here
    // against the 1 above.
    EXPECT_TRUE(Sent("VR(91)=2", 2));

    // Locked screens keep the slot, whichever way it is asked for.
    screens::SetFormsLocked(true);
    QTest::keyClick(main, Qt::Key_F10);
    QTest::mouseClick(main->ProgramButton[1], Qt::LeftButton);
    EXPECT_EQ(sys::ProgramSlots().ActiveSlot, 2);
    EXPECT_TRUE(main->ProgramButton[2]->isChecked());
    // The click landed on button 1, so this checks that a refused press does not leave it down
    // beside button 2.
    EXPECT_FALSE(main->ProgramButton[1]->isChecked());
}

TEST_F(FrontEndTest, TheSlotStaysWhileACycleRuns)
{
    // The cycle has to go on through both refusals and the kerf check at the end, hence the long
    // row time.
    StartUp({.args = {"--row-ms", "3000"}});
    sim->PressCycleStart();
    // Pressing start only reaches the controller; the running state comes back through polling, so
    // the test waits for the polled flag before it tries to switch.
    ASSERT_TRUE(test::WaitFor([] { return sys::Poll().MachineRunning; }, 5000));

    const std::string refusal = "\nCan Not Change Program\nWhile Machine Is Running !";
    std::vector<std::string> boxes;
    // Arms the answer for one message box. It has to be called before the key or click that raises
    // the box, since that call does not return until the modal box is closed, and called again for
    // each further box.
    const auto answerBox = [&boxes] {
        test::AnswerModal([&boxes](platform::Form* box) {
            // The text is noted while the box is still up, before the click that closes it.
            boxes.push_back(Warning().WarningText);
            test::Control<CommandButton>(box, "WarningButton(1)")->click();
        });
    };
    answerBox();
    QTest::keyClick(main, Qt::Key_F11);
    answerBox();
    QTest::mouseClick(main->ProgramButton[2], Qt::LeftButton);
    // One entry comes from F11 and one from the button; a refusal without a message would leave
    // the list short.
    EXPECT_EQ(boxes, (std::vector<std::string>{refusal, refusal}));
    EXPECT_EQ(sys::ProgramSlots().ActiveSlot, 1);
    EXPECT_TRUE(main->ProgramButton[1]->isChecked());
    EXPECT_FALSE(main->ProgramButton[2]->isChecked());
    EXPECT_TRUE(main->PlotBox[1]->isVisible());

    // SHOW KERF while running changes the setting without redrawing over the trail: a mark
    // in the picture stays.
    platform::PictureArea* box = main->PlotBox[1];
    // FilledBox takes drawing coordinates, so the pixel corners (10, 10) and (20, 20) are
    // converted first. The pixel read back at (15, 15) then lies in the middle of the mark, well
    // away from rounding at its edges.
    const QPointF a = box->ToUser(QPointF(10, 10));
    const QPointF b = box->ToUser(QPointF(20, 20));
    constexpr int32_t mark = 0x123456;
    box->FilledBox(a.x(), a.y(), b.x(), b.y(), mark);
    // Setting the value from code runs the check box's handler as a click would, which the changed
    // plot flag on the next line confirms.
    main->KerfButton->SetValue(1);
    EXPECT_TRUE(plot::Plot().KerfVisible);
    // A redraw would have wiped the mark. ColourOf turns the drawing colour into Qt's form before
    // the two are compared.
    EXPECT_EQ(box->Image().pixel(15, 15) & 0xFFFFFF, platform::ColourOf(mark).rgb() & 0xFFFFFF);
}

// The main window without start-up: its handlers and the hooks they call.
class FrontEndHandlersTest : public test::MainWindowTest {
protected:
    // Everything the window may call is in place before it is shown: the install root in the
    // test's own directory, the graphics hooks and the screen factories. The last step waits until
    // the window has finished opening, so the tests can send input at once.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        sys::SetInstallRoot(dir.path());
        sys::InstallHook<GraphicsKeyHooks>(&graphics);
        for (const char* name : {"ProgramForm", "MachineForm", "LaserStatusForm", "MessageForm"})
            RegisterScreen(name, [this, name] {
                // Runs only when a screen is created, so bringing an open screen forward adds
                // nothing to the list.
                opened.push_back(name);
                auto* s = new Screen(name);
                s->resize(200, 100);
                return s;
            });
        ShowMainWindow();
        main = MainWindow();
        ASSERT_TRUE(test::WaitFor([this] { return main->Opened(); }));
    }

    // The menu column shows this panel only, as the graphics modes switch them.
    void ShowPanel(QWidget* panel)
    {
        // One pass shows the wanted panel and hides the other two, so no order of calls can leave
        // two of them visible.
        for (QWidget* p : {main->MainButtonPanel, main->GraphicsButtonPanel, main->PathButtonPanel})
            p->setVisible(p == panel);
    }

    // The tests assign this and graphicsMode between clicks, and the hooks read them at the moment
    // of the call; no window state has to be built up to reach a mode.
    bool graphicsActive = false;
    int16_t graphicsMode = 0;
    // Holds the operations in the order they ran, so a comparison with the whole list also catches
    // extra or swapped calls.
    std::vector<std::string> calls;
    std::vector<std::string> opened;

    // Records the graphics operations the handlers run.
    struct RecordingGraphics : GraphicsKeyHooks {
        FrontEndHandlersTest& t;
        explicit RecordingGraphics(FrontEndHandlersTest& test) : t(test) {}
        bool GraphicsActive() const override { return t.graphicsActive; }
        int16_t GraphicsMode() const override { return t.graphicsMode; }
        void GraphicsCommand(int16_t n) override { t.calls.push_back("command " + std::to_string(n)); }
        void GraphicsCursor(int16_t n) override { t.calls.push_back("cursor " + std::to_string(n)); }
        void RestartNavigate(int16_t n) override { t.calls.push_back("navigate " + std::to_string(n)); }
        // The two texts tell the flag's values apart, so an expected "graphics menu" also proves
        // that true was passed.
        void ShowGraphicsMenu(bool clear) override { t.calls.push_back(clear ? "graphics menu" : "graphics menu busy"); }
        void ShowMainMenu() override { t.calls.push_back("main menu"); }
        void ClearVisualRestart() override { t.calls.push_back("clear restart"); }
    };
    // The hooks only store the reference to the fixture here, so handing over *this during
    // construction reads nothing too early. As a member the object lasts as long as the test that
    // uses it.
    RecordingGraphics graphics{*this};
};

TEST_F(FrontEndHandlersTest, MenuButtonsOpenScreensUnlessLockedAndAlwaysBringThemForward)
{
    QTest::mouseClick(main->MainButton[3], Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<std::string>{"MachineForm"});
    EXPECT_EQ(Conventions().ActiveFormName, "MachineForm");

    // Locked: nothing opens, but the open screens come back in front of the main window.
    main->BringForward();
    SetFormsLocked(true);
    QTest::mouseClick(main->MainButton[1], Qt::LeftButton);
    // The list is unchanged although button 1 was pressed: the lock stopped ProgramForm from being
    // made.
    EXPECT_EQ(opened, std::vector<std::string>{"MachineForm"});
    EXPECT_TRUE(platform::IsFormVisible("MachineForm"));
    // MESSAGES works while locked.
    QTest::mouseClick(main->MessageButton, Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<std::string>{"MachineForm", "MessageForm"}));
    EXPECT_EQ(Conventions().ActiveFormName, "MessageForm");
    SetFormsLocked(false);

    // LASER names no screen: the laser screen names itself.
    QTest::mouseClick(main->MainButton[2], Qt::LeftButton);
    EXPECT_EQ(opened.back(), "LaserStatusForm");
    // The name set by the MESSAGES button is still there, which shows that the LASER button wrote
    // none.
    EXPECT_EQ(Conventions().ActiveFormName, "MessageForm");
    QTest::mouseClick(main->MainButton[7], Qt::LeftButton);
    EXPECT_EQ(calls, std::vector<std::string>{"graphics menu"});
}

TEST_F(FrontEndHandlersTest, GraphicsAndPathButtonsCallTheGraphicsOperations)
{
    graphicsActive = true;
    ShowPanel(main->GraphicsButtonPanel);
    QTest::mouseClick(main->GraphicsButton[2], Qt::LeftButton);
    ShowPanel(main->PathButtonPanel);
    // The mode decides where a path button goes: in 4 the press becomes a cursor call and in 5 a
    // navigate call, with the button's index as the argument.
    graphicsMode = 4;
    QTest::mouseClick(main->PathButton[3], Qt::LeftButton);
    QTest::mouseClick(main->PathButton[6], Qt::LeftButton);
    graphicsMode = 5;
    QTest::mouseClick(main->PathButton[1], Qt::LeftButton);
    graphicsMode = 3;
    QTest::mouseClick(main->PathButton[2], Qt::LeftButton);
    // Five clicks give four entries, because the path button pressed in mode 3 does nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"command 2", "cursor 3", "cursor 6", "navigate 1"}));

    // SHUTDOWN in graphics leaves the mode: back to the graphics menu from zoom and pan, to
    // the main menu (clearing the restart pick) from the menu and the restart modes.
    calls.clear();
    graphicsMode = 2;
    QTest::mouseClick(main->ShutdownButton, Qt::LeftButton);
    graphicsMode = 0;
    QTest::mouseClick(main->ShutdownButton, Qt::LeftButton);
    // The first entry belongs to mode 2. The other two come from the single press in mode 0, the
    // main menu first and the clearing after it.
    EXPECT_EQ(calls, (std::vector<std::string>{"graphics menu", "main menu", "clear restart"}));
    EXPECT_FALSE(platform::FindLoadedForm("ShutdownForm"));

    // Enter and Escape go to the default and cancel buttons the graphics modes set.
    calls.clear();
    // In mode 5 Enter becomes a press on button 6, giving "navigate 6", and Escape a press on
    // SHUTDOWN, which leaves a restart mode by the main menu and the clearing.
    graphicsMode = 5;
    main->SetDefaultButton(main->PathButton[6]);
    main->SetCancelButton(main->ShutdownButton);
    QTest::keyClick(main, Qt::Key_Return);
    QTest::keyClick(main, Qt::Key_Escape);
    EXPECT_EQ(calls, (std::vector<std::string>{"navigate 6", "main menu", "clear restart"}));
}

TEST_F(FrontEndHandlersTest, SelectLeavesTheFocusWhereItWas)
{
    graphicsActive = true;
    graphicsMode = 5;
    ShowPanel(main->PathButtonPanel);
    main->PathButton[2]->setFocus();
    QTest::mouseClick(main->PathButton[6], Qt::LeftButton);
    // The mouse press itself moves the focus from button 2 to button 6; the point is that the
    // handler does not pass it on to the plot, as the one for button 2 does below.
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(main->PathButton[6]));
    QTest::mouseClick(main->PathButton[2], Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(main->PlotBox[1]));
}

TEST_F(FrontEndHandlersTest, ThePlotPressGoesToTheGraphicsHandler)
{
    struct RecordingPresses : FrontEndHooks {
        // Box, button and shift state, in that order; the coordinates are left out because the
        // test does not check them.
        std::vector<std::tuple<int16_t, int16_t, int16_t>> presses;
        void PlotBoxMouseDown(int16_t box, int16_t button, int16_t shift, float, float) override
        {
            presses.emplace_back(box, button, shift);
        }
    } hooks;
    // Installed after the window has opened, so the window has to look the hook up at the time of
    // the press.
    sys::InstallHook<FrontEndHooks>(&hooks);
    const auto& presses = hooks.presses;
    // A right press with Shift on box 1 is expected as (1, 2, 1): 2 stands for the right button
    // and 1 for the Shift key.
    QTest::mouseClick(main->PlotBox[1], Qt::RightButton, Qt::ShiftModifier, QPoint(100, 100));
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0], std::make_tuple(int16_t{1}, int16_t{2}, int16_t{1}));
}

TEST_F(FrontEndHandlersTest, CheckBoxesSetThePlotFlagsAndKeysToggleThem)
{
    graphicsActive = true;
    ShowPanel(main->GraphicsButtonPanel);
    QTest::mouseClick(main->LimitsButton, Qt::LeftButton);
    EXPECT_TRUE(plot::Plot().LimitsVisible);
    // The click switched the limits on, so the key has to switch them off, and the box must agree
    // with the flag.
    QTest::keyClick(main, Qt::Key_L);
    EXPECT_FALSE(plot::Plot().LimitsVisible);
    EXPECT_EQ(main->LimitsButton->Value(), 0);
    QTest::keyClick(main, Qt::Key_K);
    EXPECT_TRUE(plot::Plot().KerfVisible);
    EXPECT_EQ(main->KerfButton->Value(), 1);

    // While the plot resets them, the boxes follow without running their handlers.
    plot::LoadPlotSettings();
    // SHOW KERF was switched on just above, so a 0 here shows that the box really followed the
    // reset.
    EXPECT_EQ(main->KerfButton->Value(), 0);
    EXPECT_FALSE(plot::Plot().KerfVisible);
}

TEST_F(FrontEndTest, WithTheScreenshotVariableTheWindowSavesItselfAndTheRunEnds)
{
    sys::SetInstallRoot(dir.path());
    const std::string picture = dir.file("main.png");
    ::setenv(ScreenshotVariable, picture.c_str(), 1);
    ::setenv(ScreenshotDelayVariable, "0", 1);
    // The two variables are set before this call, as the window takes its picture in the course of
    // opening.
    ShowMainWindow();
    // The result is kept instead of asserted at once: a failed ASSERT leaves the test, and the
    // variables would then stay set for later tests in the same process.
    const bool ended = test::WaitFor([this] { return !ends.empty(); });
    ::unsetenv(ScreenshotVariable);
    ::unsetenv(ScreenshotDelayVariable);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ends, std::vector<int>{0});
    EXPECT_TRUE(started.empty()) << "nothing is powered off";
    // QImage gives a null image of size 0 by 0 for a file it cannot load, so the size check also
    // covers a missing or broken picture.
    EXPECT_EQ(QImage(QString::fromStdString(picture)).size(), QSize(1024, 768));
}

} // namespace
} // namespace cordalis::screens
