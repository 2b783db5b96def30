// The status screens at work against the simulated controller: messages with help, block
// skip, position modes, the running-program view and the user keypad.
#include <QListWidget>

#include "main_window_fixture.h"
#include "platform/file_system.h"
#include "platform/record_file.h"
#include "platform/text_file.h"
#include "system/utility.h"
#include "screens/message_form.h"
#include "screens/status_screens.h"
#include "system/slot_files.h"
#include "system/user_keys.h"

namespace cordalis::test {
namespace {

// Most tests here follow one pattern: StartUp(), open a screen with its key from the main window,
// change controller variables with sim->Control(), then wait for the screen to follow or for a
// command to turn up in the simulator's log.
class StatusScreensTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        // The user keys are state shared by the whole program, and two tests load a keypad file of
        // their own; without the reset those keys would carry over into the next test.
        sys::ResetUserKeys();
        MainWindowTest::TearDown();
    }

    // Sends the key to the main window and hands back the form loaded under `name`. The result can
    // be null, so callers assert it before use.
    template <class T>
    T* Open(const char* name, Qt::Key key)
    {
        QTest::keyClick(main, key);
        return OpenedForm<T>(name);
    }

    // The poll has sent the line (the wait lets the poll timer run).
    bool Polled(const std::string& line) const
    {
        // Compares whole lines and searches the log from its start, so a line sent before the call
        // counts as well.
        return WaitFor([&] {
            for (const std::string& l : sim->LogLines())
                if (l == line) return true;
            return false;
        });
    }

    static std::string Line(screens::MessageForm* f, int i) { return f->Message[static_cast<size_t>(i)]->Text(); }
};

TEST_F(StatusScreensTest, MessagesFollowTheControllerAndShowTheirHelp)
{
    StartUp();
    auto* form = Open<screens::MessageForm>("MessageForm", Qt::Key_F9);
    ASSERT_TRUE(form);
    EXPECT_EQ(screens::Conventions().ActiveFormName, "MessageForm");
    GrabToPng(form, "message_form_empty");
    // An empty message line holds 80 spaces, not an empty string; the later checks for a cleared
    // line rely on the same rule.
    EXPECT_EQ(Line(form, 1), std::string(80, ' '));

    sim->Control("set VR(16)=2");
    sim->Control("set VR(17)=6");   // logic bits 1 and 2
    ASSERT_TRUE(WaitFor([&] { return Line(form, 1) == " Assist gas pressure low"; })) << Line(form, 1);
    EXPECT_TRUE(WaitFor([&] { return Line(form, 2) == " Extraction fan not running"; })) << Line(form, 2);
    EXPECT_EQ(Line(form, 3), " Nozzle collision detected");
    EXPECT_EQ(Line(form, 4), std::string(80, ' '));
    GrabToPng(form, "message_form");

    // Line 3 (logic bit 2) has a help file; Escape goes back to the list with it selected.
    QTest::keyClick(form, Qt::Key_Down);
    QTest::keyClick(form, Qt::Key_Down);
    QTest::keyClick(form, Qt::Key_Down);   // not past the last listed line
    EXPECT_EQ(sys::MachineMessages().MessageSelection, 3);
    QTest::keyClick(form, Qt::Key_H);
    ASSERT_TRUE(form->HelpShowing());
    EXPECT_GT(form->HelpLineCount(), 0);
    EXPECT_EQ(form->HelpButton->Caption(), "&MESSAGES");
    GrabToPng(form, "message_form_help");
    // With the help showing, Escape only returns to the list; the form stays loaded for the steps
    // below.
    QTest::keyClick(form, Qt::Key_Escape);

    // A help file of 100 lines: 28 rows show, End shows lines 73 to 100, Page Down from the
    // top shows from line 28.
    std::vector<std::string> hundred;
    for (int i = 1; i <= 100; ++i) hundred.push_back("help line " + std::to_string(i));
    // The help files are indexed by the listed line, so entry 3 belongs to the selected line. The
    // file is replaced while the form is open, and the count of 100 after the next H shows that
    // the help is read afresh each time it is opened.
    ASSERT_TRUE(platform::WriteTextLines(sys::MachineMessages().MessageHelpFiles[3], hundred));
    QTest::keyClick(form, Qt::Key_H);
    ASSERT_EQ(form->HelpLineCount(), 100);
    const auto* help = form->findChild<QListWidget*>("HelpBox");
    // Gives the zero-based row at a height in the list's viewport; the checks add 1 to compare it
    // with the numbers in "help line N".
    const auto rowAt = [help](int y) { return help->indexAt(QPoint(4, y)).row(); };
    // Finds the last row that lies wholly inside the viewport. A row cut by the lower edge is not
    // counted, and -1 means that none fits.
    const auto lastShown = [&] {
        const QRect area = help->viewport()->rect();
        int last = -1;
        for (int r = 0; r < help->count(); ++r)
            if (area.contains(help->visualItemRect(help->item(r)))) last = r;
        return last;
    };
    QTest::keyClick(form, Qt::Key_PageDown);
    EXPECT_EQ(rowAt(2) + 1, 28);
    QTest::keyClick(form, Qt::Key_End);
    // The last full page of 100 lines with 28 rows starts at 100 - 28 + 1 = 73.
    EXPECT_EQ(rowAt(2) + 1, 73);
    EXPECT_EQ(lastShown() + 1, 100);
    // Whole-number division, so a part of a row left over at the bottom does not count.
    EXPECT_EQ(help->viewport()->height() / help->sizeHintForRow(0), 28);
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_FALSE(form->HelpShowing());
    EXPECT_EQ(form->HelpButton->Caption(), "&HELP");
    EXPECT_EQ(sys::MachineMessages().MessageSelection, 3);

    // Logic bit 1 has no help file: an empty help view.
    QTest::keyClick(form, Qt::Key_Up);
    // B opens the help view just as H did above.
    QTest::keyClick(form, Qt::Key_B);
    ASSERT_TRUE(form->HelpShowing());
    EXPECT_EQ(form->HelpLineCount(), 0);
    // M goes back to the list, matching the &MESSAGES caption that the button carries while help
    // is shown.
    QTest::keyClick(form, Qt::Key_M);
    EXPECT_FALSE(form->HelpShowing());

    sim->Control("set VR(16)=0");
    sim->Control("set VR(17)=0");
    EXPECT_TRUE(WaitFor([&] { return Line(form, 1) == std::string(80, ' '); })) << Line(form, 1);

    QTest::keyClick(form, Qt::Key_X);
    EXPECT_TRUE(WaitFor([] { return !platform::FindLoadedForm("MessageForm"); }));
    EXPECT_EQ(screens::Conventions().ActiveFormName, "");
}

TEST_F(StatusScreensTest, AcknowledgeClearsTheReceivedProgramsLine)
{
    StartUp();
    sys::MachineMessagesState& m = sys::MachineMessages();
    // The log path, the file and the flag are set by hand, after StartUp(), to give the state that
    // a received program leaves behind.
    m.ReceiveLogPath = sys::Paths().HelpPath + "Receive.hlp";
    ASSERT_TRUE(platform::WriteTextLines(m.ReceiveLogPath, {"Shapes/New.prg"}));
    m.ProgramsReceived = true;
    auto* form = Open<screens::MessageForm>("MessageForm", Qt::Key_F9);
    ASSERT_TRUE(form);
    ASSERT_TRUE(WaitFor([&] { return Line(form, 1) == " New Program(s) Received"; })) << Line(form, 1);
    QTest::keyClick(form, Qt::Key_A);
    // The flag and the log file are gone as soon as the key has been handled. The line on the
    // screen is cleared only at a later refresh, hence the wait for it below.
    EXPECT_FALSE(m.ProgramsReceived);
    EXPECT_FALSE(platform::FileExists(m.ReceiveLogPath));
    EXPECT_TRUE(WaitFor([&] { return Line(form, 1) == std::string(80, ' '); }));
}

TEST_F(StatusScreensTest, BlockSkipIsReadWhenTheScreenOpensAndSentWhenChanged)
{
    StartUp();
    // Set before the screen opens, since that is when the values are read. Skip button n stands
    // for VR(91 + n): button 1 for VR(92) and button 2 for VR(93).
    sim->Control("set VR(92)=1");
    auto* form = Open<screens::StatusMenuForm>("StatusMenuForm", Qt::Key_F4);
    ASSERT_TRUE(form);
    GrabToPng(form, "status_menu_form");
    EXPECT_EQ(form->SkipButton[1]->Value(), 1);
    EXPECT_EQ(form->SkipButton[2]->Value(), 0);
    for (const std::string& l : sim->LogLines()) EXPECT_NE(l, "VR(92)=1") << "opening sends nothing";

    // The 2 of the numeric keypad is not the screen's key.
    QTest::keyClick(form, Qt::Key_2, Qt::KeypadModifier);
    QTest::keyClick(form, Qt::Key_1, Qt::KeypadModifier);
    EXPECT_EQ(form->SkipButton[1]->Value(), 1);
    EXPECT_EQ(form->SkipButton[2]->Value(), 0);
    QTest::keyClick(form, Qt::Key_2);
    EXPECT_TRUE(Sent("VR(93)=1"));
    // Button 1 was on, so a toggle by the keypad would have sent 0. The check follows the arrival
    // of VR(93)=1, a later key press, so anything the keypad key had sent would already be logged.
    for (const std::string& l : sim->LogLines()) EXPECT_NE(l, "VR(92)=0") << "keypad 1 sends nothing";
    QTest::keyClick(form, Qt::Key_2);
    EXPECT_TRUE(Sent("VR(93)=0"));
    QTest::mouseClick(form->SkipButton[1], Qt::LeftButton);
    EXPECT_TRUE(Sent("VR(92)=0"));
    // The focus moves to EXIT after a click and does not stay on the skip button.
    EXPECT_EQ(QApplication::focusWidget(), form->ExitButton);

    // Opened again, the screen shows what the controller now holds.
    QTest::keyClick(form, Qt::Key_X);
    // The old form must be gone before the key is sent again, or the lookup by name could return
    // it instead of a newly opened one.
    ASSERT_TRUE(WaitFor([] { return !platform::FindLoadedForm("StatusMenuForm"); }));
    form = Open<screens::StatusMenuForm>("StatusMenuForm", Qt::Key_F4);
    ASSERT_TRUE(form);
    // Button 1 was on at the first opening; it is off now because VR(92)=0 was sent in between.
    EXPECT_EQ(form->SkipButton[1]->Value(), 0);
    EXPECT_EQ(form->SkipButton[2]->Value(), 0);
}

TEST_F(StatusScreensTest, ThePositionDisplayQueriesTheChosenQuantity)
{
    StartUp();
    auto* menu = Open<screens::StatusMenuForm>("StatusMenuForm", Qt::Key_F4);
    ASSERT_TRUE(menu);
    QTest::keyClick(menu, Qt::Key_P);
    screens::PositionForm* form = nullptr;
    // PositionForm serves both position displays, so the form name, not the class, tells which of
    // them was found. The lookup is repeated until the form exists and has finished opening.
    ASSERT_TRUE(WaitFor([&] {
        form = qobject_cast<screens::PositionForm*>(platform::FindLoadedForm("XYPositionForm"));
        return form && form->Opened();
    }));
    EXPECT_EQ(screens::Conventions().ActiveFormName, "XYPositionForm");
    EXPECT_EQ(form->PositionLabel[0]->Caption(), "ACTUAL");
    GrabToPng(form, "xy_position_form");

    struct Mode {
        Qt::Key key;
        const char* label;
        const char* query;
    };
    // Each key must change the caption and also what the poll asks the controller. The queries
    // name axis 0 in two cases and axis 1 in the other, so both axes are touched.
    for (const Mode& m : {Mode{Qt::Key_C, "COMMAND", "? DPOS AXIS(0)"}, Mode{Qt::Key_T, "TARGET", "? ENDMOVE AXIS(1)"},
                          Mode{Qt::Key_F, "FOLLOWING ERROR", "? FE AXIS(0)"}}) {
        QTest::keyClick(form, m.key);
        EXPECT_EQ(form->PositionLabel[0]->Caption(), m.label);
        EXPECT_TRUE(Polled(m.query)) << m.query;
    }
    // F was the last key of the loop and stands for mode 3; T stands for mode 2, as the auxiliary
    // display shows below.
    EXPECT_EQ(sys::Displays().PositionDisplayMode, 3);
    EXPECT_TRUE(WaitFor([&] { return form->PositionText[1]->Text().find('.') != std::string::npos; }));
    EXPECT_EQ(form->PositionText[3]->Text(), "0.00");   // Z is never written

    // The auxiliary display: A and B, nothing fills them.
    QTest::keyClick(menu, Qt::Key_A);
    screens::PositionForm* aux = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        aux = qobject_cast<screens::PositionForm*>(platform::FindLoadedForm("AuxPositionForm"));
        return aux && aux->Opened();
    }));
    EXPECT_EQ(aux->PositionPanel[0]->Caption(), "AUXILLARY");
    EXPECT_EQ(aux->PositionLabel[1]->Caption(), "A");
    // This display has no third box and its pointer is null, so code that walks PositionText for
    // both displays has to allow for that.
    EXPECT_EQ(aux->PositionText[3], nullptr);
    QTest::keyClick(aux, Qt::Key_T);
    // The auxiliary display keeps its mode in a field of its own, apart from PositionDisplayMode.
    EXPECT_EQ(sys::Displays().AuxDisplayMode, 2);
    EXPECT_EQ(aux->PositionText[1]->Text(), "0.00");
}

TEST_F(StatusScreensTest, TheProgramViewFollowsTheExecutingBlock)
{
    StartUp();
    auto* menu = Open<screens::StatusMenuForm>("StatusMenuForm", Qt::Key_F4);
    ASSERT_TRUE(menu);
    QTest::keyClick(menu, Qt::Key_V);
    screens::ViewProgForm* form = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        form = qobject_cast<screens::ViewProgForm*>(platform::FindLoadedForm("ViewProgForm"));
        return form && form->Opened();
    }));
    // Reads one line of slot 1's "rnd" file, trimmed, as the text the view should show. A file
    // that does not open and a record that cannot be read both give an empty string.
    const auto rnd = [](int32_t record) {
        auto file = platform::RecordFile::Open(sys::SlotFilePath(1, "rnd"), sys::LineRecordLength,
                                               platform::RecordMode::Read);
        return file ? sys::Trim(file->Read(record).value_or("")) : std::string();
    };
    const auto line = [form](int i) { return form->ViewProg[static_cast<size_t>(i)]->Text(); };
    const auto back = [form](int i) {
        return form->ViewProg[static_cast<size_t>(i)]->palette().color(QPalette::Base).rgb();
    };
    EXPECT_EQ(line(1), rnd(1));
    // The colour of a row without highlight, taken before any block is executing; the later checks
    // compare against it.
    const QRgb normal = back(1);

    // A block on a line past the second: the view starts two lines before it and highlights
    // the line before the block's own.
    int16_t block = 0;
    sys::BlockSourceLine source;
    for (int16_t b = 1; b < 40; ++b)
        if (sys::ReadBlockSourceLine(1, b, source) && source.MainLine >= 4) {
            block = b;
            break;
        }
    // Zero means that none of the blocks 1 to 39 fits, and the rest of the test would have nothing
    // to look for.
    ASSERT_GT(block, 0);
    sim->Control("set VR(81)=" + std::to_string(block));
    ASSERT_TRUE(WaitFor([&] { return line(1) == rnd(source.MainLine - 2); })) << line(1);
    EXPECT_EQ(line(2), rnd(source.MainLine - 1));
    EXPECT_NE(back(2), normal);
    EXPECT_EQ(back(1), normal);
    EXPECT_EQ(back(3), normal);
    GrabToPng(form, "view_prog_form");

    // With block 0 the view returns to the first record and the highlight goes.
    sim->Control("set VR(81)=0");
    EXPECT_TRUE(WaitFor([&] { return line(1) == rnd(1) && back(2) == normal; }));
}

TEST_F(StatusScreensTest, TheKeypadSendsMomentaryAndLatchingKeysAsTheStateAllows)
{
    StartUp();
    // Has to be set before the keypad opens, which is when latching keys take their state. Key n
    // uses VR(119 + n) here, so C, the third key, uses VR(122).
    sim->Control("set VR(122)=1");   // key C (latching) reads its ON value
    auto* form = Open<screens::UserForm>("UserForm", Qt::Key_F5);
    ASSERT_TRUE(form);
    GrabToPng(form, "user_form");
    EXPECT_EQ(form->UserButton[1]->Caption(), "(&A)  Nozzle Clean");
    ASSERT_TRUE(form->UserCheck[3]->isVisible());
    EXPECT_EQ(form->UserCheck[3]->Value(), 1);
    EXPECT_EQ(form->UserCheck[3]->Caption(), "(&C)  Extraction On");
    EXPECT_EQ(form->UserCheck[4]->Value(), 0);
    EXPECT_FALSE(form->UserButton[7]->isEnabled());   // no record
    EXPECT_EQ(form->UserButton[7]->Caption(), "");

    QTest::keyClick(form, Qt::Key_A);
    EXPECT_TRUE(Sent("VR(120)=1"));
    QTest::keyClick(form, Qt::Key_C);
    // A latching key sends the opposite of its state: it was read as 1, so the first press sends 0
    // and the click below sends 1 again. The caption changes with it.
    EXPECT_TRUE(Sent("VR(122)=0"));
    EXPECT_EQ(form->UserCheck[3]->Value(), 0);
    EXPECT_EQ(form->UserCheck[3]->Caption(), "(&C)  Extraction Off");
    QTest::mouseClick(form->UserCheck[3], Qt::LeftButton);
    EXPECT_TRUE(Sent("VR(122)=1"));
    EXPECT_EQ(form->UserCheck[3]->Value(), 1);
    QTest::keyClick(form, Qt::Key_G);   // undefined: nothing

    // Running: key A (mask 1, idle only) and key E (latching, mask 1) do nothing, and E's
    // tick goes back to what the controller holds; key D (mask 15) still works.
    sim->Control("set VR(19)=16384");
    // The keys are judged by the polled state, so the test must wait until the poll has seen the
    // machine running.
    ASSERT_TRUE(WaitFor([] { return sys::Poll().MachineRunning; }));
    // Key A already sent VR(120)=1 while the machine was idle; only lines logged from here on may
    // count against it.
    const size_t before = sim->LogLines().size();
    QTest::keyClick(form, Qt::Key_A);
    QTest::mouseClick(form->UserCheck[5], Qt::LeftButton);
    EXPECT_EQ(form->UserCheck[5]->Value(), 0);
    QTest::keyClick(form, Qt::Key_D);
    // D is pressed after A and E. Once its command has arrived, anything the other two had sent
    // would be in the log too, which gives the search below its force.
    EXPECT_TRUE(Sent("VR(123)=1"));
    for (size_t i = before; i < sim->LogLines().size(); ++i) {
        const std::string& l = sim->LogLines()[i];
        // rfind with position 0 matches only at the start of the line, so a command to either
        // variable is caught whatever value it carries.
        EXPECT_TRUE(l.rfind("VR(120)=", 0) != 0 && l.rfind("VR(124)=", 0) != 0) << l;
    }
    // K is key 11 here, not the keypad hot key; F3 goes to the hot keys.
    QTest::keyClick(form, Qt::Key_K);
    EXPECT_EQ(platform::FindLoadedForm("UserForm"), form);
}

TEST_F(StatusScreensTest, AKeypadFileThatCannotBeReadIsReported)
{
    StartUp();
    // The second record is refused for its quoted command; the first shows that one bad record
    // does not keep the others from loading.
    ASSERT_TRUE(platform::WriteTextLines(root + "Keypad.cfg",
                                         {"1, M, 1, \"Good\", VR(120), 1", "2, M, 1, \"Bad\", \"VR(1)=0:RUN\", 1",
                                          "******"}));
    std::string shown;
    // Armed before the keypad opens, because the box comes up during the opening. The text is
    // copied while the box shows, then Enter closes it.
    AnswerModal([&](platform::Form* box) {
        shown = screens::Warning().WarningText;
        QTest::keyClick(box, Qt::Key_Return);
    });
    auto* form = Open<screens::UserForm>("UserForm", Qt::Key_F5);
    ASSERT_TRUE(form);
    // The box names the place of the bad record, which is the second line of the file.
    EXPECT_NE(shown.find("Line 2"), std::string::npos) << shown;
    EXPECT_TRUE(form->UserButton[1]->isEnabled());
    EXPECT_FALSE(form->UserButton[2]->isEnabled());
}

// Records of a key number outside 1 to 16 or of another kind are skipped without a box at
// every opening of the keypad.
TEST_F(StatusScreensTest, KeypadRecordsSkippedByDesignRaiseNoBox)
{
    StartUp();
    ASSERT_TRUE(platform::WriteTextLines(root + "Keypad.cfg", {"1, M, 1, \"Good\", VR(120), 1",
                                                               "17, M, 1, \"Spare\", VR(121), 1",
                                                               "2, X, 1, \"Later\", VR(122), 1", "******"}));
    bool answered = false;
    // Armed although no box is expected: should one appear, it is closed instead of blocking the
    // test, and `answered` reports it.
    AnswerModal([](platform::Form* box) { QTest::keyClick(box, Qt::Key_Return); }, &answered);
    auto* form = Open<screens::UserForm>("UserForm", Qt::Key_F5);
    ASSERT_TRUE(form);
    EXPECT_FALSE(answered) << screens::Warning().WarningText;
    EXPECT_TRUE(form->UserButton[1]->isEnabled());
    // Key 2 has only a record of kind X, so it stays disabled like a key with no record.
    EXPECT_FALSE(form->UserButton[2]->isEnabled());
    // The answer waits no longer.
    DropPendingAnswers();
}

} // namespace
} // namespace cordalis::test
