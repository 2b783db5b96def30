/*
 * Opens the keyboard pad as a modal form, works it from inside, and compares the text it hands
 * back, the characters it takes and how it looks. Ask arms a callback before AskText opens the
 * pad; the callback clicks and types on the live form and has to close it, after which AskText
 * returns the text. The pad record, the screen conventions and the colour scheme are shared by the
 * whole process, so they are reset before each test and the forms are dropped after it.
 */
#include "screens/keyboard_form.h"

#include <QTest>

#include <gtest/gtest.h>

#include "plot/colour_scheme.h"
#include "screens/gui_test_support.h"
#include "screens/screen_conventions.h"
#include "system/utility.h"

namespace cordalis::screens {
namespace {

using test::AnswerModal;

class KeyboardFormTest : public ::testing::Test {
protected:
    // The layout test writes its own colours into the shared scheme. Resetting here as well keeps
    // them from reaching the next test if that one ends early.
    void SetUp() override
    {
        ResetPad();
        ResetConventions();
        plot::ResetColourScheme();
    }
    void TearDown() override { platform::ResetForms(); }

    // The callback has to be armed first, because AskText returns only once the pad is closed. It
    // holds work and answered by reference, so it must run before Ask returns. A modal form of
    // another type would reach work as a null pointer.
    std::string Ask(const std::string& initial, int16_t mode, std::function<void(KeyboardForm*)> work)
    {
        bool answered = false;
        AnswerModal([&](platform::Form* f) { work(qobject_cast<KeyboardForm*>(f)); }, &answered);
        std::string result = AskText(initial, mode);
        EXPECT_TRUE(answered);
        return result;
    }
    static void Click(platform::CommandButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    static std::string Text(KeyboardForm* pad) { return pad->KeyboardBox->Text(); }
    // Takes capitals only: 'C' gives key 10 + 2 = 12, while 'a' would give 10 + 32 = 42, which is
    // the key for a closing bracket.
    static platform::CommandButton* Letter(KeyboardForm* pad, char c) { return pad->KeyButton[10 + (c - 'A')]; }
};

TEST_F(KeyboardFormTest, CapsLockStartsTickedAtEveryOpening)
{
    // The result traces the steps: A from the key while ticked, a and z from keys while unticked,
    // then Q, q and w exactly as typed.
    EXPECT_EQ(Ask("", sys::KeyModeName, [](KeyboardForm* pad) {
                  EXPECT_TRUE(pad->ShiftButton->isChecked());
                  Click(Letter(pad, 'A'));
                  Click(pad->ShiftButton);
                  EXPECT_FALSE(pad->ShiftButton->isChecked());
                  // Ticking must hand the focus back to the text box, or the next typed letter
                  // would not arrive there.
                  EXPECT_EQ(pad->focusWidget(), pad->KeyboardBox);
                  Click(Letter(pad, 'A'));
                  Click(Letter(pad, 'Z'));
                  // Typed letters keep the case they are typed in, whatever CAPS LOCK says.
                  QTest::keyClick(pad->KeyboardBox, 'Q', Qt::ShiftModifier);
                  Click(pad->ShiftButton);
                  QTest::keyClick(pad->KeyboardBox, Qt::Key_Q);
                  QTest::keyClicks(pad->KeyboardBox, "w");
                  Click(pad->OkButton);
              }),
              "AazQqw");
    Ask("", sys::KeyModeName, [](KeyboardForm* pad) {
        EXPECT_TRUE(pad->ShiftButton->isChecked());
        Click(pad->ExitButton);
    });
}

TEST_F(KeyboardFormTest, SignKeysSpaceAndDigitsInsertTheirCharacters)
{
    EXPECT_EQ(Ask("", 80, [](KeyboardForm* pad) {
                  Click(pad->KeyButton[36]);   // a blank on an empty text is refused
                  EXPECT_EQ(Text(pad), "");
                  // The indexes follow the expected text: 1 and 0 are digits, 37 to 46 the signs
                  // in order, 36 the blank, now taken because text stands before it, and 9 a
                  // digit.
                  for (int i : {1, 0, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 36, 9}) Click(pad->KeyButton[i]);
                  EXPECT_EQ(Text(pad), "10+-=%().!&# 9");
                  // Qt reads a single & in a caption as a shortcut mark, so the caption doubles it
                  // while the key inserts one.
                  EXPECT_EQ(pad->KeyButton[45]->text(), "&&");
                  QTest::keyClick(pad->KeyboardBox, Qt::Key_Enter);
              }),
              "10+-=%().!&# 9");
}

TEST_F(KeyboardFormTest, TheNameModeLimitsTheLengthButASelectedCharacterIsReplaced)
{
    const std::string full(32, 'N');
    EXPECT_EQ(Ask(full, sys::KeyModeName, [&](KeyboardForm* pad) {
                  // The pad opens with its text selected, so without End the B would replace all
                  // 32 characters instead of meeting the limit.
                  QTest::keyClick(pad->KeyboardBox, Qt::Key_End);
                  Click(Letter(pad, 'B'));
                  QTest::keyClicks(pad->KeyboardBox, "xy");
                  EXPECT_EQ(Text(pad), full);
                  // One selected character makes room for one: 32 - 1 + 1 is still 32, so the key
                  // is accepted.
                  pad->KeyboardBox->setSelection(0, 1);
                  Click(Letter(pad, 'B'));
                  EXPECT_EQ(Text(pad), "B" + std::string(31, 'N'));
                  // Characters the mode does not take, typed or on a key, change nothing.
                  QTest::keyClicks(pad->KeyboardBox, "*,");
                  EXPECT_EQ(Text(pad).size(), 32u);
                  Click(pad->OkButton);
              }),
              "B" + std::string(31, 'N'));
}

TEST_F(KeyboardFormTest, OkTrimsAndCancelGivesTheInitialTextTrimmed)
{
    // The initial text is trimmed on opening and selected whole, so NEW replaces it; CANCEL then
    // drops NEW and returns the trimmed start text.
    EXPECT_EQ(Ask("  OLD NAME  ", sys::KeyModeName, [](KeyboardForm* pad) {
                  EXPECT_EQ(Text(pad), "OLD NAME");
                  EXPECT_EQ(pad->KeyboardBox->selectedText(), "OLD NAME");
                  QTest::keyClicks(pad->KeyboardBox, "NEW");
                  Click(pad->ExitButton);
              }),
              "OLD NAME");
    EXPECT_EQ(Ask("OLD", sys::KeyModeName, [](KeyboardForm* pad) {
                  QTest::keyClick(pad->KeyboardBox, Qt::Key_Escape);
              }),
              "OLD");
    // A blank is typed at the end and the blank key pressed at the front. OK strips both ends but
    // keeps the blank inside.
    EXPECT_EQ(Ask("OLD", 80, [](KeyboardForm* pad) {
                  QTest::keyClicks(pad->KeyboardBox, "G01 X10 ");
                  QTest::keyClick(pad->KeyboardBox, Qt::Key_Home);
                  Click(pad->KeyButton[36]);
                  Click(pad->OkButton);
              }),
              "G01 X10");
    // An emptied text is a valid answer: OK returns it as it is and does not fall back to OLD.
    EXPECT_EQ(Ask("OLD", 80, [](KeyboardForm* pad) {
                  Click(pad->DeleteButton[0]);
                  Click(pad->OkButton);
              }),
              "");
    // Nothing of the last entry may stay in the shared pad record for the next caller.
    EXPECT_EQ(Pad().PadText, "");
    EXPECT_EQ(Pad().PadMode, 0);
}

TEST_F(KeyboardFormTest, ThePadIsLaidOutAndColouredAsDesigned)
{
    // Each slot gets a different colour, slot 2 for example 0x060402, so a control painted from
    // the wrong slot shows up. Slots count from 1.
    for (int n = 1; n <= plot::ColourCount; ++n) plot::ColourScheme().colours[n] = 0x030201 * n;
    Ask("PROGRAM1", sys::KeyModeName, [](KeyboardForm* pad) {
        using plot::ColourName;
        using plot::SchemeColour;
        EXPECT_EQ(pad->size(), QSize(819, 392));
        EXPECT_EQ(pad->KeyboardPanel[0]->Caption(), "KEY PAD");
        EXPECT_EQ(pad->ShiftButton->Caption(), "CAPS LOCK");
        EXPECT_EQ(pad->KeyButton[36]->Caption(), "SPACE");
        // Expects the widgets listed from left to right: all share the first one's top edge and
        // none begins before its left neighbour ends. Returns that top edge so the rows can be
        // compared with each other.
        const auto row = [&](std::vector<QWidget*> widgets) {
            for (size_t i = 1; i < widgets.size(); ++i) {
                EXPECT_EQ(widgets[i]->y(), widgets[0]->y()) << i;
                EXPECT_GE(widgets[i]->x(), widgets[i - 1]->x() + widgets[i - 1]->width()) << i;
            }
            return widgets[0]->y();
        };
        const auto keys = [&](std::vector<int> indexes) {
            std::vector<QWidget*> w;
            for (int i : indexes) w.push_back(pad->KeyButton[i]);
            return w;
        };
        std::vector<QWidget*> first = {pad->CursorButton[1], pad->CursorButton[2], pad->KeyboardBox,
                                       pad->DeleteButton[1], pad->DeleteButton[0]};
        const int y1 = row(first);
        const int y2 = row(keys({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 37, 38}));
        const int y3 = row(keys({10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 39, 40}));
        const int y4 = row(keys({20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 41, 42}));
        const int y5 = row(keys({30, 31, 32, 33, 34, 35, 36, 43, 44, 45, 46}));
        const int y6 = row({pad->ExitButton, pad->ShiftButton, pad->OkButton});
        EXPECT_TRUE(y1 < y2 && y2 < y3 && y3 < y4 && y4 < y5 && y5 < y6);
        // Letter relies on this order: key 12 must read C.
        for (int i = 10; i <= 35; ++i) EXPECT_EQ(pad->KeyButton[i]->Caption(), std::string(1, char('A' + i - 10)));
        EXPECT_GE(pad->KeyButton[36]->width(), 2 * pad->KeyButton[0]->width());

        for (int i = 0; i < 47; ++i) {
            // Letters and the blank, 10 to 36, take the main key colours; digits 0 to 9 and signs
            // 37 to 46 take the other pair.
            const bool main = i >= 10 && i <= 36;
            EXPECT_EQ(platform::BackColour(pad->KeyButton[i]), SchemeColour(main ? ColourName::MainKeys : ColourName::SubKeys)) << i;
            EXPECT_EQ(platform::ForeColour(pad->KeyButton[i]), SchemeColour(main ? ColourName::MainKeyText : ColourName::SubKeyText)) << i;
        }
        for (auto* b : {pad->ShiftButton, pad->DeleteButton[0], pad->DeleteButton[1], pad->CursorButton[1],
                        pad->CursorButton[2], pad->OkButton, pad->ExitButton})
            EXPECT_EQ(platform::BackColour(b), SchemeColour(ColourName::GeneralButtons));
        EXPECT_EQ(platform::BackColour(pad->KeyboardBox), SchemeColour(ColourName::TextBackground));
        EXPECT_EQ(platform::ForeColour(pad->KeyboardBox), SchemeColour(ColourName::Text));
        EXPECT_EQ(platform::BackColour(pad->KeyboardPanel[0]), SchemeColour(ColourName::HeaderBackground));
        Click(pad->ExitButton);
    });
    // The picture is taken with the standard colours, and End drops the selection so the text is
    // not shown highlighted.
    plot::ResetColourScheme();
    Ask("PROGRAM1", sys::KeyModeName, [](KeyboardForm* pad) {
        QTest::keyClick(pad->KeyboardBox, Qt::Key_End);
        test::GrabToPng(pad, "KeyboardForm");
        Click(pad->ExitButton);
    });
}

} // namespace
} // namespace cordalis::screens
