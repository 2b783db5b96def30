// The machine screens against the simulated controller through the real link: the exact lines
// each button and key sends, in order; the refusals in each machine state; the rollers' tick
// following the status word; the load position and move entries on the number pad; the laser
// screen showing the controller's values. (The jog screen has its own file.)
#include <QApplication>
#include <QTest>

#include "machine_screens_fixture.h"
#include "screens/laser_status_form.h"
#include "screens/load_form.h"
#include "screens/machine_form.h"
#include "screens/move_form.h"
#include "screens/number_form.h"

namespace cordalis::screens {
namespace {

using test::Lines;

class MachineScreensTest : public test::MachineScreensFixture {};

// Follows the active form name through each way of opening and closing, because a screen that
// closes may clear that name only while it is its own.
TEST_F(MachineScreensTest, TheMenuButtonsAndHotKeysOpenTheScreens)
{
    StartUp();
    QTest::keyClick(main, Qt::Key_F3);
    // Waits until the screen's opening step has run; the focus checked below would not be settled
    // before that.
    auto* machine = OpenedScreen<MachineForm>("MachineForm");
    ASSERT_TRUE(machine);
    EXPECT_EQ(Conventions().ActiveFormName, "MachineForm");
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(machine->ReferenceButton[0]));
    EXPECT_EQ(machine->MachinePanel[0]->Caption(), "MACHINE");

    // F2 on the machine screen goes to the hot keys: the laser screen names itself.
    QTest::keyClick(machine, Qt::Key_F2);
    auto* laser = OpenedScreen<LaserStatusForm>("LaserStatusForm");
    ASSERT_TRUE(laser);
    EXPECT_EQ(Conventions().ActiveFormName, "LaserStatusForm");
    // The laser screen is the active one here, so closing it clears the name. The end of this test
    // shows the opposite case.
    laser->Unload();
    EXPECT_EQ(Conventions().ActiveFormName, "");

    // Main buttons 2 and 3 do the same as F2 and F3. The machine screen is still loaded, so the
    // same object has to come back, not a second one.
    QTest::mouseClick(main->MainButton[2], Qt::LeftButton);
    ASSERT_TRUE(OpenedScreen<LaserStatusForm>("LaserStatusForm"));
    QTest::mouseClick(main->MainButton[3], Qt::LeftButton);
    EXPECT_EQ(platform::FindLoadedForm("MachineForm"), machine) << "a loaded screen is brought forward";

    // LOAD, MOVE and JOG open their screens; the machine screen stays open.
    QTest::keyClick(machine, Qt::Key_L);
    ASSERT_TRUE(OpenedScreen<LoadForm>("LoadForm"));
    EXPECT_EQ(Conventions().ActiveFormName, "LoadForm");
    // The key goes to the machine screen although LOAD is now the active one, which shows that its
    // hot keys keep working behind other screens.
    QTest::keyClick(machine, Qt::Key_M);
    ASSERT_TRUE(OpenedScreen<MoveForm>("MoveForm"));
    EXPECT_EQ(Conventions().ActiveFormName, "MoveForm");
    QTest::mouseClick(machine->MachineButton[3], Qt::LeftButton);
    // Only the opening matters here, so the jog screen is held by its base type.
    ASSERT_TRUE(OpenedScreen<Screen>("XYJogForm"));
    EXPECT_EQ(Conventions().ActiveFormName, "XYJogForm");
    EXPECT_TRUE(machine->isVisible());
    test::GrabScreenArea("machine_screens_area");

    // E closes the machine screen and leaves the name of another screen alone.
    QTest::keyClick(machine, Qt::Key_E);
    // The machine pointer may not be used after this key, so the form is looked up by name until
    // it is gone.
    EXPECT_TRUE(test::WaitFor([] { return !platform::FindLoadedForm("MachineForm"); }));
    EXPECT_EQ(Conventions().ActiveFormName, "XYJogForm");
    EXPECT_TRUE(platform::FindLoadedForm("LoadForm"));
}

TEST_F(MachineScreensTest, MachineMenuSendsReferencesOverridesAndRollers)
{
    StartUp();
    sim->Control("set VR(68)=10");
    // The steps below start from the override last read, so the test waits until the 10 has
    // arrived.
    ASSERT_TRUE(test::WaitFor([] { return sys::Displays().FeedOverride == 10.0f; }));
    auto* machine = Open<MachineForm>("MachineForm");
    ASSERT_TRUE(machine);
    EXPECT_TRUE(test::WaitFor([machine] { return machine->FeedBox->Text() == "10"; }));
    test::GrabToPng(machine, "machine_form");

    // A, X, Y and Z stand for reference buttons 0 to 3, which send 10 to 13.
    ExpectSent([&] { QTest::keyClick(machine, Qt::Key_A); }, {"VR(48)=10"}, "A");
    ExpectSent([&] { QTest::keyClick(machine, Qt::Key_X); }, {"VR(48)=11"}, "X");
    ExpectSent([&] { QTest::mouseClick(machine->ReferenceButton[2], Qt::LeftButton); }, {"VR(48)=12"}, "REF Y");
    ExpectSent([&] { QTest::keyClick(machine, Qt::Key_Z); }, {"VR(48)=13"}, "Z");
    // Enter presses the focused button. The focus is on button 0, so this repeats the command of
    // A, and it has to stay there afterwards.
    ExpectSent([&] { QTest::keyClick(machine, Qt::Key_Return); }, {"VR(48)=10"}, "Enter");
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(machine->ReferenceButton[0]));

    // The override steps from 10, held at 0 and 100, by buttons, digits and the arrow and
    // page keys; the box shows the controller's override, not the screen's own number.
    const std::pair<Qt::Key, const char*> steps[] = {
        {Qt::Key_1, "VR(68)=0"},         {Qt::Key_PageDown, "VR(68)=0"}, {Qt::Key_4, "VR(68)=20"},
        {Qt::Key_PageUp, "VR(68)=40"},   {Qt::Key_3, "VR(68)=45"},       {Qt::Key_Up, "VR(68)=50"},
        {Qt::Key_2, "VR(68)=45"},        {Qt::Key_Down, "VR(68)=40"},    {Qt::Key_PageUp, "VR(68)=60"},
        {Qt::Key_PageUp, "VR(68)=80"},   {Qt::Key_PageUp, "VR(68)=100"}, {Qt::Key_3, "VR(68)=100"},
    };
    // Each row starts from the value the row before left, so their order matters: 10 - 20 is held
    // at 0, later 80 + 20 reaches 100 and + 5 stays there. A step that changes nothing still sends
    // its line.
    for (const auto& step : steps) {
        const Qt::Key key = step.first;
        ExpectSent([&] { QTest::keyClick(machine, key); }, {step.second}, step.second);
    }
    ExpectSent([&] { QTest::mouseClick(machine->FeedButton[2], Qt::LeftButton); }, {"VR(68)=95"}, "- 5");
    EXPECT_TRUE(test::WaitFor([machine] { return machine->FeedBox->Text() == "95"; }));

    // ROLLERS: on sends three lines; the poll then finds bit 17 set and sends nothing.
    ExpectSent([&] { QTest::keyClick(machine, Qt::Key_R); },
               {"VR(19)=VR(19) OR 131072", "VR(17)=VR(17) OR 32", "OP(8,VR(9))"}, "rollers on");
    EXPECT_TRUE(machine->RollerButton->isChecked());
    // The wait gives the poll time to read the bit that was just set. Updating the tick from it
    // must not count as a press, or the three lines would go out again.
    ExpectSent([] { QTest::qWait(300); }, {}, "poll after rollers on");
    EXPECT_TRUE(machine->RollerButton->isChecked());
    // Off takes bit 5 off VR(17) while it is set, and nothing when it is not.
    ExpectSent([&] { QTest::mouseClick(machine->RollerButton, Qt::LeftButton); }, {"VR(17)=VR(17)-32"}, "rollers off");
    EXPECT_FALSE(machine->RollerButton->isChecked());
    // The tick is put on from code so that R means off. VR(17) is then 4, without bit 5, and
    // taking 32 off it would damage the value.
    machine->RollerButton->SetValue(1);
    sim->Control("set VR(17)=4");
    ExpectSent([&] { QTest::keyClick(machine, Qt::Key_R); }, {}, "rollers off without bit 5");
}

// The tick can change from the controller's side too, and such a change must never send a command
// back.
TEST_F(MachineScreensTest, TheRollersTickFollowsTheStatusBit)
{
    StartUp();
    auto* machine = Open<MachineForm>("MachineForm");
    ASSERT_TRUE(machine);
    EXPECT_FALSE(machine->RollerButton->isChecked());
    // The wait is part of the action, so a line sent in answer to the changed bit would be counted
    // and fail the check.
    ExpectSent(
        [&] {
            // 131072 is bit 17 alone.
            sim->Control("set VR(19)=131072");
            EXPECT_TRUE(test::WaitFor([machine] { return machine->RollerButton->isChecked(); }));
        },
        {}, "the controller sets the bit");
    ExpectSent(
        [&] {
            sim->Control("set VR(19)=0");
            EXPECT_TRUE(test::WaitFor([machine] { return !machine->RollerButton->isChecked(); }));
        },
        {}, "the controller clears the bit");
    // An operator's tick stands until the controller's bit changes.
    machine->RollerButton->setChecked(true);
    // The bit stays 0 through these polls. Only a change of the bit moves the tick, so a steady 0
    // does not take the operator's tick away.
    QTest::qWait(300);
    EXPECT_TRUE(machine->RollerButton->isChecked());
}

TEST_F(MachineScreensTest, MotionsAreRefusedByTheMachineState)
{
    StartUp();
    // Set before the load screen opens, because it takes its values then; B has to send these
    // zeros once it is allowed.
    sim->Control("set VR(88)=0");
    sim->Control("set VR(89)=0");
    // The override check at the end counts on a start of 100.
    ASSERT_TRUE(test::WaitFor([] { return sys::Displays().FeedOverride == 100.0f; }));
    auto* machine = Open<MachineForm>("MachineForm");
    auto* load = Open<LoadForm>("LoadForm");
    auto* move = Open<MoveForm>("MoveForm");
    auto* jog = Open<Screen>("XYJogForm");
    // All four screens stay open together, so every state is tried on each without opening them
    // again.
    ASSERT_TRUE(machine && load && move && jog);

    const std::string reference = "\nCan Not Reference\nWhile Machine Is Running Or In Feedhold !";
    const std::string motion = "\nCan Not Move\nWhile Machine Is Running Or In Feedhold !";
    const std::string jogging = "\nCan Not Jog\nWhile Machine Is Running Or In Feedhold !";
    // The words set bit 14, 11, 13 and 12 in turn. Idle comes last and shows that the refusals end
    // once the bits are clear.
    struct Case {
        const char* state;
        int32_t word;
        bool reference, move, jog;
    } cases[] = {
        {"running", 0x4000, true, true, true},
        {"feed hold", 0x800, true, true, true},
        {"error", 0x2000, true, true, false},
        {"warning", 0x1000, false, true, false},
        {"idle", 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Waits until the poll has read the new word; a key pressed sooner would be judged by the
        // state before.
        SetStatus(c.word);
        // An empty box text tells ExpectRefusal that the motion is allowed, and then the lines
        // have to match exactly.
        ExpectRefusal([&] { QTest::keyClick(machine, Qt::Key_Y); }, c.reference ? reference : "",
                      c.reference ? Lines{} : Lines{"VR(48)=12"});
        ExpectRefusal([&] { QTest::keyClick(move, Qt::Key_M); }, c.move ? motion : "",
                      c.move ? Lines{} : Lines{"VR(22)=0", "VR(23)=0", "VR(95)=0", "VR(48)=15"});
        // Going to a load position counts as a move: it is refused in the same states and with the
        // same text.
        ExpectRefusal([&] { QTest::keyClick(load, Qt::Key_B); }, c.move ? motion : "",
                      c.move ? Lines{} : Lines{"VR(88)=0", "VR(89)=0", "VR(48)=18"});
        // The key is only pressed, not clicked, so that the start of the jog and its stop can be
        // checked apart.
        ExpectRefusal([&] { QTest::keyPress(jog, Qt::Key_Up); }, c.jog ? jogging : "",
                      c.jog ? Lines{} : Lines{"VR(48)=21"});
        // Letting go sends the stop in every state, even when the press was refused, so a jog
        // cannot run on because the state changed in between.
        ExpectSent([&] { QTest::keyRelease(jog, Qt::Key_Up); }, {"VR(48)=0"}, "release");
    }
    // Overrides and rollers are never refused.
    SetStatus(0x4000 | 0x800 | 0x2000 | 0x1000);
    // 100 + 5 is held at 100 and is still sent with all four bits set.
    ExpectSent([&] { QTest::keyClick(machine, Qt::Key_3); }, {"VR(68)=100"}, "override while running");
    ExpectSent([&] { QTest::keyClick(machine, Qt::Key_R); },
               {"VR(19)=VR(19) OR 131072", "VR(17)=VR(17) OR 32", "OP(8,VR(9))"}, "rollers while running");
}

TEST_F(MachineScreensTest, LoadPositionsAreEditedOnThePadAndSent)
{
    StartUp();
    // These have to be in place before the screen opens. The boxes show two decimals, so 123.456
    // appears as 123.46.
    for (const char* value : {"VR(86)=123.456", "VR(87)=50", "VR(88)=1000", "VR(89)=12.5"})
        sim->Control(std::string("set ") + value);
    auto* load = Open<LoadForm>("LoadForm");
    ASSERT_TRUE(load);
    // Holds its own copy of the pointer to this form. After the screen is closed and opened again
    // it would still point to the old one, so the last checks read the new form directly.
    const auto boxes = [load] {
        return Lines{load->LoadBox[1]->Caption(), load->LoadBox[2]->Caption(), load->LoadBox[3]->Caption(),
                     load->LoadBox[4]->Caption()};
    };
    EXPECT_EQ(boxes(), (Lines{"123.46", "50.00", "1000.00", "12.50"}));
    // The focus starts on the exit button, not on one that moves the machine.
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(load->ExitButton));
    test::GrabToPng(load, "load_form");

    // A sends the value held, not the text shown.
    ExpectSent([&] { QTest::keyClick(load, Qt::Key_A); }, {"VR(86)=123.456", "VR(87)=50", "VR(48)=17"}, "A");

    // Typing 100+25 shows 125; cancelling the pad writes the old value at full precision.
    ExpectSent([&] { PadEntry([&] { QTest::keyClick(load, Qt::Key_1); }, "100+25", true); }, {}, "edit X1");
    // Nothing is typed and the pad is cancelled, yet the box is written again: 12.50 becomes 12.5.
    ExpectSent([&] { PadEntry([&] { QTest::keyClick(load, Qt::Key_4); }, "", false); }, {}, "cancel Y2");
    // Boxes that went through the pad lose the fixed two decimals, while the untouched ones keep
    // them.
    EXPECT_EQ(boxes(), (Lines{"125", "50.00", "1000.00", "12.5"}));
    // An entry that would go out in exponent form is refused and the box keeps its value.
    PadEntry([&] { QTest::mouseClick(load->LoadBox[3], Qt::LeftButton); }, "123456789", true);
    EXPECT_EQ(load->LoadBox[3]->Caption(), "1000.00");
    // In double precision the sum is slightly above 0.3; as a single with seven digits it shows as
    // 0.3.
    PadEntry([&] { QTest::keyClick(load, Qt::Key_3); }, "0.1+0.2", true);
    EXPECT_EQ(load->LoadBox[3]->Caption(), "0.3");

    // A sends the first position only. The new X2 of 0.3 stays on the screen until B is pressed.
    ExpectSent([&] { QTest::mouseClick(load->LoadButton[1], Qt::LeftButton); }, {"VR(86)=125", "VR(87)=50", "VR(48)=17"},
               "A after the edit");
    // This puts 0.3 into the controller, which is why the screen shows 0.30 when it is opened
    // again at the end.
    ExpectSent([&] { QTest::keyClick(load, Qt::Key_B); }, {"VR(88)=0.3", "VR(89)=12.5", "VR(48)=18"}, "B");

    // Closing sends nothing; the next opening shows the controller's values again.
    PadEntry([&] { QTest::keyClick(load, Qt::Key_2); }, "77", true);
    ExpectSent([&] { QTest::keyClick(load, Qt::Key_X); }, {}, "X closes");
    // The old form has to be gone first, because asking for a loaded screen only brings it forward
    // with its old boxes.
    ASSERT_TRUE(test::WaitFor([] { return !platform::FindLoadedForm("LoadForm"); }));
    EXPECT_EQ(Conventions().ActiveFormName, "");
    load = Open<LoadForm>("LoadForm");
    ASSERT_TRUE(load);
    // The 77 was entered but never sent, so the controller's 50 is back.
    EXPECT_EQ(load->LoadBox[2]->Caption(), "50.00");
    EXPECT_EQ(load->LoadBox[3]->Caption(), "0.30");
}

TEST_F(MachineScreensTest, TheMoveScreenSendsWhatItsBoxesShow)
{
    StartUp();
    sim->Control("set VR(22)=123.4");
    sim->Control("set VR(23)=56.746");
    sim->Control("set VR(95)=-3");
    sim->Control("set VR(48)=15");
    // The targets are set before the move command. Z reading -3 shows that the simulated machine
    // has arrived and the poll has seen it, so the screen can be opened.
    ASSERT_TRUE(test::WaitFor([] { return sys::Displays().PositionZ == -3.0f; }));
    auto* move = Open<MoveForm>("MoveForm");
    ASSERT_TRUE(move);
    EXPECT_EQ(move->MoveBox[1]->Caption(), "123.40");
    EXPECT_EQ(move->MoveBox[2]->Caption(), "56.75");
    EXPECT_EQ(move->MoveBox[3]->Caption(), "-3.00");
    // The focus on MOVE is what lets Enter send the target further down.
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(move->MoveButton));
    test::GrabToPng(move, "move_form");

    PadEntry([&] { QTest::keyClick(move, Qt::Key_1); }, "250", true);
    EXPECT_EQ(move->MoveBox[1]->Caption(), "250");
    // Unlike the load screen, this one sends the rounded value: 56.746 was shown as 56.75 and goes
    // out as 56.75. All three axes are sent although only the first was edited.
    ExpectSent([&] { QTest::keyClick(move, Qt::Key_M); }, {"VR(22)=250", "VR(23)=56.75", "VR(95)=-3", "VR(48)=15"},
               "M");
    // A typed character reaches no control; Enter presses MOVE again with the same target.
    ExpectSent([&] { QTest::keyClick(move, Qt::Key_Q); }, {}, "Q");
    PadEntry([&] { QTest::mouseClick(move->MoveBox[3], Qt::LeftButton); }, "12.346", true);
    // An entry keeps the decimals that were typed; only the values shown at opening are rounded to
    // two.
    EXPECT_EQ(move->MoveBox[3]->Caption(), "12.346");
    PadEntry([&] { QTest::keyClick(move, Qt::Key_2); }, "1/0", true);   // no value: the pad gives 0
    EXPECT_EQ(move->MoveBox[2]->Caption(), "0");
    PadEntry([&] { QTest::keyClick(move, Qt::Key_2); }, "99999999", true);   // exponent form: refused
    EXPECT_EQ(move->MoveBox[2]->Caption(), "0");
    // The refused 99999999 left the earlier 0 in the second box, so 0 is what goes out.
    ExpectSent([&] { QTest::keyClick(move, Qt::Key_Return); },
               {"VR(22)=250", "VR(23)=0", "VR(95)=12.346", "VR(48)=15"}, "Enter");
    QTest::keyClick(move, Qt::Key_Escape);
    EXPECT_TRUE(test::WaitFor([] { return !platform::FindLoadedForm("MoveForm"); }));
}

TEST_F(MachineScreensTest, TheLaserScreenShowsTheControllersValuesAndStepsTheOverrides)
{
    StartUp();
    // The values are chosen to show the rounding, such as 12.6, 7.4 and 1.256, and to differ
    // enough that most mixed-up boxes would be noticed.
    for (const char* value : {"VR(25)=1500", "VR(68)=75", "VR(70)=55", "VR(65)=40", "VR(69)=90", "VR(71)=2",
                              "VR(72)=50", "VR(73)=1000", "VR(78)=3", "VR(74)=1", "VR(75)=12.6", "VR(76)=7.4",
                              "VR(77)=20", "VR(30)=1", "VR(31)=1.256"})
        sim->Control(std::string("set ") + value);
    // The override arriving shows that the poll has caught up; the steps below start from 75.
    ASSERT_TRUE(test::WaitFor([] { return sys::Displays().FeedOverride == 75.0f; }));
    QTest::keyClick(main, Qt::Key_F2);
    auto* laser = OpenedScreen<LaserStatusForm>("LaserStatusForm");
    ASSERT_TRUE(laser);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(laser->ExitButton));
    // Collects the boxes in a fixed order, leaving out index 0: three feed, three power, ten
    // status. The feed override is therefore at place 2 and the power override at place 5.
    const auto shown = [laser] {
        Lines texts;
        for (size_t i = 1; i <= 3; ++i) texts.push_back(laser->FeedBox[i]->Text());
        for (size_t i = 1; i <= 3; ++i) texts.push_back(laser->PowerBox[i]->Text());
        for (size_t i = 1; i <= 10; ++i) texts.push_back(laser->StatusBox[i]->Caption());
        return texts;
    };
    // 1500 fills the first two feed boxes. 12.6 and 7.4 are rounded to whole numbers and still
    // shown with two decimals, while 1.256 keeps its fraction as 1.26.
    EXPECT_EQ(shown(), (Lines{"1500", "1500", "75", "55", "40", "90", "2", "50", "1000", "3", "1", "13.00", "7.00",
                              "20", "1", "1.26"}));
    test::GrabToPng(laser, "laser_status_form");

    // The power override steps from 90, the feed override from 75, each held at 100.
    ExpectSent([&] { QTest::mouseClick(laser->PowerButton[4], Qt::LeftButton); }, {"VR(69)=100"}, "power + 20");
    // Digits 5 to 8 step the power by -20, -5, +5 and +20. Each line starts from the one before:
    // 100, 100, 80, 75, 95.
    ExpectSent([&] { QTest::keyClick(laser, Qt::Key_7); }, {"VR(69)=100"}, "7");
    ExpectSent([&] { QTest::keyClick(laser, Qt::Key_5); }, {"VR(69)=80"}, "5");
    ExpectSent([&] { QTest::keyClick(laser, Qt::Key_6); }, {"VR(69)=75"}, "6");
    ExpectSent([&] { QTest::keyClick(laser, Qt::Key_8); }, {"VR(69)=95"}, "8");
    // The arrow and page keys and digits 1 to 4 belong to the feed alone. It starts from its own
    // 75, untouched by the power steps.
    ExpectSent([&] { QTest::keyClick(laser, Qt::Key_Up); }, {"VR(68)=80"}, "Up");
    ExpectSent([&] { QTest::keyClick(laser, Qt::Key_4); }, {"VR(68)=100"}, "4");
    ExpectSent([&] { QTest::keyClick(laser, Qt::Key_PageUp); }, {"VR(68)=100"}, "Page Up");
    ExpectSent([&] { QTest::keyClick(laser, Qt::Key_1); }, {"VR(68)=80"}, "1");
    ExpectSent([&] { QTest::keyClick(laser, Qt::Key_Down); }, {"VR(68)=75"}, "Down");
    ExpectSent([&] { QTest::mouseClick(laser->FeedButton[1], Qt::LeftButton); }, {"VR(68)=55"}, "feed - 20");
    // Both boxes follow the values read back, the feed ending at 75 - 20 = 55 and the power at 95.
    EXPECT_TRUE(test::WaitFor([&] { return shown()[2] == "55" && shown()[5] == "95"; }));

    // The poll keeps the values up to date; F10 switches no slot from here.
    sim->Control("set VR(31)=0.5");
    EXPECT_TRUE(test::WaitFor([laser] { return laser->StatusBox[10]->Caption() == "0.50"; }));
    QTest::keyClick(laser, Qt::Key_F10);
    QTest::keyClick(laser, Qt::Key_F11);
    // Slot 1 has to stay active after both function keys.
    EXPECT_EQ(sys::ProgramSlots().ActiveSlot, 1);
    QTest::keyClick(laser, Qt::Key_X);
    EXPECT_TRUE(test::WaitFor([] { return !platform::FindLoadedForm("LaserStatusForm"); }));
}

} // namespace
} // namespace cordalis::screens
