#include "screens/screen_conventions.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "plot/colour_scheme.h"
#include "screens/global_keys.h"
#include "screens/gui_test_support.h"
#include "screens/screen.h"
#include "screens/screen_registry.h"
#include "screens/screen_services_impl.h"

namespace cordalis::screens {
namespace {

using platform::CommandButton;

// The traits come from the constructor argument and not from the name, so a screen named
// "ProgListForm" here has default traits unless a test passes others. The buttons and text box sit
// on the second panel; the first is the header strip.
class TestScreen : public Screen {
public:
    explicit TestScreen(const std::string& name, const ScreenTraits& traits = ScreenTraits()) : Screen(name, traits)
    {
        resize(320, 200);
        panels = MakePanels("TestPanel", name, QRect(0, 0, 320, 30), QRect(0, 30, 320, 170));
        exitButton = MakeButton(panels[1], "ExitButton", "E&XIT", QRect(10, 120, 90, 40));
        helpButton = MakeButton(panels[1], "HelpButton", "&HELP", QRect(110, 120, 90, 40));
        keepButton = MakeButton(panels[1], "KeepButton", "&KEEP", QRect(210, 120, 90, 40));
        box = new platform::TextBox(panels[1]);
        box->setGeometry(10, 10, 200, 26);
        // X closes the screen through this button, so a key press takes the same path as a mouse
        // click.
        QObject::connect(exitButton, &CommandButton::clicked, this, [this] { Unload(); });
        QObject::connect(helpButton, &CommandButton::clicked, this, [this] { ++helps; });
        QObject::connect(keepButton, &CommandButton::clicked, this, [this] { ++keeps; });
    }
    std::array<platform::Panel3D*, 2> panels{};
    CommandButton *exitButton, *helpButton, *keepButton;
    platform::TextBox* box;
    // Counters let a test tell a click that happened twice from one that happened once, and show
    // whether the opening step was repeated.
    int opens = 0, helps = 0, keeps = 0;

protected:
    void Open() override
    {
        // Focus goes to the text box on opening, so a key that is neither a hot letter nor handed
        // over leaves its character where a test can read it.
        ++opens;
        box->setFocus();
    }
};

class ScreenConventionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The conventions, registry, key hooks and colours are global. The last two are reset only
        // here, so a change a test makes to them lasts until the next test's set-up.
        ResetConventions();
        ResetScreenRegistry();
        ResetKeyHooks();
        plot::ResetColourScheme();
    }
    void TearDown() override
    {
        // The forms go first, because a screen that unloads can still write the active form name,
        // and that has to happen before the conventions are reset.
        platform::ResetForms();
        ResetConventions();
        ResetScreenRegistry();
    }
    static TestScreen* Open(const std::string& name, const ScreenTraits& traits = ScreenTraits())
    {
        // The opening step runs from the event loop after show() returns. Without the wait, the
        // panels would still be hidden and the box would not have the focus.
        auto* s = new TestScreen(name, traits);
        s->show();
        EXPECT_TRUE(test::WaitFor([s] { return s->Opened(); }));
        return s;
    }
};

TEST_F(ScreenConventionsTest, OpeningShowsThePanelsAndNamesTheScreenClosingGivesTheNameUp)
{
    auto* s = new TestScreen("MachineForm");
    s->show();
    // Right after show() the panels are still hidden; they appear with the opening step.
    EXPECT_FALSE(s->panels[0]->isVisible());
    EXPECT_FALSE(s->panels[1]->isVisible());
    ASSERT_TRUE(test::WaitFor([s] { return s->Opened(); }));
    EXPECT_TRUE(s->panels[0]->isVisible());
    EXPECT_TRUE(s->panels[1]->isVisible());
    EXPECT_EQ(Conventions().ActiveFormName, "MachineForm");
    EXPECT_EQ(s->focusWidget(), s->box);
    QTest::keyClick(s->box, Qt::Key_X);   // E&XIT
    EXPECT_EQ(Conventions().ActiveFormName, "");

    TestScreen* machine = Open("MachineForm");
    // Another screen has taken the name in the meantime. Closing clears the name only if it is
    // still the closing screen's own, so "ProgramForm" must survive.
    Conventions().ActiveFormName = "ProgramForm";
    machine->Unload();
    EXPECT_EQ(Conventions().ActiveFormName, "ProgramForm");

    ScreenTraits silent;
    // A screen that does not name itself leaves the active name alone when it opens.
    silent.namesItself = false;
    Open("LaserStatusForm", silent);
    EXPECT_EQ(Conventions().ActiveFormName, "ProgramForm");
}

TEST_F(ScreenConventionsTest, HotLettersClickVisibleEnabledButtonsAfterTheHandOffKeys)
{
    int userForms = 0;
    // The factory makes the hand-off of K observable: the system-wide key opens "UserForm" through
    // the registry, and the count shows it. The lambda refers to a local of this test, so the
    // registry must be reset before another test presses K.
    RegisterScreen("UserForm", [&] {
        ++userForms;
        return new TestScreen("UserForm");
    });
    TestScreen* s = Open("MachineForm");
    QTest::keyClick(s->box, Qt::Key_H);
    // Shift makes no difference to a hot letter: both presses count, giving 2.
    QTest::keyClick(s->box, Qt::Key_H, Qt::ShiftModifier);
    EXPECT_EQ(s->helps, 2);
    // K goes to the system-wide keys before the screen's own &KEEP.
    QTest::keyClick(s->box, Qt::Key_K);
    EXPECT_EQ(s->keeps, 0);
    EXPECT_EQ(userForms, 1);
    s->helpButton->setEnabled(false);
    QTest::keyClick(s->box, Qt::Key_H);
    s->helpButton->setEnabled(true);
    s->helpButton->hide();
    QTest::keyClick(s->box, Qt::Key_H);
    EXPECT_EQ(s->helps, 2);
    // Keys that are neither hot keys nor handed over reach the focused control: here the H
    // of a greyed and of a hidden button, then three more.
    QTest::keyClicks(s->box, "ab1");
    EXPECT_EQ(s->box->Text(), "hhab1");

    // This set leaves K out, so the same key now reaches the screen's own button and no second
    // "UserForm" is made.
    ScreenTraits own;
    own.handOff = HandOff::F1ToF12;
    TestScreen* jog = Open("XYJogForm", own);
    QTest::keyClick(jog->box, Qt::Key_K);
    EXPECT_EQ(jog->keeps, 1);
    EXPECT_EQ(userForms, 1);
}

TEST_F(ScreenConventionsTest, ScreensThatDiscardTypedCharactersTypeNothing)
{
    // Discarding applies to what would be typed, not to hot letters: the box stays empty, yet H
    // still clicks its button.
    ScreenTraits t;
    t.discardTypedCharacters = true;
    TestScreen* s = Open("MoveForm", t);
    QTest::keyClicks(s->box, "ab1.");
    EXPECT_EQ(s->box->Text(), "");
    QTest::keyClick(s->box, Qt::Key_H);
    EXPECT_EQ(s->helps, 1);
}

TEST_F(ScreenConventionsTest, TheHandOffSetsFollowTheScreens)
{
    struct Case {
        HandOff set;
        // The character at index 0 stands for K and the one at index f for function key f; a dash
        // means the screen keeps the key. "K-234-67-9--c" thus hands over K, F2, F3, F4, F6, F7,
        // F9 and F12.
        const char* keys;   // K, then F1..F12 as '1'..'9','a','b','c'
    };
    const Case cases[] = {
        {HandOff::None, "-------------"},          {HandOff::AllKeys, "KKKKKKKKKKKKK"},
        {HandOff::KF1ToF12, "K123456789abc"},      {HandOff::KF1ToF9F12, "K123456789--c"},
        {HandOff::KF2ToF9F12, "K-23456789--c"},    {HandOff::KProgramScreens, "K-234-67-9--c"},
        {HandOff::F2F9, "--2------9---"},          {HandOff::F1ToF12, "-123456789abc"},
    };
    for (const Case& c : cases) {
        const std::string keys = c.keys;
        EXPECT_EQ(HandsOver(c.set, 'K'), keys[0] != '-') << keys;
        // Function key codes run on from 112 for F1 to 123 for F12, hence 111 + f.
        for (int f = 1; f <= 12; ++f)
            EXPECT_EQ(HandsOver(c.set, static_cast<int16_t>(111 + f)), keys[static_cast<size_t>(f)] != '-')
                << keys << " F" << f;
        // The strings have no place for other letters, so A stands for them: only the set of all
        // keys hands it over.
        EXPECT_EQ(HandsOver(c.set, 'A'), c.set == HandOff::AllKeys);
    }
}

TEST_F(ScreenConventionsTest, EachScreenOfTheSystemHasTheTraitsOfTheConventions)
{
    struct Case {
        const char* name;
        HandOff handOff;
        // A letter present means the trait is on, and its absence is checked too. The blank in "h
        // t" is only a gap and matches no trait.
        const char* flags;   // d drag, n names itself, g gives the name up, h hot letters, t discards typing
    };
    const Case cases[] = {
        {"FrontEnd", HandOff::AllKeys, "h t"},
        {"SplashForm", HandOff::None, "h"},
        {"WarningForm", HandOff::None, ""},
        {"ShutdownForm", HandOff::None, "h"},
        {"NumberForm", HandOff::None, "d"},
        {"KeyboardForm", HandOff::None, "d"},
        {"MessageForm", HandOff::KF1ToF12, "dngh"},
        {"MoveForm", HandOff::KF1ToF12, "dngh t"},
        {"SendForm", HandOff::KF1ToF12, "dngh t"},
        {"AuxPositionForm", HandOff::KF1ToF12, "dngh"},
        {"LaserStatusForm", HandOff::KF1ToF9F12, "dngh"},
        {"BatchForm", HandOff::KF1ToF9F12, "dngh"},
        {"BlockStartForm", HandOff::KF2ToF9F12, "dngh"},
        {"ProgramForm", HandOff::KProgramScreens, "dngh t"},
        {"ProgListForm", HandOff::KProgramScreens, "dngh t"},
        {"SearchForm", HandOff::KProgramScreens, "dgh"},
        {"EditProgForm", HandOff::KProgramScreens, "dngh"},
        {"RestartForm", HandOff::F2F9, "dngh"},
        {"XYJogForm", HandOff::F1ToF12, "dngh"},
        {"UserForm", HandOff::F1ToF12, "dngh"},
    };
    for (const Case& c : cases) {
        // The traits are looked up by name alone, so no screen has to be open.
        const ScreenTraits t = StandardTraits(c.name);
        const std::string f = c.flags;
        EXPECT_EQ(t.handOff, c.handOff) << c.name;
        EXPECT_EQ(t.draggable, f.find('d') != std::string::npos) << c.name;
        EXPECT_EQ(t.namesItself, f.find('n') != std::string::npos) << c.name;
        EXPECT_EQ(t.givesUpName, f.find('g') != std::string::npos) << c.name;
        EXPECT_EQ(t.hotLetters, f.find('h') != std::string::npos) << c.name;
        EXPECT_EQ(t.discardTypedCharacters, f.find('t') != std::string::npos) << c.name;
    }
}

TEST_F(ScreenConventionsTest, LockingDisablesAllButTheKeptScreens)
{
    TestScreen* front = Open("FrontEnd");
    TestScreen* machine = Open("MachineForm");
    TestScreen* messages = Open("MessageForm");
    TestScreen* hidden = Open("ProgramForm");
    hidden->hide();
    // "LockAllForms" is not the name of an open screen, so only the standing exceptions stay
    // enabled: the front end, the message screen, and screens hidden at the time.
    LockForms(true, "LockAllForms");
    EXPECT_TRUE(FormsLocked());
    EXPECT_TRUE(front->isEnabled());
    EXPECT_FALSE(machine->isEnabled());
    EXPECT_TRUE(messages->isEnabled());
    EXPECT_TRUE(hidden->isEnabled());
    // Disabled by hand, not by the lock. The last unlock enables it all the same, so a disabled
    // state set during a lock does not outlive it.
    hidden->setEnabled(false);
    // A screen opened while the lock is on is not disabled by it.
    TestScreen* later = Open("StatusMenuForm");
    EXPECT_TRUE(later->isEnabled());
    LockForms(false, "LockAllForms");
    EXPECT_FALSE(FormsLocked());
    for (auto* s : {front, machine, messages, hidden, later}) EXPECT_TRUE(s->isEnabled()) << s->FormName();

    // Given a screen's name, the lock spares that screen and disables the rest, including the one
    // opened during the earlier lock.
    LockForms(true, "MachineForm");
    EXPECT_TRUE(machine->isEnabled());
    EXPECT_FALSE(later->isEnabled());
    LockForms(false, "MachineForm");
}

TEST_F(ScreenConventionsTest, NestedLocksAreUndoneEachByItsOwnUnlock)
{
    TestScreen* machine = Open("MachineForm");
    TestScreen* list = Open("ProgListForm");
    // The outer lock spares the list, the inner one does not. The inner unlock must restore the
    // state between the two, list enabled and machine disabled, and leave the lock on; enabling
    // everything there would free the machine screen too early.
    LockForms(true, "ProgListForm");
    EXPECT_FALSE(machine->isEnabled());
    EXPECT_TRUE(list->isEnabled());
    LockForms(true, "LockAllForms");   // a timed delay inside the list screen's work
    EXPECT_FALSE(list->isEnabled());
    LockForms(false, "LockAllForms");
    EXPECT_TRUE(FormsLocked());
    EXPECT_TRUE(list->isEnabled());
    EXPECT_FALSE(machine->isEnabled());
    LockForms(false, "ProgListForm");
    EXPECT_FALSE(FormsLocked());
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(machine->isEnabled());

    // An inner lock that keeps a screen the outer one disabled gives it back disabled.
    LockForms(true, "LockAllForms");
    // The machine screen goes from disabled to enabled by the inner lock, back to disabled at the
    // first unlock, and to enabled at the second.
    LockForms(true, "MachineForm");
    EXPECT_TRUE(machine->isEnabled());
    LockForms(false, "");
    EXPECT_FALSE(machine->isEnabled());
    LockForms(false, "");
    EXPECT_TRUE(machine->isEnabled());
    // An unlock without a lock just enables everything.
    LockForms(false, "");
    EXPECT_FALSE(FormsLocked());

    // The graphics modes hold the lock apart from LockForms.
    LockForms(true, "LockAllForms");
    // Two separate holds feed FormsLocked(). Releasing this one must not end the lock taken above,
    // so the answer stays true until LockForms itself is undone.
    SetFormsLocked(true);
    SetFormsLocked(false);
    EXPECT_TRUE(FormsLocked());
    LockForms(false, "LockAllForms");
    EXPECT_FALSE(FormsLocked());
}

// A lock disables the screen that holds the keyboard, which takes the focus from its control;
// the unlock that enables the screen gives it back, the control none the wiser.
TEST_F(ScreenConventionsTest, TheUnlockGivesTheFocusBackToTheControlThatHadIt)
{
    TestScreen* list = Open("ProgListForm");
    TestScreen* machine = Open("MachineForm");
    // The application-wide focus widget exists only in the active window, and activation arrives
    // through the event loop, so the test waits for it before it locks.
    machine->activateWindow();
    ASSERT_TRUE(test::WaitFor([machine] { return QApplication::focusWidget() == machine->box; }));
    machine->box->SetText("N10 G01");
    // Selects three characters from position 4, "G01". A focus return that selected the whole text
    // or moved the cursor would lose this.
    machine->box->setSelection(4, 3);
    list->helpButton->setFocus();   // the screen behind keeps a control of its own

    LockForms(true, "LockAllForms");
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    LockForms(false, "LockAllForms");
    EXPECT_EQ(QApplication::focusWidget(), machine->box);
    EXPECT_EQ(machine->box->selectedText(), "G01");
    EXPECT_EQ(list->focusWidget(), list->helpButton);

    // Nested: the inner unlock gives the list screen, which it enables, its control; the screen
    // the outer lock disabled gets its own at the outer unlock.
    LockForms(true, "ProgListForm");
    LockForms(true, "LockAllForms");
    LockForms(false, "LockAllForms");
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(list->focusWidget(), list->helpButton);
    EXPECT_EQ(machine->focusWidget(), nullptr);
    LockForms(false, "ProgListForm");
    EXPECT_EQ(QApplication::focusWidget(), machine->box);
    EXPECT_EQ(machine->box->selectedText(), "G01");

    // A control hidden or disabled while the screens were locked does not take the focus back.
    struct Case {
        const char* what;
        std::function<void(QWidget*)> change;
    };
    const Case cases[] = {{"hidden", [](QWidget* w) { w->hide(); }},
                          {"disabled", [](QWidget* w) { w->setEnabled(false); }}};
    for (const Case& c : cases) {
        // The previous pass left the box hidden or disabled, so it is made usable and focused
        // again before the next lock.
        machine->box->show();
        machine->box->setEnabled(true);
        machine->box->setFocus();
        LockForms(true, "LockAllForms");
        c.change(machine->box);
        LockForms(false, "LockAllForms");
        EXPECT_TRUE(machine->isEnabled()) << c.what;
        EXPECT_EQ(machine->focusWidget(), nullptr) << c.what;
    }
}

// A screen that ends its lock as it closes hands the keyboard to the screen that came forward
// last: the focus that the unlock gives back to a screen behind does not call that one forward.
TEST_F(ScreenConventionsTest, ClosingAScreenThatHeldALockHandsTheKeyboardToTheLastScreenForward)
{
    TestScreen* machine = Open("MachineForm");
    // The opening order matters: the front end comes forward after the machine screen, so it is
    // the one due to be active once the restart screen goes.
    TestScreen* front = Open("FrontEnd");
    TestScreen* restart = Open("RestartForm");
    ASSERT_TRUE(test::WaitFor([restart] { return QApplication::activeWindow() == restart; }));
    LockForms(true, "RestartForm");
    ASSERT_FALSE(machine->isEnabled());
    QObject::connect(restart, &platform::Form::Unloaded, [] { LockForms(false, "RestartForm"); });
    restart->Unload();
    EXPECT_TRUE(test::WaitFor([front] { return QApplication::activeWindow() == front; }));
    // The machine screen did get its control back within its own window, although the front end
    // holds the keyboard.
    EXPECT_EQ(machine->focusWidget(), machine->box);
}

TEST_F(ScreenConventionsTest, TheGuiFreeCodeLocksThroughTheServices)
{
    // Connects the lock interface used by code without a GUI to the real screens. The fixture does
    // not undo this, so the test uninstalls it at the end.
    InstallScreenServices();
    TestScreen* machine = Open("MachineForm");
    sys::FormLocks().LockForms(true, "LockAllForms");
    EXPECT_TRUE(sys::FormLocks().FormsLocked());
    EXPECT_FALSE(machine->isEnabled());
    sys::FormLocks().LockForms(false, "LockAllForms");
    EXPECT_TRUE(machine->isEnabled());
    EXPECT_TRUE(sys::FormLocks().IsFormVisible("MachineForm"));
    machine->hide();
    EXPECT_FALSE(sys::FormLocks().IsFormVisible("MachineForm"));
    // A screen that was never opened counts as not visible, the same as a hidden one.
    EXPECT_FALSE(sys::FormLocks().IsFormVisible("LaserStatusForm"));
    UninstallScreenServices();
}

TEST_F(ScreenConventionsTest, ReshowBringsTheActiveScreenToTheFrontLast)
{
    TestScreen* front = Open("FrontEnd");
    TestScreen* program = Open("ProgramForm");
    TestScreen* machine = Open("MachineForm");
    // The machine screen was opened last, so bringing "ProgramForm" to the front shows that the
    // name decides and not the opening order. The front end is activated before both calls so that
    // the expected screen is not already active.
    Conventions().ActiveFormName = "ProgramForm";
    front->activateWindow();
    ReshowOpenForms();
    EXPECT_TRUE(test::WaitFor([&] { return QApplication::activeWindow() == program; }));
    Conventions().ActiveFormName = "MachineForm";
    front->activateWindow();
    ReshowOpenForms();
    EXPECT_TRUE(test::WaitFor([&] { return QApplication::activeWindow() == machine; }));
    // Bringing screens forward does not run their opening step again.
    EXPECT_EQ(program->opens, 1);
    EXPECT_EQ(machine->opens, 1);
    // A name that matches no screen brings none forward a second time; hidden screens stay hidden.
    machine->hide();
    Conventions().ActiveFormName = "NoSuchForm";
    ReshowOpenForms();
    EXPECT_FALSE(machine->isVisible());
}

class FocusScreen : public TestScreen {
public:
    FocusScreen() : TestScreen("MachineForm")
    {
        readout = new platform::TextBox(panels[1]);
        readout->setGeometry(10, 60, 100, 26);
        // Hands the focus from the read-out to the help button and counts how often the callback
        // runs.
        HandFocusOn(readout, helpButton, [this] { ++cleared; });
    }
    platform::TextBox* readout;
    int cleared = 0;
};

TEST_F(ScreenConventionsTest, AReadOutPassesTheFocusOn)
{
    auto* s = new FocusScreen;
    s->show();
    ASSERT_TRUE(test::WaitFor([s] { return s->Opened(); }));
    s->activateWindow();
    s->readout->setFocus();
    EXPECT_EQ(s->focusWidget(), s->helpButton);
    EXPECT_EQ(s->cleared, 1);
    // A target that is not showing does not take the focus.
    s->helpButton->hide();
    s->readout->setFocus();
    EXPECT_EQ(s->focusWidget(), s->readout);
    // The callback runs even when the target is hidden and the focus stays on the read-out.
    EXPECT_EQ(s->cleared, 2);
}

TEST_F(ScreenConventionsTest, EachOpeningTakesTheSchemeAsItIsThen)
{
    plot::ColourScheme().colours[static_cast<int>(plot::ColourName::HeaderBackground)] = 0x0000FF;
    TestScreen* first = Open("MachineForm");
    EXPECT_EQ(platform::BackColour(first->panels[0]), 0x0000FF);
    EXPECT_EQ(platform::BackColour(first->box), plot::SchemeColour(plot::ColourName::TextBackground));
    EXPECT_EQ(platform::ForeColour(first->exitButton), plot::SchemeColour(plot::ColourName::GeneralButtonText));
    plot::ColourScheme().colours[static_cast<int>(plot::ColourName::HeaderBackground)] = 0x00FF00;
    // Hiding and showing again is not a new opening, so the header keeps the old colour; only the
    // screen made after the change picks up the new one.
    first->hide();
    first->show();
    EXPECT_EQ(platform::BackColour(first->panels[0]), 0x0000FF);
    first->Unload();
    TestScreen* second = Open("MachineForm");
    EXPECT_EQ(platform::BackColour(second->panels[0]), 0x00FF00);
}

} // namespace
} // namespace cordalis::screens
