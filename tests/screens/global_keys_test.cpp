/*
 * Sends key codes to the global key handler and compares what they cause with tables of expected
 * texts. Recording hooks take the place of the graphics and the main window, and registered
 * factories count the screens that are made; Press joins both records with ActiveFormName into one
 * string per key. The forms, conventions, registry and hooks are shared by the whole process, so
 * the fixture resets them around each test. One test types on real screens instead, where the
 * hand-off setting decides which keys reach the handler.
 */
#include "screens/global_keys.h"

#include <QTest>

#include <gtest/gtest.h>

#include "screens/gui_test_support.h"
#include "screens/screen.h"
#include "screens/screen_conventions.h"
#include "screens/screen_registry.h"

namespace cordalis::screens {
namespace {

// Function keys as Windows virtual-key codes: F(1) is 112 and F(12) is 123. Letter keys are given
// as their capital letters.
constexpr int16_t F(int n) { return static_cast<int16_t>(111 + n); }

// A working screen that leaves ActiveFormName to whoever opens it, so that the tests see
// what the keys set.
class PlainScreen : public Screen {
public:
    PlainScreen(const std::string& name, HandOff handOff) : Screen(name, Traits(handOff))
    {
        resize(200, 100);
        // The strip of 30 and the body of 70 together fill the height of 100 set above.
        MakePanels("PlainPanel", name, QRect(0, 0, 200, 30), QRect(0, 30, 200, 70));
    }
    // Static because it is called for the base class's argument, before the object itself exists.
    static ScreenTraits Traits(HandOff handOff)
    {
        ScreenTraits t;
        t.handOff = handOff;
        t.namesItself = false;
        return t;
    }
};

class GlobalKeysTest : public ::testing::Test {
protected:
    // The resets come first: ResetKeyHooks after the installation would remove the recording hooks
    // again, and a late registry reset would drop the factories.
    void SetUp() override
    {
        ResetConventions();
        ResetScreenRegistry();
        ResetKeyHooks();
        for (const char* name : {"ProgramForm", "LaserStatusForm", "MachineForm", "StatusMenuForm", "UserForm",
                                 "FileHandleForm", "MessageForm", "ShutdownForm"}) {
            RegisterScreen(name, [this, name] {
                // A name not yet in the map starts at 0, so the count is the number of times the
                // screen was created; bringing it forward does not count.
                ++made[name];
                return new PlainScreen(name, HandOff::None);
            });
        }
        // One object serves both interfaces, so graphics and main-window calls land in the same
        // log in the order they happened.
        sys::InstallHook<GraphicsKeyHooks>(&hooks);
        sys::InstallHook<MainWindowKeyHooks>(&hooks);
    }

    // Records what the keys run, in the graphics and on the main window.
    struct RecordingHooks : GraphicsKeyHooks, MainWindowKeyHooks {
        GlobalKeysTest& t;
        explicit RecordingHooks(GlobalKeysTest& test) : t(test) {}
        bool GraphicsActive() const override { return t.graphics; }
        int16_t GraphicsMode() const override { return t.mode; }
        void ShowGraphicsMenu(bool clear) override { t.log.push_back(clear ? "menu(true)" : "menu(false)"); }
        void GraphicsCommand(int16_t c) override { t.log.push_back("command" + std::to_string(c)); }
        void GraphicsCursor(int16_t c) override { t.log.push_back("cursor" + std::to_string(c)); }
        void RestartNavigate(int16_t c) override { t.log.push_back("navigate" + std::to_string(c)); }
        void ShowMainMenu() override { t.log.push_back("mainmenu"); }
        void ClearVisualRestart() override { t.log.push_back("clear"); }
        int16_t LimitsButtonValue() const override { return t.limits; }
        // Stores the value as well as logging it, so the next key press reads the new state and
        // repeated toggles can be followed.
        void SetLimitsButtonValue(int16_t v) override
        {
            t.limits = v;
            t.log.push_back("limits" + std::to_string(v));
        }
        int16_t KerfButtonValue() const override { return t.kerf; }
        void SetKerfButtonValue(int16_t v) override
        {
            t.kerf = v;
            t.log.push_back("kerf" + std::to_string(v));
        }
        void SelectActiveSlot(int16_t s) override { t.log.push_back("slot" + std::to_string(s)); }
    };
    RecordingHooks hooks{*this};
    void TearDown() override
    {
        // SetUp repeats the other three resets but not this one, so screens left open by a test
        // have to be cleared here.
        platform::ResetForms();
        ResetConventions();
        ResetScreenRegistry();
        ResetKeyHooks();
    }
    // What one key did: the hooks it ran and the screens it opened, as one text.
    std::string Press(int16_t key)
    {
        log.clear();
        made.clear();
        // Open screens are dropped before each key, because a screen that is already there would
        // only come forward and not show up in the count.
        platform::ResetForms();
        Conventions().ActiveFormName = "";
        // The shut-down dialog is modal and would keep GlobalKeyDown from returning, so the answer
        // that closes it is armed beforehand.
        if (key == F(12)) test::AnswerModal([](platform::Form* f) { f->Unload(); });
        GlobalKeyDown(key);
        std::string out;
        // Hooks come first in call order, then the screens in alphabetical order from the map,
        // then the name. F1 thus gives "show:ProgramForm name:ProgramForm", and cancelling a
        // restart gives "mainmenu clear" once the last space is trimmed.
        for (const auto& l : log) out += l + " ";
        for (const auto& [name, count] : made) out += "show:" + name + " ";
        if (!Conventions().ActiveFormName.empty()) out += "name:" + Conventions().ActiveFormName;
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }

    bool graphics = false;
    int16_t mode = 0;
    // The two start on opposite values, so the first L has to switch on and the first K has to
    // switch off.
    int16_t limits = 0, kerf = 1;
    std::vector<std::string> log;
    std::map<std::string, int> made;
};

TEST_F(GlobalKeysTest, OutsideGraphicsTheKeysOpenScreensSwitchSlotsAndShutDown)
{
    struct Case {
        int16_t key;
        const char* unlocked;
        const char* locked;
    };
    // The third column is empty except for F9 and F12: messages and shut-down stay available while
    // the screens are locked.
    const Case cases[] = {
        {F(1), "show:ProgramForm name:ProgramForm", ""},
        {F(2), "show:LaserStatusForm", ""},   // the laser screen names itself
        {F(3), "show:MachineForm name:MachineForm", ""},
        {F(4), "show:StatusMenuForm name:StatusMenuForm", ""},
        {F(5), "show:UserForm name:UserForm", ""},
        {'K', "show:UserForm name:UserForm", ""},
        {F(6), "show:FileHandleForm name:FileHandleForm", ""},
        {F(7), "menu(true)", ""},
        {F(8), "", ""},
        {F(9), "show:MessageForm name:MessageForm", "show:MessageForm name:MessageForm"},
        {F(10), "slot1", ""},
        {F(11), "slot2", ""},
        {F(12), "show:ShutdownForm", "show:ShutdownForm"},
        {'R', "", ""},
        {platform::KeyLeft, "", ""},
    };
    for (const Case& c : cases) {
        SetFormsLocked(false);
        EXPECT_EQ(Press(c.key), c.unlocked) << c.key;
        SetFormsLocked(true);
        EXPECT_EQ(Press(c.key), c.locked) << c.key << " locked";
    }
    SetFormsLocked(false);
    // The shut-down dialog is modal: the key returns only when it has closed.
    EXPECT_EQ(platform::FindLoadedForm("ShutdownForm"), nullptr);
}

TEST_F(GlobalKeysTest, InGraphicsTheKeysDriveTheModes)
{
    graphics = true;
    struct Case {
        int16_t mode;
        int16_t key;
        const char* did;
    };
    // The same key changes its meaning with the mode: R is command 1 in mode 0, cursor 2 in mode 2
    // and nothing in mode 5. F9 opens the messages in the modes of the menu, cursor and restart
    // rows, but modes 3, 9 and -1 ignore even that.
    const Case cases[] = {
        {0, 'R', "command1"}, {0, 'Z', "command2"}, {0, 'O', "command3"}, {0, 'P', "command4"},
        {0, 'X', "mainmenu"}, {0, F(7), ""},        {0, F(1), ""},        {0, F(12), ""},
        {0, F(9), "show:MessageForm name:MessageForm"},
        {0, 'S', ""},         {0, platform::KeyLeft, ""},
        {1, 'L', "cursor1"},  {1, platform::KeyLeft, "cursor1"},  {2, 'R', "cursor2"},
        {2, platform::KeyRight, "cursor2"}, {4, 'U', "cursor3"},  {4, platform::KeyUp, "cursor3"},
        {1, 'D', "cursor4"},  {1, platform::KeyDown, "cursor4"},  {4, 'S', "cursor6"},
        {2, 'C', "menu(true)"}, {4, 'X', ""},       {1, F(9), "show:MessageForm name:MessageForm"},
        {5, 'F', "navigate1"}, {5, platform::KeyHome, "navigate1"}, {7, 'P', "navigate2"},
        {7, platform::KeyLeft, "navigate2"}, {8, 'N', "navigate3"}, {8, platform::KeyRight, "navigate3"},
        {5, 'L', "navigate4"}, {5, platform::KeyEnd, "navigate4"}, {6, 'T', "navigate5"},
        {7, platform::KeyInsert, "navigate5"}, {8, 'S', "navigate6"}, {5, 'C', "mainmenu clear"},
        {5, 'R', ""},         {8, F(9), "show:MessageForm name:MessageForm"},
        {3, 'R', ""},         {3, F(9), ""},        {9, 'S', ""},        {-1, F(9), ""},
    };
    for (const Case& c : cases) {
        mode = c.mode;
        EXPECT_EQ(Press(c.key), c.did) << "mode " << c.mode << " key " << c.key;
    }
    // FormsLocked is not consulted in graphics.
    mode = 0;
    SetFormsLocked(true);
    EXPECT_EQ(Press('R'), "command1");
    SetFormsLocked(false);
}

TEST_F(GlobalKeysTest, LAndKToggleTheGraphicsCheckBoxes)
{
    graphics = true;
    mode = 0;
    EXPECT_EQ(Press('L'), "limits1");
    EXPECT_EQ(Press('L'), "limits0");
    limits = 2;   // greyed
    // The toggle goes to 1 only from 0; from the greyed value 2 it goes to 0, not to some value
    // worked out from 2.
    EXPECT_EQ(Press('L'), "limits0");
    EXPECT_EQ(Press('K'), "kerf0");
    EXPECT_EQ(Press('K'), "kerf1");
}

TEST_F(GlobalKeysTest, KeysPressedOnAScreenReachTheHotKeys)
{
    auto* program = new PlainScreen("ProgramForm", HandOff::KProgramScreens);
    program->show();
    ASSERT_TRUE(test::WaitFor([program] { return program->Opened(); }));
    QTest::keyClick(program, Qt::Key_K);
    // The counts are read directly here. Press cannot be used, because its ResetForms would remove
    // the screen the keys are typed on.
    EXPECT_EQ(made["UserForm"], 1);
    EXPECT_EQ(Conventions().ActiveFormName, "UserForm");
    QTest::keyClick(program, Qt::Key_F5);   // not handed over by the program screen
    QTest::keyClick(program, Qt::Key_F1);
    EXPECT_EQ(made["UserForm"], 1);
    // Uses count because made["ProgramForm"] would add an entry of 0 to the map just by asking.
    EXPECT_EQ(made.count("ProgramForm"), 0u);
    // F3 twice: one machine menu, brought forward the second time.
    QTest::keyClick(program, Qt::Key_F3);
    QTest::keyClick(program, Qt::Key_F3);
    EXPECT_EQ(made["MachineForm"], 1);
    EXPECT_EQ(Conventions().ActiveFormName, "MachineForm");
    // Stops the test before the next line would follow a null pointer.
    ASSERT_NE(platform::FindLoadedForm("MachineForm"), nullptr);
    EXPECT_TRUE(platform::FindLoadedForm("MachineForm")->isVisible());
    // In the graphics menu, K pressed on a screen that hands K over toggles SHOW KERF.
    graphics = true;
    QTest::keyClick(program, Qt::Key_K);
    // The value was 1 at the start, so a single toggle leaves 0.
    EXPECT_EQ(kerf, 0);
    EXPECT_EQ(made["UserForm"], 1);
    // A key on the main window, which hands over every key.
    graphics = false;
    auto* front = new PlainScreen("FrontEnd", HandOff::AllKeys);
    front->show();
    ASSERT_TRUE(test::WaitFor([front] { return front->Opened(); }));
    QTest::keyClick(front, Qt::Key_F11);
    // Only the last entry is compared, as the log still holds the kerf toggle from above.
    EXPECT_EQ(log.back(), "slot2");
}

TEST_F(GlobalKeysTest, UnregisteredScreensAndMissingHooksDoNothing)
{
    ResetScreenRegistry();
    ResetKeyHooks();
    // The cast on K gives the list a single element type. With no ShutdownForm registered F12
    // opens no dialog, so the loop needs no armed answer to get past it.
    for (int16_t key : {F(1), F(3), F(7), F(9), F(10), F(12), int16_t('K')}) GlobalKeyDown(key);
    EXPECT_TRUE(platform::LoadedForms().empty());
    EXPECT_EQ(Conventions().ActiveFormName, "");
}

} // namespace
} // namespace cordalis::screens
