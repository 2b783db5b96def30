#include "files/directory_form.h"

#include <QEvent>
#include <QPointer>

#include "files/file_handle_form.h"
#include "files/file_operations.h"
#include "files/program_lists.h"
#include "screens/keyboard_form.h"
#include "screens/pad_editing.h"
#include "screens/warning_form.h"
#include "system/paths.h"
#include "system/utility.h"

namespace cordalis::files {

using platform::CommandButton;
using platform::Twips;

namespace {

constexpr int kWidthTwips = 7980;
constexpr int kTitleTwips = 405;
constexpr int kFrameTwips = 1140;
constexpr int kButtonFrameTwips = 1200;

struct Layout {
    const char* title;
    const char* listCaption;   // nullptr: no list
    const char* boxCaption;    // nullptr: no name box
    int boxTop, buttonTop, top, height;   // twips
};

const Layout* LayoutOf(int16_t operation)
{
    static const Layout layouts[] = {
        {"CREATE NEW DIRECTORY", nullptr, "DIRECTORY &NAME", 240, 1500, 2500, 3290},
        {"DELETE DIRECTORY", "DELETE DIRECTORY", nullptr, 0, 1500, 2500, 3290},
        {"RENAME DIRECTORY", "RENAME DIRECTORY", "&AS", 1500, 2800, 2310, 4590},
    };
    return operation >= DirectoryCreate && operation <= DirectoryRename ? &layouts[operation - 1] : nullptr;
}

} // namespace

DirectoryForm::DirectoryForm() : Screen("DirectoryForm")
{
    const int width = Twips(kWidthTwips);
    setFixedSize(width, Twips(3290));
    move((1024 - width) / 2, Twips(2500));
    const int title = Twips(kTitleTwips);
    DirectoryPanel = MakePanels("DirectoryPanel", "DIRECTORY", QRect(0, 0, width, title),
                                QRect(0, title, width, height() - title));
    QWidget* body = DirectoryPanel[1];
    QFont textFont = font();
    textFont.setFamily("Arial");
    textFont.setPointSize(12);

    const auto frame = [&](const char* name, int topTwips, int heightTwips) {
        auto* f = new platform::Frame3D(body);
        f->setObjectName(name);
        f->setGeometry(10, Twips(topTwips), width - 20, Twips(heightTwips));
        return f;
    };
    const auto label = [](QWidget* parent, const char* name, const char* caption) {
        auto* l = new platform::Label(parent, caption);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        l->setGeometry(8, 4, parent->width() - 16, 20);
        return l;
    };

    ListFrame = frame("ListFrame", 240, kFrameTwips);
    ListFrame->hide();
    ListLabel = label(ListFrame, "ListLabel", "DIRECTORY");
    DirectoryList = new DropDownList(ListFrame);
    DirectoryList->setObjectName("DirectoryList");
    DirectoryList->setFont(textFont);
    DirectoryList->setGeometry(8, 28, ListFrame->width() - 16, 34);

    BoxFrame = frame("BoxFrame", 240, kFrameTwips);
    BoxFrame->hide();
    BoxLabel = label(BoxFrame, "BoxLabel", "AS");
    DirectoryBox = new platform::Readout(BoxFrame);
    DirectoryBox->setObjectName("DirectoryBox");
    DirectoryBox->setFont(textFont);
    DirectoryBox->setFrameStyle(QFrame::Box | QFrame::Plain);
    DirectoryBox->setGeometry(8, 28, BoxFrame->width() - 16, 34);
    DirectoryBox->installEventFilter(this);

    ButtonFrame = frame("ButtonFrame", 1500, kButtonFrameTwips);
    OkButton = MakeButton(ButtonFrame, "OkButton", "&OK", QRect(12, 10, 130, ButtonFrame->height() - 20));
    ExitButton = MakeButton(ButtonFrame, "ExitButton", "&CANCEL",
                            QRect(ButtonFrame->width() - 142, 10, 130, ButtonFrame->height() - 20));
    SetDefaultButton(OkButton);
    SetCancelButton(ExitButton);

    connect(OkButton, &CommandButton::clicked, this, [this] { OkButton_Click(); });
    connect(ExitButton, &CommandButton::clicked, this, [this] { ExitButton_Click(); });
    connect(DirectoryList, &ComboBox::Click, this, [this] { DirectoryList_Click(); });
}

void DirectoryForm::FormLoad()
{
    Screen::FormLoad();
    LayOut();
}

void DirectoryForm::LayOut()
{
    operation_ = FileHandling().DirectoryOperation;
    const Layout* layout = LayoutOf(operation_);
    if (!layout) {
        operation_ = 0;
        return;
    }
    const int width = Twips(kWidthTwips);
    setFixedSize(width, Twips(layout->height));
    move(x(), Twips(layout->top));
    DirectoryPanel[1]->setGeometry(0, Twips(kTitleTwips), width, Twips(layout->height - kTitleTwips));
    DirectoryPanel[0]->SetCaption(layout->title);
    if (layout->listCaption) {
        ListLabel->SetCaption(layout->listCaption);
        ListFrame->show();
    }
    if (layout->boxCaption) {
        BoxLabel->SetCaption(layout->boxCaption);
        BoxFrame->move(BoxFrame->x(), Twips(layout->boxTop));
        BoxFrame->show();
    }
    ButtonFrame->move(ButtonFrame->x(), Twips(layout->buttonTop));
    if (layout->listCaption) FillDirectoryList(*DirectoryList, sys::Paths().DataSubDir, false, false, SelectFirst);
}

void DirectoryForm::Open()
{
    if (DirectoryList->isVisibleTo(this)) DirectoryList->setFocus();
    else ExitButton->setFocus();
}

void DirectoryForm::Closing()
{
    FileHandling().DirectoryOperation = 0;
    ReturnToFileHandleMenu();
}

void DirectoryForm::DirectoryList_Click()
{
    DirectoryBox->SetCaption(DirectoryList->Text());
}

void DirectoryForm::DirectoryBox_Click()
{
    screens::PadState& pad = screens::Pad();
    pad.AskMode = sys::KeyModeName;
    const QPointer<DirectoryForm> self(this);
    const std::string text = screens::AskText(DirectoryBox->Caption(), pad.AskMode);
    if (self) DirectoryBox->SetCaption(text);
}

void DirectoryForm::OkButton_Click()
{
    DirectoryChoice choice;
    if (DirectoryList->ListIndex() >= 0) choice.Selected = DirectoryList->Text();
    choice.NewName = DirectoryBox->Caption();
    const QPointer<DirectoryForm> self(this);
    const AfterOk after = RunDirectoryOperation(operation_, choice);
    screens::Warning().WarningAnswer = FileHandling().LastAnswer;
    if (self && after == AfterOk::Close) Unload();
}

void DirectoryForm::ExitButton_Click()
{
    Unload();
}

bool DirectoryForm::ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers)
{
    switch (keyCode) {
    case 'O': OkButton_Click(); return true;
    case 'C': ExitButton_Click(); return true;
    case 'N':
    case 'A':
    case platform::KeyTab:
        if (DirectoryBox->isVisibleTo(this)) DirectoryBox_Click();
        return true;
    default: return false;
    }
}

bool DirectoryForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DirectoryBox && event->type() == QEvent::MouseButtonRelease) {
        DirectoryBox_Click();
        return true;
    }
    return Screen::eventFilter(watched, event);
}

} // namespace cordalis::files
