// SEARCH and PROGRAMS with real widgets over the program screen: the search result in its
// two linked lists, the pair handed back to the program screen, the refusals of the lists'
// OK and VIEW in their order, the viewer and its keys, and the lock of the other screens.
#include "screens/gui_test_support.h"

#include "files/prog_list_form.h"
#include "files/search_form.h"

#include <QScrollBar>

#include "list_choice.h"
#include "program_fixture.h"

namespace cordalis::files {
namespace {

using test::Entries;
using test::WaitFor;

// Drives the SEARCH and PROGRAMS screens by key presses, starting from a program screen opened
// with F1 over a temporary copy of the sample installation. Each test writes the programs it
// needs, opens the list screen with R or L, and reads the widgets, the recorded warnings in road
// and the shared path state. Choosing a row and pressing O sends a directory and program pair back
// to the program screen, while C leaves that screen's texts alone. Programs have to be written
// before the list screen opens for the lists to show them.
class ProgramChoiceScreensTest : public test::ProgramRoadTest {
protected:
    // The base set-up goes first because it resets the module state, the screens library included;
    // the installation and the screen registration are then laid on top of it. The link device
    // does not exist, as these tests start no simulated controller.
    void SetUp() override
    {
        ProgramRoadTest::SetUp();
        MakeInstallation("/nonexistent/ttyTrio");
        RegisterProgramScreens();
    }

    ProgramForm* OpenProgramScreen()
    {
        screens::GlobalKeyDown(platform::KeyF1);
        return test::OpenedForm<ProgramForm>("ProgramForm");
    }

    // The key goes to the form's focus widget, as a real key press would, so the result depends on
    // which list or button holds the focus. The form itself receives it when no child has the
    // focus.
    static void Press(QWidget* form, int key)
    {
        QWidget* target = form->focusWidget() ? form->focusWidget() : form;
        QTest::keyClick(target, static_cast<Qt::Key>(key));
    }

    // Waits for the form to leave the loaded forms instead of checking once, since unloading need
    // not be finished when the key press returns.
    static bool Closed(const char* name)
    {
        return WaitFor([&] { return !platform::FindLoadedForm(name); });
    }

    // Writes a program, making its directory when it is new.
    void Program(const std::string& relative, const std::vector<std::string>& lines) const
    {
        // The path is plain concatenation, so programs must end in a slash. For "x1.prg" the
        // parent is the programs root itself, which already exists, and the call then changes
        // nothing.
        std::filesystem::create_directories(std::filesystem::path(programs + relative).parent_path());
        WriteProgram(relative, lines);
    }

    // Numbered blocks counted from zero: Lines(2) gives "N0 G1 X0" and "N1 G1 X1".
    std::vector<std::string> Lines(int count) const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i) lines.push_back("N" + std::to_string(i) + " G1 X" + std::to_string(i));
        return lines;
    }
};

// Row n of SearchList[1] and row n of SearchList[2] together name one program, so the two lists
// must keep the same order and the same selection.
TEST_F(ProgramChoiceScreensTest, SearchListsThePairsLinkedAndHandsTheChosenOneToTheProgramScreen)
{
    // Names that differ in case, and a program directly in the programs root.
    Program("lab1/PX10.prg", {"M30"});
    Program("Abc/px1.prg", {"M30"});
    Program("x1.prg", {"M30"});
    QPointer<ProgramForm> program = OpenProgramScreen();
    ASSERT_TRUE(program);
    program->ProgramCombo->SetText("x1");
    program->DirectoryCombo->SetText("");
    Press(program, 'R');

    QPointer<SearchForm> search = test::OpenedForm<SearchForm>("SearchForm");
    ASSERT_TRUE(search);
    // The text x1 is found anywhere in a name and in either case, so PX10 matches. The x1.prg in
    // the programs root is not listed, although its name matches exactly.
    EXPECT_EQ(Entries(search->SearchList[1]), (std::vector<std::string>{"px1", "PX10"}));
    EXPECT_EQ(Entries(search->SearchList[2]), (std::vector<std::string>{"Abc", "lab1"}));
    EXPECT_EQ(search->SearchList[1]->ListIndex(), 0);
    EXPECT_EQ(search->SearchList[2]->ListIndex(), 0);
    EXPECT_EQ(platform::FromQString(search->SearchLabel->text()), "\" x1 \"");
    // Two rows fit in the lists, which leaves the bar nothing to scroll.
    EXPECT_EQ(search->SearchBar->maximum(), 0);
    // The search text has already been taken out of the handover by the time the results are
    // shown.
    EXPECT_EQ(Handover().Search.SearchProgram, "");
    EXPECT_EQ(screens::Conventions().ActiveFormName, "SearchForm");
    EXPECT_FALSE(program->isEnabled());
    test::GrabToPng(search, "search_form");

    // A row chosen in the directories selects the same row of the programs.
    search->SearchList[2]->SetListIndex(1);
    EXPECT_EQ(search->SearchList[1]->ListIndex(), 1);
    EXPECT_EQ(search->focusWidget(), search->SearchList[1]);

    // VIEW, then back; Enter and Escape press the viewer's OK meanwhile.
    Program("lab1/PX10.prg", {"G1 X1  ", "", "M30"});
    Press(search, 'V');
    ASSERT_TRUE(search->Viewing());
    EXPECT_EQ(search->ViewFrame->Caption(), " PX10 ");
    EXPECT_EQ(search->ViewBox->count(), 3);
    EXPECT_EQ(platform::FromQString(search->ViewBox->item(0)->text()), "G1 X1  ");
    EXPECT_EQ(search->DefaultButton(), search->ViewOkButton);
    EXPECT_EQ(search->CancelButton(), search->ViewOkButton);
    test::GrabToPng(search, "search_form_view");
    Press(search, Qt::Key_Escape);
    EXPECT_FALSE(search->Viewing());
    EXPECT_EQ(search->SearchList[1]->ListIndex(), 1);

    // OK: the pair goes to the program screen, which takes the focus back.
    Press(search, 'O');
    EXPECT_TRUE(Closed("SearchForm"));
    EXPECT_EQ(sys::Paths().DataSubDir, "lab1");
    // The directory is also written to Control.cfg as a line of its own, besides being set in the
    // path state.
    EXPECT_NE(test::ReadBytes(root + "Control.cfg").find("\r\nlab1\r\n"), std::string::npos);
    EXPECT_EQ(program->DirectoryCombo->Text(), "lab1");
    EXPECT_EQ(program->ProgramCombo->Text(), "PX10");
    EXPECT_TRUE(program->isEnabled());
    EXPECT_EQ(screens::Conventions().ActiveFormName, "ProgramForm");
    EXPECT_EQ(program->focusWidget(), program->ProgramCombo);
    EXPECT_EQ(Handover().Search.SearchDirectory, "");
    EXPECT_TRUE(road.warnings.empty());
}

TEST_F(ProgramChoiceScreensTest, SearchWithoutMatchesSaysSoAndClosesLeavingTheProgramScreenAsItWas)
{
    QPointer<ProgramForm> program = OpenProgramScreen();
    ASSERT_TRUE(program);
    program->ProgramCombo->SetText("nothing");
    program->DirectoryCombo->SetText("SHAPES");
    Press(program, 'R');
    // The search screen closes by itself here; no key is sent to it after R.
    EXPECT_TRUE(WaitFor([] { return !platform::FindLoadedForm("SearchForm"); }));
    EXPECT_EQ(road.Texts(), std::vector<std::string>{NoMatchingProgramsText});
    EXPECT_EQ(program->ProgramCombo->Text(), "nothing");
    EXPECT_TRUE(program->isEnabled());
    EXPECT_FALSE(screens::FormsLocked());
    EXPECT_EQ(screens::Conventions().ActiveFormName, "ProgramForm");
}

TEST_F(ProgramChoiceScreensTest, SearchScrollsBothListsTogether)
{
    for (int i = 0; i < 30; ++i) Program("Many/P" + std::to_string(100 + i) + ".prg", {"M30"});
    QPointer<ProgramForm> program = OpenProgramScreen();
    ASSERT_TRUE(program);
    // An empty program text matches every name, and "many" finds the directory Many, so the result
    // is all 30 programs.
    program->ProgramCombo->SetText("");
    program->DirectoryCombo->SetText("many");
    Press(program, 'R');
    QPointer<SearchForm> search = test::OpenedForm<SearchForm>("SearchForm");
    ASSERT_TRUE(search);
    EXPECT_EQ(platform::FromQString(search->SearchLabel->text()), "\n\n\" many \"");
    // The maximum is the last possible first row: 30 rows less the 17 that fit gives 13.
    EXPECT_EQ(search->SearchBar->maximum(), 13);
    search->SearchBar->setValue(9);
    EXPECT_EQ(search->SearchList[1]->verticalScrollBar()->value(), 9);
    EXPECT_EQ(search->SearchList[2]->verticalScrollBar()->value(), 9);
    // A row far down: both lists select it and stand at the same first row.
    search->SearchList[2]->SetListIndex(29);
    EXPECT_EQ(search->SearchList[1]->ListIndex(), 29);
    EXPECT_EQ(search->SearchBar->value(), search->SearchList[1]->verticalScrollBar()->value());
    EXPECT_EQ(search->SearchList[2]->verticalScrollBar()->value(), search->SearchBar->value());
    // From first row 9 the lists show rows 9 to 25, so selecting row 29 has to scroll them further
    // down.
    EXPECT_GT(search->SearchBar->value(), 9);

    Press(search, 'C');
    EXPECT_TRUE(Closed("SearchForm"));
    EXPECT_EQ(sys::Paths().DataSubDir, "Shapes");
    EXPECT_TRUE(program->isEnabled());
}

TEST_F(ProgramChoiceScreensTest, ProgramListRefusesInOrderWithTheFocusOnTheListConcerned)
{
    // Both 33-character names are there to be refused, one as a directory and one as a program.
    Program(std::string(33, 'D') + "/Part.prg", {"M30"});
    Program("Shapes/" + std::string(33, 'P') + ".prg", {"M30"});
    std::filesystem::create_directories(programs + "Empty");
    // The program directory has gone since it was chosen.
    sys::Paths().DataSubDir = "Gone";
    QPointer<ProgramForm> program = OpenProgramScreen();
    ASSERT_TRUE(program);
    Press(program, 'L');
    QPointer<ProgListForm> lists = test::OpenedForm<ProgListForm>("ProgListForm");
    ASSERT_TRUE(lists);
    EXPECT_EQ(screens::Conventions().ActiveFormName, "ProgListForm");
    EXPECT_FALSE(program->isEnabled());
    // No directory in the list matches "Gone", so none is selected and the program list stays
    // empty.
    EXPECT_EQ(lists->DirectoryList->ListIndex(), -1);
    EXPECT_EQ(lists->ProgramList->ListCount(), 0);

    // Each check in turn, OK and VIEW alike; the screen stays as it was.
    const auto refusal = [&](char key) {
        road.warnings.clear();
        Press(lists, key);
        EXPECT_TRUE(lists);
        return road.Texts().empty() ? std::string("<none>") : road.Texts().front();
    };
    EXPECT_EQ(refusal('O'), NoDirectorySelectedText);
    EXPECT_EQ(lists->focusWidget(), lists->DirectoryList);
    EXPECT_EQ(refusal('V'), NoDirectorySelectedText);

    // Exactly one entry must match. A failed ASSERT leaves only this lambda, and the test goes on.
    const auto choose = [](ListBox* list, const std::string& name) {
        const auto found = list->findItems(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        list->SetListIndex(list->row(found[0]));
    };
    const auto chooseDirectory = [&](const std::string& name) { choose(lists->DirectoryList, name); };
    chooseDirectory("Empty");
    EXPECT_EQ(lists->ProgramList->ListCount(), 0);
    EXPECT_EQ(refusal('O'), NoProgramSelectedText);
    EXPECT_EQ(lists->focusWidget(), lists->ProgramList);

    chooseDirectory(std::string(33, 'D'));
    EXPECT_EQ(Entries(lists->ProgramList), std::vector<std::string>{"Part"});
    // Filling the list selects its first program, so the refusal that follows can only concern the
    // directory name.
    EXPECT_EQ(lists->ProgramList->ListIndex(), 0);
    EXPECT_EQ(refusal('O'), InvalidDirectoryText);
    EXPECT_EQ(lists->focusWidget(), lists->DirectoryList);

    chooseDirectory("Shapes");
    EXPECT_EQ(lists->ProgramList->ListIndex(), 0);   // the first program
    EXPECT_EQ(lists->ProgramList->List(0), "Circles");
    choose(lists->ProgramList, std::string(33, 'P'));
    EXPECT_EQ(refusal('V'), InvalidProgramText);
    EXPECT_EQ(lists->focusWidget(), lists->ProgramList);

    // A program that has gone since the list was filled cannot be viewed.
    choose(lists->ProgramList, "Circles");
    std::filesystem::remove(programs + "Shapes/Circles.prg");
    EXPECT_EQ(refusal('V'), InvalidProgramText);
    EXPECT_FALSE(lists->Viewing());

    // The checks passed: the choice goes to the program screen.
    choose(lists->ProgramList, "Rectangle");
    EXPECT_EQ(refusal('O'), "<none>");
    EXPECT_TRUE(Closed("ProgListForm"));
    EXPECT_EQ(program->DirectoryCombo->Text(), "Shapes");
    EXPECT_EQ(program->ProgramCombo->Text(), "Rectangle");
    // The choice replaces the "Gone" set at the start.
    EXPECT_EQ(sys::Paths().DataSubDir, "Shapes");
    EXPECT_TRUE(program->isEnabled());
    EXPECT_EQ(screens::Conventions().ActiveFormName, "ProgramForm");
    EXPECT_EQ(program->focusWidget(), program->ProgramCombo);
}

TEST_F(ProgramChoiceScreensTest, ProgramListOpensOnTheProgramDirectoryAndItsViewerScrollsByKeys)
{
    Program("Shapes/Long.prg", Lines(100));
    QPointer<ProgramForm> program = OpenProgramScreen();
    ASSERT_TRUE(program);
    Press(program, 'L');
    QPointer<ProgListForm> lists = test::OpenedForm<ProgListForm>("ProgListForm");
    ASSERT_TRUE(lists);
    EXPECT_EQ(lists->DirectoryList->List(lists->DirectoryList->ListIndex()), "Shapes");
    EXPECT_EQ(Entries(lists->ProgramList), (std::vector<std::string>{"Circles", "Long", "Rectangle", "Slots"}));
    EXPECT_EQ(lists->ProgramList->ListIndex(), 0);
    EXPECT_EQ(lists->focusWidget(), lists->ProgramList);
    test::GrabToPng(lists, "prog_list_form");

    // Typed letters select nothing; D and P move between the lists.
    Press(lists, 'R');
    EXPECT_EQ(lists->ProgramList->ListIndex(), 0);
    Press(lists, 'D');
    EXPECT_EQ(lists->focusWidget(), lists->DirectoryList);
    Press(lists, 'P');
    EXPECT_EQ(lists->focusWidget(), lists->ProgramList);

    // Row 1 is Long, between Circles and Rectangle.
    lists->ProgramList->SetListIndex(1);
    Press(lists, 'V');
    ASSERT_TRUE(lists->Viewing());
    EXPECT_EQ(lists->ViewFrame->Caption(), " Long ");
    EXPECT_EQ(lists->ViewBox->count(), 100);
    EXPECT_EQ(lists->focusWidget(), lists->ViewOkButton);
    test::GrabToPng(lists, "prog_list_form_view");
    struct Step {
        int key;
        int top;
    };
    // The steps run on from one another. The last top row is 77, as 23 of the 100 lines fit, and a
    // page moves 22 so that one line stays in sight: 77 - 22 = 55. Down at 77 and Up at 0 stay
    // put.
    for (const Step& s : {Step{Qt::Key_PageDown, 22}, Step{Qt::Key_Down, 23}, Step{Qt::Key_End, 77},
                          Step{Qt::Key_Down, 77}, Step{Qt::Key_PageUp, 55}, Step{Qt::Key_Home, 0},
                          Step{Qt::Key_Up, 0}}) {
        Press(lists, s.key);
        EXPECT_EQ(lists->ViewTop(), s.top) << s.key;
    }
    Press(lists, 'O');
    EXPECT_FALSE(lists->Viewing());
    EXPECT_EQ(lists->ProgramList->ListIndex(), 1);
    EXPECT_EQ(lists->focusWidget(), lists->ProgramList);
    // While viewing, these roles may belong to the viewer's button; after closing it, Enter and
    // Escape must again mean the list's own OK and CANCEL.
    EXPECT_EQ(lists->DefaultButton(), lists->OkButton);
    EXPECT_EQ(lists->CancelButton(), lists->ExitButton);

    // CANCEL hands nothing over.
    Press(lists, 'C');
    EXPECT_TRUE(Closed("ProgListForm"));
    EXPECT_EQ(program->ProgramCombo->Text(), "");
    EXPECT_TRUE(program->isEnabled());
    EXPECT_EQ(program->focusWidget(), program->ProgramCombo);
}

} // namespace
} // namespace cordalis::files
