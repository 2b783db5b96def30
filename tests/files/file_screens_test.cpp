// The file handling screens with real widgets on a temporary programs root: F6 and the menu's
// keys, the layouts of the operation screens and their lists, the name box and the key pad,
// the multiple-choice list, an operation chosen while another screen is open, and pictures of
// every layout.
#include "screens/gui_test_support.h"

#include "files/directory_form.h"
#include "files/file_form.h"
#include "files/file_handle_form.h"

#include <QPointer>

#include "file_screens_fixture.h"
#include "list_choice.h"
#include "screens/global_keys.h"
#include "screens/keyboard_form.h"
#include "screens/pad_editing.h"
#include "screens/screen_conventions.h"
#include "screens/screen_registry.h"
#include "screens/warning_form.h"

namespace cordalis::files {
namespace {

using Strings = std::vector<std::string>;
using test::Choose;
using test::Entries;
using test::WaitFor;

class FileScreensTest : public test::FileScreensFixture {
protected:
    void SetUp() override
    {
        FileScreensFixture::SetUp();
        RegisterFileScreens();
        for (const char* name : {"EditProgForm", "SendForm"})
            screens::RegisterScreen(name, [name] { return new screens::Screen(name); });
    }
    // The screen laid out for an operation, as the menu opens it.
    FileForm* OpenFileForm(int16_t operation)
    {
        FileHandling().FileOperation = operation;
        screens::ShowScreen("FileForm");
        return Opened<FileForm>("FileForm");
    }
    DirectoryForm* OpenDirectoryForm(int16_t operation)
    {
        FileHandling().DirectoryOperation = operation;
        screens::ShowScreen("DirectoryForm");
        return Opened<DirectoryForm>("DirectoryForm");
    }
    // The key pad answers with a new text.
    static void TypeOnPad(const std::string& text)
    {
        test::AnswerModal([text](platform::Form* pad) {
            auto* keyboard = qobject_cast<screens::KeyboardForm*>(pad);
            ASSERT_TRUE(keyboard);
            keyboard->DeleteButton[0]->click();
            for (char c : text) keyboard->InsertKey(c);
            keyboard->OkButton->click();
        });
    }
    static void ClickEntry(QListWidget* list, int row)
    {
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
};

TEST_F(FileScreensTest, F6OpensTheMenuWhoseKeysOpenTheScreenOfEachOperation)
{
    screens::GlobalKeyDown(platform::KeyF1 + 5);
    QPointer<FileHandleForm> menu = Opened<FileHandleForm>("FileHandleForm");
    ASSERT_TRUE(menu);
    EXPECT_EQ(screens::Conventions().ActiveFormName, "FileHandleForm");
    EXPECT_EQ(menu->focusWidget(), menu->ExitButton);

    // No transfer port: SEND is greyed out and S opens nothing; SETUP edits Control.cms.
    EXPECT_FALSE(menu->CommsButton[1]->isEnabled());
    Press(menu, 'S');
    EXPECT_FALSE(platform::FindLoadedForm("SendForm"));
    sys::Paths().DataSubDir = "JOBS";
    Press(menu, 'U');
    EXPECT_TRUE(platform::IsFormVisible("EditProgForm"));
    EXPECT_EQ(Handover().EditTitle, "RS232 Communication Settings");
    EXPECT_EQ(Handover().EditPath, root + "Control.cms");
    platform::FindLoadedForm("EditProgForm")->Unload();
    sys::Paths().DataSubDir = "PROGS";

    // 4: MOVE TO; then 2 while it is open: the screen follows the new choice.
    Press(menu, '4');
    QPointer<FileForm> form = Opened<FileForm>("FileForm");
    ASSERT_TRUE(form);
    EXPECT_EQ(FileHandling().FileOperation, 4);
    EXPECT_EQ(form->Operation(), 4);
    EXPECT_EQ(form->FilePanel[0]->Caption(), "MOVE PROGRAM(S)");
    EXPECT_EQ(screens::Conventions().ActiveFormName, "FileForm");
    menu->ProgramButton[2]->click();
    EXPECT_TRUE(WaitFor([&] { return !form; }));
    form = Opened<FileForm>("FileForm");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Operation(), 2);
    EXPECT_EQ(FileHandling().FileOperation, 2);
    EXPECT_EQ(form->FilePanel[0]->Caption(), "RENAME PROGRAM");
    // The same choice again only brings it forward.
    menu->ProgramButton[2]->click();
    EXPECT_EQ(platform::FindLoadedForm("FileForm"), form.data());

    // CANCEL: the operation is cleared and the menu is the working screen again.
    Press(form, 'C');
    EXPECT_TRUE(WaitFor([&] { return !form; }));
    EXPECT_EQ(FileHandling().FileOperation, 0);
    EXPECT_EQ(screens::Conventions().ActiveFormName, "FileHandleForm");
    EXPECT_EQ(menu->focusWidget(), menu->ExitButton);

    // 7: directory DELETE.
    Press(menu, '7');
    QPointer<DirectoryForm> directories = Opened<DirectoryForm>("DirectoryForm");
    ASSERT_TRUE(directories);
    EXPECT_EQ(FileHandling().DirectoryOperation, 2);
    EXPECT_EQ(directories->DirectoryPanel[0]->Caption(), "DELETE DIRECTORY");
    Press(directories, 'C');
    EXPECT_TRUE(WaitFor([&] { return !directories; }));
    EXPECT_EQ(FileHandling().DirectoryOperation, 0);

    // With a transfer port SEND opens the send screen.
    Press(menu, 'X');
    EXPECT_TRUE(WaitFor([&] { return !menu; }));
    EXPECT_EQ(screens::Conventions().ActiveFormName, "");
    struct TransferPort : FileHandleHooks {
        bool CommsAvailable() const override { return true; }
    } port;
    sys::InstallHook<FileHandleHooks>(&port);
    screens::GlobalKeyDown(platform::KeyF1 + 5);
    menu = Opened<FileHandleForm>("FileHandleForm");
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->CommsButton[1]->isEnabled());
    Press(menu, 'S');
    EXPECT_TRUE(platform::IsFormVisible("SendForm"));
    EXPECT_EQ(screens::Conventions().ActiveFormName, "SendForm");
}

TEST_F(FileScreensTest, RenameOpensOnTheFirstProgramAndFollowsTheChosenDirectory)
{
    Put("PROGS/A.prg", "A\r\n");
    Put("PROGS/B.prg", "B\r\n");
    Put("JOBS/J1.prg", "J1\r\n");
    Put("JOBS/J2.prg", "J2\r\n");

    QPointer<FileForm> form = OpenFileForm(FileRename);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->height(), platform::Twips(9270));
    EXPECT_TRUE(form->FileList1->isVisible());
    EXPECT_FALSE(form->FileList2->isVisible());
    EXPECT_TRUE(form->BoxFrame->isVisible());
    EXPECT_FALSE(form->DirListFrame[2]->isVisible());
    EXPECT_EQ(form->DirListLabel[1]->Caption(), "IN DIRECTORY");
    EXPECT_EQ(form->BoxLabel->Caption(), "AS");
    EXPECT_EQ(form->DirectoryList[1]->Text(), "PROGS");
    EXPECT_EQ(Entries(form->DirectoryList[1]), (Strings{"JOBS", "PROGS", "TEST"}));
    EXPECT_EQ(Entries(form->FileList1), (Strings{"A", "B"}));
    EXPECT_EQ(form->FileBox->Caption(), "A");
    EXPECT_EQ(form->focusWidget(), form->FileList1);

    // Another directory puts its first program into the box; an empty one leaves the box.
    Choose(form->DirectoryList[1], "JOBS");
    EXPECT_EQ(Entries(form->FileList1), (Strings{"J1", "J2"}));
    EXPECT_EQ(form->FileBox->Caption(), "J1");
    Choose(form->DirectoryList[1], "TEST");
    EXPECT_TRUE(Entries(form->FileList1).empty());
    EXPECT_EQ(form->FileBox->Caption(), "J1");
    Choose(form->DirectoryList[1], "JOBS");
    form->FileList1->SetListIndex(1);
    EXPECT_EQ(form->FileBox->Caption(), "J2");

    // Tabbing past the list opens the key pad on the name.
    TypeOnPad("J3");
    form->BoxTab->setFocus();
    EXPECT_TRUE(WaitFor([&] { return form && form->FileBox->Caption() == "J3"; }));
    EXPECT_EQ(screens::Pad().AskMode, sys::KeyModeName);

    // OK: the question, then the program renamed and the screen closed.
    Answer({true});
    Press(form, 'O');
    EXPECT_EQ(box.texts, (Strings{"\nRename \"J2\"\nAs \"J3\" ?", "\n\n1 Program Renamed !"}));
    EXPECT_TRUE(screens::Warning().WarningAnswer);
    EXPECT_TRUE(WaitFor([&] { return !form; }));
    EXPECT_EQ(Listing("JOBS"), (Strings{"J1.prg", "J3.prg"}));
}

TEST_F(FileScreensTest, MoveToPicksProgramsByClicksAndNeverOffersTheSourceAsDestination)
{
    Put("PROGS/A.prg", "A\r\n");
    Put("PROGS/B.prg", "B\r\n");
    Put("JOBS/J.prg", "J\r\n");
    const std::string stick = dir.path() + "stick/";
    std::filesystem::create_directories(stick);
    test::WriteBytes(root + "Drives.cfg", "A: /nonexistent/floppy\r\nE: " + stick + " REMOVABLE\r\nF: /mnt/f FIXED\r\n");
    ASSERT_TRUE(platform::LoadDriveTable(root));

    QPointer<FileForm> form = OpenFileForm(FileMoveTo);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->FileList2->isVisible());
    EXPECT_FALSE(form->FileList1->isVisible());
    EXPECT_EQ(form->DirListLabel[2]->Caption(), "TO");
    EXPECT_EQ(Entries(form->DirectoryList[1]),
              (Strings{"JOBS", "PROGS", "TEST", "A: [Floppy Disk]", "E: [Removable Drive]"}));
    EXPECT_EQ(Entries(form->DirectoryList[2]), (Strings{"JOBS", "TEST", "A: [Floppy Disk]", "E: [Removable Drive]"}));
    EXPECT_EQ(form->DirectoryList[2]->Text(), "JOBS");

    // The entry the fill made current is no pick.
    EXPECT_EQ(form->FileList2->ListIndex(), 0);
    Press(form, 'O');
    EXPECT_EQ(box.texts, Strings{"\n\nNo Programs Selected !"});
    ASSERT_TRUE(form);

    // A click toggles one entry, without a modifier key.
    ClickEntry(form->FileList2, 1);
    ClickEntry(form->FileList2, 0);
    ClickEntry(form->FileList2, 1);
    EXPECT_EQ(form->FileList2->SelectedEntries(), Strings{"A"});
    ClickEntry(form->FileList2, 1);
    EXPECT_EQ(form->FileList2->SelectedEntries(), (Strings{"A", "B"}));

    // Another source: the destination list leaves it out and starts at its first entry.
    Choose(form->DirectoryList[1], "JOBS");
    EXPECT_EQ(Entries(form->FileList2), Strings{"J"});
    EXPECT_EQ(Entries(form->DirectoryList[2]), (Strings{"PROGS", "TEST", "A: [Floppy Disk]", "E: [Removable Drive]"}));
    // A drive with nothing mounted lists nothing of what lies beneath its mount point.
    test::WriteBytes(stick + "S.prg", "S\r\n");
    Choose(form->DirectoryList[1], "E: [Removable Drive]");
    EXPECT_TRUE(Entries(form->FileList2).empty());
    Choose(form->DirectoryList[1], "PROGS");
    ClickEntry(form->FileList2, 0);
    ClickEntry(form->FileList2, 1);
    Choose(form->DirectoryList[2], "E: [Removable Drive]");
    platform::Drives().isMounted = [](const std::string&) { return true; };
    box.texts.clear();
    Answer({true});
    Press(form, 'O');
    EXPECT_EQ(box.texts, (Strings{"\nMove 2 Programs\nTo \"E: [Removable Drive]\" !", "\n\n2 Programs Moved !"}));
    EXPECT_TRUE(WaitFor([&] { return !form; }));
    EXPECT_EQ(test::ReadBytes(stick + "B.prg"), "B\r\n");
    EXPECT_TRUE(std::filesystem::exists(stick + "S.prg"));
    EXPECT_EQ(Listing("PROGS"), Strings{});
}

TEST_F(FileScreensTest, TheDirectoryScreenListsAllButTheCurrentDirectoryAndTakesNamesFromThePad)
{
    // DELETE: every directory but the current one, the first chosen; the name keys do nothing.
    QPointer<DirectoryForm> form = OpenDirectoryForm(DirectoryDelete);
    ASSERT_TRUE(form);
    EXPECT_EQ(Entries(form->DirectoryList), (Strings{"JOBS", "TEST"}));
    EXPECT_EQ(form->DirectoryList->Text(), "JOBS");
    EXPECT_EQ(form->ListLabel->Caption(), "DELETE DIRECTORY");
    EXPECT_FALSE(form->BoxFrame->isVisible());
    EXPECT_EQ(form->focusWidget(), form->DirectoryList);
    EXPECT_EQ(form->height(), platform::Twips(3290));
    Press(form, 'N');
    EXPECT_FALSE(test::OpenedModalForm());
    Press(form, 'C');
    EXPECT_TRUE(WaitFor([&] { return !form; }));

    // RENAME: the name box starts with the chosen directory's name; N opens the pad on it.
    form = OpenDirectoryForm(DirectoryRename);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->height(), platform::Twips(4590));
    EXPECT_EQ(form->DirectoryBox->Caption(), "JOBS");
    // The arrow keys move through the list, each move showing the name in the box.
    QTest::keyClick(form->DirectoryList, Qt::Key_Down);
    EXPECT_EQ(form->DirectoryBox->Caption(), "TEST");
    QTest::keyClick(form->DirectoryList, Qt::Key_Up);
    EXPECT_EQ(form->DirectoryBox->Caption(), "JOBS");
    Choose(form->DirectoryList, "TEST");
    EXPECT_EQ(form->DirectoryBox->Caption(), "TEST");
    TypeOnPad("TRIALS");
    Press(form, 'N');
    EXPECT_EQ(form->DirectoryBox->Caption(), "TRIALS");
    Answer({true});
    Press(form, 'O');
    EXPECT_EQ(box.texts, Strings{"\nRename\n\"TEST\"\nAs\n\"TRIALS\" ?"});
    EXPECT_TRUE(WaitFor([&] { return !form; }));
    EXPECT_TRUE(Has("TRIALS"));

    // CREATE: the focus on CANCEL; an empty name is refused and the screen stays.
    form = OpenDirectoryForm(DirectoryCreate);
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->ListFrame->isVisible());
    EXPECT_EQ(form->BoxLabel->Caption(), "DIRECTORY &NAME");
    EXPECT_EQ(form->focusWidget(), form->ExitButton);
    box.texts.clear();
    Press(form, 'O');
    EXPECT_EQ(box.texts, Strings{"\n\nInvalid Directory Name !"});
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(FileScreensTest, PicturesOfEveryLayout)
{
    for (const char* name : {"Bracket", "Flange", "Nest"}) Put(std::string("PROGS/") + name + ".prg", "x\r\n");
    screens::GlobalKeyDown(platform::KeyF1 + 5);
    FileHandleForm* menu = Opened<FileHandleForm>("FileHandleForm");
    ASSERT_TRUE(menu);
    test::GrabToPng(menu, "FileHandleForm");
    for (int16_t operation = FileDelete; operation <= FileCopyTo; ++operation) {
        FileForm* form = OpenFileForm(operation);
        ASSERT_TRUE(form);
        test::GrabToPng(form, "FileForm-" + std::to_string(operation));
        form->Unload();
    }
    for (int16_t operation = DirectoryCreate; operation <= DirectoryRename; ++operation) {
        DirectoryForm* form = OpenDirectoryForm(operation);
        ASSERT_TRUE(form);
        test::GrabToPng(form, "DirectoryForm-" + std::to_string(operation));
        form->Unload();
    }
}

} // namespace
} // namespace cordalis::files
