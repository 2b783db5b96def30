/*
 * Serves three directory operations with one window, arranged from a table when it loads. The
 * operation picks a row of the table, which decides the captions, the frames shown and their
 * positions. Choosing a directory copies its name into the name box, and OK passes the selected
 * directory and the box's text to the operation that was laid out.
 */
#include "files/directory_form.h"


#include "files/file_operations.h"
#include "files/base/program_lists.h"
#include "platform/qt/screen_fonts.h"
#include "system/paths.h"

namespace cordalis::files {

using platform::Twips;

namespace {

constexpr int kWidthTwips = 7980;
constexpr int kTitleTwips = 405;
constexpr int kFrameTwips = 1140;

// A null caption does double duty: it also keeps the list or the name box from being shown.
struct Layout {
    const char* title;
    const char* listCaption;   // nullptr: no list
    const char* boxCaption;    // nullptr: no name box
    int boxTop, buttonTop, top, height;   // twips
};

const Layout& LayoutOf(int16_t operation)
{
    static const Layout layouts[] = {
        {"CREATE NEW DIRECTORY", nullptr, "DIRECTORY &NAME", 240, 1500, 2500, 3290},
        {"DELETE DIRECTORY", "DELETE DIRECTORY", nullptr, 0, 1500, 2500, 3290},
        {"RENAME DIRECTORY", "RENAME DIRECTORY", "&AS", 1500, 2800, 2310, 4590},
    };
    // Operations count from 1, so 1 takes the create row and 3 the rename row. There is no range
    // check here; a number outside 1 to 3 would read past the table.
    return layouts[operation - 1];
}

} // namespace

DirectoryForm::DirectoryForm() : OperationScreen("DirectoryForm", FileHandling().DirectoryOperation)
{
    const int width = Twips(kWidthTwips);
    setFixedSize(width, Twips(3290));
    move((1024 - width) / 2, Twips(2500));
    const int title = Twips(kTitleTwips);
    DirectoryPanel = MakePanels("DirectoryPanel", "DIRECTORY", QRect(0, 0, width, title),
                                QRect(0, title, width, height() - title));
    QWidget* body = DirectoryPanel[1];

    ListFrame = MakeFrame(body, "ListFrame", 240, kFrameTwips, &ListLabel, "ListLabel", "DIRECTORY");
    DirectoryList = new DropDownList(ListFrame);
    DirectoryList->setObjectName("DirectoryList");
    QFont textFont = font();
    textFont.setFamily(platform::ArialFamily());
    textFont.setPointSize(12);
    DirectoryList->setFont(textFont);
    DirectoryList->setGeometry(8, 28, ListFrame->width() - 16, 34);

    BoxFrame = MakeFrame(body, "BoxFrame", 240, kFrameTwips, &BoxLabel, "BoxLabel", "AS");
    DirectoryBox = MakeNameBox(BoxFrame, "DirectoryBox");

    MakeButtonFrame(body, 1500, 1200);

    connect(DirectoryList, &ComboBox::Click, this, [this] { DirectoryList_Click(); });
}

void DirectoryForm::FormLoad()
{
    // The base class loads first, and the layout then works on what it has set up.
    OperationScreen::FormLoad();
    LayOut();
}

void DirectoryForm::LayOut()
{
    // Without an operation to take, nothing is arranged and the list stays unfilled.
    if (!TakeOperation(DirectoryRename)) return;
    const Layout& layout = LayoutOf(Operation());
    FitWindow(layout.height, layout.top);
    DirectoryPanel[0]->SetCaption(layout.title);
    if (layout.listCaption) {
        ListLabel->SetCaption(layout.listCaption);
        ListFrame->show();
    }
    if (layout.boxCaption) {
        BoxLabel->SetCaption(layout.boxCaption);
        BoxFrame->move(BoxFrame->x(), Twips(layout.boxTop));
        BoxFrame->show();
    }
    ButtonFrame->move(ButtonFrame->x(), Twips(layout.buttonTop));
    // The directory named by DataSubDir is left out, so it cannot be picked for deleting or
    // renaming. Selecting the first entry raises the list's click, which also puts that name into
    // the name box.
    if (layout.listCaption) FillDirectoryList(*DirectoryList, sys::Paths().DataSubDir, false, false, SelectFirst);
}

void DirectoryForm::Open()
{
    // Asks whether the list would show within this form, which holds even while the form itself is
    // not yet on screen.
    if (DirectoryList->isVisibleTo(this)) DirectoryList->setFocus();
    else ExitButton->setFocus();
}

void DirectoryForm::DirectoryList_Click()
{
    // Gives a rename the old name to start from.
    DirectoryBox->SetCaption(DirectoryList->Text());
}

void DirectoryForm::OkButton_Click()
{
    DirectoryChoice choice;
    // With nothing selected, Selected keeps its initial value.
    if (DirectoryList->ListIndex() >= 0) choice.Selected = DirectoryList->Text();
    choice.NewName = DirectoryBox->Caption();
    // The choice is captured by reference, so the operation has to run before this handler
    // returns.
    RunOk([&] { return RunDirectoryOperation(Operation(), choice); });
}

bool DirectoryForm::ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers)
{
    // N and A are the underlined letters of the box's two captions. They and Tab count as handled
    // even when the box is hidden.
    if (keyCode == 'N' || keyCode == 'A' || keyCode == platform::KeyTab) {
        if (DirectoryBox->isVisibleTo(this)) DirectoryBox_Click();
        return true;
    }
    return OperationScreen::ScreenKeyDown(keyCode, modifiers);
}

} // namespace cordalis::files
