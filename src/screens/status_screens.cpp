/*
 * Builds the status menu, the position displays, the program view and the user keypad, and
 * registers each under the name by which other screens open it. Constructors create and wire the
 * controls once; Open then fetches what must be fresh, such as the block skip flags or the key
 * table. Clicks and shortcut keys end in the same handlers, which send assignments through
 * sys::Download or change the state shared with the poll cycle and the controller link. Setting a
 * tick from code can re-enter a click handler, so skipClickGuard_ or UserKeysBusy is raised around
 * updates that must send nothing.
 */
#include "screens/status_screens.h"

#include <QButtonGroup>

#include "platform/file_system.h"
#include "platform/qt/screen_fonts.h"
#include "platform/text_file.h"
#include "plot/colour_scheme.h"
#include "screens/message_form.h"
#include "screens/screen_conventions.h"
#include "screens/screen_registry.h"
#include "screens/warning_form.h"
#include "system/paths.h"
#include "system/program_slots.h"
#include "system/qt/controller_link.h"
#include "system/screen_services.h"
#include "system/qt/machine_displays.h"
#include "system/qt/poll_cycle.h"
#include "system/user_keys.h"
#include "system/utility.h"

namespace cordalis::screens {

using platform::CommandButton;
using platform::Frame3D;
using plot::ColourName;

namespace {

// Height of the title strip. Controls below it are placed in the body panel's own coordinates, so
// positions measured from the bottom of a form must subtract it.
constexpr int kTitleHeight = 36;


} // namespace

// ---- StatusMenuForm ----

StatusMenuForm::StatusMenuForm() : Screen("StatusMenuForm")
{
    constexpr int width = 560, height = 400;
    setFixedSize(width, height);
    // Centres the form across a screen 1024 pixels wide: (1024 - 560) / 2 puts its left edge at
    // 232.
    move((1024 - width) / 2, 140);
    DisplayPanel = MakePanels("DisplayPanel", "STATUS", QRect(0, 0, width, kTitleHeight),
                              QRect(0, kTitleHeight, width, height - kTitleHeight));
    QWidget* body = DisplayPanel[1];

    MachineFrame = new Frame3D(body, "MACHINE");
    MachineFrame->setObjectName("MachineFrame");
    MachineFrame->setGeometry(12, 10, 250, 150);
    MachineButton[1] = MakeButton(MachineFrame, "MachineButton(1)", "&POSITION", QRect(20, 30, 210, 48));
    MachineButton[2] = MakeButton(MachineFrame, "MachineButton(2)", "&AUXILIARY", QRect(20, 88, 210, 48));

    ProgramFrame = new Frame3D(body, "PROGRAM ");
    ProgramFrame->setObjectName("ProgramFrame");
    ProgramFrame->setGeometry(276, 10, 272, 290);
    SkipButton[1] = MakeButton(ProgramFrame, "SkipButton(1)", " BLOCK SKIP &1", QRect(20, 30, 232, 44));
    SkipButton[2] = MakeButton(ProgramFrame, "SkipButton(2)", " BLOCK SKIP &2", QRect(20, 80, 232, 44));
    ProgramButton[1] = MakeButton(ProgramFrame, "ProgramButton(1)", "&VIEW PROGRAM", QRect(20, 132, 232, 44));
    ProgramButton[2] = MakeButton(ProgramFrame, "ProgramButton(2)", "PROGRAM   &INFO", QRect(20, 182, 232, 44));
    ProgramButton[3] = MakeButton(ProgramFrame, "ProgramButton(3)", "&BATCH COUNTER", QRect(20, 232, 232, 44));
    // The y position is relative to the body panel: 400 - 36 - 64 = 300, level with the bottom of
    // ProgramFrame (10 + 290).
    ExitButton = MakeButton(body, "ExitButton", "E&XIT", QRect(12, height - kTitleHeight - 64, 250, 52));
    SetCancelButton(ExitButton);

    for (int i = 1; i <= 2; ++i) {
        SkipButton[static_cast<size_t>(i)]->setCheckable(true);
        connect(SkipButton[static_cast<size_t>(i)], &CommandButton::clicked, this, [this, i] { SkipButton_Click(i); });
    }
    connect(MachineButton[1], &CommandButton::clicked, this, [this] { OpenDisplay("XYPositionForm"); });
    connect(MachineButton[2], &CommandButton::clicked, this, [this] { OpenDisplay("AuxPositionForm"); });
    connect(ProgramButton[1], &CommandButton::clicked, this, [this] { OpenDisplay("ViewProgForm"); });
    connect(ProgramButton[2], &CommandButton::clicked, this, [this] { OpenDisplay("SetupForm"); });
    connect(ProgramButton[3], &CommandButton::clicked, this, [this] { OpenDisplay("BatchForm"); });
    connect(ExitButton, &CommandButton::clicked, this, [this] { Unload(); });
}

// Reads both flags from the controller at each opening, so a change made elsewhere in the meantime
// shows up here.
void StatusMenuForm::Open()
{
    BlockSkip[1] = sys::GetRspnsBln("VR(92)");
    BlockSkip[2] = sys::GetRspnsBln("VR(93)");
    // Raised while the ticks are loaded: if SetValue raises clicked, SkipButton_Click returns at
    // once and the values just read are not written back to the controller.
    skipClickGuard_ = true;
    for (size_t i = 1; i <= 2; ++i) SkipButton[i]->SetValue(BlockSkip[i] ? 1 : 0);
    skipClickGuard_ = false;
    ExitButton->setFocus();
}

// Runs after the box has changed state, so Value() is already the new setting. Ticking box 2 sends
// "VR(93)=1", and clearing it sends "VR(93)=0".
void StatusMenuForm::SkipButton_Click(int index)
{
    if (skipClickGuard_) return;
    const bool ticked = SkipButton[static_cast<size_t>(index)]->Value() != 0;
    sys::Download(std::string(index == 1 ? "VR(92)=" : "VR(93)=") + (ticked ? "1" : "0"));
    ExitButton->setFocus();
}

void StatusMenuForm::OpenDisplay(const char* name)
{
    ExitButton->setFocus();
    ShowWorkingScreen(name);
}

bool StatusMenuForm::ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers)
{
    switch (keyCode) {
    case '1':
    case '2': {
        CommandButton* box = SkipButton[keyCode == '1' ? 1 : 2];
        // Flips the tick with the guard down, so the change can go on to SkipButton_Click and be
        // sent just as a mouse click would be.
        box->SetValue(box->Value() == 0 ? 1 : 0);
        return true;
    }
    case 'V': ProgramButton[1]->click(); return true;
    case 'I': ProgramButton[2]->click(); return true;
    case 'B': ProgramButton[3]->click(); return true;
    case 'P': MachineButton[1]->click(); return true;
    case 'A':
        // A disabled Qt button ignores click(), but a hidden one would still fire, hence the
        // visibility test. The key counts as used in either case.
        if (MachineButton[2]->isEnabled() && MachineButton[2]->isVisible()) MachineButton[2]->click();
        return true;
    case 'X': ExitButton->click(); return true;
    default: return false;
    }
}

// ---- PositionForm ----

namespace {

// Indexed by option number, which is also the value stored as the display mode. The button
// captions in the constructor and the key cases in ScreenKeyDown follow the same order and must
// change together: option 2 is TARGET, "&TARGET" and the T key.
constexpr const char* kQuantities[] = {"ACTUAL", "COMMAND", "TARGET", "FOLLOWING ERROR"};

// Returns a reference into the shared display state, so an assignment to the result changes the
// mode itself. Each of the two displays has its own mode, and switching one leaves the other
// alone.
int16_t& DisplayMode(bool auxiliary)
{
    sys::DisplayState& d = sys::Displays();
    return auxiliary ? d.AuxDisplayMode : d.PositionDisplayMode;
}

} // namespace

PositionForm::PositionForm(bool auxiliary)
    : Screen(auxiliary ? "AuxPositionForm" : "XYPositionForm"), auxiliary_(auxiliary)
{
    constexpr int width = 600, height = 330;
    setFixedSize(width, height);
    move((1024 - width) / 2, 200);
    PositionPanel = MakePanels("PositionPanel", auxiliary ? "AUXILLARY" : "POSITION",
                               QRect(0, 0, width, kTitleHeight), QRect(0, kTitleHeight, width, height - kTitleHeight));
    QWidget* body = PositionPanel[1];

    options_ = new QButtonGroup(this);
    // Exclusive: checking one option unchecks the previous one without further code.
    options_->setExclusive(true);
    constexpr const char* captions[] = {"&ACTUAL", "&COMMAND", "&TARGET", "&FOLLOW"};
    for (int i = 0; i < 4; ++i) {
        auto* b = MakeButton(body, "PositionButton(" + std::to_string(i) + ")", captions[i],
                             QRect(12, 10 + i * 56, 170, 48));
        b->setCheckable(true);
        options_->addButton(b, i);
        // Connected to toggled instead of clicked so that setChecked from the constructor or from
        // a shortcut key has the same effect as the mouse. A change of option fires toggled twice,
        // once for the button going off, and the test on "on" drops that one.
        connect(b, &CommandButton::toggled, this, [this, i](bool on) {
            if (on) PositionButton_Click(i);
        });
        PositionButton[static_cast<size_t>(i)] = b;
    }

    PositionBox = new QWidget(body);
    PositionBox->setObjectName("PositionBox");
    PositionBox->setAutoFillBackground(true);
    PositionBox->setFocusPolicy(Qt::StrongFocus);
    PositionBox->setGeometry(200, 10, width - 212, 160);
    QFont big = font();
    big.setBold(true);
    big.setPointSize(16);
    PositionLabel[0] = new platform::Label(PositionBox, "ACTUAL");
    PositionLabel[0]->setObjectName("PositionLabel(0)");
    PositionLabel[0]->setFont(big);
    PositionLabel[0]->setGeometry(12, 6, width - 240, 30);
    // The auxiliary display has two axes, so entry 3 of PositionLabel and PositionText stays null
    // there. Entry 0 of PositionText is null on both displays. Code that walks these arrays has to
    // test for null.
    const int axes = auxiliary ? 2 : 3;
    constexpr const char* xyz[] = {"", "X", "Y", "Z"};
    constexpr const char* ab[] = {"", "A", "B", ""};
    for (int i = 1; i <= axes; ++i) {
        auto* label = new platform::Label(PositionBox, auxiliary ? ab[i] : xyz[i]);
        label->setObjectName(QString("PositionLabel(%1)").arg(i));
        label->setFont(big);
        // Rows are 38 pixels apart below the quantity's caption: axis 1 starts at 42 and axis 3 at
        // 118, ending at 150 inside the box height of 160.
        label->setGeometry(12, 4 + i * 38, 40, 32);
        PositionLabel[static_cast<size_t>(i)] = label;
        auto* text = new platform::TextBox(PositionBox);
        text->setObjectName(QString("PositionText(%1)").arg(i));
        text->SetLocked(true);
        text->setFont(big);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        text->setGeometry(60, 4 + i * 38, 220, 32);
        text->SetText("0.00");
        HandFocusOn(text, PositionBox);
        PositionText[static_cast<size_t>(i)] = text;
    }
    ExitButton = MakeButton(body, "ExitButton", "E&XIT", QRect(width - 192, height - kTitleHeight - 64, 180, 52));
    SetCancelButton(ExitButton);
    connect(ExitButton, &CommandButton::clicked, this, [this] { Unload(); });

    // A new display shows ACTUAL; the mode follows it, so label and values agree.
    PositionButton[0]->setChecked(true);
    DisplayMode(auxiliary_) = 0;
}

void PositionForm::SetColours()
{
    // The general colours go on first; the position colours painted afterwards then have the last
    // word on these controls.
    Screen::SetColours();
    plot::PaintBack(PositionBox, ColourName::XYBackground);
    for (platform::Label* label : PositionLabel)
        if (label) plot::PaintFore(label, ColourName::XYHeaders);
    for (platform::TextBox* text : PositionText)
        if (text) plot::PaintControl(text, ColourName::XYBackground, ColourName::XYPosition);
}

void PositionForm::FocusPositionBox()
{
    // The constructor gets here too, by checking option 0 before the form is shown. isVisible() is
    // false at that point, so the focus is not touched until a later call.
    if (PositionBox->isEnabled() && PositionBox->isVisible()) PositionBox->setFocus();
}

void PositionForm::Open()
{
    FocusPositionBox();
}

// Changes caption and mode in one step, so the heading names the quantity that the mode selects.
// The index must be 0 to 3, as it goes into kQuantities unchecked.
void PositionForm::PositionButton_Click(int index)
{
    PositionLabel[0]->SetCaption(kQuantities[index]);
    DisplayMode(auxiliary_) = static_cast<int16_t>(index);
    FocusPositionBox();
}

bool PositionForm::ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers)
{
    int option = -1;
    switch (keyCode) {
    case 'A': option = 0; break;
    case 'C': option = 1; break;
    case 'T': option = 2; break;
    case 'F': option = 3; break;
    case 'X': ExitButton->click(); return true;
    default: return false;
    }
    CommandButton* b = PositionButton[static_cast<size_t>(option)];
    // The work is done by the toggled handler. Pressing the key of the option already chosen
    // changes nothing, but the key is still used up.
    if (!b->isChecked()) b->setChecked(true);
    return true;
}

// ---- ViewProgForm ----

ViewProgForm::ViewProgForm() : Screen("ViewProgForm")
{
    constexpr int width = 760, height = 560;
    constexpr int lineHeight = 23;
    setFixedSize(width, height);
    move((1024 - width) / 2, 80);
    ViewProgPanel = MakePanels("ViewProgPanel", "PROGRAM", QRect(0, 0, width, kTitleHeight),
                               QRect(0, kTitleHeight, width, height - kTitleHeight));
    QWidget* body = ViewProgPanel[1];
    ViewProgBox = new QWidget(body);
    ViewProgBox->setObjectName("ViewProgBox");
    ViewProgBox->setAutoFillBackground(true);
    ViewProgBox->setFocusPolicy(Qt::StrongFocus);
    // With 18 lines of 23 pixels the box is 18 * 23 + 4 = 418 high and ends at 430, above EXIT at
    // 560 - 36 - 64 = 460. A larger line count or line height has to keep clear of that button.
    ViewProgBox->setGeometry(12, 12, width - 24, sys::RunningLineCount * lineHeight + 4);
    QFont lines = font();
    lines.setFamily(platform::CourierNewFamily());
    // If the named family is not installed, the hint steers Qt towards another fixed-pitch font,
    // which keeps the columns of the program text aligned.
    lines.setStyleHint(QFont::Monospace);
    lines.setPointSize(10);
    // Lines are numbered from 1, so ViewProg has one more entry than there are lines and entry 0
    // stays null.
    for (int i = 1; i <= sys::RunningLineCount; ++i) {
        auto* line = new platform::TextBox(ViewProgBox);
        line->setObjectName(QString("ViewProg(%1)").arg(i));
        line->SetLocked(true);
        line->setFrame(false);
        line->setFont(lines);
        line->setGeometry(2, 2 + (i - 1) * lineHeight, width - 28, lineHeight);
        HandFocusOn(line, ViewProgBox);
        ViewProg[static_cast<size_t>(i)] = line;
    }
    ExitButton = MakeButton(body, "ExitButton", "E&XIT", QRect(width - 192, height - kTitleHeight - 64, 180, 52));
    SetDefaultButton(ExitButton);
    SetCancelButton(ExitButton);
    connect(ExitButton, &CommandButton::clicked, this, [this] { Unload(); });
}

void ViewProgForm::SetColours()
{
    Screen::SetColours();
    plot::PaintBack(ViewProgBox, ColourName::TextBackground);
}

void ViewProgForm::Open()
{
    const int16_t slot = sys::ProgramSlots().ActiveSlot;
    sys::ShowRunningLines(slot, 0);
    sys::PollState& poll = sys::Poll();
    // Forgets what was shown last, before UpdateCurrentBlock is called. Values left from an
    // earlier opening could equal the current slot and block and make a fresh display look up to
    // date.
    poll.ShownSlot = -1;
    poll.ShownBlock = -1;
    sys::UpdateCurrentBlock(poll.CurrentBlock);
    if (ViewProgBox->isVisible()) ViewProgBox->setFocus();
}

bool ViewProgForm::ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers)
{
    if (keyCode == 'X') {
        ExitButton->click();
        return true;
    }
    // F10 and F11 are not handed on from here; nothing else does anything.
    return keyCode == platform::KeyF1 + 9 || keyCode == platform::KeyF1 + 10;
}

// ---- UserForm ----

UserForm::UserForm() : Screen("UserForm")
{
    constexpr int width = 840, height = 470;
    constexpr int keyWidth = 196, keyHeight = 76, gap = 8;
    setFixedSize(width, height);
    move((1024 - width) / 2, 110);
    UserPanel = MakePanels("UserPanel", "KEYPAD", QRect(0, 0, width, kTitleHeight),
                           QRect(0, kTitleHeight, width, height - kTitleHeight));
    QWidget* body = UserPanel[1];
    for (int16_t n = 1; n <= sys::UserKeyCount; ++n) {
        // Four keys to a row, counted from zero: key 6 gives row 1 and column 1, so its corner is
        // at x = 12 + 204 = 216 and y = 10 + 84 = 94.
        const int row = (n - 1) / 4, column = (n - 1) % 4;
        const QRect at(12 + column * (keyWidth + gap), 10 + row * (keyHeight + gap), keyWidth, keyHeight);
        auto* button = MakeButton(body, "UserButton(" + std::to_string(n) + ")", "", at);
        // Each key has two controls in the same place, a plain button and a check box. LoadKeypad
        // shows the one that suits the key's record; until then the button is in view.
        auto* check = MakeButton(body, "UserCheck(" + std::to_string(n) + ")", "", at);
        check->setCheckable(true);
        check->hide();
        connect(button, &CommandButton::clicked, this, [this, n] { UserButton_Click(n); });
        connect(check, &CommandButton::clicked, this, [this, n] { UserCheck_Click(n); });
        UserButton[static_cast<size_t>(n)] = button;
        UserCheck[static_cast<size_t>(n)] = check;
    }
    ExitButton = MakeButton(body, "ExitButton", "E&XIT",
                            QRect(width - 12 - keyWidth, height - kTitleHeight - 66, keyWidth, 54));
    connect(ExitButton, &CommandButton::clicked, this, [this] { Unload(); });
}

void UserForm::Open()
{
    // The file is read again at each opening, so an edited Keypad.cfg takes effect without a
    // restart.
    LoadKeypad();
    ExitButton->setFocus();
}

// Blanks and disables both controls of a key and resets its record. Numbers outside 1 to
// UserKeyCount are ignored. Visibility is left as it was, so the place on the keypad does not go
// empty.
void UserForm::ClearUserKey(int16_t key)
{
    if (key < 1 || key > sys::UserKeyCount) return;
    const auto n = static_cast<size_t>(key);
    UserButton[n]->SetCaption("");
    UserCheck[n]->SetCaption("");
    UserButton[n]->setEnabled(false);
    UserCheck[n]->setEnabled(false);
    sys::UserKeys().UserKeys[n] = sys::UserKey{};
}

void UserForm::SetTick(int16_t key, bool ticked)
{
    UserCheck[static_cast<size_t>(key)]->SetValue(ticked ? 1 : 0);
}

// Works in a fixed order: clear all keys, take over the records of the file, then let
// RefreshUserKey add captions and current values from the controller. Keys without a record stay
// blank and disabled, and if the file cannot be read that is the whole keypad.
void UserForm::LoadKeypad()
{
    sys::UserKeysState& state = sys::UserKeys();
    state.UserKeysBusy = true;
    for (int16_t n = 1; n <= sys::UserKeyCount; ++n) ClearUserKey(n);

    const std::string path = sys::Paths().RootPath + "Keypad.cfg";
    sys::RecordLastFile(path);
    std::string problems;
    auto text = platform::ReadFileBytes(path);
    if (!text) {
        problems = "\n" + text.error().Text();
    } else {
        const sys::KeypadFile file = sys::ParseKeypad(*text);
        for (const sys::KeypadRecord& record : file.Records) {
            // The key number indexes the tables directly, which relies on ParseKeypad delivering
            // numbers from 1 to UserKeyCount. Should two records name the same key, the later one
            // replaces the earlier.
            const auto n = static_cast<size_t>(record.Key);
            state.UserKeys[n] = record.Value;
            const bool defined = record.Value.Defined;
            // An undefined record counts as not latching, so it shows the plain button, disabled.
            // A defined one enables exactly one of the two controls.
            const bool latching = defined && record.Value.Latching;
            UserButton[n]->setEnabled(defined && !latching);
            UserButton[n]->setVisible(!latching);
            UserCheck[n]->setEnabled(latching);
            UserCheck[n]->setVisible(latching);
        }
        for (const std::string& problem : file.Problems) problems += "\n" + problem;
    }
    for (int16_t n = 1; n <= sys::UserKeyCount; ++n) RefreshUserKey(n);
    // Released before the warning, because ShowWarning does not return until the operator has
    // answered. Held any longer, the flag would block the key handlers for all that time.
    state.UserKeysBusy = false;
    // Keys that could be read work; the operator learns which records did not.
    if (!problems.empty()) ShowWarning(path + problems, sys::ButtonsOk, sys::IconWarning);
}

// Brings one key into line with its variable on the controller. It does not raise UserKeysBusy
// itself although it may set a tick; LoadKeypad holds the flag around its calls.
void UserForm::RefreshUserKey(int16_t key)
{
    if (key < 1 || key > sys::UserKeyCount) return;
    const auto n = static_cast<size_t>(key);
    sys::UserKey& k = sys::UserKeys().UserKeys[n];
    if (!k.Defined) {
        ClearUserKey(key);
        return;
    }
    k.CurrentValue = sys::GetRspnsInt(k.Variable);
    if (k.Latching) {
        // Anything other than OnValue counts as off, not just OffValue. With OnValue 1 and
        // OffValue 0, a variable holding 2 shows an empty box and the off caption.
        const bool on = k.CurrentValue == k.OnValue;
        SetTick(key, on);
        UserCheck[n]->SetCaption(sys::UserKeyCaption(key, on ? k.OnCaption : k.OffCaption));
        UserCheck[n]->setEnabled(true);
    } else {
        // A momentary key has no on state to display, so it carries the off caption throughout.
        UserButton[n]->SetCaption(sys::UserKeyCaption(key, k.OffCaption));
        UserButton[n]->setEnabled(true);
    }
}

namespace {

bool KeyAllowed(const sys::UserKey& key)
{
    const sys::PollState& poll = sys::Poll();
    // An active error is passed on as if the machine were running, so a key's StateMask treats the
    // two conditions alike.
    return sys::StateAllowed(key.StateMask, poll.MachineRunning || poll.ErrorActive, poll.FeedholdActive);
}

} // namespace

// Sends OnValue at each press; a momentary key never sends OffValue. Clicks are dropped while the
// table is busy, and a key not permitted in the present machine state sends nothing.
void UserForm::UserButton_Click(int16_t key)
{
    sys::UserKeysState& state = sys::UserKeys();
    if (state.UserKeysBusy) return;
    sys::UserKey& k = state.UserKeys[static_cast<size_t>(key)];
    if (k.Latching) return;
    if (!k.Defined) {
        ClearUserKey(key);
        return;
    }
    if (!KeyAllowed(k)) return;
    state.UserKeysBusy = true;
    sys::Download(sys::UserKeyCommand(k, k.OnValue));
    // Recorded from the command just sent, without reading the variable back.
    k.CurrentValue = k.OnValue;
    state.UserKeysBusy = false;
}

// Qt has already flipped the tick when this runs, so the decision rests on CurrentValue and the
// tick is then set to match. With OnValue 1 and OffValue 0, a stored 0 sends 1 and ticks the box;
// the next click finds 1, sends 0 and clears it. A stored value that is neither is treated as off
// and sends OnValue.
void UserForm::UserCheck_Click(int16_t key)
{
    sys::UserKeysState& state = sys::UserKeys();
    if (state.UserKeysBusy) return;
    sys::UserKey& k = state.UserKeys[static_cast<size_t>(key)];
    if (!k.Latching) return;
    if (!k.Defined) {
        ClearUserKey(key);
        return;
    }
    if (!KeyAllowed(k)) {
        // Nothing is sent: the tick goes back to what the controller holds, so that the box
        // never shows a state the machine is not in.
        state.UserKeysBusy = true;
        SetTick(key, k.CurrentValue == k.OnValue);
        state.UserKeysBusy = false;
        return;
    }
    // Held over the download and SetTick. Without it, the tick set from code could come back in
    // here and send the opposite value.
    state.UserKeysBusy = true;
    const auto n = static_cast<size_t>(key);
    if (k.CurrentValue != k.OnValue) {
        sys::Download(sys::UserKeyCommand(k, k.OnValue));
        k.CurrentValue = k.OnValue;
        SetTick(key, true);
        UserCheck[n]->SetCaption(sys::UserKeyCaption(key, k.OnCaption));
    } else {
        sys::Download(sys::UserKeyCommand(k, k.OffValue));
        k.CurrentValue = k.OffValue;
        SetTick(key, false);
        UserCheck[n]->SetCaption(sys::UserKeyCaption(key, k.OffCaption));
    }
    state.UserKeysBusy = false;
}

bool UserForm::ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers)
{
    if (keyCode == 'X') {
        ExitButton->click();
        return true;
    }
    // Letters A to P stand for keys 1 to 16: 'C' - 'A' + 1 = 3. X lies beyond P, so EXIT takes no
    // letter away from a key.
    if (keyCode < 'A' || keyCode > 'P') return false;
    const auto key = static_cast<int16_t>(keyCode - 'A' + 1);
    const auto n = static_cast<size_t>(key);
    const sys::UserKey& k = sys::UserKeys().UserKeys[n];
    // The letter of an undefined key is used up without effect.
    if (!k.Defined) return true;
    if (!k.Latching) {
        if (UserButton[n]->isEnabled()) UserButton[n]->click();
    } else if (UserCheck[n]->isEnabled()) {
        // UserKeysBusy is deliberately not raised here, unlike around SetTick: the flip is meant
        // to reach UserCheck_Click, which does the sending.
        UserCheck[n]->SetValue(UserCheck[n]->Value() ? 0 : 1);
    }
    return true;
}

// ---- registration ----

void RegisterStatusScreens()
{
    RegisterMessageScreen();
    // The names must match the strings given to OpenDisplay. Each lambda builds its screen when it
    // is called, so registering creates no widgets.
    RegisterScreen("StatusMenuForm", [] { return new StatusMenuForm; });
    // One class serves two names; the flag selects the axes, the title and which display mode is
    // used.
    RegisterScreen("XYPositionForm", [] { return new PositionForm(false); });
    RegisterScreen("AuxPositionForm", [] { return new PositionForm(true); });
    RegisterScreen("ViewProgForm", [] { return new ViewProgForm; });
    RegisterScreen("UserForm", [] { return new UserForm; });
}

} // namespace cordalis::screens
