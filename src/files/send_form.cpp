/*
 * Shows two views in one window: a list view in which programs are picked and a smaller send view
 * that follows the transfer. OkButton_Click turns the picked names into file paths and starts
 * SComm; from then on the sender's signals drive the label and the bar, while FORCE and ABORT
 * merely pass the press on to it. Its Finished signal unloads the screen. FormLoad closes the
 * receive port and Closing reopens it, so the two must stay paired.
 */
#include "files/send_form.h"

#include <QCloseEvent>

#include "files/file_handle_form.h"
#include "files/base/program_lists.h"
#include "files/program_receive.h"
#include "files/receive_port.h"
#include "platform/qt/screen_fonts.h"
#include "plot/colour_scheme.h"
#include "screens/screen_registry.h"
#include "system/comms_settings.h"
#include "system/paths.h"
#include "system/screen_services.h"
#include "system/utility.h"

namespace cordalis::files {

using platform::CommandButton;
using platform::Twips;

namespace {

constexpr int kWidth = 480;
constexpr int kTitleTwips = 405;
// Both view heights include the title: 8070 = 405 + 7665 and 3480 = 405 + 3075. The body heights
// 7665 and 3075 are written out again further down, so a change here must be made there too.
constexpr int kListTopTwips = 1200, kListHeightTwips = 8070;
constexpr int kSendTopTwips = 2500, kSendHeightTwips = 3480;
constexpr int kButtonWidth = 132, kButtonHeight = 56;

platform::Label* MakeLabel(QWidget* parent, const char* name, const std::string& caption, const QRect& rect)
{
    auto* label = new platform::Label(parent, caption);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(rect);
    return label;
}

} // namespace

void RegisterSendScreen()
{
    screens::RegisterScreen("SendForm", [] { return new SendForm; });
}

SendForm::SendForm() : Screen("SendForm")
{
    const int title = Twips(kTitleTwips);
    setFixedSize(kWidth, Twips(kListHeightTwips));
    // Centres the window on a screen 1024 wide: (1024 - 480) / 2 = 272.
    move((1024 - kWidth) / 2, Twips(kListTopTwips));
    SendPanel = MakePanels("SendPanel", "RS232 COMMS - SEND PROGRAM", QRect(0, 0, kWidth, title),
                           QRect(0, title, kWidth, Twips(kListHeightTwips) - title));
    QWidget* body = SendPanel[1];
    QFont listFont = font();
    listFont.setFamily(platform::ArialFamily());
    listFont.setPointSize(12);

    const int inner = kWidth - 24;
    ListFrame = new platform::Frame3D(body);
    ListFrame->setObjectName("ListFrame");
    ListFrame->setGeometry(12, 8, inner, Twips(7665) - 16);
    FileLabel = MakeLabel(ListFrame, "FileLabel", "SEND PROGRAM(S)", QRect(8, 8, inner - 16, 24));
    // The list view is laid out from the bottom up: the buttons end 12 above the frame's edge, the
    // directory caption starts 84 above them, and the program list takes what is left, ending 8
    // above that caption.
    const int buttonsTop = ListFrame->height() - kButtonHeight - 12;
    const int directoryTop = buttonsTop - 84;
    FileList = new MultiListBox(ListFrame);
    FileList->setObjectName("FileList");
    FileList->setFont(listFont);
    FileList->setGeometry(8, 36, inner - 16, directoryTop - 44);
    DirectoryLabel = MakeLabel(ListFrame, "DirectoryLabel", "FROM DIRECTORY", QRect(8, directoryTop, inner - 16, 24));
    DirectoryList = new DropDownList(ListFrame);
    DirectoryList->setObjectName("DirectoryList");
    DirectoryList->setFont(listFont);
    DirectoryList->setGeometry(8, directoryTop + 28, inner - 16, 34);
    OkButton = MakeButton(ListFrame, "OkButton", "&OK", QRect(8, buttonsTop, kButtonWidth, kButtonHeight));
    ExitButton = MakeButton(ListFrame, "ExitButton", "&CANCEL",
                            QRect(inner - 8 - kButtonWidth, buttonsTop, kButtonWidth, kButtonHeight));

    // SendFrame starts at the same spot as ListFrame and is hidden at first; ShowListView and
    // ShowSendView swap the two.
    SendFrame = new platform::Frame3D(body);
    SendFrame->setObjectName("SendFrame");
    SendFrame->setGeometry(12, 8, inner, Twips(3075) - 16);
    SendLabel = MakeLabel(SendFrame, "SendLabel", "FILE NAME", QRect(8, 8, inner - 16, 76));
    FloodBar = new QProgressBar(SendFrame);
    FloodBar->setObjectName("FloodBar");
    FloodBar->setTextVisible(false);
    FloodBar->setGeometry(8, 92, inner - 16, 24);
    const int sendButtonsTop = SendFrame->height() - kButtonHeight - 12;
    ForceButton = MakeButton(SendFrame, "ForceButton", "&FORCE", QRect(8, sendButtonsTop, kButtonWidth, kButtonHeight));
    AbortButton = MakeButton(SendFrame, "AbortButton", "&ABORT",
                             QRect(inner - 8 - kButtonWidth, sendButtonsTop, kButtonWidth, kButtonHeight));
    SendFrame->hide();

    connect(OkButton, &CommandButton::clicked, this, [this] { OkButton_Click(); });
    connect(ExitButton, &CommandButton::clicked, this, [this] { ExitButton_Click(); });
    connect(ForceButton, &CommandButton::clicked, this, [this] { ForceButton_Click(); });
    connect(AbortButton, &CommandButton::clicked, this, [this] { AbortButton_Click(); });
    connect(DirectoryList, &ComboBox::Click, this, [this] { DirectoryList_Click(); });

    // A waiting program shows its name, its character count and FORCE. The bar gets its range but
    // stays hidden until Sending; the label must be shown again here because ProgramDone hides it.
    connect(&SComm, &ProgramSender::Waiting, this, [this](const QString& name, qint64 count) {
        SendLabel->setText(name + "\n\n" + QString::fromLatin1(sys::LongToText(static_cast<int32_t>(count)).c_str()) +
                           "\nCharacters");
        SendLabel->show();
        FloodBar->setRange(0, ProgressMaximum(count));
        FloodBar->setValue(0);
        FloodBar->hide();
        ForceButton->show();
        SetDefaultButton(ForceButton);
        SetCancelButton(AbortButton);
        ForceButton->setFocus();
    });
    connect(&SComm, &ProgramSender::Sending, this, [this](const QString& name, int maximum) {
        SendLabel->setText(name);
        ForceButton->hide();
        FloodBar->setRange(0, maximum);
        FloodBar->show();
        // FORCE, which took the focus while the program waited, is now hidden, so the focus moves
        // to ABORT.
        AbortButton->setFocus();
    });
    connect(&SComm, &ProgramSender::Progress, FloodBar, &QProgressBar::setValue);
    // Empties the view after a program, so its name and bar do not stand there until the next one
    // reports.
    connect(&SComm, &ProgramSender::ProgramDone, this, [this] {
        SendLabel->clear();
        SendLabel->hide();
        FloodBar->hide();
        FloodBar->setValue(0);
    });
    // A failure only shows its text; unloading is left to Finished.
    connect(&SComm, &ProgramSender::Failed, this, [](const QString& text) {
        sys::MessageBox().ShowWarning("\n\nProgram Not Sent !\n\n" + text.toLatin1().toStdString(), sys::ButtonsOk,
                                      sys::IconWarning);
    });
    connect(&SComm, &ProgramSender::Finished, this, [this] { Unload(); });
}

void SendForm::FormLoad()
{
    // The transfer port is one line: nothing is received while programs may be sent, and a
    // reception in progress is cut off.
    CloseReceivePort();
    CloseReceiveFile();
    Screen::FormLoad();
    const std::string& subDir = sys::Paths().DataSubDir;
    // Filling the directory list may raise its Click; the flag makes DirectoryList_Click ignore
    // it, or the program list could be filled a second time.
    ProgramLists().FillingLists = true;
    FillProgramList(*FileList, subDir, "", SelectFirst);
    FillDirectoryList(*DirectoryList, subDir, true, true, SelectKept);
    ProgramLists().FillingLists = false;
    ShowListView();
}

void SendForm::SetColours()
{
    Screen::SetColours();
    plot::PaintControl(FileList, plot::ColourName::TextBackground, plot::ColourName::Text);
    plot::PaintControl(DirectoryList, plot::ColourName::TextBackground, plot::ColourName::Text);
    for (QWidget* frame : {static_cast<QWidget*>(ListFrame), static_cast<QWidget*>(SendFrame)})
        plot::PaintControl(frame, plot::ColourName::PanelBackground, plot::ColourName::PanelText);
    for (QWidget* label : {static_cast<QWidget*>(FileLabel), static_cast<QWidget*>(DirectoryLabel)})
        plot::PaintControl(label, plot::ColourName::NotSet, plot::ColourName::PanelText);
    for (QWidget* button : {OkButton, ExitButton, ForceButton, AbortButton})
        plot::PaintControl(button, plot::ColourName::GeneralButtons, plot::ColourName::GeneralButtonText);
}

void SendForm::Open()
{
    FileList->setFocus();
}

void SendForm::ShowListView()
{
    // The window size is fixed, so each view sets it anew; x() is kept and only the top edge
    // moves.
    setFixedSize(kWidth, Twips(kListHeightTwips));
    move(x(), Twips(kListTopTwips));
    SendPanel[1]->setFixedHeight(Twips(7665));
    SendFrame->hide();
    ListFrame->show();
    SetDefaultButton(OkButton);
    SetCancelButton(ExitButton);
}

void SendForm::ShowSendView()
{
    setFixedSize(kWidth, Twips(kSendHeightTwips));
    move(x(), Twips(kSendTopTwips));
    SendPanel[1]->setFixedHeight(Twips(3075));
    SendLabel->clear();
    ListFrame->hide();
    SendFrame->show();
    SetDefaultButton(ForceButton);
    SetCancelButton(AbortButton);
}

void SendForm::DirectoryList_Click()
{
    if (ProgramLists().FillingLists) return;
    FillProgramList(*FileList, sys::Trim(DirectoryList->Text()), "", SelectFirst);
}

void SendForm::OkButton_Click()
{
    const std::vector<std::string> selected = FileList->SelectedEntries();
    if (selected.empty()) {
        (void)sys::MessageBox().ShowWarning("\n\nNo Programs Selected !", sys::ButtonsOk,
                                                                     sys::IconWarning);
        return;
    }
    // The view is switched before Start: ShowSendView clears the label, which would wipe out the
    // name if the sender reported Waiting from within Start.
    ShowSendView();
    const std::string directory = sys::Trim(DirectoryList->Text());
    std::vector<SendItem> items;
    // For example, the entry "PLATE " becomes the name "PLATE", and its path is the directory's
    // prefix followed by "PLATE.prg".
    for (const std::string& entry : selected) {
        const std::string name = sys::Trim(entry);
        items.push_back({name, sys::DirectoryPrefix(directory) + name + ".prg"});
    }
    SComm.Start(std::move(items));
}

void SendForm::ExitButton_Click()
{
    Unload();
}

void SendForm::ForceButton_Click()
{
    // Nothing changes on the screen here; FORCE disappears when the sender reports Sending.
    SComm.Force();
}

void SendForm::AbortButton_Click()
{
    // The screen is not unloaded here; that waits for the sender's Finished.
    SComm.Abort();
}

void SendForm::closeEvent(QCloseEvent* event)
{
    // An ignored close event leaves the window open, so closing it in the middle of a transfer
    // does not take away the sender, which is a member of this screen.
    if (SComm.Busy()) {
        event->ignore();
        return;
    }
    Screen::closeEvent(event);
}

void SendForm::Closing()
{
    // Gives back the line that FormLoad took, before the menu is called up again.
    ReopenReceivePort();
    ReturnToFileHandleMenu();
}

} // namespace cordalis::files
