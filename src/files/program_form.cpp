/*
 * Lets the operator choose a directory and a program in two combo boxes and passes their texts to
 * the functions that load, edit or search. Buttons and letter keys meet in the same click methods,
 * so both ways in behave alike. DirectoryCombo_Click keeps the program list in step with the
 * program directory; the shared FillingLists flag silences it while code fills the lists, and
 * reselecting_ stops it from selecting again within itself. Methods that wait on a pad or a
 * message hold a QPointer to the form and check it before they touch a member again.
 */
#include "files/program_form.h"

#include "files/edit_prog_form.h"
#include "files/program_info_form.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "files/base/program_actions.h"
#include "files/base/program_lists.h"
#include "files/base/program_loading.h"
#include "files/base/scoped_flag.h"
#include "files/library.h"
#include "files/program_choice_screen.h"
#include "platform/file_system.h"
#include "platform/qt/controls.h"
#include "platform/qt/screen_fonts.h"
#include "screens/keyboard_form.h"
#include "screens/pad_editing.h"
#include "screens/screen_conventions.h"
#include "screens/screen_registry.h"
#include "screens/warning_form.h"
#include "system/paths.h"
#include "system/program_slots.h"
#include "system/utility.h"

namespace cordalis::files {

using platform::CommandButton;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 300;
constexpr int kTitleHeight = 32;

} // namespace

void ResetProgramScreen()
{
    sys::InstallHook<ProgramScreenHooks>(nullptr);
}

// The child screens are registered in the same call because the buttons here open them by name, so
// their entries have to exist by the time this screen is used.
void RegisterProgramScreens()
{
    screens::RegisterScreen("ProgramForm", [] { return new ProgramForm; });
    RegisterProgramInfoScreens();
    RegisterEditProgScreen();
    RegisterProgramChoiceScreens();
}

void ReturnToProgramScreen()
{
    auto* form = qobject_cast<ProgramForm*>(platform::FindLoadedForm("ProgramForm"));
    // Does nothing when the form is not loaded or its list is hidden, so a child that closes at
    // another time does not claim the active name for it.
    if (!form || !form->ProgramCombo->isVisible()) return;
    screens::Conventions().ActiveFormName = "ProgramForm";
    form->ProgramCombo->setFocus();
}

// ---- PadPictureButton ----

PadPictureButton::PadPictureButton(QWidget* parent) : QAbstractButton(parent)
{
    // Reached with the tab key but not focused by a mouse click, so clicking the picture leaves
    // the focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

QSize PadPictureButton::sizeHint() const
{
    return {36, 30};
}

void PadPictureButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const bool down = isDown();
    p.fillRect(r, QColor(192, 192, 192));
    // Light edges at the top and left with dark ones opposite look raised; a pressed button swaps
    // the two colours, and the pad picture below moves by one pixel with it.
    p.setPen(down ? QColor(96, 96, 96) : Qt::white);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(down ? Qt::white : QColor(96, 96, 96));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    // A small key pad: three rows of keys in a frame.
    const QRect pad = r.adjusted(6, 7, -6, -7).translated(down ? 1 : 0, down ? 1 : 0);
    p.setPen(Qt::black);
    p.setBrush(QColor(240, 240, 240));
    p.drawRect(pad);
    const int rows = 3, columns = 4;
    // The cell sizes are fractions so that the keys spread evenly. At 36 x 30 the pad is 24 x 16,
    // a cell is 6 x 5.33 and a key 4 x 3.33; whole numbers would leave a strip over at the bottom.
    const double kw = pad.width() / static_cast<double>(columns);
    const double kh = pad.height() / static_cast<double>(rows);
    p.setBrush(QColor(64, 64, 64));
    p.setPen(Qt::NoPen);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            p.drawRect(QRectF(pad.left() + column * kw + 1.5, pad.top() + row * kh + 1.5, kw - 2, kh - 2));
    if (hasFocus()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        // The brush still set from the keys would fill the focus rectangle and cover the picture.
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(2, 2, -3, -3));
    }
}

// ---- ProgramForm ----

ProgramForm::ProgramForm() : Screen("ProgramForm")
{
    setFixedSize(kWidth, kHeight);
    move((1024 - kWidth) / 2, 120);
    ProgramPanel = MakePanels("ProgramPanel", "PROGRAM", QRect(0, 0, kWidth, kTitleHeight),
                              QRect(0, kTitleHeight, kWidth, kHeight - kTitleHeight));
    QWidget* body = ProgramPanel[1];

    QFont arial = font();
    arial.setFamily(platform::ArialFamily());
    arial.setPointSize(12);
    // Builds one row and stores its three controls through the reference parameters, so the
    // members are set as the row is made. The label stands at `top`, with the pad button and the
    // combo box 24 pixels below it.
    const auto makeRow = [&](const char* labelName, const char* caption, const char* comboName, int top,
                             platform::Label*& label, ComboBox*& combo, PadPictureButton*& pad, const char* padName) {
        label = new platform::Label(body, caption);
        label->setObjectName(labelName);
        label->setGeometry(60, top, 300, 22);
        pad = new PadPictureButton(body);
        pad->setObjectName(padName);
        pad->setGeometry(16, top + 24, 36, 30);
        combo = new ComboBox(body);
        combo->setObjectName(comboName);
        combo->setFont(arial);
        combo->setGeometry(60, top + 24, 380, 30);
        // The form watches the combo box for focus, and eventFilter then places the caret.
        combo->installEventFilter(this);
    };
    makeRow("ProgramLabel", "&PROGRAM", "ProgramCombo", 12, ProgramLabel, ProgramCombo, PadButton[1], "PadButton(1)");
    makeRow("DirectoryLabel", "&DIRECTORY", "DirectoryCombo", 78, DirectoryLabel, DirectoryCombo, PadButton[2],
            "PadButton(2)");

    ListsButton = MakeButton(body, "ListsButton", "&LISTS", QRect(464, 30, 160, 44));
    SearchButton = MakeButton(body, "SearchButton", "SEA&RCH", QRect(464, 90, 160, 44));

    // The body is 268 high, so the row starts at 184 and ends at 248. Buttons 116 wide at a step
    // of 124 leave gaps of 8; the last runs from 510 to 626, which leaves the same 14 at the right
    // as at the left.
    const int top = kHeight - kTitleHeight - 84;
    const auto bottom = [top](int i) { return QRect(14 + i * 124, top, 116, 64); };
    SelectButton = MakeButton(body, "SelectButton", "&SELECT", bottom(0));
    EditButton = MakeButton(body, "EditButton", "&EDIT", bottom(1));
    RestartButton[1] = MakeButton(body, "RestartButton(1)", "&BLOCK RESTART", bottom(2));
    RestartButton[2] = MakeButton(body, "RestartButton(2)", "&VISUAL RESTART", bottom(3));
    ExitButton = MakeButton(body, "ExitButton", "E&XIT", bottom(4));

    connect(SelectButton, &CommandButton::clicked, this, [this] { SelectButton_Click(); });
    connect(EditButton, &CommandButton::clicked, this, [this] { EditButton_Click(); });
    connect(SearchButton, &CommandButton::clicked, this, [this] { SearchButton_Click(); });
    connect(ListsButton, &CommandButton::clicked, this, [this] { ListsButton_Click(); });
    connect(RestartButton[1], &CommandButton::clicked, this, [this] { RestartButton_Click(1); });
    connect(RestartButton[2], &CommandButton::clicked, this, [this] { RestartButton_Click(2); });
    connect(ExitButton, &CommandButton::clicked, this, [this] { ExitButton_Click(); });
    connect(PadButton[1], &QAbstractButton::clicked, this, [this] { PadButton_Click(1); });
    connect(PadButton[2], &QAbstractButton::clicked, this, [this] { PadButton_Click(2); });
    // The program list needs no such handler: its text is read when an action runs.
    connect(DirectoryCombo, &ComboBox::Click, this, [this] { DirectoryCombo_Click(); });
}

void ProgramForm::Open()
{
    const sys::ProgramSlot& slot = sys::Slot(sys::ProgramSlots().ActiveSlot);
    RestartButton[1]->setEnabled(true);
    // Needs at least two path records: a loaded program with one record offers BLOCK RESTART
    // alone. The next test takes both away when the slot is empty.
    RestartButton[2]->setEnabled(slot.PathRecordCount >= 2);
    if (!slot.Loaded) {
        RestartButton[1]->setEnabled(false);
        RestartButton[2]->setEnabled(false);
    }
    {
        // Held for both fills, so that the selections made here do not count as a directory chosen
        // by the operator. It ends with this block, before the focus is set.
        const ScopedFlag filling(ProgramLists().FillingLists);
        const std::string& subDir = sys::Paths().DataSubDir;
        // A loaded slot shows its own directory and name, even when the program directory has
        // moved on since. An empty slot shows the current program directory with no program
        // selected.
        if (slot.Loaded) {
            FillProgramList(*ProgramCombo, slot.Directory, slot.Name, SelectKept);
            FillDirectoryList(*DirectoryCombo, slot.Directory, false, true, SelectKept);
        } else {
            FillProgramList(*ProgramCombo, subDir, "", SelectNone);
            FillDirectoryList(*DirectoryCombo, subDir, false, true, SelectKept);
        }
    }
    ProgramCombo->setFocus();
}

void ProgramForm::DirectoryCombo_Click()
{
    if (ProgramLists().FillingLists) return;
    // Control.cfg follows the choice; a failure to rewrite it is not the operator's to handle.
    (void)sys::SetProgramDirectory(sys::Trim(DirectoryCombo->Text()));
    // A reference, so it follows a change that the nested click below makes to the program
    // directory.
    const std::string& subDir = sys::Paths().DataSubDir;
    // Brings the box back in step when its text is not the directory in force. If the box shows
    // "OLD" while DataSubDir is "PARTS" at index 3, entry 3 is selected; with no match it is entry
    // 0. An empty list is left alone.
    if (sys::Trim(DirectoryCombo->Text()) != subDir && !reselecting_ && DirectoryCombo->ListCount() > 0) {
        int entry = 0;
        for (int i = 0; i < DirectoryCombo->ListCount(); ++i) {
            const std::string upper = sys::UpperCase(DirectoryCombo->List(i));
            // These names are passed over in the search whatever their case, so they cannot be the
            // match.
            if (upper == "EXSUBS" || upper == "." || upper == "..") continue;
            if (DirectoryCombo->List(i) == subDir) {
                entry = i;
                break;
            }
        }
        // The selection runs this handler once more, which finds the text in step.
        reselecting_ = true;
        DirectoryCombo->SetListIndex(entry);
        reselecting_ = false;
    }
    // Filled from the directory in force and not from the box's text, so the programs listed
    // belong to the directory that is set.
    FillProgramList(*ProgramCombo, sys::Paths().DataSubDir, "", SelectKept);
}

void ProgramForm::PadButton_Click(int16_t index)
{
    // Index 1 is the program name; any other index means the directory.
    ComboBox* combo = index == 1 ? ProgramCombo : DirectoryCombo;
    screens::PadState& pad = screens::Pad();
    pad.AskMode = sys::KeyModeName;
    const QPointer<ProgramForm> self(this);
    const std::string text = screens::AskText(combo->Text(), pad.AskMode);
    // The form can be destroyed while the pad is open, and `combo` would go with it.
    if (!self) return;
    combo->SetText(text);
    ExitButton->setFocus();
}

void ProgramForm::SelectButton_Click()
{
    // Loading may outlast the form, so the outcome is acted on only while the form still exists.
    const QPointer<ProgramForm> self(this);
    const SelectOutcome outcome = SelectProgram(DirectoryCombo->Text(), ProgramCombo->Text());
    if (!self) return;
    if (!outcome.Loaded) {
        // A directory that has gone since the lists were filled must not stay on offer: a
        // choice of it would list another directory's programs.
        if (!platform::IsDirectory(sys::Paths().DataRoot + sys::Trim(DirectoryCombo->Text()))) RefreshLists();
        return;
    }
    // The information screen is asked for first and Unload comes last, since nothing may use this
    // form after it.
    screens::ShowWorkingScreen("SetupForm");
    Unload();
}

void ProgramForm::RefreshLists()
{
    {
        // The flag must be down again before DirectoryCombo_Click is called, which otherwise
        // returns at once and leaves the old programs listed. That is why the fill has a block of
        // its own.
        const ScopedFlag filling(ProgramLists().FillingLists);
        FillDirectoryList(*DirectoryCombo, sys::Paths().DataSubDir, false, true, SelectKept);
    }
    DirectoryCombo_Click();
}

void ProgramForm::EditButton_Click()
{
    const QPointer<ProgramForm> self(this);
    const EditOutcome outcome = PrepareEdit(DirectoryCombo->Text(), ProgramCombo->Text());
    // The answer goes to shared state and is kept even if the form has gone; the editor opens only
    // while the form is still there.
    if (outcome.Asked) screens::Warning().WarningAnswer = outcome.Answer;
    if (outcome.Open && self) screens::ShowScreen("EditProgForm");
}

void ProgramForm::SearchButton_Click()
{
    if (PrepareSearch(DirectoryCombo->Text(), ProgramCombo->Text())) screens::ShowScreen("SearchForm");
}

void ProgramForm::ListsButton_Click()
{
    screens::ShowScreen("ProgListForm");
}

void ProgramForm::RestartButton_Click(int16_t index)
{
    // Gates both restarts. The letter keys get here while the buttons are disabled, so the
    // disabled state alone does not keep a restart out.
    if (!PrepareRestart()) return;
    if (index == 1) {
        screens::ShowScreen("BlockStartForm");
    } else {
        // The visual restart runs in the main window's graphics through these hooks: the mode is
        // set and the selection begun before the restart starts. Either restart then closes this
        // screen.
        ProgramScreenHooks& hooks = sys::Hook<ProgramScreenHooks>();
        hooks.SetGraphicsMode(5);
        hooks.BeginGraphicsSelect(5);
        hooks.BeginVisualRestart();
    }
    Unload();
}

void ProgramForm::ExitButton_Click()
{
    Unload();
}

bool ProgramForm::ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers)
{
    // The letters are the ones marked in the captions. SEARCH answers to R because S belongs to
    // SELECT, and P and D open the pad for their box.
    switch (keyCode) {
    case 'L': ListsButton_Click(); return true;
    case 'P': PadButton_Click(1); return true;
    case 'D': PadButton_Click(2); return true;
    case 'R': SearchButton_Click(); return true;
    case 'S': SelectButton_Click(); return true;
    case 'E': EditButton_Click(); return true;
    case 'B': RestartButton_Click(1); return true;
    case 'V': RestartButton_Click(2); return true;
    case 'X': ExitButton_Click(); return true;
    default: break;
    }
    // The remaining function keys do nothing here. Backspace and the control keys (paste,
    // cut, undo) would change a combo box's text, which only the lists and the pad may.
    if (keyCode >= platform::KeyF1 && keyCode <= platform::KeyF12) return true;
    if (keyCode == platform::KeyBack) return true;
    if (modifiers & Qt::ControlModifier) return true;
    // What is left, such as the arrow keys, goes on to the usual handling.
    return false;
}

bool ProgramForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (ComboBox* combo : {ProgramCombo, DirectoryCombo}) {
            // While the constructor builds the first row, ProgramCombo already has its filter but
            // DirectoryCombo is still null.
            if (!combo || watched != combo) continue;
            // After the focus has settled (a tab into a text selects all of it): the caret
            // after the last character, nothing selected.
            QTimer::singleShot(0, combo, [combo] {
                // The combo box is the timer's context object, so the call is dropped if the box
                // is destroyed first. With "PART12" in the box the caret goes to position 6; a box
                // without an editor or text is left alone.
                QLineEdit* edit = combo->lineEdit();
                if (!edit || edit->text().isEmpty()) return;
                edit->deselect();
                edit->setCursorPosition(static_cast<int>(edit->text().size()));
            });
        }
    }
    // The filter just watches: the focus event itself still takes its normal course.
    return Screen::eventFilter(watched, event);
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{LibraryResets(), &ResetProgramScreen};

} // namespace cordalis::files
