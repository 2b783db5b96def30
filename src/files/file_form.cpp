/*
 * Builds one window that serves five program operations and shows only the parts that the chosen
 * one needs. The constructor creates the controls once; on loading, LayOut takes the operation's
 * row from a table, sizes the window, shows the frames and fills the lists. From then on a new
 * source directory refills the program list and, for MOVE TO and COPY TO, the destination list. OK
 * gathers the state of the controls into a ProgramChoice for RunProgramOperation, which does the
 * work on the disk.
 */
#include "files/file_form.h"

#include <QEvent>
#include <QTimer>

#include "files/file_operations.h"
#include "files/base/program_lists.h"
#include "platform/qt/screen_fonts.h"
#include "plot/colour_scheme.h"
#include "system/paths.h"
#include "system/utility.h"

namespace cordalis::files {

using platform::Twips;

namespace {

constexpr int kWidth = 540;
constexpr int kTitleTwips = 405;

struct Layout {
    int top, height;         // twips
    const char* title;       // title panel and list caption
    bool multiple;           // FileList(2), else FileList(1)
    const char* fromCaption; // DirListLabel(1)
    bool nameBox;            // BoxFrame "AS"
    bool destination;        // DirListFrame(2) "TO"
    int buttonTop;           // twips, within the body
};

// The rows stand in the order of the operation numbers, which start at 1: operation 3 reads
// layouts[2], COPY PROGRAM. The operation must be from 1 to 5.
const Layout& LayoutOf(int16_t operation)
{
    static const Layout layouts[] = {
        {1200, 8070, "DELETE PROGRAM(S)", true, "FROM DIRECTORY", false, false, 6300},
        {800, 9270, "RENAME PROGRAM", false, "IN DIRECTORY", true, false, 7500},
        {800, 9270, "COPY PROGRAM", false, "IN DIRECTORY", true, false, 7500},
        {800, 9270, "MOVE PROGRAM(S)", true, "FROM DIRECTORY", false, true, 7500},
        {800, 9270, "COPY PROGRAM(S)", true, "FROM DIRECTORY", false, true, 7500},
    };
    return layouts[operation - 1];
}

} // namespace

FileForm::FileForm() : OperationScreen("FileForm", FileHandling().FileOperation)
{
    setFixedSize(kWidth, Twips(9270));
    move((1024 - kWidth) / 2, Twips(800));
    const int title = Twips(kTitleTwips);
    FilePanel = MakePanels("FilePanel", "PROGRAMS", QRect(0, 0, kWidth, title),
                           QRect(0, title, kWidth, height() - title));
    QWidget* body = FilePanel[1];
    QFont listFont = font();
    listFont.setFamily(platform::ArialFamily());
    listFont.setPointSize(12);

    ListFrame = MakeFrame(body, "ListFrame", 240, 4640, &ListLabel, "ListLabel", "FILE LIST");
    FileList1 = new ListBox(ListFrame);
    FileList1->setObjectName("FileList(1)");
    FileList2 = new MultiListBox(ListFrame);
    FileList2->setObjectName("FileList(2)");
    // Both lists fill the same rectangle and start hidden. LayOut shows one of them, and
    // FocusProgramList goes by which one that is.
    for (QWidget* list : {static_cast<QWidget*>(FileList1), static_cast<QWidget*>(FileList2)}) {
        list->setGeometry(8, 28, ListFrame->width() - 16, ListFrame->height() - 36);
        list->setFont(listFont);
        list->hide();
    }

    for (int i = 1; i <= 2; ++i) {
        const std::string n = "(" + std::to_string(i) + ")";
        DirListFrame[i] = MakeFrame(body, "DirListFrame" + n, i == 1 ? 5000 : 6200, 1100, &DirListLabel[i],
                                    "DirListLabel" + n, "DIRECTORY LIST");
        DirectoryList[i] = new DropDownList(DirListFrame[i]);
        DirectoryList[i]->setObjectName(QString::fromStdString("DirectoryList" + n));
        DirectoryList[i]->setFont(listFont);
        DirectoryList[i]->setGeometry(8, 28, DirListFrame[i]->width() - 16, 34);
    }

    // This frame takes the same place as the destination frame. That works because no row of the
    // layout table asks for both a name box and a destination.
    BoxFrame = MakeFrame(body, "BoxFrame", 6200, 1100, &BoxLabel, "BoxLabel", "FILE NAME");
    FileBox = MakeNameBox(BoxFrame, "FileBox");
    // Beyond the frame's visible width: it only catches the focus when the operator tabs
    // past the program list, which then opens the key pad for the new name.
    BoxTab = new platform::TextBox(BoxFrame);
    BoxTab->setObjectName("BoxTab");
    BoxTab->setGeometry(BoxFrame->width() + 20, 0, 4, 4);
    BoxTab->installEventFilter(this);

    MakeButtonFrame(body, 7500, 1200);

    connect(DirectoryList[1], &ComboBox::Click, this, [this] { DirectoryList1_Click(); });
    connect(FileList1, &ListBox::Click, this, [this] { FileList1_Click(); });
}

void FileForm::FormLoad()
{
    // While the flag is set DirectoryList1_Click returns at once, so a click raised while LayOut
    // fills the directory list cannot fill the program list a second time.
    FormLoading = true;
    OperationScreen::FormLoad();
    LayOut();
    FormLoading = false;
}

void FileForm::SetColours()
{
    OperationScreen::SetColours();
    // The focus catcher cannot be seen.
    plot::PaintControl(BoxTab, plot::ColourName::PanelBackground, plot::ColourName::PanelBackground);
}

void FileForm::LayOut()
{
    if (!TakeOperation(FileCopyTo)) return;
    const Layout& layout = LayoutOf(Operation());
    FitWindow(layout.height, layout.top);
    FilePanel[0]->SetCaption(layout.title);
    ListLabel->SetCaption(layout.title);
    DirListLabel[1]->SetCaption(layout.fromCaption);
    ListFrame->show();
    DirListFrame[1]->show();
    if (layout.nameBox) {
        BoxLabel->SetCaption("AS");
        BoxFrame->show();
    }
    if (layout.destination) {
        DirListLabel[2]->SetCaption("TO");
        DirListFrame[2]->show();
    }
    // The button frame keeps its distance from the bottom edge: 8070 - 6300 and 9270 - 7500 are
    // both 1770 twips. DELETE has neither a name box nor a destination, so its window is 1200
    // twips shorter and its buttons sit that much higher.
    ButtonFrame->move(ButtonFrame->x(), Twips(layout.buttonTop));

    const std::string& subDir = sys::Paths().DataSubDir;
    // The same list is needed in two roles, as a ListTarget to be filled and as a widget to be
    // shown. The casts give both arms of each choice a common type.
    ListTarget& programs = layout.multiple ? static_cast<ListTarget&>(*FileList2) : *FileList1;
    QWidget* shown = layout.multiple ? static_cast<QWidget*>(FileList2) : FileList1;
    FillProgramList(programs, subDir, "", SelectFirst);
    shown->show();
    shown->raise();
    FillDirectoryList(*DirectoryList[1], subDir, true, true, SelectKept);
    if (layout.destination) FillDirectoryList(*DirectoryList[2], subDir, true, false, SelectFirst);
}

void FileForm::Open()
{
    FocusProgramList();
}

void FileForm::FocusProgramList()
{
    // isVisibleTo() tells whether the list would show once the form does, so the test also holds
    // before the form itself is on the screen.
    if (FileList1->isVisibleTo(this)) FileList1->setFocus();
    else if (FileList2->isVisibleTo(this)) FileList2->setFocus();
}

void FileForm::DirectoryList1_Click()
{
    // Operation 0 means that the screen has not been laid out for an operation, so there is no
    // list to refill.
    if (FormLoading || Operation() == 0) return;
    const std::string entry = sys::Trim(DirectoryList[1]->Text());
    if (Operation() == FileRename || Operation() == FileCopyAs) {
        FillProgramList(*FileList1, entry, "", SelectFirst);
        return;
    }
    FillProgramList(*FileList2, entry, "", SelectFirst);
    // The destination never offers the source, and starts at its first entry.
    if (Operation() == FileMoveTo || Operation() == FileCopyTo)
        FillDirectoryList(*DirectoryList[2], entry, true, false, SelectFirst);
}

void FileForm::FileList1_Click()
{
    // The picked program's name becomes the starting text for the new name. With nothing selected
    // the index is negative and the box keeps its text.
    const int at = FileList1->ListIndex();
    if (at >= 0) FileBox->SetCaption(FileList1->List(at));
}

void FileForm::OkButton_Click()
{
    // The controls are read whatever the operation is, and the operation uses only the fields it
    // needs. Destination and Current stay unset when their list has no selection, which
    // RunProgramOperation reports to the operator where it matters.
    ProgramChoice choice;
    choice.Source = DirectoryList[1]->Text();
    if (DirectoryList[2]->ListIndex() >= 0) choice.Destination = DirectoryList[2]->Text();
    choice.Selected = FileList2->SelectedEntries();
    if (FileList1->ListIndex() >= 0) choice.Current = FileList1->List(FileList1->ListIndex());
    choice.NewName = FileBox->Caption();
    // The lambda refers to the local choice, so it has to run before this method returns.
    RunOk([&] { return RunProgramOperation(Operation(), choice); });
}

bool FileForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == BoxTab && event->type() == QEvent::FocusIn && BoxFrame->isVisibleTo(this)) {
        // After the focus change has settled: the key pad is modal.
        QTimer::singleShot(0, this, [this] {
            // The focus leaves BoxTab before the key pad opens, so that tabbing past the list
            // again brings a new FocusIn event and opens the key pad again.
            FocusProgramList();
            FileBox_Click();
        });
    }
    return OperationScreen::eventFilter(watched, event);
}

} // namespace cordalis::files
