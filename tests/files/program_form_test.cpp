// The program screen with real widgets: headless start-up on the sample installation and the
// simulated controller, F1, a directory and a program chosen, SELECT, and the program run on
// the controller with the rows streamed ahead; the screen's opening states, its keys, EDIT,
// SEARCH, LISTS, the key pad and the two restarts.
#include "screens/gui_test_support.h"

#include "files/program_form.h"

#include <QLineEdit>

#include "list_choice.h"
#include "processing/gather.h"
#include "program_fixture.h"
#include "screens/keyboard_form.h"
#include "system/qt/startup.h"

namespace cordalis::files {
namespace {

using test::Choose;
using test::Entries;
using test::WaitFor;

class ProgramFormTest : public test::ProgramRoadTest {
protected:
    // A screen that later issues build, standing in under its name.
    static void RegisterStandIn(const std::string& name)
    {
        screens::RegisterScreen(name, [name] { return new screens::Screen(name); });
    }

    // Opens the program screen as F1 does and waits for its opening step.
    ProgramForm* OpenProgramScreen()
    {
        screens::GlobalKeyDown(platform::KeyF1);
        ProgramForm* form = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            form = qobject_cast<ProgramForm*>(platform::FindLoadedForm("ProgramForm"));
            return form && form->Opened();
        }));
        return form;
    }

    static void Press(QWidget* form, char letter)
    {
        QTest::keyClick(form->focusWidget() ? form->focusWidget() : form, letter);
    }

    static bool Gone(const QPointer<ProgramForm>& form)
    {
        return WaitFor([&] { return !form || !platform::FindLoadedForm("ProgramForm"); });
    }

    std::vector<std::string> TableLinesSinceMark() const
    {
        std::vector<std::string> lines;
        for (const std::string& l : SentSinceMark())
            if (l.rfind("TABLE(", 0) == 0) lines.push_back(l);
        return lines;
    }
};

TEST_F(ProgramFormTest, F1ChooseAndSelectLoadsTheProgramWhichTheControllerThenRuns)
{
    StartController();
    MakeInstallation(sim->LinkPath(), 2);
    WriteProgram("Production/Broken.prg", {"G71 G90", "GOTO N999", "M30"});
    std::filesystem::current_path(root);
    sys::Startup().SplashInterval = 50;
    ASSERT_TRUE(sys::Main()) << sys::Startup().FailureMessage;
    RegisterProgramScreens();
    RegisterStandIn("SetupForm");

    QPointer<ProgramForm> form = OpenProgramScreen();
    ASSERT_TRUE(form);
    EXPECT_EQ(screens::Conventions().ActiveFormName, "ProgramForm");
    test::GrabToPng(form, "program_form");

    // Another directory: it becomes the program directory at once, and its programs are
    // listed with none chosen.
    Choose(form->DirectoryCombo, "Production");
    EXPECT_EQ(sys::Paths().DataSubDir, "Production");
    EXPECT_NE(test::ReadBytes(root + "Control.cfg").find("\r\nProduction\r\n2\r\n"), std::string::npos);
    EXPECT_EQ(Entries(form->ProgramCombo),
              (std::vector<std::string>{"Bracket", "Broken", "Flange", "LongRail", "Nest"}));
    EXPECT_EQ(form->ProgramCombo->ListIndex(), -1);

    // A program with an error in its code is refused; the screen stays with its texts.
    Choose(form->ProgramCombo, "Broken");
    MarkSent();
    Press(form, 'S');
    EXPECT_EQ(road.Texts(), std::vector<std::string>{"\nBroken\nCan Not Be Selected Due To Errors in Code !"});
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->ProgramCombo->Text(), "Broken");
    EXPECT_FALSE(SlotFilesLeft(2));
    road.warnings.clear();

    Choose(form->ProgramCombo, "Nest");
    road.plot.clear();
    MarkSent();
    Press(form, 'S');
    ASSERT_TRUE(road.warnings.empty()) << road.warnings[0].text;
    ExpectRoadGolden("road_nest_slot2", 2);
    const sys::ProgramSlot& slot = sys::Slot(2);
    EXPECT_TRUE(slot.Loaded);
    EXPECT_EQ(road.buttonCaptions[2], "Nest   F11");
    EXPECT_EQ(road.plot.back(), "redraw 2");

    // The first rows, then the slot's values.
    const std::vector<std::string> rows = TableRows(2);
    ASSERT_GT(rows.size(), 40u);
    std::vector<std::string> expected(rows.begin(), rows.begin() + 20);
    const sys::StationRecord& station = sys::MachineState().ActiveStation;
    for (const std::string& command :
         {std::string("VR(91)=2"), "VR(87)=" + sys::FormatNumber(slot.LoadPointY, 2),
          "M848=" + sys::FormatNumber(station.A, -1), "M849=" + sys::FormatNumber(station.B, -1),
          "M850=" + sys::FormatNumber(station.C, -1), std::string("VR(82)=0"), std::string("VR(83)=0"),
          std::string("VR(84)=0"), std::string("VR(85)=0")})
        expected.push_back(command);
    EXPECT_EQ(SentSinceMark(), expected);

    // The program information replaces the program screen.
    EXPECT_TRUE(Gone(form));
    EXPECT_TRUE(platform::IsFormVisible("SetupForm"));
    EXPECT_EQ(screens::Conventions().ActiveFormName, "SetupForm");

    // Cycle start: the poll keeps the rows ahead of the executing block until the end row.
    sim->PressCycleStart();
    bool seenRunning = false, refusedWhileRunning = false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        sys::PollController();
        const sys::PollState& p = sys::Poll();
        if (p.MachineRunning && !refusedWhileRunning) {
            // A load while the machine runs is refused and changes nothing.
            refusedWhileRunning = true;
            QPointer<ProgramForm> again = OpenProgramScreen();
            ASSERT_TRUE(again);
            Press(again, 'S');
            EXPECT_EQ(road.Texts(), std::vector<std::string>{MachineRunningText});
            EXPECT_TRUE(sys::Slot(2).Loaded);
            Press(again, 'X');
            EXPECT_TRUE(Gone(again));
        }
        seenRunning = seenRunning || p.MachineRunning;
        if (seenRunning && !p.MachineRunning) break;
        QTest::qWait(2);
    }
    ASSERT_TRUE(seenRunning) << sim->Notes();
    EXPECT_FALSE(sys::Poll().MachineRunning) << "the cycle ended in time\n" << sim->Notes();
    // Every row once and in order; at the end of the cycle the first rows again.
    std::vector<std::string> streamed = rows;
    streamed.insert(streamed.end(), rows.begin(), rows.begin() + 20);
    EXPECT_EQ(TableLinesSinceMark(), streamed);
    const std::string notes = sim->Notes();
    EXPECT_EQ(notes.find("waiting"), std::string::npos) << notes;
    EXPECT_NE(notes.find("cycle complete: end row"), std::string::npos) << notes;
}

TEST_F(ProgramFormTest, OpeningFollowsTheSlotAndTheKeysDoOnlyWhatTheScreenSays)
{
    MakeInstallation("/nonexistent/ttyTrio");
    RegisterProgramScreens();

    // An empty slot: the program directory, no program chosen, no restart.
    QPointer<ProgramForm> form = OpenProgramScreen();
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->RestartButton[1]->isEnabled());
    EXPECT_FALSE(form->RestartButton[2]->isEnabled());
    EXPECT_EQ(form->DirectoryCombo->Text(), "Shapes");
    EXPECT_EQ(Entries(form->DirectoryCombo), (std::vector<std::string>{"Production", "Shapes"}));
    EXPECT_EQ(Entries(form->ProgramCombo), (std::vector<std::string>{"Circles", "Rectangle", "Slots"}));
    EXPECT_EQ(form->ProgramCombo->ListIndex(), -1);
    EXPECT_EQ(form->ProgramCombo->Text(), "");
    EXPECT_FALSE(ProgramLists().FillingLists);
    EXPECT_EQ(form->focusWidget(), form->ProgramCombo);

    // Typed characters, Backspace and pasting change nothing; V beeps without a program.
    form->ProgramCombo->SetText("Rect");
    for (int key : {int(Qt::Key_Z), int(Qt::Key_Backspace), int(Qt::Key_1)})
        QTest::keyClick(form->ProgramCombo->lineEdit(), static_cast<Qt::Key>(key));
    QTest::keyClick(form->ProgramCombo->lineEdit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->ProgramCombo->Text(), "Rect");
    Press(form, 'V');
    EXPECT_EQ(road.beeps, 1);
    EXPECT_TRUE(form->isVisible());
    Press(form, 'X');
    ASSERT_TRUE(Gone(form));
    EXPECT_EQ(screens::Conventions().ActiveFormName, "");

    // A loaded program whose drawing holds only its header: BLOCK RESTART only.
    WriteLoadedSlot(1, 5, 3, 0);
    LoadSlotRecord(1);
    sys::Slot(1).Directory = "Shapes";
    sys::Slot(1).Name = "rectangle";
    form = OpenProgramScreen();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->RestartButton[1]->isEnabled());
    EXPECT_FALSE(form->RestartButton[2]->isEnabled());
    EXPECT_EQ(form->ProgramCombo->Text(), "Rectangle");
    EXPECT_EQ(form->DirectoryCombo->Text(), "Shapes");
    form->Unload();
    ASSERT_TRUE(Gone(form));

    // With blocks both restarts; a working file missing only beeps.
    WriteLoadedSlot(1, 5, 3, 3);
    LoadSlotRecord(1);
    std::filesystem::remove(Base(1) + "cnv");
    form = OpenProgramScreen();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->RestartButton[2]->isEnabled());
    form->RestartButton[1]->click();   // no .cnv
    EXPECT_EQ(road.beeps, 2);
    EXPECT_TRUE(form->isVisible());

    test::WriteBytes(Base(1) + "cnv", "G00 X0 Y0\r\nM02\r\n");
    RegisterStandIn("BlockStartForm");
    processing::RestartState().BlockNumber = 77;
    processing::RestartNextState().BlockNumber = 78;
    Press(form, 'B');
    EXPECT_TRUE(Gone(form));
    EXPECT_TRUE(platform::IsFormVisible("BlockStartForm"));
    EXPECT_EQ(processing::RestartState().BlockNumber, 0);
    EXPECT_EQ(processing::RestartNextState().BlockNumber, 0);

    struct RecordingGraphics : ProgramScreenHooks {
        std::vector<std::string> graphics;
        void SetGraphicsMode(int16_t m) override { graphics.push_back("mode " + std::to_string(m)); }
        void BeginGraphicsSelect(int16_t m) override { graphics.push_back("select " + std::to_string(m)); }
        void BeginVisualRestart() override { graphics.push_back("visual restart"); }
    } hooks;
    sys::InstallHook<ProgramScreenHooks>(&hooks);
    const std::vector<std::string>& graphics = hooks.graphics;
    form = OpenProgramScreen();
    ASSERT_TRUE(form);
    form->RestartButton[2]->click();
    EXPECT_TRUE(Gone(form));
    EXPECT_EQ(graphics, (std::vector<std::string>{"mode 5", "select 5", "visual restart"}));
}

TEST_F(ProgramFormTest, EditSearchListsAndThePadHandTheNamesOn)
{
    MakeInstallation("/nonexistent/ttyTrio");
    RegisterProgramScreens();
    for (const char* name : {"EditProgForm", "SearchForm", "ProgListForm"}) RegisterStandIn(name);
    QPointer<ProgramForm> form = OpenProgramScreen();
    ASSERT_TRUE(form);
    const std::string templateText = test::ReadBytes(programs + "Template.prg");

    // P: the program name on the key pad; what OK leaves becomes the combo box's text.
    test::AnswerModal([](platform::Form* pad) {
        auto* keyboard = qobject_cast<screens::KeyboardForm*>(pad);
        ASSERT_TRUE(keyboard);
        keyboard->DeleteButton[0]->click();
        for (char c : std::string("NEWPART")) keyboard->InsertKey(c);
        keyboard->OkButton->click();
    });
    Press(form, 'P');
    EXPECT_EQ(form->ProgramCombo->Text(), "NEWPART");
    EXPECT_EQ(screens::Pad().AskMode, sys::KeyModeName);
    EXPECT_EQ(form->focusWidget(), form->ExitButton);

    // EDIT on a new program: made from the template, then the editor opens on it.
    Press(form, 'E');
    EXPECT_EQ(test::ReadBytes(programs + "Shapes/NEWPART.prg"), templateText);
    EXPECT_EQ(Handover().EditTitle, "NEWPART");
    EXPECT_EQ(Handover().EditPath, programs + "Shapes/NEWPART.prg");
    EXPECT_TRUE(platform::IsFormVisible("EditProgForm"));
    EXPECT_TRUE(form->isVisible());
    platform::FindLoadedForm("EditProgForm")->Unload();

    // An existing program is opened as it is.
    const std::string rectangle = test::ReadBytes(programs + "Shapes/Rectangle.prg");
    form->ProgramCombo->SetText("rectangle");
    form->EditButton->click();
    EXPECT_EQ(test::ReadBytes(programs + "Shapes/Rectangle.prg"), rectangle);
    EXPECT_EQ(Handover().EditTitle, "rectangle");

    // A missing directory: CANCEL makes nothing, OK makes it and the program in it.
    form->DirectoryCombo->SetText("Fresh");
    road.answer = false;
    Press(form, 'E');
    EXPECT_EQ(road.Texts(), std::vector<std::string>{"Directory\nFresh\nDoes Not Exist !\n\nCreate It ?"});
    EXPECT_EQ(road.warnings[0].buttons, sys::ButtonsCancelOk);
    EXPECT_FALSE(std::filesystem::exists(programs + "Fresh"));
    EXPECT_FALSE(screens::Warning().WarningAnswer);
    road.answer = true;
    Press(form, 'E');
    EXPECT_TRUE(screens::Warning().WarningAnswer);
    EXPECT_EQ(test::ReadBytes(programs + "Fresh/rectangle.prg"), templateText);
    road.warnings.clear();

    // Names that are no single name are refused before anything is made.
    form->DirectoryCombo->SetText("Shapes");
    form->ProgramCombo->SetText("..");
    Press(form, 'E');
    EXPECT_EQ(road.Texts(), std::vector<std::string>{"\n\nInvalid Program Name !"});
    road.warnings.clear();

    // SEARCH takes up to 32 characters, empty texts too.
    form->ProgramCombo->SetText(std::string(33, 'P'));
    Press(form, 'R');
    EXPECT_EQ(road.Texts(), std::vector<std::string>{"\nInvalid Program Search Criteria !"});
    EXPECT_FALSE(platform::IsFormVisible("SearchForm"));
    form->ProgramCombo->SetText("");
    form->DirectoryCombo->SetText(" ");
    Press(form, 'R');
    EXPECT_TRUE(platform::IsFormVisible("SearchForm"));
    EXPECT_EQ(Handover().Search.SearchDirectory, "");
    EXPECT_EQ(Handover().Search.SearchProgram, "");

    Press(form, 'L');
    EXPECT_TRUE(platform::IsFormVisible("ProgListForm"));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(ProgramFormTest, ADirectoryThatHasGoneIsNoLongerOffered)
{
    MakeInstallation("/nonexistent/ttyTrio");
    RegisterProgramScreens();
    QPointer<ProgramForm> form = OpenProgramScreen();
    ASSERT_TRUE(form);
    Choose(form->DirectoryCombo, "Production");
    Choose(form->ProgramCombo, "Nest");
    std::filesystem::rename(programs + "Production", dir.path() + "Elsewhere");

    QTest::mouseClick(form->SelectButton, Qt::LeftButton);
    ASSERT_FALSE(road.Texts().empty());
    EXPECT_NE(road.Texts().back().find("Directory Does Not Exist !"), std::string::npos);
    ASSERT_TRUE(form);
    EXPECT_EQ(Entries(form->DirectoryCombo), (std::vector<std::string>{"Shapes"}));
    EXPECT_EQ(form->DirectoryCombo->Text(), "Shapes");
    EXPECT_EQ(Entries(form->ProgramCombo), (std::vector<std::string>{"Circles", "Rectangle", "Slots"}));
}

} // namespace
} // namespace cordalis::files
