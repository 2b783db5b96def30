/*
 * Drives a small recording screen with real show, key and mouse events and checks what reaches its
 * handlers and what becomes of the screen. Most tests take a screen from a shared fixture, which
 * shows it and runs the event loop until its opening step is done. The list of loaded screens
 * belongs to the whole program, so the fixture resets it after each test and the next one starts
 * with no screens of its predecessor. The mapping of key codes and the hot letters of captions are
 * checked at the end without any screen.
 */
#include "platform/qt/form.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/qt/controls.h"
#include "platform/qt/hidden_hosts.h"
#include "screens/gui_test_support.h"

namespace cordalis::platform {
namespace {

// A screen that records what its handlers see and consumes the Z key.
class RecordingForm : public Form {
public:
    explicit RecordingForm(const std::string& name = "RecordingForm") : Form(name)
    {
        resize(300, 200);
        title = new Panel3D(this, "TITLE");
        title->setGeometry(0, 0, 300, 30);
        SetTitlePanel(title, true);
        box = new TextBox(this);
        box->setGeometry(10, 50, 200, 24);
    }
    Panel3D* title = nullptr;
    TextBox* box = nullptr;
    int loads = 0, openings = 0, unloads = 0;
    std::vector<int16_t> keys;

protected:
    void FormLoad() override { ++loads; }
    void OpeningStep() override
    {
        ++openings;
        box->setFocus();
    }
    void FormUnload() override { ++unloads; }
    // The key is recorded before it is judged, so a consumed Z still shows up in keys. Returning
    // true ends the key's way here; the other keys go on to the base class.
    bool FormKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers, const QString& text) override
    {
        keys.push_back(keyCode);
        if (keyCode == 'Z') return true;
        return Form::FormKeyDown(keyCode, modifiers, text);
    }
};

class FormTest : public ::testing::Test {
protected:
    void TearDown() override { ResetForms(); }
    // The wait is needed because show() alone does not open the screen: the opening step comes
    // later, from the event loop. A fatal assertion cannot be used in a function that returns a
    // value, so a screen that fails to open is still handed to the test.
    RecordingForm* Shown(const std::string& name = "RecordingForm")
    {
        auto* f = new RecordingForm(name);
        f->show();
        EXPECT_TRUE(test::WaitFor([f] { return f->Opened(); }));
        return f;
    }
};

TEST_F(FormTest, EveryKeyIsPreviewedOnceBeforeTheControlSeesIt)
{
    RecordingForm* f = Shown();
    QTest::keyClicks(f->box, "ab");
    EXPECT_EQ(f->box->text(), "ab");
    QTest::keyClick(f->box, Qt::Key_Z);   // consumed by the screen: never typed
    EXPECT_EQ(f->box->text(), "ab");
    // F5 is ignored by the text box and travels up to the screen: still previewed once.
    QTest::keyClick(f->box, Qt::Key_F5);
    // Letters are recorded by their upper-case code although "ab" was typed, and F5 is 116 (F1 is
    // 112, plus 4). Four keys must give four entries; a second preview on F5's way up would add a
    // fifth.
    EXPECT_EQ(f->keys, (std::vector<int16_t>{'A', 'B', 'Z', 116}));
}

TEST_F(FormTest, EnterAndEscapeClickTheDefaultAndCancelButtons)
{
    RecordingForm* f = Shown();
    auto* ok = new CommandButton(f, "&OK");
    auto* cancel = new CommandButton(f, "&CANCEL");
    // A child made after its parent was shown stays hidden until it is shown itself.
    ok->show();
    cancel->show();
    int okClicks = 0, cancelClicks = 0;
    QObject::connect(ok, &CommandButton::clicked, [&] { ++okClicks; });
    QObject::connect(cancel, &CommandButton::clicked, [&] { ++cancelClicks; });
    QTest::keyClick(f->box, Qt::Key_Return);
    // Until buttons are named as default and cancel, Return clicks neither of them.
    EXPECT_EQ(okClicks + cancelClicks, 0);
    f->SetDefaultButton(ok);
    f->SetCancelButton(cancel);
    QTest::keyClick(f->box, Qt::Key_Return);
    QTest::keyClick(f->box, Qt::Key_Enter);
    QTest::keyClick(f->box, Qt::Key_Escape);
    EXPECT_EQ(okClicks, 2);
    EXPECT_EQ(cancelClicks, 1);
    ok->setEnabled(false);
    QTest::keyClick(f->box, Qt::Key_Return);
    // A disabled default button is not clicked, so the count stays at the 2 from Return and Enter.
    EXPECT_EQ(okClicks, 2);
}

TEST_F(FormTest, DraggingTheTitlePanelMovesTheScreenByThePointersTravel)
{
    RecordingForm* f = Shown();
    f->move(100, 100);
    QTest::mousePress(f->title, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(f->DragStartX(), 10);
    EXPECT_EQ(f->DragStartY(), 5);
    // The pointer goes from (10, 5) to (30, 25) within the panel, a travel of (20, 20), which
    // takes the screen from (100, 100) to (120, 120). A move event names no button of its own; the
    // held one is passed in the set of pressed buttons.
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 25), f->title->mapToGlobal(QPointF(30, 25)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f->title, &move);
    EXPECT_EQ(f->pos(), QPoint(120, 120));
    QTest::mouseRelease(f->title, Qt::LeftButton, {}, QPoint(30, 25));
    EXPECT_EQ(f->DragStartX(), 0);
    // A new drag starts from wherever the panel is pressed next.
    QTest::mousePress(f->title, Qt::LeftButton, {}, QPoint(200, 20));
    // From (200, 20) to (150, 10) is a travel of (-50, -10): (120, 120) becomes (70, 110).
    QMouseEvent move2(QEvent::MouseMove, QPointF(150, 10), f->title->mapToGlobal(QPointF(150, 10)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f->title, &move2);
    EXPECT_EQ(f->pos(), QPoint(70, 110));
    QTest::mouseRelease(f->title, Qt::LeftButton, {}, QPoint(150, 10));
    // A press on the very left edge starts no drag; moving without a button moves nothing.
    QTest::mousePress(f->title, Qt::LeftButton, {}, QPoint(0, 10));
    // This sends the first move event again. Had the press at (0, 10) started a drag, its point
    // (30, 25) would shift the screen by (30, 15).
    QCoreApplication::sendEvent(f->title, &move);
    QTest::mouseRelease(f->title, Qt::LeftButton, {}, QPoint(0, 10));
    QMouseEvent hover(QEvent::MouseMove, QPointF(60, 20), f->title->mapToGlobal(QPointF(60, 20)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f->title, &hover);
    EXPECT_EQ(f->pos(), QPoint(70, 110));
}

TEST_F(FormTest, LoadAndOpeningStepRunOncePerOpening)
{
    auto* f = new RecordingForm;
    // Loading by hand first shows that the later show() does not load the screen a second time.
    f->Load();
    EXPECT_EQ(f->loads, 1);
    EXPECT_FALSE(f->Opened());
    f->show();
    EXPECT_EQ(f->openings, 0);   // the opening step runs from the event loop
    ASSERT_TRUE(test::WaitFor([f] { return f->Opened(); }));
    f->hide();
    f->BringForward();
    // Lets a second opening step run if one was queued by BringForward; without this the count of
    // 1 below would prove little.
    QCoreApplication::processEvents();
    EXPECT_EQ(f->loads, 1);
    EXPECT_EQ(f->openings, 1);
    // Unload signals and takes the screen off the list at once, but the object is destroyed later
    // from the event loop. The QPointer turns null at that moment, which the last wait looks for.
    QPointer<RecordingForm> gone(f);
    int unloads = 0;
    QObject::connect(f, &Form::Unloaded, [&] { ++unloads; });
    f->Unload();
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(FindLoadedForm("RecordingForm"), nullptr);
    ASSERT_TRUE(test::WaitFor([&] { return gone.isNull(); }));
}

TEST_F(FormTest, LoadedScreensKeepTheirLoadOrder)
{
    auto* a = new RecordingForm("A");
    auto* b = new RecordingForm("B");
    auto* c = new RecordingForm("C");
    // Screens count as loaded once constructed, without having been shown.
    EXPECT_EQ(LoadedForms(), (std::vector<Form*>{a, b, c}));
    b->Unload();
    EXPECT_EQ(LoadedForms(), (std::vector<Form*>{a, c}));
    EXPECT_EQ(FindLoadedForm("C"), c);
    EXPECT_FALSE(IsFormVisible("C"));
    c->show();
    EXPECT_TRUE(IsFormVisible("C"));
    EXPECT_TRUE(c->windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(FormTest, ALockedTextBoxMovesItsCaretButKeepsItsText)
{
    RecordingForm* f = Shown();
    f->box->SetLocked(true);
    // The lock holds off the user's editing only; the program can still set the text.
    f->box->SetText("1234");
    f->box->setCursorPosition(4);
    QTest::keyClick(f->box, Qt::Key_Backspace);
    QTest::keyClick(f->box, Qt::Key_Left);
    QTest::keyClick(f->box, Qt::Key_Delete);
    QTest::keyClicks(f->box, "xy");
    QTest::keyClick(f->box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f->box->Text(), "1234");
    // The caret starts at 4 and only the Left key moves it, to 3. Typed letters that got through
    // would have pushed it further right.
    EXPECT_EQ(f->box->cursorPosition(), 3);
    QTest::keyClick(f->box, Qt::Key_Home);
    EXPECT_EQ(f->box->cursorPosition(), 0);
}

TEST_F(FormTest, TheHiddenHostsStandOutsideTheScreens)
{
    CreateHiddenHosts();
    EXPECT_TRUE(LoadedForms().empty());
    EXPECT_EQ(ListForm().objectName(), "ListForm");
    EXPECT_EQ(TrioForm().objectName(), "TrioForm");
    EXPECT_FALSE(ListForm().RComm.IsOpen());
    int ticks = 0;
    QObject::connect(&ListForm().Timer, &IntervalTimer::Tick, [&] { ++ticks; });
    ListForm().Timer.SetInterval(5);
    ListForm().Timer.Start();
    EXPECT_TRUE(test::WaitFor([&] { return ticks > 0; }));
    // The tick handler refers to the local counter, so the timer must not go on ticking into it
    // once this test has returned.
    ResetHiddenHosts();
}

TEST(VirtualKeyCode, MapsKeysToTheSystemsCodes)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int16_t code;
    };
    // Both 7 keys have the same Qt key, and only the keypad modifier separates 55 from 103. Shift
    // does not alter a letter's code, and a key without an entry, such as percent, gives 0.
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, 65},      {Qt::Key_K, Qt::ShiftModifier, 75}, {Qt::Key_7, Qt::NoModifier, 55},
        {Qt::Key_7, Qt::KeypadModifier, 103}, {Qt::Key_F1, Qt::NoModifier, 112}, {Qt::Key_F12, Qt::NoModifier, 123},
        {Qt::Key_PageUp, {}, 33}, {Qt::Key_PageDown, {}, 34}, {Qt::Key_End, {}, 35}, {Qt::Key_Home, {}, 36},
        {Qt::Key_Left, {}, 37},   {Qt::Key_Up, {}, 38},       {Qt::Key_Right, {}, 39}, {Qt::Key_Down, {}, 40},
        {Qt::Key_Insert, {}, 45}, {Qt::Key_Delete, {}, 46},   {Qt::Key_Return, {}, 13}, {Qt::Key_Enter, {}, 13},
        {Qt::Key_Escape, {}, 27}, {Qt::Key_Backspace, {}, 8}, {Qt::Key_Space, {}, 32},  {Qt::Key_Percent, {}, 0},
    };
    for (const Case& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(VirtualKeyCode(e), c.code) << c.key;
    }
}

TEST(CommandButton, TheUnderlinedLetterIsTheHotKey)
{
    EXPECT_EQ(CommandButton(nullptr, "E&XIT").HotKey(), 'X');
    EXPECT_EQ(CommandButton(nullptr, "&help").HotKey(), 'H');
    // A doubled ampersand stands for a plain one and marks no letter, so the search has to step
    // over the pair: in "A && &B" it goes on to B.
    EXPECT_EQ(CommandButton(nullptr, "&&").HotKey(), 0);
    EXPECT_EQ(CommandButton(nullptr, "A && &B").HotKey(), 'B');
    EXPECT_EQ(CommandButton(nullptr, "OK").HotKey(), 0);
}

} // namespace
} // namespace cordalis::platform
