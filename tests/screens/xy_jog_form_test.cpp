// The jog screen against the simulated controller: the options its opening picks from the
// controller and what they send, the option keys, jogs by key and by button with the stop on
// release, auto-repeat, and the jog that never runs on: stopped by focus loss, by a
// comms-error box opening over it and by closing the screen.
#include "screens/xy_jog_form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <algorithm>

#include "machine_screens_fixture.h"
#include "screens/machine_commands.h"

namespace cordalis::screens {
namespace {

using test::Lines;

class XYJogFormTest : public test::MachineScreensFixture {
protected:
    XYJogForm* OpenJog(const Lines& openingLines)
    {
        XYJogForm* jog = nullptr;
        ExpectSent([&] { jog = Open<XYJogForm>("XYJogForm"); }, openingLines, "opening");
        return jog;
    }

    // A key event of the keyboard's auto-repeat (a release and a press for each repeat).
    static void AutoRepeat(QWidget* target, Qt::Key key)
    {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(target, &release);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(target, &press);
    }
};

TEST_F(XYJogFormTest, TheOpeningSelectsTheControllersOptionsAndTheKeysChangeThem)
{
    StartUp();   // the sample's parameters: continuous jog, 1200 mm/min of a 12000 limit
    XYJogForm* jog = OpenJog({"VR(11)=0", "VR(10)=1200.00"});
    ASSERT_TRUE(jog);
    EXPECT_TRUE(jog->DistanceOption[7]->isChecked());
    EXPECT_TRUE(jog->SpeedOption[3]->isChecked());
    EXPECT_EQ(jog->JogLabel[2]->Caption(), "Y+");
    EXPECT_EQ(jog->JogLabel[4]->Caption(), "Y-");
    EXPECT_EQ(jog->JogPanel[0]->Caption(), "X Y  JOG");
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(jog->PositionBox));
    EXPECT_EQ(Conventions().ActiveFormName, "XYJogForm");

    ExpectSent([&] { QTest::keyClick(jog, Qt::Key_B); }, {"VR(11)=1", "VR(12)=0.10"}, "B");
    ExpectSent([&] { QTest::keyClick(jog, Qt::Key_B); }, {}, "B again");
    ExpectSent([&] { QTest::mouseClick(jog->DistanceOption[6], Qt::LeftButton); }, {"VR(11)=1", "VR(12)=100.00"},
               "100");
    ExpectSent([&] { QTest::keyClick(jog, Qt::Key_G); }, {"VR(11)=0"}, "G");
    // K is the 25 % speed here, never the user keypad.
    ExpectSent([&] { QTest::keyClick(jog, Qt::Key_K); }, {"VR(10)=3000.00"}, "K");
    EXPECT_EQ(Conventions().ActiveFormName, "XYJogForm");
    ExpectSent([&] { QTest::keyClick(jog, Qt::Key_N); }, {"VR(10)=12000.00"}, "N");
    ExpectSent([&] { QTest::keyClick(jog, Qt::Key_H); }, {"VR(10)=120.00"}, "H");
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(jog->PositionBox));
    test::GrabToPng(jog, "xy_jog_form");

    // Every option key once, each selecting an option that was not selected.
    for (char key = 'A'; key <= 'G'; ++key) {
        const auto option = static_cast<int16_t>(key - 'A' + 1);
        ExpectSent([&] { QTest::keyClick(jog, key); }, DistanceOptionCommands(option), std::string(1, key));
        EXPECT_TRUE(jog->DistanceOption[static_cast<size_t>(option)]->isChecked());
    }
    for (char key = 'I'; key <= 'N'; ++key) {
        const auto option = static_cast<int16_t>(key - 'H' + 1);
        ExpectSent([&] { QTest::keyClick(jog, key); }, {SpeedOptionCommand(option, 12000.0)}, std::string(1, key));
        EXPECT_TRUE(jog->SpeedOption[static_cast<size_t>(option)]->isChecked());
    }

    // The options are the controller's again at the next opening; X closes the screen, which
    // sends nothing while no jog is held.
    ExpectSent([&] { QTest::keyClick(jog, Qt::Key_X); }, {}, "X");
    ASSERT_TRUE(test::WaitFor([] { return !platform::FindLoadedForm("XYJogForm"); }));
    sim->Control("set VR(11)=1");
    sim->Control("set VR(12)=50");
    sim->Control("set VR(10)=10200");   // 85 %
    jog = OpenJog({"VR(11)=1", "VR(12)=50.00", "VR(10)=12000.00"});
    ASSERT_TRUE(jog);
    EXPECT_TRUE(jog->DistanceOption[5]->isChecked());
    QTest::keyClick(jog, Qt::Key_Escape);
    ASSERT_TRUE(test::WaitFor([] { return !platform::FindLoadedForm("XYJogForm"); }));

    // Values that name no option: continuous, with a step of 10 for later.
    sim->Control("set VR(12)=7");
    sim->Control("set VR(10)=7500");   // 62.5 %
    jog = OpenJog({"VR(11)=0", "VR(12)=10", "VR(10)=9000.00"});
    ASSERT_TRUE(jog);
    EXPECT_TRUE(jog->DistanceOption[7]->isChecked());
    EXPECT_TRUE(jog->SpeedOption[6]->isChecked());
}

TEST_F(XYJogFormTest, JogsByKeyAndButtonStopOnRelease)
{
    StartUp();
    XYJogForm* jog = OpenJog({"VR(11)=0", "VR(10)=1200.00"});
    ASSERT_TRUE(jog);

    // A held key with auto-repeat: every repeat sends the jog again, only the real release
    // stops it, and the stop is the last line.
    ExpectSent(
        [&] {
            QTest::keyPress(jog, Qt::Key_Right);
            AutoRepeat(jog, Qt::Key_Right);
            AutoRepeat(jog, Qt::Key_Right);
            EXPECT_TRUE(jog->JogHeld());
            QTest::keyRelease(jog, Qt::Key_Right);
        },
        {"VR(48)=19", "VR(48)=19", "VR(48)=19", "VR(48)=0"}, "Right held");
    EXPECT_FALSE(jog->JogHeld());
    const std::pair<Qt::Key, const char*> keys[] = {
        {Qt::Key_Left, "VR(48)=20"}, {Qt::Key_Up, "VR(48)=21"}, {Qt::Key_Down, "VR(48)=22"}};
    for (const auto& key : keys) {
        const Qt::Key k = key.first;
        ExpectSent(
            [&] {
                QTest::keyPress(jog, k);
                QTest::keyRelease(jog, k);
            },
            {key.second, "VR(48)=0"}, key.second);
    }

    // The buttons right, up, left, down with the left mouse button; another button sends
    // nothing, not even the stop; the focus goes back to the read-out.
    const char* buttons[] = {"", "VR(48)=19", "VR(48)=21", "VR(48)=20", "VR(48)=22"};
    for (size_t i = 1; i <= 4; ++i) {
        ExpectSent(
            [&] {
                QTest::mousePress(jog->JogButton[i], Qt::LeftButton);
                QTest::mouseRelease(jog->JogButton[i], Qt::LeftButton);
            },
            {buttons[i], "VR(48)=0"}, buttons[i]);
    }
    ExpectSent(
        [&] {
            QTest::mousePress(jog->JogButton[1], Qt::RightButton);
            QTest::mouseRelease(jog->JogButton[1], Qt::RightButton);
        },
        {}, "right button");
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(jog->PositionBox));

    // The poll writes the live position with two decimals.
    sim->Control("set VR(22)=12.345");
    sim->Control("set VR(23)=-4");
    sim->Control("set VR(95)=0");
    sim->Control("set VR(48)=15");
    EXPECT_TRUE(test::WaitFor([jog] { return jog->PositionText[2]->Text() == "-4.00"; }));
    EXPECT_EQ(jog->PositionText[1]->Text(), "12.35");
}

TEST_F(XYJogFormTest, WithTheYAxisDownTheUpArrowJogsYMinus)
{
    StartUp();
    sys::MachineState().Settings.YAxisUp = 0;
    XYJogForm* jog = OpenJog({"VR(11)=0", "VR(10)=1200.00"});
    ASSERT_TRUE(jog);
    EXPECT_EQ(jog->JogLabel[2]->Caption(), "Y-");
    EXPECT_EQ(jog->JogLabel[4]->Caption(), "Y+");
    ExpectSent(
        [&] {
            QTest::keyPress(jog, Qt::Key_Up);
            QTest::keyRelease(jog, Qt::Key_Up);
            QTest::mousePress(jog->JogButton[4], Qt::LeftButton);
            QTest::mouseRelease(jog->JogButton[4], Qt::LeftButton);
        },
        {"VR(48)=22", "VR(48)=0", "VR(48)=21", "VR(48)=0"}, "Y down");
}

TEST_F(XYJogFormTest, AHeldJogNeverRunsOn)
{
    StartUp();
    XYJogForm* jog = OpenJog({"VR(11)=0", "VR(10)=1200.00"});
    ASSERT_TRUE(jog);
    ASSERT_TRUE(test::WaitFor([jog] { return QApplication::activeWindow() == jog; }));

    // Focus loss: another window becomes active while the key is held.
    ExpectSent(
        [&] {
            QTest::keyPress(jog, Qt::Key_Right);
            main->activateWindow();
            EXPECT_TRUE(test::WaitFor([jog] { return !jog->JogHeld(); }));
        },
        {"VR(48)=19", "VR(48)=0"}, "focus lost");

    // A comms-error box opens over the screen while a button is held: the stop reaches the
    // controller while the box still waits for the operator.
    jog->BringForward();
    ASSERT_TRUE(test::WaitFor([jog] { return QApplication::activeWindow() == jog; }));
    bool stopAskedForUnderTheBox = false;
    bool answered = false;
    const auto stops = [this] {
        const auto lines = sim->LogLines();
        return std::count(lines.begin(), lines.end(), std::string("VR(48)=0"));
    };
    const auto stopsBefore = stops();
    test::AnswerModal(
        [&](platform::Form* box) {
            stopAskedForUnderTheBox =
                !jog->JogHeld() && sim->WaitForLogLine("VR(48)=0", 3000, static_cast<int>(stopsBefore) + 1);
            test::Control<platform::CommandButton>(box, "WarningButton(0)")->click();   // CANCEL
        },
        &answered);
    ExpectSent(
        [&] {
            QTest::mousePress(jog->JogButton[3], Qt::LeftButton);
            sim->Control("after \"? VR(19)\" error");
            EXPECT_TRUE(test::WaitFor([&answered] { return answered; }, 5000));
        },
        {"VR(48)=20", "VR(48)=0"}, "comms error");
    EXPECT_TRUE(stopAskedForUnderTheBox);
    EXPECT_NE(Warning().WarningText.find("An error occurred while talking to TRIO !"), std::string::npos);
    EXPECT_TRUE(ends.empty()) << "CANCEL keeps the system up";
    // The button's release that follows stops once more; nothing runs on.
    ExpectSent([&] { QTest::mouseRelease(jog->JogButton[3], Qt::LeftButton); }, {"VR(48)=0"}, "late release");

    // Closing the screen while a key is held stops the jog. Keys reach only the screen that has
    // the keyboard: the screen is brought forward again first, as after the focus loss above.
    jog->BringForward();
    ASSERT_TRUE(test::WaitFor([jog] { return QApplication::activeWindow() == jog; }));
    ExpectSent(
        [&] {
            QTest::keyPress(jog, Qt::Key_Down);
            jog->Unload();
        },
        {"VR(48)=22", "VR(48)=0"}, "closed");
    EXPECT_EQ(Conventions().ActiveFormName, "");
}

} // namespace
} // namespace cordalis::screens
