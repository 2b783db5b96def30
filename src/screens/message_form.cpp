/*
 * Shows the message lines and a help file in the same area of the screen, one at a time. The
 * selected line is a number in the shared sys::MachineMessages state, changed here by clicks and
 * arrow keys and reset with the poll's markers when the screen opens. HELP looks up the file for
 * that number, fills the list box with its lines and swaps the two views; the visibility of the
 * help box is what tells the other methods which view is active.
 */
#include "screens/message_form.h"

#include <QListWidget>
#include <QScrollBar>

#include <algorithm>

#include "platform/file_system.h"
#include "platform/qt/screen_fonts.h"
#include "platform/text_file.h"
#include "plot/colour_scheme.h"
#include "screens/screen_conventions.h"
#include "screens/screen_registry.h"
#include "system/machine_messages.h"
#include "system/utility.h"

namespace cordalis::screens {

using platform::CommandButton;

namespace {

constexpr int kWidth = 760;
constexpr int kHeight = 560;
constexpr int kTitleHeight = 36;
constexpr int kLineHeight = 23;
constexpr int kBoxTop = 12;
// Eighteen rows of 23 pixels and a 2-pixel margin above and below give 418. The 18 here and the 19
// elements of Message have to follow sys::MessageLineCount, which the constructor's loop runs to.
constexpr int kBoxHeight = 18 * kLineHeight + 4;

} // namespace

MessageForm::MessageForm() : Screen("MessageForm")
{
    setFixedSize(kWidth, kHeight);
    move((1024 - kWidth) / 2, 80);
    MessagePanel = MakePanels("MessagePanel", "MESSAGES", QRect(0, 0, kWidth, kTitleHeight),
                              QRect(0, kTitleHeight, kWidth, kHeight - kTitleHeight));
    QWidget* body = MessagePanel[1];

    MessageBox = new QWidget(body);
    MessageBox->setObjectName("MessageBox");
    MessageBox->setAutoFillBackground(true);
    MessageBox->setGeometry(12, kBoxTop, kWidth - 24, kBoxHeight);
    QFont lines = font();
    lines.setFamily(platform::CourierNewFamily());
    lines.setStyleHint(QFont::Monospace);
    lines.setPointSize(10);
    for (int i = 1; i <= sys::MessageLineCount; ++i) {
        auto* line = new platform::TextBox(MessageBox);
        line->setObjectName(QString("Message(%1)").arg(i));
        line->SetLocked(true);
        line->setFrame(false);
        line->setFont(lines);
        line->setGeometry(2, 2 + (i - 1) * kLineHeight, kWidth - 28, kLineHeight);
        line->SetText(std::string(80, ' '));
        const auto index = static_cast<int16_t>(i);
        // HelpButton is still null while the lines are made. The handler reads the member when it
        // runs, not now, so the button may be created further down.
        HandFocusOn(line, nullptr, [this, index] {
            sys::MachineMessages().MessageSelection = index;
            if (HelpButton->isVisible()) HelpButton->setFocus();
        });
        Message[static_cast<size_t>(i)] = line;
    }

    HelpBox = new QListWidget(body);
    HelpBox->setObjectName("HelpBox");
    QFont help = lines;
    help.setPointSize(9);
    HelpBox->setFont(help);
    HelpBox->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    HelpBox->setUniformItemSizes(true);
    // Exactly HelpBoxLines rows high, so that the rows the operator sees are those the
    // scrolling keys count with.
    HelpBox->addItem(QStringLiteral(" "));
    // The blank item exists to be measured: without a row the size hint is -1.
    const int rowHeight = HelpBox->sizeHintForRow(0);
    HelpBox->clear();
    QRect helpArea = MessageBox->geometry();
    // With rows of 14 pixels and a frame of 1 this gives 28 * 14 + 2 = 394. The height of the
    // message area, 418, is the ceiling, which keeps the box clear of the buttons below.
    helpArea.setHeight(std::min(helpArea.height(), HelpBoxLines * rowHeight + 2 * HelpBox->frameWidth()));
    HelpBox->setGeometry(helpArea);
    HelpBox->hide();
    HandFocusOn(HelpBox, nullptr, [this] {
        HelpBox->clearSelection();
        if (HelpButton->isVisible()) HelpButton->setFocus();
    });

    const int top = kBoxTop + kBoxHeight + 24;
    HelpButton = MakeButton(body, "HelpButton", "&HELP", QRect(12, top, 180, 50));
    ClearButton = MakeButton(body, "ClearButton", "&ACKNOWLEDGE", QRect(210, top, 220, 50));
    ExitButton = MakeButton(body, "ExitButton", "E&XIT", QRect(kWidth - 192, top, 180, 50));
    connect(HelpButton, &CommandButton::clicked, this, [this] { HelpButton_Click(); });
    connect(ClearButton, &CommandButton::clicked, this, [this] { ClearButton_Click(); });
    connect(ExitButton, &CommandButton::clicked, this, [this] { Unload(); });
}

bool MessageForm::HelpShowing() const { return HelpBox->isVisible(); }

int MessageForm::HelpTopLine() const { return HelpBox->verticalScrollBar()->value(); }

int MessageForm::HelpLineCount() const { return HelpBox->count(); }

void MessageForm::SetHelpTopLine(int line)
{
    // The last useful top line still fills the box: 100 help lines give 72, and 20 lines give 0.
    // Callers may pass any number, since it is clamped here. The scroll bar counts in rows because
    // the box scrolls per item.
    const int last = std::max(0, HelpBox->count() - HelpBoxLines);
    HelpBox->verticalScrollBar()->setValue(std::clamp(line, 0, last));
}

void MessageForm::SetColours()
{
    Screen::SetColours();
    plot::PaintBack(MessageBox, plot::ColourName::TextBackground);
}

void MessageForm::Open()
{
    ShowListView();
    sys::MachineMessagesState& m = sys::MachineMessages();
    // Lines count from 1, so 0 means that none is selected; HELP pressed in that state beeps and
    // shows an empty box.
    m.MessageSelection = 0;
    // The next poll tick rebuilds the list from scratch.
    m.LastIoMessage = -1;
    m.LastLogicBits = -1;
    m.ShownMessageSelection = -1;
    HelpButton->setFocus();
}

void MessageForm::ShowListView()
{
    MessageBox->show();
    HelpBox->hide();
    HelpBox->clear();
    HelpButton->SetCaption("&HELP");
    // HelpButton_Click makes HELP the cancel button as well, so Escape has to be given back to
    // EXIT here.
    SetDefaultButton(HelpButton);
    SetCancelButton(ExitButton);
}

void MessageForm::Closing()
{
    ShowListView();
}

void MessageForm::HelpButton_Click()
{
    if (HelpShowing()) {
        ShowListView();
    } else {
        HelpBox->clear();
        const sys::MachineMessagesState& m = sys::MachineMessages();
        const int16_t selection = m.MessageSelection;
        // The range is tested before the array is indexed. No selection, or one beyond the table,
        // becomes an empty path and is handled below like a file that does not exist.
        const std::string path = selection >= 1 && selection < sys::MessageHelpCount
                                     ? m.MessageHelpFiles[static_cast<size_t>(selection)]
                                     : std::string();
        bool shown = false;
        if (!path.empty() && platform::FileExists(path)) {
            sys::RecordLastFile(path);
            if (auto text = platform::ReadTextLines(path)) {
                for (const std::string& line : *text) HelpBox->addItem(platform::ToQString(line));
                shown = true;
            }
        }
        // A missing or unreadable file gives a beep, but the view still changes, with an empty
        // box, and the same button leads back.
        if (!shown) Beep();
        HelpBox->clearSelection();
        HelpBox->show();
        MessageBox->hide();
        HelpButton->SetCaption("&MESSAGES");
        // Enter and Escape both go back to the list.
        SetDefaultButton(HelpButton);
        SetCancelButton(HelpButton);
        SetHelpTopLine(0);
    }
    HelpButton->setFocus();
}

void MessageForm::ClearButton_Click()
{
    sys::MachineMessagesState& m = sys::MachineMessages();
    // The result of the deletion is ignored, so the notice is dropped even if the log stays on the
    // disk. The message lines and the selection are left alone.
    if (!m.ReceiveLogPath.empty() && platform::FileExists(m.ReceiveLogPath))
        (void)platform::DeleteFile(m.ReceiveLogPath);
    m.ProgramsReceived = false;
    if (HelpButton->isVisible()) HelpButton->setFocus();
}

bool MessageForm::ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers)
{
    const bool help = HelpShowing();
    sys::MachineMessagesState& m = sys::MachineMessages();
    switch (keyCode) {
    case platform::KeyUp:
        if (help) SetHelpTopLine(HelpTopLine() - 1);
        else if (m.MessageSelection > 1) --m.MessageSelection;
        return true;
    case platform::KeyDown:
        if (help) {
            SetHelpTopLine(HelpTopLine() + 1);
        } else {
            int16_t listed = 0;
            for (int16_t i = 1; i <= sys::MessageLineCount; ++i)
                if (!m.MessageHelpFiles[static_cast<size_t>(i)].empty()) listed = i;
            if (m.MessageSelection < listed) ++m.MessageSelection;
        }
        return true;
    case platform::KeyPageUp:
        // A page is one row less than the box, 27 of 28, so the old top line stays in view as the
        // bottom one. In the message list the paging keys do nothing but still count as handled.
        if (help) SetHelpTopLine(HelpTopLine() - (HelpBoxLines - 1));
        return true;
    case platform::KeyPageDown:
        if (help) SetHelpTopLine(HelpTopLine() + (HelpBoxLines - 1));
        return true;
    case platform::KeyHome:
        if (help) SetHelpTopLine(0);
        return true;
    case platform::KeyEnd:
        // The count lies past the last valid top line; SetHelpTopLine brings it back to the end.
        if (help) SetHelpTopLine(HelpLineCount());
        return true;
    case 'H':
    case 'M':
    case 'B':
        HelpButton->click();
        return true;
    case 'A':
        if (ClearButton->isEnabled() && ClearButton->isVisible()) ClearButton->click();
        return true;
    case 'X':
        ExitButton->click();
        return true;
    default:
        return false;   // Enter and Escape go on to the default and cancel buttons
    }
}

void RegisterMessageScreen()
{
    RegisterScreen("MessageForm", [] { return new MessageForm; });
}

} // namespace cordalis::screens
