/*
 * Lets the operator pick a program from a directory and hands the pair to the program screen. Open
 * fills both lists from the active slot, or from the data subdirectory when nothing is loaded
 * there. After that, choosing a directory refills the program list. OK and VIEW both pass through
 * CheckChoice first, and OK closes the form once the choice is handed over.
 */
#include "files/prog_list_form.h"

#include <QPointer>

#include "files/base/scoped_flag.h"
#include "system/paths.h"
#include "system/program_slots.h"
#include "system/utility.h"

namespace cordalis::files {

using platform::Twips;

namespace {

constexpr int kWidth = Twips(12300);
constexpr int kTitleHeight = Twips(405);
constexpr int kBodyHeight = Twips(8250);
constexpr int kMargin = 8;
constexpr int kButtonHeight = 48;

} // namespace

ProgListForm::ProgListForm() : ProgramChoiceScreen("ProgListForm")
{
    const QFont viewFont = Arial(12);
    const int frameWidth = kWidth - 2 * kMargin;
    // The frame takes the larger of the body's height and the height the viewer needs at this
    // font.
    const int frameHeight = std::max(kBodyHeight - 2 * kMargin, ViewerHeight(viewFont));
    ListsFrame = MakeLayout(ProgramPanel, "ProgramPanel", "PROGRAMS", kTitleHeight, QSize(frameWidth, frameHeight),
                            "ListsFrame");
    const QFont listFont = Arial(13);
    const int gap = 12;
    // Three gaps surround two equal columns. With a frame of 800 each list is 382 wide; the second
    // starts at 406 and ends at 788, leaving the last 12 free.
    const int listWidth = (frameWidth - 3 * gap) / 2;
    const int listTop = 36;
    const int buttonTop = frameHeight - kButtonHeight - 12;
    // Keeps 12 pixels between the lists and the buttons, as there are below the buttons.
    const int listHeight = buttonTop - 12 - listTop;
    const auto makeList = [&](int left, const char* labelName, const char* caption, const char* listName,
                              platform::Label*& label, ListBox*& list) {
        label = new platform::Label(ListsFrame, caption);
        label->setObjectName(labelName);
        label->setGeometry(left, 8, listWidth, 26);
        // The list is sorted, so an entry's position depends on its text and not on the order of
        // filling.
        list = new ListBox(ListsFrame, true);
        list->setObjectName(listName);
        list->setFont(listFont);
        list->setGeometry(left, listTop, listWidth, listHeight);
    };
    makeList(gap, "ProgramLabel", "&PROGRAMS", "ProgramList", ProgramLabel, ProgramList);
    makeList(2 * gap + listWidth, "DirectoryLabel", "&DIRECTORIES", "DirectoryList", DirectoryLabel, DirectoryList);
    ListsFrame->hide();

    MakeChoiceButtons(ListsFrame, buttonTop, kButtonHeight);
    MakeViewer(ProgramPanel[1], ListsFrame, viewFont, " Program Name ");

    connect(DirectoryList, &ListBox::Click, this, [this] { DirectoryList_Click(); });
    connect(ProgramList, &QListWidget::itemDoubleClicked, this, [this] { ProgramList_DblClick(); });
}

void ProgListForm::Open()
{
    LockOthers();
    {
        // Selecting a directory from code raises Click as well. While this flag is set,
        // DirectoryList_Click returns at once; otherwise it would refill the program list and
        // replace the kept program with the first one.
        const ScopedFlag filling(ProgramLists().FillingLists);
        const sys::ProgramSlot& slot = sys::Slot(sys::ProgramSlots().ActiveSlot);
        if (slot.Loaded) {
            FillProgramList(*ProgramList, slot.Directory, slot.Name, SelectKept);
            FillDirectoryList(*DirectoryList, slot.Directory, false, true, SelectKept);
        } else {
            const std::string& subDir = sys::Paths().DataSubDir;
            FillProgramList(*ProgramList, subDir, "", SelectFirst);
            FillDirectoryList(*DirectoryList, subDir, false, true, SelectKept);
        }
        // Falls back to the first program when the fill selected none, for example because the
        // slot's program is not in the list. An empty list stays at -1.
        if (ProgramList->ListIndex() < 0 && ProgramList->ListCount() > 0) ProgramList->SetListIndex(0);
    }
    ListsFrame->show();
    ProgramList->setFocus();
}

void ProgListForm::DirectoryList_Click()
{
    if (ProgramLists().FillingLists) return;
    // The new directory's programs have no earlier choice to keep, so the name is empty and the
    // first entry is asked for.
    FillProgramList(*ProgramList, sys::Trim(DirectoryList->List(DirectoryList->ListIndex())), "", SelectFirst);
}

void ProgListForm::ProgramList_DblClick()
{
    // Tested here so that a double click without a current program does not bring up the refusal
    // message.
    if (ProgramList->ListIndex() >= 0) OkButton_Click();
}

bool ProgListForm::CheckChoice()
{
    // Either index may be -1; List then gives an empty string, and the separate flags tell the
    // check that nothing is selected.
    const ChoiceCheck check =
        CheckListChoice(DirectoryList->ListIndex() >= 0, ProgramList->ListIndex() >= 0,
                        DirectoryList->List(DirectoryList->ListIndex()), ProgramList->List(ProgramList->ListIndex()));
    if (check.Ok) return true;
    // The form may be destroyed while the refusal is shown, so the focus moves only if it still
    // exists. The result is false either way, and the callers then return without touching the
    // form.
    const QPointer<ProgListForm> self(this);
    Refuse(check.Message);
    if (self) FocusList(check.Focus);
    return false;
}

void ProgListForm::OkButton_Click()
{
    if (!CheckChoice()) return;
    // The names are read from the lists and handed over before Unload, while the lists are still
    // in use.
    HandToProgramScreen(sys::Trim(DirectoryList->List(DirectoryList->ListIndex())),
                        sys::Trim(ProgramList->List(ProgramList->ListIndex())));
    Unload();
}

void ProgListForm::ViewButton_Click()
{
    if (!CheckChoice()) return;
    View(DirectoryList->List(DirectoryList->ListIndex()), ProgramList->List(ProgramList->ListIndex()));
}

void ProgListForm::FocusIfShowing(QWidget* control)
{
    // A hidden or disabled control is passed over, so the focus stays where it was.
    if (control->isEnabled() && control->isVisible()) control->setFocus();
}

void ProgListForm::FocusList(ListFocus focus)
{
    FocusIfShowing(focus == ListFocus::Directories ? DirectoryList : ProgramList);
}

bool ProgListForm::ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers)
{
    // While the viewer is open the lists are not the target of P and D, and these keys go to the
    // base class like the others.
    if (!Viewing()) {
        if (keyCode == 'P') {
            FocusIfShowing(ProgramList);
            return true;
        }
        if (keyCode == 'D') {
            FocusIfShowing(DirectoryList);
            return true;
        }
    }
    return ProgramChoiceScreen::ScreenKeyDown(keyCode, modifiers);
}

} // namespace cordalis::files
