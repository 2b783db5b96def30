// The line editor: its lines, operations, paging and saving without widgets, then the screen
// with real widgets and the key pad on a temporary programs root, a save that cannot be
// written, and the hand-back to the program screen.
#include "screens/gui_test_support.h"

#include "files/edit_prog_form.h"
#include "files/line_editing.h"
#include "files/program_form.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QPointer>
#include <QScrollBar>

#include "file_screens_fixture.h"
#include "screens/keyboard_form.h"

namespace cordalis::files {
namespace {

using Strings = std::vector<std::string>;
using test::WaitFor;

// Files larger than `bytes` cannot be written while it lives (the process gets an error in
// place of the signal), so that a full disc can be met also by a test that runs as root.
class FileSizeLimit {
public:
    // The limit holds for the whole process, so while it lives it also bounds every other file the
    // test program writes, such as test output sent to a file. Keep its block down to the one save
    // under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // This comes before the limit is lowered, because the default action of SIGXFSZ ends the
        // process at the first write past the limit. With the signal ignored, that write fails
        // with EFBIG instead, the "File too large" the tests look for.
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        // Only the soft limit drops. The hard limit stays where it was, so the destructor can
        // raise the soft one again without special rights.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back first and the signal handler second, so the low limit is never in force
    // while the signal could end the process.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    sighandler_t oldHandler_ = SIG_DFL;
};

// Each line carries its own starting index, so Numbered(3) is N0, N1, N2 and a failed comparison
// shows which line moved or went missing. Zero gives an empty list.
Strings Numbered(int n)
{
    Strings lines;
    for (int i = 0; i < n; ++i) lines.push_back("N" + std::to_string(i));
    return lines;
}

// These tests open no form, so they take the temporary programs root without the reset of the
// screens' state. Tests that need no file either use plain TEST.
class LineEditingTest : public test::FileHandlingTest {};

TEST_F(LineEditingTest, FilesOpenAsTrimmedLinesAndAreWrittenBackWithCrLf)
{
    // `bytes` is put on disk, `lines` is what Load must make of it, and `written` is what a Save
    // without any edit leaves behind. The two texts may differ, as a save puts the file into the
    // editor's own form.
    struct Case {
        const char* what;
        std::string bytes;
        Strings lines;
        std::string written;
    };
    // A line end closes a line and does not begin another: the first case has three line ends and
    // gives three lines, the last one empty, not four. A last line without an end still counts,
    // and gets its CR LF on saving.
    const Case cases[] = {
        {"blanks trimmed, empty lines kept", "A\r\n  B\r\n\r\n", {"A", "B", ""}, "A\r\nB\r\n\r\n"},
        {"LF-only line ends", "G00 X1\nG01 Y2 \n\nM30\n", {"G00 X1", "G01 Y2", "", "M30"}, "G00 X1\r\nG01 Y2\r\n\r\nM30\r\n"},
        {"lone CR, no final line end", "X\rY", {"X", "Y"}, "X\r\nY\r\n"},
        {"an end marker stays a line", "G00\r\n******\r\n", {"G00", "******"}, "G00\r\n******\r\n"},
        {"8-bit text kept", "\xB0 \xE9t\xE9\r\n", {"\xB0 \xE9t\xE9"}, "\xB0 \xE9t\xE9\r\n"},
        {"empty file", "", {}, ""},
    };
    for (const Case& c : cases) {
        // Each case writes over the same P.prg with a new editor, so no lines or selection carry
        // over, and the directory holds a single program when the loop is done.
        SCOPED_TRACE(c.what);
        Put("JOBS/P.prg", c.bytes);
        LineEditing editing;
        EXPECT_EQ(editing.Load(programs + "JOBS/P.prg"), std::nullopt);
        EXPECT_EQ(editing.Lines, c.lines);
        // After a load the first line is selected. -1 stands for no selection and is the only
        // value possible when there are no lines.
        EXPECT_EQ(editing.Selected, c.lines.empty() ? -1 : 0);
        EXPECT_EQ(editing.Save(programs + "JOBS/P.prg"), std::nullopt);
        EXPECT_EQ(Get("JOBS/P.prg"), c.written);
    }
    // A program that does not exist yet opens empty and is made by the save.
    LineEditing editing;
    // A missing file is no error here, unlike a path that exists but cannot be read, for which
    // Load returns a message.
    EXPECT_EQ(editing.Load(programs + "JOBS/NEW.prg"), std::nullopt);
    EXPECT_TRUE(editing.Lines.empty());
    editing.Insert("G00 X0");
    EXPECT_EQ(editing.Save(programs + "JOBS/NEW.prg"), std::nullopt);
    EXPECT_EQ(Get("JOBS/NEW.prg"), "G00 X0\r\n");
    EXPECT_EQ(Listing("JOBS"), (Strings{"NEW.prg", "P.prg"})) << "no temporary file left";
}

TEST(LineEditing, InsertChangeAndDeleteOnTheSelectedLine)
{
    enum Op { Insert, Change, Remove };
    // The first numbers are the state before the operation, and those ending in `After` the state
    // it must leave.
    struct Case {
        const char* what;
        int lines, selected, top;
        Op op;
        bool done;
        Strings after;   // empty: only the count is checked
        int count, selectedAfter, topAfter;
    };
    const Case cases[] = {
        {"insert with nothing selected goes first", 2, -1, 0, Insert, true, {"new", "N0", "N1"}, 3, 0, 0},
        {"insert after the last line appends", 2, 1, 0, Insert, true, {"N0", "N1", "new"}, 3, 2, 0},
        {"insert into an empty list", 0, -1, 0, Insert, true, {"new"}, 1, 0, 0},
        {"change the selected line", 3, 1, 0, Change, true, {"N0", "new", "N2"}, 3, 1, 0},
        {"change with nothing selected", 2, -1, 0, Change, false, {"N0", "N1"}, 2, -1, 0},
        {"delete the last line selects the new last", 3, 2, 0, Remove, true, {"N0", "N1"}, 2, 1, 0},
        {"delete the only line empties the list", 1, 0, 0, Remove, true, {}, 0, -1, 0},
        {"delete with nothing selected", 2, -1, 0, Remove, false, {"N0", "N1"}, 2, -1, 0},
        {"insert below the last row shown scrolls one row", 30, 20, 0, Insert, true, {}, 31, 21, 1},
        {"delete near the end keeps the last page full", 30, 29, 9, Remove, true, {}, 29, 28, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineEditing editing;
        editing.SetLines(Numbered(c.lines));
        editing.Selected = c.selected;
        editing.TopRow = c.top;
        // Insert works with or without a selection and its branch sets no result, so its cases
        // expect true. Change and Remove return false when nothing is selected.
        bool done = true;
        switch (c.op) {
        case Insert: editing.Insert("new"); break;
        case Change: done = editing.Change("new"); break;
        case Remove: done = editing.Remove(); break;
        }
        EXPECT_EQ(done, c.done);
        // A count of 0 makes the empty `after` a real expectation, which the case deleting the
        // only line needs. The 30-line cases leave it empty and rely on count, selection and top
        // row.
        if (!c.after.empty() || c.count == 0) EXPECT_EQ(editing.Lines, c.after);
        EXPECT_EQ(editing.Count(), c.count);
        EXPECT_EQ(editing.Selected, c.selectedAfter);
        EXPECT_EQ(editing.TopRow, c.topAfter);
    }
}

TEST(LineEditing, PagingKeepsTheTopRowAndSelectionInRange)
{
    struct Case {
        int lines, top, selected;
        PageMove move;
        int topAfter, selectedAfter;
    };
    const Case cases[] = {
        // Fewer lines than rows: the top row stays 0.
        {10, 0, 5, PageMove::Home, 0, 0},
        {10, 0, 5, PageMove::Up, 0, 0},
        {10, 0, 3, PageMove::Down, 0, 9},
        {10, 0, 3, PageMove::End, 0, 9},
        // A long program pages by 20 lines and ends with its last 21 lines shown.
        {100, 0, 0, PageMove::Down, 20, 20},
        {100, 0, 5, PageMove::Down, 20, 25},
        {100, 70, 75, PageMove::Down, 79, 95},
        {100, 0, 0, PageMove::End, 79, 99},
        {100, 79, 99, PageMove::Up, 59, 79},
        {100, 40, 45, PageMove::Home, 0, 0},
        {100, 0, -1, PageMove::Up, 0, 0},
        // Nothing to select.
        {0, 0, -1, PageMove::Down, 0, -1},
        {0, 0, -1, PageMove::End, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lines << " lines, top " << c.top << ", selected " << c.selected
                                          << ", move " << static_cast<int>(c.move));
        LineEditing editing;
        editing.SetLines(Numbered(c.lines));
        // Set after the lines are in, so the case decides where paging starts, whatever SetLines
        // leaves in these two.
        editing.TopRow = c.top;
        editing.Selected = c.selected;
        editing.Page(c.move);
        EXPECT_EQ(editing.TopRow, c.topAfter);
        EXPECT_EQ(editing.Selected, c.selectedAfter);
    }
}

TEST_F(LineEditingTest, AFailedSaveLeavesTheFileAsItWasAndSaysWhy)
{
    const std::string old = "G00 X0\r\nM30\r\n";
    Put("JOBS/P.prg", old);
    LineEditing editing;
    ASSERT_EQ(editing.Load(programs + "JOBS/P.prg"), std::nullopt);
    editing.Insert("G01 X100 Y100 F2000");
    std::optional<std::string> failed;
    {
        // The edited text is 34 bytes and its first line with CR LF is exactly 8, so the write
        // must fail after that line at the latest. A save straight into the program would leave it
        // cut short, which the comparison with `old` would show.
        const FileSizeLimit full(8);
        failed = editing.Save(programs + "JOBS/P.prg");
    }
    ASSERT_TRUE(failed);
    EXPECT_NE(failed->find("Cannot write file (File too large)"), std::string::npos) << *failed;
    EXPECT_NE(failed->find(programs + "JOBS/P.prg"), std::string::npos) << *failed;
    EXPECT_EQ(Get("JOBS/P.prg"), old);
    EXPECT_EQ(Listing("JOBS"), Strings{"P.prg"}) << "no temporary file left";
    EXPECT_EQ(editing.Count(), 3) << "the edits are kept";

    // A directory that cannot be written to (rights do not hold back the super-user).
    if (::geteuid() != 0) {
        // The right is taken from the directory, not from P.prg, because making a new file needs
        // write permission on the directory that holds it.
        std::filesystem::permissions(programs + "JOBS", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        failed = editing.Save(programs + "JOBS/P.prg");
        // Given back before anything is asserted: a failed ASSERT leaves the test at once, and the
        // temporary tree could then not be removed.
        std::filesystem::permissions(programs + "JOBS", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        ASSERT_TRUE(failed);
        EXPECT_NE(failed->find("Cannot create file (Permission denied)"), std::string::npos) << *failed;
        EXPECT_EQ(Get("JOBS/P.prg"), old);
    }

    // A file that exists but could not be read is never overwritten by what the editor showed.
    std::filesystem::create_directories(programs + "JOBS/Dir.prg");
    // A directory under the program's name exists but cannot be read as a file, even by the
    // super-user, so this part needs no change of rights. Load must report it, and Save on the
    // same editor must then refuse too.
    LineEditing unreadable;
    EXPECT_TRUE(unreadable.Load(programs + "JOBS/Dir.prg"));
    EXPECT_TRUE(unreadable.Save(programs + "JOBS/Dir.prg"));
    EXPECT_TRUE(std::filesystem::is_directory(programs + "JOBS/Dir.prg"));
}

// ---- the screen ----

class LineEditorTest : public test::FileScreensFixture {
protected:
    // The base class comes first because it resets the screen registry; screens registered before
    // it would be lost.
    void SetUp() override
    {
        FileScreensFixture::SetUp();
        RegisterProgramScreens();
        RegisterFileScreens();
    }

    // The editor gets its title and path through Handover, so both are set before the screen is
    // shown. Tests that close the screen keep the result in a QPointer, which turns null once the
    // form is deleted.
    EditProgForm* OpenEditor(const std::string& title, const std::string& path)
    {
        Handover().EditTitle = title;
        Handover().EditPath = path;
        screens::ShowScreen("EditProgForm");
        return Opened<EditProgForm>("EditProgForm");
    }
    // The key pad opened next answers OK with `text`, or CANCEL after typing it.
    static void AnswerPad(const std::string& text, bool ok = true, std::string* shown = nullptr)
    {
        // Call this before the key press that opens the pad, as the answer is given while the pad
        // is up. The text is captured by value for that reason, and `shown` must point to
        // something that outlives the pad.
        test::AnswerModal([text, ok, shown](platform::Form* pad) {
            auto* keyboard = qobject_cast<screens::KeyboardForm*>(pad);
            ASSERT_TRUE(keyboard);
            // Read before the text is cleared, so it holds what the pad started with.
            if (shown) *shown = platform::FromQString(keyboard->KeyboardBox->text());
            // Clears the text the pad started with; otherwise the keys would be added to the line
            // being changed.
            keyboard->DeleteButton[0]->click();
            for (char c : text) keyboard->InsertKey(c);
            (ok ? keyboard->OkButton : keyboard->ExitButton)->click();
        });
    }
    // Read from the list widget and not from the editing object, so the tests see what the
    // operator sees.
    static Strings Rows(const EditProgForm* form)
    {
        Strings rows;
        for (int i = 0; i < form->ProgList->ListCount(); ++i) rows.push_back(form->ProgList->List(i));
        return rows;
    }
};

TEST_F(LineEditorTest, InsertChangeDeleteWithThePadAndOkSavesExactBytes)
{
    Put("JOBS/PART.prg", "G00 X0\r\n   G01 X10  \r\nM30\r\n");
    QPointer<EditProgForm> form = OpenEditor("PART", programs + "JOBS/PART.prg");
    ASSERT_TRUE(form);
    EXPECT_EQ(screens::Conventions().ActiveFormName, "EditProgForm");
    EXPECT_TRUE(screens::FormsLocked());
    EXPECT_EQ(form->ProgLabel->Caption(), "PART");
    EXPECT_EQ(Rows(form), (Strings{"G00 X0", "G01 X10", "M30"}));
    EXPECT_EQ(form->ProgList->ListIndex(), 0);
    EXPECT_EQ(form->focusWidget(), form->ProgList);

    // I: a line after the selected one, typed on the pad in mode 80.
    AnswerPad("G01 Y10");
    Press(form, 'I');
    EXPECT_EQ(screens::Pad().AskMode, LineEditing::kLineMode);
    EXPECT_EQ(Rows(form), (Strings{"G00 X0", "G01 Y10", "G01 X10", "M30"}));
    EXPECT_EQ(form->ProgList->ListIndex(), 1);

    // E: the pad starts from the line; CANCEL leaves it, OK replaces it.
    std::string shown;
    AnswerPad("G02 X1", false, &shown);
    Press(form, 'E');
    EXPECT_EQ(shown, "G01 Y10");
    EXPECT_EQ(Rows(form)[1], "G01 Y10");
    AnswerPad("G01 Y20");
    form->EditButton[2]->click();
    EXPECT_EQ(Rows(form)[1], "G01 Y20");

    // The arrow keys move the selection; D deletes that line.
    QTest::keyClick(form->ProgList, Qt::Key_Down);
    EXPECT_EQ(form->ProgList->ListIndex(), 2);
    Press(form, 'D');
    EXPECT_EQ(Rows(form), (Strings{"G00 X0", "G01 Y20", "M30"}));
    EXPECT_EQ(form->ProgList->ListIndex(), 2);

    // INSERT answered with CANCEL inserts an empty line.
    AnswerPad("ignored", false);
    Press(form, 'I');
    // "M30" was selected, so the empty line goes after it, and the saved file ends with a CR LF of
    // its own for it.
    EXPECT_EQ(Rows(form), (Strings{"G00 X0", "G01 Y20", "M30", ""}));

    // O: written as CR LF text, the screen closes and every screen is enabled again.
    Press(form, 'O');
    EXPECT_TRUE(WaitFor([&] { return !form; }));
    EXPECT_EQ(Get("JOBS/PART.prg"), "G00 X0\r\nG01 Y20\r\nM30\r\n\r\n");
    EXPECT_FALSE(screens::FormsLocked());
    EXPECT_EQ(screens::Conventions().ActiveFormName, "");
    // A save that succeeds closes the screen without any message.
    EXPECT_TRUE(box.texts.empty());
}

TEST_F(LineEditorTest, EmptyListBeepsAndOkWritesAnEmptyFile)
{
    Put("JOBS/E.prg", "only\r\n");
    QPointer<EditProgForm> form = OpenEditor("E", programs + "JOBS/E.prg");
    ASSERT_TRUE(form);
    // Works straight away because opening the file selected its first line, here the only one.
    Press(form, 'D');
    EXPECT_TRUE(Rows(form).empty());
    EXPECT_EQ(form->ProgList->ListIndex(), -1);
    Press(form, 'E');   // nothing selected: a beep, no pad
    Press(form, 'D');
    Press(form, 'N');
    EXPECT_EQ(form->ProgList->ListIndex(), -1);
    form->OkButton->click();
    EXPECT_TRUE(WaitFor([&] { return !form; }));
    EXPECT_EQ(Get("JOBS/E.prg"), "");
}

TEST_F(LineEditorTest, PagingButtonsAndKeysMoveTheList)
{
    std::string text;
    for (const std::string& line : Numbered(100)) text += line + "\r\n";
    Put("JOBS/LONG.prg", text);
    QPointer<EditProgForm> form = OpenEditor("LONG", programs + "JOBS/LONG.prg");
    ASSERT_TRUE(form);
    // The scroll bar counts in rows, so its value is the index of the top row and can be compared
    // with the numbers of the paging test.
    QScrollBar* rows = form->ProgList->verticalScrollBar();
    Press(form, 'W');
    EXPECT_EQ(rows->value(), 20);
    EXPECT_EQ(form->ProgList->ListIndex(), 20);
    form->PageButton[4]->click();
    EXPECT_EQ(rows->value(), 79);
    EXPECT_EQ(form->ProgList->ListIndex(), 99);
    // The click on a button must hand the focus back to the list, or the arrow keys would no
    // longer move the selection.
    EXPECT_EQ(form->focusWidget(), form->ProgList);
    Press(form, 'U');
    EXPECT_EQ(rows->value(), 59);
    EXPECT_EQ(form->ProgList->ListIndex(), 79);
    Press(form, 'H');
    EXPECT_EQ(rows->value(), 0);
    EXPECT_EQ(form->ProgList->ListIndex(), 0);
    // 21 rows show at a time.
    const QRect first = form->ProgList->visualItemRect(form->ProgList->item(0));
    // The whole-number division drops a row that is only partly visible, so this counts complete
    // rows.
    EXPECT_EQ(form->ProgList->viewport()->height() / first.height(), LineEditing::kVisibleRows);
    Press(form, 'C');
    EXPECT_TRUE(WaitFor([&] { return !form; }));
    EXPECT_EQ(Get("JOBS/LONG.prg"), text);
}

TEST_F(LineEditorTest, AFailedSaveKeepsTheOldProgramAndTheEditsWithAMessage)
{
    const std::string old = "G00 X0\r\nM30\r\n";
    Put("JOBS/PART.prg", old);
    QPointer<EditProgForm> form = OpenEditor("PART", programs + "JOBS/PART.prg");
    ASSERT_TRUE(form);
    AnswerPad("G01 X100 Y100");
    Press(form, 'I');
    {
        // Just the key press runs under the limit, so the later OK meets a normal disc again.
        const FileSizeLimit full(8);
        Press(form, 'O');
    }
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(box.texts[0], "\nFile Not Saved !\n\nCannot write file (File too large): " + programs +
                                "JOBS/PART.prg\n\nThe file is unchanged.");
    EXPECT_EQ(Get("JOBS/PART.prg"), old);
    EXPECT_EQ(Listing("JOBS"), Strings{"PART.prg"});
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Rows(form), (Strings{"G00 X0", "G01 X100 Y100", "M30"}));
    // The editor is still open after the failure, so the other screens must stay locked.
    EXPECT_TRUE(screens::FormsLocked());

    // Once there is room again, OK saves the same edits.
    Press(form, 'O');
    EXPECT_TRUE(WaitFor([&] { return !form; }));
    EXPECT_EQ(Get("JOBS/PART.prg"), "G00 X0\r\nG01 X100 Y100\r\nM30\r\n");
}

TEST_F(LineEditorTest, AnLfOnlyProgramOpensAsLines)
{
    Put("JOBS/UNIX.prg", "G00 X0\nG01 X10\n\nM30\n");
    QPointer<EditProgForm> form = OpenEditor("UNIX", programs + "JOBS/UNIX.prg");
    ASSERT_TRUE(form);
    EXPECT_EQ(Rows(form), (Strings{"G00 X0", "G01 X10", "", "M30"}));
    // OK writes even when nothing was edited, so opening and confirming is enough to turn LF line
    // ends into CR LF.
    Press(form, 'O');
    EXPECT_TRUE(WaitFor([&] { return !form; }));
    EXPECT_EQ(Get("JOBS/UNIX.prg"), "G00 X0\r\nG01 X10\r\n\r\nM30\r\n");
}

TEST_F(LineEditorTest, AFileThatCannotBeReadIsNeverWrittenOver)
{
    std::filesystem::create_directories(programs + "JOBS/ODD.prg");
    QPointer<EditProgForm> form = OpenEditor("ODD", programs + "JOBS/ODD.prg");
    ASSERT_TRUE(form);
    // The message need not be there when the screen has just been shown, so the test lets events
    // run until it arrives.
    ASSERT_TRUE(WaitFor([&] { return box.texts.size() == 1; }));
    // rfind from position 0 matches only at the start of the text, so the reason that follows is
    // left open; the full text is shown if the check fails.
    EXPECT_EQ(box.texts[0].rfind("\nCan Not Read The File !\n\n", 0), 0u) << box.texts[0];
    EXPECT_TRUE(Rows(form).empty());
    Press(form, 'O');
    ASSERT_EQ(box.texts.size(), 2u);
    EXPECT_EQ(box.texts[1].rfind("\nFile Not Saved !", 0), 0u) << box.texts[1];
    EXPECT_TRUE(form);
    EXPECT_TRUE(std::filesystem::is_directory(programs + "JOBS/ODD.prg"));
}

TEST_F(LineEditorTest, ClosingHandsTheProgramScreenBackItsList)
{
    // Opened first, so that there is a screen for the editor to lock and to give control back to.
    screens::ShowScreen("ProgramForm");
    ProgramForm* program = Opened<ProgramForm>("ProgramForm");
    ASSERT_TRUE(program);
    QPointer<EditProgForm> form = OpenEditor("A&B", programs + "JOBS/A&B.prg");
    ASSERT_TRUE(form);
    // Qt takes a single & in a label as the mark of a shortcut key, so it has to be doubled to
    // appear.
    EXPECT_EQ(form->ProgLabel->Caption(), "A&&B") << "the title's & is shown as it is";
    EXPECT_FALSE(program->isEnabled());
    Press(form, 'C');
    EXPECT_TRUE(WaitFor([&] { return !form; }));
    // The program did not exist, and CANCEL must not create it.
    EXPECT_FALSE(Has("JOBS/A&B.prg"));
    EXPECT_TRUE(program->isEnabled());
    EXPECT_EQ(screens::Conventions().ActiveFormName, "ProgramForm");
    EXPECT_EQ(program->focusWidget(), program->ProgramCombo);
}

TEST_F(LineEditorTest, SetupEditsTheTransferSettings)
{
    // The settings lie in the root itself, not under the programs directory, so they are written
    // and read back without Put and Get.
    test::WriteBytes(root + "Control.cms", "PORT=2\r\nBAUD=9600\r\n");
    screens::GlobalKeyDown(platform::KeyF1 + 5);
    FileHandleForm* menu = Opened<FileHandleForm>("FileHandleForm");
    ASSERT_TRUE(menu);
    Press(menu, 'U');
    QPointer<EditProgForm> form = Opened<EditProgForm>("EditProgForm");
    EXPECT_EQ(form->ProgLabel->Caption(), "RS232 Communication Settings");
    EXPECT_EQ(Rows(form), (Strings{"PORT=2", "BAUD=9600"}));
    EXPECT_FALSE(menu->isEnabled());
    // The editor opens on PORT, so the selection has to move down before E changes BAUD.
    QTest::keyClick(form->ProgList, Qt::Key_Down);
    AnswerPad("BAUD=19200");
    Press(form, 'E');
    Press(form, 'O');
    EXPECT_TRUE(WaitFor([&] { return !form; }));
    EXPECT_EQ(test::ReadBytes(root + "Control.cms"), "PORT=2\r\nBAUD=19200\r\n");
    EXPECT_TRUE(menu->isEnabled());
}

TEST_F(LineEditorTest, Picture)
{
    Put("JOBS/PART.prg", "G00 X0\r\nG01 X10 Y10\r\nM30\r\n");
    EditProgForm* form = OpenEditor("PART", programs + "JOBS/PART.prg");
    ASSERT_TRUE(form);
    // The test itself only checks that the editor opens; the picture is for looking at. The form
    // stays open and is cleared away by the fixture's reset.
    test::GrabToPng(form, "edit_prog_form");
}

} // namespace
} // namespace cordalis::files
