/*
 * Checks the modal message box: which keys and buttons mean yes or no for each button set, how the
 * box is laid out, and what happens while it waits. ShowWarning does not return until its box is
 * closed, so a test first gives AnswerModal a function that examines and closes the box, and only
 * then calls ShowWarning and compares the result. The warning state, the screen conventions and
 * the colour scheme are shared by the whole program, so they are reset before each test, and forms
 * are cleared after it.
 */
#include "screens/warning_form.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "plot/colour_scheme.h"
#include "screens/gui_test_support.h"
#include "screens/screen_conventions.h"
#include "screens/screen_services_impl.h"

namespace cordalis::screens {
namespace {

using platform::CommandButton;
using test::AnswerModal;

// Codes for button clicks that share one field with key codes. They are negative so that they
// cannot meet a key, and they count down so that Click0 - action gives the button index: -100 -
// (-102) = 2.
constexpr int16_t Click0 = -100, Click1 = -101, Click2 = -102;

class WarningFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetWarning();
        ResetConventions();
        plot::ResetColourScheme();
    }
    // Clears any form a failed test left behind, which would otherwise be found by the lookups of
    // the next test.
    void TearDown() override { platform::ResetForms(); }

    static WarningForm* Box(platform::Form* f) { return qobject_cast<WarningForm*>(f); }

    // Presses a key on the control that has the focus, or clicks a button (Click0..Click2).
    static void Act(WarningForm* box, int16_t action)
    {
        if (action <= Click0) {
            QTest::mouseClick(box->WarningButton[Click0 - action], Qt::LeftButton);
            return;
        }
        // A set without a default button leaves nothing focused; the key then goes to the box
        // itself.
        QWidget* target = box->focusWidget() ? box->focusWidget() : box;
        // 13 and 27 are the character codes of Enter and Escape, for which Qt has key values of
        // its own. Capital letters have the same value in both, so they are cast directly.
        const Qt::Key key = action == 13 ? Qt::Key_Return : action == 27 ? Qt::Key_Escape : Qt::Key(action);
        QTest::keyClick(target, key);
    }
};

TEST_F(WarningFormTest, EachButtonSetIsAnsweredByKeysAndClicks)
{
    struct Case {
        int16_t set;
        int16_t action;
        bool answer;
    };
    // Escape says yes in set 1, where OK is the only button, and no in sets 2 and 3. The letters C
    // and N answer no in set 1 although it shows no such button.
    const Case cases[] = {
        {1, 13, true},  {1, 27, true},  {1, 'C', false}, {1, 'N', false}, {1, 'O', true},  {1, 'Y', true},
        {1, Click1, true},
        {2, 13, true},  {2, 27, false}, {2, 'Y', true},  {2, 'O', true},  {2, 'C', false}, {2, Click2, true},
        {2, Click0, false},
        {3, 13, true},  {3, 27, false}, {3, 'O', true},  {3, 'N', false}, {3, Click2, true}, {3, Click0, false},
        // A set that is none of the three: the design buttons, no default; only button 0 says no.
        {7, Click1, true}, {7, Click2, true}, {7, Click0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "set " << c.set << " action " << c.action);
        bool answered = false;
        AnswerModal([&](platform::Form* f) { Act(Box(f), c.action); }, &answered);
        const bool answer = ShowWarning("\nQuestion\n\nSecond Line", c.set, 1);
        EXPECT_TRUE(answered);
        EXPECT_EQ(answer, c.answer);
        // After each answer the shared flag must be down and the form unloaded, or the next
        // ShowWarning would take the box as still showing.
        EXPECT_FALSE(Warning().WarningShowing);
        EXPECT_EQ(platform::FindLoadedForm("WarningForm"), nullptr);
    }
}

TEST_F(WarningFormTest, OtherKeysDoNothingAndASetWithoutDefaultIgnoresEnter)
{
    bool stillUp = false;
    AnswerModal([&](platform::Form* f) {
        // Set 9 has no default button, so Enter has nothing to press; X and F9 are no answer in
        // any set tried here.
        QTest::keyClick(f, Qt::Key_Return);
        QTest::keyClick(f, Qt::Key_X);
        QTest::keyClick(f, Qt::Key_F9);
        // Lets queued events run first, so that a close merely posted by one of the keys would be
        // noticed before the state is read.
        QCoreApplication::processEvents();
        stillUp = Warning().WarningShowing && f->isVisible();
        QTest::mouseClick(Box(f)->WarningButton[0], Qt::LeftButton);
    });
    EXPECT_FALSE(ShowWarning("x", 9, 1));
    EXPECT_TRUE(stillUp);
}

TEST_F(WarningFormTest, TheBoxIsSetUpByItsButtonSetAndPicture)
{
    struct Case {
        int16_t set, icon;
        std::array<const char*, 3> captions;
        std::array<bool, 3> visible;
        int focus;          // index of the focused button, -1 none
        const char* picture;
    };
    // Captions are checked for hidden buttons too. Set 0 is none of the known sets: all three
    // buttons show, none has the focus and no picture appears.
    const Case cases[] = {
        {1, 1, {"&CANCEL", "&OK", "&OK"}, {false, true, false}, 1, "WarningImage"},
        {2, 2, {"&CANCEL", "&OK", "&OK"}, {true, false, true}, 2, "QuestionImage"},
        {3, 3, {"&NO", "&OK", "&YES"}, {true, false, true}, 2, "InformationImage"},
        {0, 0, {"&CANCEL", "&OK", "&OK"}, {true, true, true}, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "set " << c.set);
        AnswerModal([&](platform::Form* f) {
            WarningForm* box = Box(f);
            EXPECT_EQ(box->WarningPanel[0]->Caption(), "PAXTEL 32");
            EXPECT_TRUE(box->WarningPanel[0]->isVisible());
            EXPECT_TRUE(box->WarningPanel[1]->isVisible());
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(box->WarningButton[i]->Caption(), c.captions[i]) << i;
                EXPECT_EQ(box->WarningButton[i]->isVisible(), c.visible[i]) << i;
            }
            // Compares both ways, so the expected button must have the focus and the others must
            // not; with -1 none of them may have it.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(box->focusWidget() == box->WarningButton[i], i == c.focus) << i;
            for (const char* name : {"WarningImage", "QuestionImage", "InformationImage"})
                for (int i = 1; i <= 2; ++i) {
                    // Each picture is a pair of controls named with an index, such as
                    // "WarningImage(1)" and "WarningImage(2)", and both must show or hide
                    // together.
                    const std::string n = std::string(name) + "(" + std::to_string(i) + ")";
                    auto* pic = test::Control(box, n.c_str());
                    ASSERT_NE(pic, nullptr) << n;
                    // The null test has to come first: set 0 has no picture, and a std::string
                    // must not be built from a null pointer.
                    EXPECT_EQ(pic->isVisible(), c.picture && std::string(c.picture) == name) << n;
                }
            // The first line of a text that starts with LF is empty.
            EXPECT_EQ(box->WarningLabel->text(), QString("\nCan Not Change Program\n\nWhile Machine Is Running !"));
            // The request is already back at 0 while the box is up, whichever set was asked for.
            EXPECT_EQ(Warning().WarningButtons, 0);
            EXPECT_TRUE(Warning().WarningShowing);
            // The box is centred, cannot be dragged and leaves the working screen's name alone.
            EXPECT_EQ(box->x() + box->width() / 2, 512);
            // Tries to drag the box by its title, 40 pixels right and 20 down. The centre has to
            // stay at 512, half of the 1024 pixel screen width.
            QTest::mousePress(box->WarningPanel[0], Qt::LeftButton, {}, QPoint(40, 10));
            QTest::mouseMove(box->WarningPanel[0], QPoint(80, 30));
            QTest::mouseRelease(box->WarningPanel[0], Qt::LeftButton, {}, QPoint(80, 30));
            EXPECT_EQ(box->x() + box->width() / 2, 512);
            test::GrabToPng(box, "WarningForm-set" + std::to_string(c.set));
            // Set 1 hides button 0, so it is closed with button 1; the other sets are closed with
            // button 0.
            QTest::mouseClick(box->WarningButton[c.set == 1 ? 1 : 0], Qt::LeftButton);
        });
        // Names a working screen before the box opens; the same name must still stand after it
        // closes.
        Conventions().ActiveFormName = "MachineForm";
        ShowWarning("\nCan Not Change Program\n\nWhile Machine Is Running !", c.set, c.icon);
        EXPECT_EQ(Conventions().ActiveFormName, "MachineForm");
    }
}

// Every line of the label fits its width and the label is tall enough for all of them, inside
// a box that lies on the screen: nothing is cut at an edge.
void ExpectWholeText(WarningForm* box)
{
    const QLabel* label = box->WarningLabel;
    const QFontMetrics metrics(label->font());
    const QStringList lines = label->text().split('\n');
    // The label text already contains the line breaks, so each piece must fit by itself. A failure
    // prints only the first 80 characters, as a line may be very long.
    for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), label->width()) << line.left(80).toStdString();
    // As the label draws them: laid out lines step by more than the font's rounded line spacing
    // with some faces.
    EXPECT_GE(label->contentsRect().height(),
              metrics.boundingRect(label->contentsRect(), static_cast<int>(label->alignment()), label->text()).height());
    const QRect onScreen = box->geometry();
    EXPECT_GE(onScreen.top(), 0);
    // The bottom and right of a QRect are the last pixels inside it, so the limits on a 1024 x 768
    // screen are 767 and 1023.
    EXPECT_LE(onScreen.bottom(), 767);
    EXPECT_GE(onScreen.left(), 0);
    EXPECT_LE(onScreen.right(), 1023);
    // The label must end no lower than the buttons begin. The panel's offset stands on both sides
    // and does not affect the result.
    EXPECT_LE(label->geometry().bottom() + box->WarningPanel[1]->y(), box->WarningButton[0]->y() + box->WarningPanel[1]->y());
}

// The comms question with a long command and a reply of three lines: the question itself, at
// the end, is always shown.
TEST_F(WarningFormTest, ALongMessageWrapsAndTheBoxGrowsToShowIt)
{
    // 300 equal digits without a space, so the wrapping cannot rely on word breaks. No other 7
    // occurs in the message, which lets the digits be counted afterwards.
    const std::string command = "TABLE(500," + std::string(300, '7') + ",1,2,3)";
    const std::string text = "\nController Communications Error\n\nCommand : " + command +
                             "\nReply : first line of the reply\nsecond line of the reply\nthird line of the reply"
                             "\n\nShutdown The System Now ?";
    QString shown;
    AnswerModal([&](platform::Form* f) {
        WarningForm* box = Box(f);
        // Copied out because the box is gone once ShowWarning has returned.
        shown = box->WarningLabel->text();
        ExpectWholeText(box);
        EXPECT_GT(box->height(), 240);
        EXPECT_EQ(box->x() + box->width() / 2, 512);
        // The box where it stands on the 1024 x 768 screen.
        QImage screen(1024, 768, QImage::Format_RGB32);
        screen.fill(QColor(90, 90, 90));
        // The painter is a temporary and ends with this statement, so the image is no longer being
        // painted on when it is saved.
        QPainter(&screen).drawPixmap(box->pos(), box->grab());
        QDir().mkpath(QString::fromLatin1(CORDALIS_BINARY_DIR) + "/screens-png");
        screen.save(QString::fromLatin1(CORDALIS_BINARY_DIR) + "/screens-png/WarningForm-long.png");
        QTest::mouseClick(box->WarningButton[0], Qt::LeftButton);
    });
    EXPECT_FALSE(ShowWarning(text, 2, 1));
    EXPECT_TRUE(shown.endsWith("\n\nShutdown The System Now ?")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("third line of the reply"));
    // Line breaks added by the wrapping are removed before counting; a total of exactly 300 shows
    // that nothing was dropped or doubled.
    EXPECT_EQ(QString(shown).remove('\n').count('7'), 300) << "the command wraps, every digit shown";

    // A megabyte on one line, then a thousand lines: both end in the question.
    for (const std::string& huge : {"\n" + std::string(1 << 20, 'X') + "\n\nShutdown The System Now ?",
                                    [] {
                                        std::string t;
                                        for (int i = 0; i < 1000; ++i) t += "line " + std::to_string(i) + "\n";
                                        return t + "Shutdown The System Now ?";
                                    }()}) {
        AnswerModal([&](platform::Form* f) {
            WarningForm* box = Box(f);
            shown = box->WarningLabel->text();
            ExpectWholeText(box);
            QTest::mouseClick(box->WarningButton[2], Qt::LeftButton);
        });
        EXPECT_TRUE(ShowWarning(huge, 2, 1));
        EXPECT_TRUE(shown.endsWith("Shutdown The System Now ?"));
        // The dots mark where text was left out. Together with the check of the ending, this shows
        // that the cut spares the question the user has to answer.
        EXPECT_TRUE(shown.contains("..."));
        EXPECT_LT(shown.size(), 8000);
    }
}

TEST_F(WarningFormTest, ASecondCallWhileABoxShowsAnswersAtOnce)
{
    // Starts as true so that the false expected below can only come from the second call.
    bool second = true;
    bool firstStillUp = false;
    AnswerModal([&](platform::Form* f) {
        second = ShowWarning("second", 1, 1);   // returns at once: no second box
        // A single loaded form shows that the second call created no box, not even a hidden one.
        firstStillUp = f->isVisible() && platform::LoadedForms().size() == 1;
        EXPECT_EQ(Box(f)->WarningLabel->text(), QString("first"));
        QTest::keyClick(f->focusWidget(), Qt::Key_Y);
    });
    EXPECT_TRUE(ShowWarning("first", 2, 1));
    EXPECT_FALSE(second);
    EXPECT_TRUE(firstStillUp);
    // The second call must not overwrite the shared text of the box still on the screen.
    EXPECT_EQ(Warning().WarningText, "first");
}

TEST_F(WarningFormTest, TheBoxIsModalAndTimersRunWhileItWaits)
{
    // A second, ordinary window, so that there is something for the modal box to block.
    auto* other = new Screen("MachineForm", ScreenTraits());
    other->resize(200, 100);
    other->show();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    bool blocked = false;
    AnswerModal([&](platform::Form* f) {
        // Waits inside the answer, while ShowWarning has not yet returned, so the ticks are
        // counted with the box up. The result is not used here; the count is checked after the box
        // has closed.
        test::WaitFor([&] { return ticks >= 3; });
        blocked = QApplication::activeModalWidget() == f;
        QTest::keyClick(f->focusWidget(), Qt::Key_Return);
    });
    EXPECT_TRUE(ShowWarning("x", 1, 1));
    EXPECT_GE(ticks, 3);
    EXPECT_TRUE(blocked);
}

TEST_F(WarningFormTest, TheGuiFreeCodeReachesTheBoxThroughTheServices)
{
    // Connects sys::MessageBox() to the real box; it must come before the first call through that
    // interface and is undone at the end, because the connection is shared by the whole program.
    InstallScreenServices();
    AnswerModal([](platform::Form* f) { QTest::keyClick(f->focusWidget(), Qt::Key_N); });
    EXPECT_FALSE(sys::MessageBox().ShowWarning("\nStop ?", sys::ButtonsNoYes, sys::IconWarning));
    // An answer serves one box only, so another is armed before the second call. N and Y must come
    // back through the interface as false and true.
    AnswerModal([](platform::Form* f) { QTest::keyClick(f->focusWidget(), Qt::Key_Y); });
    EXPECT_TRUE(sys::MessageBox().ShowWarning("\nStop ?", sys::ButtonsNoYes, sys::IconWarning));
    UninstallScreenServices();
}

TEST_F(WarningFormTest, TheBoxTakesTheSchemeColours)
{
    // Changed before the box is created, which is when it takes its colours. Only the button
    // colour gets a value of its own, so the buttons are compared with that number and the rest
    // with the scheme. The reset in SetUp undoes the change for the next test.
    plot::ColourScheme().colours[static_cast<int>(plot::ColourName::GeneralButtons)] = 0x123456;
    AnswerModal([](platform::Form* f) {
        auto* box = Box(f);
        EXPECT_EQ(platform::BackColour(box), plot::SchemeColour(plot::ColourName::PanelBackground));
        EXPECT_EQ(platform::BackColour(box->WarningPanel[0]), plot::SchemeColour(plot::ColourName::HeaderBackground));
        EXPECT_EQ(platform::ForeColour(box->WarningPanel[0]), plot::SchemeColour(plot::ColourName::HeaderText));
        EXPECT_EQ(platform::BackColour(box->WarningPanel[1]), plot::SchemeColour(plot::ColourName::PanelBackground));
        for (auto* b : box->WarningButton) {
            EXPECT_EQ(platform::BackColour(b), 0x123456);
            EXPECT_EQ(platform::ForeColour(b), plot::SchemeColour(plot::ColourName::GeneralButtonText));
        }
        EXPECT_EQ(platform::ForeColour(box->WarningLabel), plot::SchemeColour(plot::ColourName::PanelText));
        QTest::keyClick(f->focusWidget(), Qt::Key_O);
    });
    EXPECT_TRUE(ShowWarning("x", 1, 1));
}

} // namespace
} // namespace cordalis::screens
