/*
 * Runs the machine menu: referencing, rollers, feed override and the way to the load, move and jog
 * screens. The constructor builds and connects the buttons; opening takes the feed setting and
 * status word from what the poll last stored, so the first step has a value to start from.
 * References pass a refusal test before anything is sent, while feed steps go out directly.
 * Handlers that complete their work put the focus back on REFERENCE ALL.
 */
#include "screens/machine_form.h"

#include "plot/colour_scheme.h"
#include "screens/machine_screens.h"
#include "screens/screen_conventions.h"
#include "screens/screen_registry.h"
#include "system/link_settings.h"
#include "system/qt/controller_link.h"
#include "system/qt/machine_displays.h"
#include "system/qt/poll_cycle.h"

namespace cordalis::screens {

using platform::CommandButton;
using plot::ColourName;

namespace {

constexpr int kWidth = 420;
constexpr int kMargin = 12;

} // namespace

MachineForm::MachineForm()
    : MachineScreen("MachineForm", "MachinePanel", "MACHINE", QRect(590, 120, kWidth, TitleHeight + 356))
{
    MachinePanel = Panels;
    QWidget* body = Body();
    const int inner = kWidth - 2 * kMargin;

    QFont bold = font();
    bold.setBold(true);
    ReferenceButton[0] = MakeButton(body, "ReferenceButton(0)", "REFERENCE &ALL", QRect(kMargin, 12, inner, 50));
    const char* refCaptions[] = {"REF &X", "REF &Y", "REF &Z"};
    // The usable width is 420 - 24 = 396, so each axis button gets (396 - 20) / 3 = 125, rounded
    // down.
    const int third = (inner - 2 * 10) / 3;
    for (int i = 1; i <= 3; ++i)
        ReferenceButton[static_cast<size_t>(i)] = MakeButton(
            body, IndexedName("ReferenceButton", i), refCaptions[i - 1], QRect(kMargin + (i - 1) * (third + 10), 72, third, 44));
    for (CommandButton* b : ReferenceButton) b->setFont(bold);

    RollerButton = MakeButton(body, "RollerButton", "&ROLLERS", QRect((kWidth - 150) / 2, 126, 150, 40));
    // Being checkable, the button has already changed its tick when the click handler reads it.
    RollerButton->setCheckable(true);
    RollerButton->setFont(bold);

    FeedFrame = new platform::Frame3D(body, "FEED OVERIDE");
    FeedFrame->setObjectName("FeedFrame");
    FeedFrame->setGeometry(kMargin, 176, inner, 86);
    const char* feedCaptions[] = {"- 20 (&1)", "- 5 (&2)", "+ 5 (&3)", "+ 20 (&4)"};
    // Four buttons and the box share five cells of (396 - 16 - 24) / 5 = 71, placed 77 apart.
    const int cell = (inner - 16 - 4 * 6) / 5;
    const auto cellRect = [cell](int column) { return QRect(8 + column * (cell + 6), 30, cell, 44); };
    for (int i = 1; i <= 4; ++i) {
        const int column = i <= 2 ? i - 1 : i;   // the box stands in the middle
        FeedButton[static_cast<size_t>(i)] = MakeButton(FeedFrame, IndexedName("FeedButton", i), feedCaptions[i - 1], cellRect(column));
    }
    FeedBox = new platform::TextBox(FeedFrame);
    FeedBox->setObjectName("FeedBox");
    FeedBox->SetLocked(true);
    FeedBox->SetText("100");
    FeedBox->setAlignment(Qt::AlignCenter);
    FeedBox->setGeometry(cellRect(2).adjusted(0, 6, 0, -6));
    QFont boxFont = bold;
    boxFont.setPointSize(12);
    FeedBox->setFont(boxFont);

    const char* menuCaptions[] = {"&LOAD", "&MOVE", "&JOG"};
    // Four equal cells of (396 - 24) / 4 = 93; the three menu buttons fill the first three and
    // EXIT takes the last, starting at 12 + 3 * 101 = 315.
    const int quarter = (inner - 3 * 8) / 4;
    for (int i = 1; i <= 3; ++i)
        MachineButton[static_cast<size_t>(i)] =
            MakeButton(body, IndexedName("MachineButton", i), menuCaptions[i - 1], QRect(kMargin + (i - 1) * (quarter + 8), 280, quarter, 56));
    ExitButton = MakeButton(body, "ExitButton", "&EXIT", QRect(kMargin + 3 * (quarter + 8), 280, quarter, 56));
    for (int i = 1; i <= 3; ++i) MachineButton[static_cast<size_t>(i)]->setFont(bold);
    ExitButton->setFont(bold);

    SetDefaultButton(ReferenceButton[0]);
    SetCancelButton(ExitButton);
    HandFocusOn(FeedBox, ReferenceButton[0]);

    // This loop starts at 0 because REFERENCE ALL is button 0; the other button arrays leave slot
    // 0 null and start at 1.
    for (int16_t i = 0; i <= 3; ++i)
        connect(ReferenceButton[static_cast<size_t>(i)], &CommandButton::clicked, this, [this, i] { ReferenceButtonClick(i); });
    for (int16_t i = 1; i <= 4; ++i)
        connect(FeedButton[static_cast<size_t>(i)], &CommandButton::clicked, this, [this, i] { FeedButtonClick(i); });
    connect(RollerButton, &CommandButton::clicked, this, [this] { RollerButtonClick(); });
    for (int16_t i = 1; i <= 3; ++i)
        connect(MachineButton[static_cast<size_t>(i)], &CommandButton::clicked, this, [this, i] { MachineButtonClick(i); });
    connect(ExitButton, &CommandButton::clicked, this, [this] { Unload(); });
}

void MachineForm::SetColours()
{
    // The general colours go on first, so that the reference buttons' own colours are the ones
    // that remain.
    MachineScreen::SetColours();
    for (CommandButton* b : ReferenceButton)
        plot::PaintControl(b, ColourName::ReferenceButtons, ColourName::ReferenceButtonText);
}

void MachineForm::Open()
{
    FeedSetting = OverrideSetting(sys::Displays().FeedOverride);
    sys::UpdateMachineForm(sys::Poll().StatusWord, true);
    FocusIfShowing(ReferenceButton[0]);
}

// Paging and arrow keys become button numbers 1 to 4 and then follow the same path as a click; 0
// means the key is not for this screen and false passes it on.
bool MachineForm::ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers)
{
    const int16_t button = OverrideKeyButton(keyCode);
    if (button == 0) return false;
    FeedButtonClick(button);
    return true;
}

void MachineForm::ReferenceButtonClick(int16_t index)
{
    // The test comes before the download, so a refused reference sends nothing and leaves the
    // focus where it is.
    if (RefuseMotion(Motion::Reference)) return;
    sys::Download(ReferenceCommand(index));
    FocusIfShowing(ReferenceButton[0]);
}

void MachineForm::FeedButtonClick(int16_t index)
{
    // Steps from the stored setting and keeps the clamped result, so the next click continues from
    // what was last sent: 100, button 2, sends 95, and a second click sends 90.
    FeedSetting = StepOverride(FeedSetting, index);
    sys::Download(FeedOverrideCommand(FeedSetting));
    FocusIfShowing(ReferenceButton[0]);
}

// Handles both directions of the tick. Switching on needs no reading, because its lines use OR;
// switching off subtracts, so it first asks for the current word and lets RollersOffCommands
// decide whether there is a bit to remove.
void MachineForm::RollerButtonClick()
{
    // The poll's own setting of the tick is not sent back to the controller.
    if (sys::Displays().RollerClickGuard) return;
    if (RollerButton->Value() == 1) {
        SendLines(RollersOnCommands());
    } else {
        const int32_t vr17 = sys::GetRspnsLng(RollersVariable);
        // Without a good reading the bit cannot be tested, and nothing is taken off.
        if (sys::Link().LastQueryGood) SendLines(RollersOffCommands(vr17));
    }
    FocusIfShowing(ReferenceButton[0]);
}

void MachineForm::MachineButtonClick(int16_t index)
{
    // The focus moves before the other screen is shown, so this call cannot take it back from that
    // screen afterwards.
    FocusIfShowing(ReferenceButton[0]);
    // The table is indexed by button number, 1 to 3, in the order of the captions LOAD, MOVE and
    // JOG; there is no range check, so a new button needs its entry here.
    static const char* const kScreens[] = {"", "LoadForm", "MoveForm", "XYJogForm"};
    const std::string name = kScreens[index];
    ShowWorkingScreen(name);
}

} // namespace cordalis::screens
