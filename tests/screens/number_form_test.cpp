/*
 * Opens the modal number pad the way a caller does and works it with real key presses and mouse
 * clicks, then checks the number that comes back. The tests go through Ask, which queues the work
 * to be done on the open pad and then calls AskNumber, so the checks inside the work run while the
 * pad is up and the checks after it run once the pad is closed. The work therefore has to end by
 * closing the pad, with OK, CANCEL, Return, Enter or Escape. The pad's state, the conventions, the
 * screen registry and the colour scheme are shared by the whole process, so they are reset before
 * each test.
 */
#include "screens/number_form.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "plot/colour_scheme.h"
#include "screens/gui_test_support.h"
#include "screens/screen_conventions.h"
#include "screens/screen_registry.h"
#include "system/utility.h"

namespace cordalis::screens {
namespace {

using test::AnswerModal;

class NumberFormTest : public ::testing::Test {
protected:
    // Without these resets a mode, an active screen name, a registered screen or a colour set by
    // one test would still be there in the next.
    void SetUp() override
    {
        ResetPad();
        ResetConventions();
        ResetScreenRegistry();
        plot::ResetColourScheme();
    }
    void TearDown() override { platform::ResetForms(); }

    // Opens the pad with `initial` and mode, runs `work` on it, and returns AskNumber's result.
    double Ask(const std::string& initial, int16_t mode, std::function<void(NumberForm*)> work)
    {
        // Stays false if no modal form was answered. A result of 0 could otherwise pass for a real
        // answer, as several tests expect 0.
        bool answered = false;
        // The answer must be queued before AskNumber, which gives its result only when the pad has
        // closed. The cast gives null for a form of another class, so the first modal form to
        // appear has to be the pad.
        AnswerModal([&](platform::Form* f) { work(qobject_cast<NumberForm*>(f)); }, &answered);
        const double result = AskNumber(initial, mode);
        EXPECT_TRUE(answered);
        return result;
    }
    static void Click(platform::CommandButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    static std::string Text(NumberForm* pad) { return pad->NumberBox->Text(); }
};

TEST_F(NumberFormTest, OpensWithTheTrimmedInitialTextSelectedSoTheFirstKeyReplacesIt)
{
    // The blanks around the text go and the remaining 12.50 is selected as a whole, so typing 7
    // gives 7 and not 12.507.
    const double result = Ask("  12.50 ", sys::KeyModeArithmetic, [](NumberForm* pad) {
        EXPECT_EQ(Text(pad), "12.50");
        EXPECT_EQ(pad->NumberBox->selectedText(), "12.50");
        EXPECT_EQ(pad->focusWidget(), pad->NumberBox);
        EXPECT_EQ(pad->FilterMode, sys::KeyModeArithmetic);
        // The shared state carries the mode only while the pad is open; after the return both the
        // mode and the text are cleared again, as the last two checks show.
        EXPECT_EQ(Pad().PadMode, sys::KeyModeArithmetic);
        QTest::keyClick(pad->NumberBox, Qt::Key_7);
        EXPECT_EQ(Text(pad), "7");
        QTest::keyClick(pad->NumberBox, Qt::Key_Return);
    });
    EXPECT_DOUBLE_EQ(result, 7);
    EXPECT_EQ(Pad().PadText, "");
    EXPECT_EQ(Pad().PadMode, 0);
}

TEST_F(NumberFormTest, OkEvaluatesStrictlyLeftToRight)
{
    // The operators have no precedence: 2+3 is 5, then 5*4 is 20, where the usual rules would give
    // 14. The first key also replaces the selected 0.
    EXPECT_DOUBLE_EQ(Ask("0", sys::KeyModeArithmetic, [](NumberForm* pad) {
                         QTest::keyClicks(pad->NumberBox, "2+3*4");
                         EXPECT_EQ(Text(pad), "2+3*4");
                         Click(pad->OkButton);
                     }),
                     20);
    // The same typed on the pad's own keys, brackets first.
    EXPECT_DOUBLE_EQ(Ask("", sys::KeyModeArithmetic, [](NumberForm* pad) {
                         for (int key : {2, 13, 15, 3, 11, 4, 16}) Click(pad->NumberButton[key]);
                         EXPECT_EQ(Text(pad), "2*(3+4)");
                         Click(pad->OkButton);
                     }),
                     14);
    // A division by zero gives 0; OK does not fall back on the initial 9.
    EXPECT_DOUBLE_EQ(Ask("9", sys::KeyModeArithmetic, [](NumberForm* pad) {
                         QTest::keyClicks(pad->NumberBox, "5/0");
                         Click(pad->OkButton);
                     }),
                     0);
    // An operator with nothing after it is dropped, so 12+ counts as 12. The Enter key of the
    // numeric block closes the pad just as Return does.
    EXPECT_DOUBLE_EQ(Ask("9", sys::KeyModeArithmetic, [](NumberForm* pad) {
                         QTest::keyClicks(pad->NumberBox, "12+");
                         QTest::keyClick(pad->NumberBox, Qt::Key_Enter);
                     }),
                     12);
}

TEST_F(NumberFormTest, CancelGivesTheNumberOfTheInitialText)
{
    // What was typed is thrown away, and the number is read from the text the pad was opened with.
    EXPECT_DOUBLE_EQ(Ask("12.50", sys::KeyModeArithmetic, [](NumberForm* pad) {
                         QTest::keyClicks(pad->NumberBox, "99");
                         Click(pad->ExitButton);
                     }),
                     12.5);
    EXPECT_DOUBLE_EQ(Ask(" 3 ", sys::KeyModeArithmetic, [](NumberForm* pad) {
                         QTest::keyClicks(pad->NumberBox, "1+1");
                         QTest::keyClick(pad->NumberBox, Qt::Key_Escape);
                         // Escape cancels too and puts the trimmed initial text in the shared
                         // state. It has to be read here, inside the work, because it is cleared
                         // by the time AskNumber has returned.
                         EXPECT_EQ(Pad().PadText, "3");
                     }),
                     3);
}

TEST_F(NumberFormTest, TheKeyFilterOfEachModeRefusesKeys)
{
    Ask("5", sys::KeyModeDigits, [](NumberForm* pad) {
        // End drops the selection and puts the caret behind the 5. Otherwise the first accepted
        // digit would replace the 5 and the text could not grow to 583.
        QTest::keyClick(pad->NumberBox, Qt::Key_End);
        // Buttons 10 to 16 are the point, the operators and the brackets. They pass through the
        // same filter as typed keys, so digits mode refuses them as well.
        for (int key = 10; key <= 16; ++key) Click(pad->NumberButton[key]);
        QTest::keyClicks(pad->NumberBox, ".+-*/()a");
        EXPECT_EQ(Text(pad), "5");
        Click(pad->NumberButton[8]);
        QTest::keyClick(pad->NumberBox, Qt::Key_3);
        EXPECT_EQ(Text(pad), "583");
        Click(pad->ExitButton);
    });
    Ask("", sys::KeyModeArithmetic, [](NumberForm* pad) {
        // A refused key is skipped without stopping the ones after it: the letters, the blank and
        // the comma go, and 1 and 2 stay.
        QTest::keyClicks(pad->NumberBox, "1a b,2");
        EXPECT_EQ(Text(pad), "12");
        Click(pad->ExitButton);
    });
}

TEST_F(NumberFormTest, EditingKeysAndButtonsWorkOnTheCaretAndSelection)
{
    Ask("1234", sys::KeyModeArithmetic, [](NumberForm* pad) {
        auto* box = pad->NumberBox;
        struct Step {
            std::function<void()> act;
            const char* text;
            int caret;
        };
        // Selects the 23 of 1234, which leaves the caret at 3, behind the selection.
        const auto select = [box] { box->setSelection(1, 2); };
        // The steps run in order on one pad, and each starts from the text and caret the step
        // before it left, unless it sets the text itself. Moving one or leaving one out changes
        // what the later ones expect. The step with the caret at 0 shows that the DEL button
        // removes the character before the caret, as Backspace does: removing the one after it
        // would have emptied the text.
        const Step steps[] = {
            {[&] { select(); Click(pad->CursorButton[1]); }, "1234", 3},
            {[&] { select(); Click(pad->CursorButton[2]); }, "1234", 3},
            {[&] { select(); Click(pad->DeleteButton[1]); }, "14", 1},
            {[&] { box->SetText("1234"); select(); QTest::keyClick(box, Qt::Key_Backspace); }, "14", 1},
            {[&] { box->SetText("1234"); select(); QTest::keyClick(box, Qt::Key_Delete); }, "14", 1},
            {[&] { QTest::keyClick(box, Qt::Key_Delete); }, "1", 1},
            {[&] { QTest::keyClick(box, Qt::Key_Delete); }, "1", 1},
            {[&] { Click(pad->CursorButton[2]); }, "1", 1},
            {[&] { Click(pad->CursorButton[1]); Click(pad->CursorButton[1]); }, "1", 0},
            {[&] { Click(pad->DeleteButton[1]); QTest::keyClick(box, Qt::Key_Backspace); }, "1", 0},
            {[&] { QTest::keyClick(box, Qt::Key_End); QTest::keyClicks(box, "56"); }, "156", 3},
            {[&] { QTest::keyClick(box, Qt::Key_Left); Click(pad->NumberButton[0]); }, "1506", 3},
            {[&] { Click(pad->DeleteButton[0]); }, "", 0},
        };
        int n = 0;
        for (const Step& s : steps) {
            s.act();
            EXPECT_EQ(Text(pad), s.text) << "step " << n;
            EXPECT_EQ(box->cursorPosition(), s.caret) << "step " << n;
            EXPECT_FALSE(box->hasSelectedText()) << "step " << n;
            // A click on a button must leave the focus in the number box, or the next typed key
            // would not reach the text.
            EXPECT_EQ(pad->focusWidget(), box) << "step " << n;
            ++n;
        }
        // Alt+C is CLEAR too (the button's own shortcut clicks it a moment later).
        QTest::keyClicks(box, "42");
        QTest::keyClick(box, Qt::Key_C, Qt::AltModifier);
        EXPECT_TRUE(test::WaitFor([&] { return Text(pad).empty(); })) << Text(pad);
        Click(pad->ExitButton);
    });
}

TEST_F(NumberFormTest, ThePadHandsNoKeyOnAndLeavesTheWorkingScreenAlone)
{
    int machines = 0;
    // Counts how often the machine screen is made. A key that got past the pad and opened that
    // screen would raise the count above 0.
    RegisterScreen("MachineForm", [&] {
        ++machines;
        return new Screen("MachineForm", ScreenTraits());
    });
    // Stands for the screen the operator was working on; opening and closing the pad must not put
    // another name here.
    Conventions().ActiveFormName = "LoadForm";
    Ask("1", sys::KeyModeArithmetic, [](NumberForm* pad) {
        QTest::keyClick(pad->NumberBox, Qt::Key_F3);
        QTest::keyClick(pad->NumberBox, Qt::Key_K);
        Click(pad->OkButton);
    });
    EXPECT_EQ(machines, 0);
    EXPECT_EQ(Conventions().ActiveFormName, "LoadForm");
}

TEST_F(NumberFormTest, ThePadIsLaidOutAndColouredAsDesigned)
{
    // Gives each scheme entry a colour of its own, for example 0x020406 for entry 2, so a control
    // painted from the wrong entry fails its check.
    for (int n = 1; n <= plot::ColourCount; ++n) plot::ColourScheme().colours[n] = 0x010203 * n;
    Ask("123", sys::KeyModeArithmetic, [](NumberForm* pad) {
        using plot::ColourName;
        using plot::SchemeColour;
        EXPECT_EQ(pad->size(), QSize(394, 410));
        EXPECT_EQ(pad->NumberPanel[0]->Caption(), "NUMBER PAD");
        EXPECT_EQ(pad->DeleteButton[0]->Caption(), "&CLEAR ALT+C");
        EXPECT_EQ(pad->DeleteButton[1]->Caption(), "DEL");
        EXPECT_EQ(pad->OkButton->Caption(), "OK");
        EXPECT_EQ(pad->ExitButton->Caption(), "CANCEL");
        const char* captions = "0123456789.+-*/()";
        for (int i = 0; i < 17; ++i) EXPECT_EQ(pad->NumberButton[i]->Caption(), std::string(1, captions[i]));
        // Rows, left to right: 7 8 9 <<< >>>; 4 5 6 ( ); 1 2 3 * /; 0 (double) . + -.
        const std::vector<std::vector<QWidget*>> rows = {
            {pad->NumberBox, pad->DeleteButton[1], pad->DeleteButton[0]},
            {pad->NumberButton[7], pad->NumberButton[8], pad->NumberButton[9], pad->CursorButton[1], pad->CursorButton[2]},
            {pad->NumberButton[4], pad->NumberButton[5], pad->NumberButton[6], pad->NumberButton[15], pad->NumberButton[16]},
            {pad->NumberButton[1], pad->NumberButton[2], pad->NumberButton[3], pad->NumberButton[13], pad->NumberButton[14]},
            {pad->NumberButton[0], pad->NumberButton[10], pad->NumberButton[11], pad->NumberButton[12]},
            {pad->ExitButton, pad->OkButton},
        };
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t i = 0; i < rows[r].size(); ++i) {
                EXPECT_EQ(rows[r][i]->y(), rows[r][0]->y()) << r << "," << i;
                if (r > 0) {
                    EXPECT_GT(rows[r][i]->y(), rows[r - 1][0]->y()) << r << "," << i;
                }
                if (i > 0) {
                    // The left edge must lie past the last pixel of the neighbour. Controls may
                    // touch but not overlap.
                    EXPECT_GT(rows[r][i]->x(), rows[r][i - 1]->x() + rows[r][i - 1]->width() - 1) << r << "," << i;
                }
            }
        // At least twice as wide as a single key: with a key 50 wide, 100 passes and 99 fails.
        EXPECT_GT(pad->NumberButton[0]->width(), 2 * pad->NumberButton[1]->width() - 1);
        EXPECT_GT(pad->OkButton->width(), 2 * pad->NumberButton[1]->width() - 1);

        for (int i = 0; i < 17; ++i) {
            // The digits and the point, 0 to 10, take the main key colours; the operators and
            // brackets, 11 to 16, take the sub key colours.
            const bool main = i <= 10;
            EXPECT_EQ(platform::BackColour(pad->NumberButton[i]), SchemeColour(main ? ColourName::MainKeys : ColourName::SubKeys)) << i;
            EXPECT_EQ(platform::ForeColour(pad->NumberButton[i]), SchemeColour(main ? ColourName::MainKeyText : ColourName::SubKeyText)) << i;
        }
        for (auto* b : {pad->DeleteButton[0], pad->DeleteButton[1], pad->CursorButton[1], pad->CursorButton[2], pad->OkButton, pad->ExitButton}) {
            EXPECT_EQ(platform::BackColour(b), SchemeColour(ColourName::GeneralButtons));
            EXPECT_EQ(platform::ForeColour(b), SchemeColour(ColourName::GeneralButtonText));
        }
        EXPECT_EQ(platform::BackColour(pad->NumberBox), SchemeColour(ColourName::TextBackground));
        EXPECT_EQ(platform::ForeColour(pad->NumberBox), SchemeColour(ColourName::Text));
        EXPECT_EQ(platform::BackColour(pad->NumberPanel[0]), SchemeColour(ColourName::HeaderBackground));
        EXPECT_EQ(platform::ForeColour(pad->NumberPanel[0]), SchemeColour(ColourName::HeaderText));
        EXPECT_EQ(platform::BackColour(pad->NumberPanel[1]), SchemeColour(ColourName::PanelBackground));
        EXPECT_EQ(platform::BackColour(pad), SchemeColour(ColourName::PanelBackground));
        Click(pad->ExitButton);
    });
    // Drops the test colours before the picture is taken, so it shows the scheme as a reset leaves
    // it.
    plot::ResetColourScheme();
    Ask("2+3*4", sys::KeyModeArithmetic, [](NumberForm* pad) {
        QTest::keyClick(pad->NumberBox, Qt::Key_End);
        test::GrabToPng(pad, "NumberForm");
        // The title panel drags the pad.
        const QPoint before = pad->pos();
        QTest::mousePress(pad->NumberPanel[0], Qt::LeftButton, {}, QPoint(20, 10));
        // Built by hand so that the event carries the left button as held during the move. It is
        // sent directly, so it has been handled before the position is checked.
        QMouseEvent move(QEvent::MouseMove, QPointF(50, 20), pad->NumberPanel[0]->mapToGlobal(QPointF(50, 20)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pad->NumberPanel[0], &move);
        QTest::mouseRelease(pad->NumberPanel[0], Qt::LeftButton, {}, QPoint(50, 20));
        // The pointer went from (20, 10) to (50, 20) on the panel, so the pad must have moved by
        // 30 across and 10 down.
        EXPECT_EQ(pad->pos(), before + QPoint(30, 10));
        Click(pad->ExitButton);
    });
}

} // namespace
} // namespace cordalis::screens
