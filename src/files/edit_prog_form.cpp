/*
 * Edits a program as a list of lines, working on a copy in memory until OK writes it to the file.
 * That copy, with its selected line and top row, is the master, and the list box only displays it.
 * Each button therefore reads the list's position back first, changes the copy, and then shows the
 * result. The file's path and title come from the program handover, and the path is used again
 * when saving. Opening locks the other forms, and closing releases them and returns to the program
 * screen.
 */
#include "files/edit_prog_form.h"

#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include "files/program_form.h"
#include "files/base/program_handover.h"
#include "screens/keyboard_form.h"
#include "screens/pad_editing.h"
#include "screens/screen_conventions.h"
#include "screens/screen_registry.h"
#include "system/screen_services.h"
#include "system/utility.h"

namespace cordalis::files {

using platform::CommandButton;
using platform::Twips;

namespace {

// The pixel sizes are the twips divided by 15: 11895 / 15 = 793.
constexpr int kWidth = 793;         // 11895 twips
constexpr int kTitleHeight = 27;    // 405 twips
constexpr int kBodyHeight = 639;    // 9585 twips
constexpr int kRowHeight = 22;
constexpr int kMargin = 12;

// Every row of the list the same height, so that the list shows exactly its rows.
class FixedRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The text keeps its own width; only the height is replaced. The constructor sizes the list
    // from the same kRowHeight, so the two must stay in step.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
    }
};

// A caption shows "&" as the underline of the next letter: a title's own "&" is doubled.
std::string LiteralCaption(const std::string& text)
{
    // "A&B" becomes "A&&B", which the label shows as "A&B".
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

} // namespace

EditProgForm::EditProgForm() : Screen("EditProgForm")
{
    setFixedSize(kWidth, kTitleHeight + kBodyHeight);
    // Centred on a screen of 1024 by 768: the window of 793 by 666 pixels goes to 115, 51.
    move((1024 - kWidth) / 2, (768 - kTitleHeight - kBodyHeight) / 2);
    EditProgPanel = MakePanels("EditProgPanel", "PROGRAM EDIT", QRect(0, 0, kWidth, kTitleHeight),
                               QRect(0, kTitleHeight, kWidth, kBodyHeight));
    QWidget* body = EditProgPanel[1];

    ProgList = new ListBox(body);
    ProgList->setObjectName("ProgList");
    ProgList->setItemDelegate(new FixedRows(ProgList));
    // Lets Qt measure one row and use it for all, which holds because the delegate gives every row
    // the same height.
    ProgList->setUniformItemSizes(true);
    ProgList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    ProgList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ProgList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The frame takes room on both edges; without adding it the last row would be cut off.
    const int frame = 2 * ProgList->frameWidth();
    ProgList->setGeometry(kMargin, kMargin, kWidth - 2 * kMargin,
                          LineEditing::kVisibleRows * kRowHeight + frame);
    connect(ProgList, &QListWidget::itemDoubleClicked, this, [this] { EditButton_Click(2); });

    // Qt's bottom() is the last pixel row inside the list, so 14 more leaves 13 pixels free.
    const int rowTop = ProgList->geometry().bottom() + 14;
    constexpr int gap = 8, buttonHeight = 58;
    // Seven buttons and six gaps fill the width between the margins: (793 - 24 - 48) / 7 = 103
    // pixels each.
    const int buttonWidth = (kWidth - 2 * kMargin - 6 * gap) / 7;
    const char* editCaptions[] = {"", "&INSERT LINE", "  &EDIT    LINE", "&DELETE LINE"};
    const char* pageCaptions[] = {"", "&HOME", "  PAGE   &UP", "PAGE DO&WN", "E&ND"};
    for (int i = 1; i <= 7; ++i) {
        const QRect at(kMargin + (i - 1) * (buttonWidth + gap), rowTop, buttonWidth, buttonHeight);
        if (i <= 3) {
            EditButton[static_cast<size_t>(i)] =
                MakeButton(body, "EditButton(" + std::to_string(i) + ")", editCaptions[i], at);
            connect(EditButton[static_cast<size_t>(i)], &CommandButton::clicked, this, [this, i] { EditButton_Click(i); });
        } else {
            // Buttons 4 to 7 of the row are page buttons 1 to 4, so the fourth is HOME. Element 0
            // of both arrays stays unused.
            const int p = i - 3;
            PageButton[static_cast<size_t>(p)] =
                MakeButton(body, "PageButton(" + std::to_string(p) + ")", pageCaptions[p], at);
            connect(PageButton[static_cast<size_t>(p)], &CommandButton::clicked, this, [this, p] {
                PageButton_Click(p);
                FocusList();   // the list takes the focus back from the button the mouse released
            });
        }
    }

    const int bottomTop = rowTop + buttonHeight + 12;
    constexpr int wideButton = 180;
    OkButton = MakeButton(body, "OkButton", "&OK", QRect(kMargin, bottomTop, wideButton, buttonHeight));
    ExitButton = MakeButton(body, "ExitButton", "&CANCEL",
                            QRect(kWidth - kMargin - wideButton, bottomTop, wideButton, buttonHeight));
    ProgLabel = new platform::Label(body, "Program Name");
    ProgLabel->setObjectName("ProgLabel");
    ProgLabel->setAlignment(Qt::AlignCenter);
    ProgLabel->setGeometry(kMargin + wideButton + gap, bottomTop, kWidth - 2 * (kMargin + wideButton + gap),
                           buttonHeight);
    connect(OkButton, &CommandButton::clicked, this, [this] { OkButton_Click(); });
    connect(ExitButton, &CommandButton::clicked, this, [this] { Unload(); });
}

void EditProgForm::Open()
{
    // Has to be matched by the release in Closing, which serves OK and CANCEL alike.
    screens::LockForms(true, "EditProgForm");
    const ProgramHandoverState& handover = Handover();
    ProgLabel->SetCaption(LiteralCaption(handover.EditTitle));
    sys::RecordLastFile(handover.EditPath);
    // Holds a text only when the file could not be read in full; the lines are shown in either
    // case.
    const std::optional<std::string> unreadable = editing_.Load(handover.EditPath);
    ShowLines(true);
    FocusList();
    if (unreadable) {
        // Told once the screen stands open; OK will refuse to write over what it could not show.
        QTimer::singleShot(0, this, [text = NotReadText(*unreadable)] {
            // The text was copied into the timer's function, as the local result is gone by the
            // time it runs. With the form as its context, the call is dropped if the form is
            // destroyed first.
            sys::MessageBox().ShowWarning(text, sys::ButtonsOk, sys::IconWarning);
        });
    }
}

void EditProgForm::Closing()
{
    screens::LockForms(false, "EditProgForm");
    ReturnToProgramScreen();
}

void EditProgForm::ShowLines(bool linesChanged)
{
    if (linesChanged) {
        // Keeps the list from reporting row changes while it is emptied and refilled.
        const QSignalBlocker quiet(ProgList);
        ProgList->Clear();
        for (const std::string& line : editing_.Lines) ProgList->AddItem(line);
    }
    {
        const QSignalBlocker quiet(ProgList);
        // A negative selection clears the current row instead of pointing at a line.
        if (editing_.Selected >= 0) ProgList->setCurrentRow(editing_.Selected, QItemSelectionModel::ClearAndSelect);
        else ProgList->setCurrentRow(-1);
    }
    // Comes last, because making a row current scrolls it into view and would override the stored
    // top row.
    ProgList->verticalScrollBar()->setValue(editing_.TopRow);
}

void EditProgForm::FocusList()
{
    if (ProgList->isVisible()) ProgList->setFocus();
}

void EditProgForm::EditButton_Click(int index)
{
    // The list's own position counts: the operator may have moved it with the arrows or the
    // scroll bar.
    editing_.Selected = ProgList->ListIndex();
    // Both values are read before the keyboard opens and the lines change, since the refill at the
    // end puts them back from the copy.
    editing_.TopRow = ProgList->verticalScrollBar()->value();
    screens::PadState& pad = screens::Pad();
    switch (index) {
    case 1:
        pad.AskMode = LineEditing::kLineMode;
        editing_.Insert(screens::AskText("", pad.AskMode));
        break;
    case 2:
        // Without a selection there is no line to offer for editing, and indexing with -1 would
        // read outside the lines.
        if (editing_.HasSelection()) {
            pad.AskMode = LineEditing::kLineMode;
            editing_.Change(screens::AskText(editing_.Lines[static_cast<size_t>(editing_.Selected)], pad.AskMode));
        } else {
            sys::MessageBox().Beep();
            editing_.Change({});
        }
        break;
    case 3:
        // A beep tells that nothing was removed; the list is shown again either way.
        if (!editing_.Remove()) sys::MessageBox().Beep();
        break;
    default: return;
    }
    ShowLines(true);
    FocusList();
}

void EditProgForm::PageButton_Click(int index)
{
    // The number is cast straight to a PageMove below, so others are turned away here.
    if (index < 1 || index > 4) return;
    editing_.Selected = ProgList->ListIndex();
    editing_.TopRow = ProgList->verticalScrollBar()->value();
    editing_.Page(static_cast<PageMove>(index));
    // Paging changes only the position, so the rows are not rebuilt.
    ShowLines(false);
}

void EditProgForm::OkButton_Click()
{
    // An empty result means the file was written; otherwise it carries what failed, for the
    // message.
    const std::optional<std::string> failed = editing_.Save(Handover().EditPath);
    if (!failed) {
        Unload();
        return;
    }
    // The file on disk is as it was; the edits stay here, so the operator can try again.
    sys::MessageBox().ShowWarning(NotSavedText(*failed), sys::ButtonsOk, sys::IconWarning);
    FocusList();
}

bool EditProgForm::ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers)
{
    // The letters are the ones underlined on the buttons. PAGE DOWN answers to W because D
    // deletes, and END to N because E edits.
    switch (keyCode) {
    case 'I': EditButton_Click(1); return true;
    case 'E': EditButton_Click(2); return true;
    case 'D': EditButton_Click(3); return true;
    case 'H': PageButton_Click(1); return true;
    case 'U': PageButton_Click(2); return true;
    case 'W': PageButton_Click(3); return true;
    case 'N': PageButton_Click(4); return true;
    case 'O': OkButton_Click(); return true;
    // Leaves without saving, so the edits are dropped.
    case 'C': Unload(); return true;
    default: return false;
    }
}

void RegisterEditProgScreen()
{
    // Only the way to make the form is stored here; the form itself is created when that function
    // is called.
    screens::RegisterScreen("EditProgForm", [] { return new EditProgForm; });
}

} // namespace cordalis::files
