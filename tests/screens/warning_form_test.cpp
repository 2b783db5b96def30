#include "screens/warning_form.h"

#include <QApplication>
#include <QLabel>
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

constexpr int16_t Click0 = -100, Click1 = -101, Click2 = -102;

class WarningFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetWarning();
        ResetConventions();
        plot::ResetColourScheme();
    }
    void TearDown() override { platform::ResetForms(); }

    static WarningForm* Box(platform::Form* f) { return qobject_cast<WarningForm*>(f); }

    // Presses a key on the control that has the focus, or clicks a button (Click0..Click2).
    static void Act(WarningForm* box, int16_t action)
    {
        if (action <= Click0) {
            QTest::mouseClick(box->WarningButton[Click0 - action], Qt::LeftButton);
            return;
        }
        QWidget* target = box->focusWidget() ? box->focusWidget() : box;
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
        EXPECT_FALSE(Warning().WarningShowing);
        EXPECT_EQ(platform::FindLoadedForm("WarningForm"), nullptr);
    }
}

TEST_F(WarningFormTest, OtherKeysDoNothingAndASetWithoutDefaultIgnoresEnter)
{
    bool stillUp = false;
    AnswerModal([&](platform::Form* f) {
        QTest::keyClick(f, Qt::Key_Return);
        QTest::keyClick(f, Qt::Key_X);
        QTest::keyClick(f, Qt::Key_F9);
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
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(box->focusWidget() == box->WarningButton[i], i == c.focus) << i;
            for (const char* name : {"WarningImage", "QuestionImage", "InformationImage"})
                for (int i = 1; i <= 2; ++i) {
                    const std::string n = std::string(name) + "(" + std::to_string(i) + ")";
                    auto* pic = test::Control(box, n.c_str());
                    ASSERT_NE(pic, nullptr) << n;
                    EXPECT_EQ(pic->isVisible(), c.picture && std::string(c.picture) == name) << n;
                }
            // The first line of a text that starts with LF is empty.
            EXPECT_EQ(box->WarningLabel->text(), QString("\nCan Not Change Program\n\nWhile Machine Is Running !"));
            EXPECT_EQ(Warning().WarningButtons, 0);
            EXPECT_TRUE(Warning().WarningShowing);
            // The box is centred, cannot be dragged and leaves the working screen's name alone.
            EXPECT_EQ(box->x() + box->width() / 2, 512);
            QTest::mousePress(box->WarningPanel[0], Qt::LeftButton, {}, QPoint(40, 10));
            QTest::mouseMove(box->WarningPanel[0], QPoint(80, 30));
            QTest::mouseRelease(box->WarningPanel[0], Qt::LeftButton, {}, QPoint(80, 30));
            EXPECT_EQ(box->x() + box->width() / 2, 512);
            test::GrabToPng(box, "WarningForm-set" + std::to_string(c.set));
            QTest::mouseClick(box->WarningButton[c.set == 1 ? 1 : 0], Qt::LeftButton);
        });
        Conventions().ActiveFormName = "MachineForm";
        ShowWarning("\nCan Not Change Program\n\nWhile Machine Is Running !", c.set, c.icon);
        EXPECT_EQ(Conventions().ActiveFormName, "MachineForm");
    }
}

TEST_F(WarningFormTest, ASecondCallWhileABoxShowsAnswersAtOnce)
{
    bool second = true;
    bool firstStillUp = false;
    AnswerModal([&](platform::Form* f) {
        second = ShowWarning("second", 1, 1);   // returns at once: no second box
        firstStillUp = f->isVisible() && platform::LoadedForms().size() == 1;
        EXPECT_EQ(Box(f)->WarningLabel->text(), QString("first"));
        QTest::keyClick(f->focusWidget(), Qt::Key_Y);
    });
    EXPECT_TRUE(ShowWarning("first", 2, 1));
    EXPECT_FALSE(second);
    EXPECT_TRUE(firstStillUp);
    EXPECT_EQ(Warning().WarningText, "first");
}

TEST_F(WarningFormTest, TheBoxIsModalAndTimersRunWhileItWaits)
{
    auto* other = new Screen("MachineForm", ScreenTraits());
    other->resize(200, 100);
    other->show();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    bool blocked = false;
    AnswerModal([&](platform::Form* f) {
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
    InstallScreenServices();
    AnswerModal([](platform::Form* f) { QTest::keyClick(f->focusWidget(), Qt::Key_N); });
    EXPECT_FALSE(sys::MessageBox().ShowWarning("\nStop ?", sys::ButtonsNoYes, sys::IconWarning));
    AnswerModal([](platform::Form* f) { QTest::keyClick(f->focusWidget(), Qt::Key_Y); });
    EXPECT_TRUE(sys::MessageBox().ShowWarning("\nStop ?", sys::ButtonsNoYes, sys::IconWarning));
    UninstallScreenServices();
}

TEST_F(WarningFormTest, TheBoxTakesTheSchemeColours)
{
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
