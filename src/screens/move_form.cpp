/*
 * Lets the operator enter a target for three axes and sends it as one move. Open fills the
 * read-outs with the current position, a click or the keys 1 to 3 takes a read-out through the
 * number pad, and MOVE reads the captions back as numbers. The captions are therefore the working
 * copy of the target, and the motion must pass RefuseMotion before anything is sent.
 */
#include "screens/move_form.h"

#include "screens/machine_screens.h"
#include "system/qt/machine_displays.h"
#include "system/utility.h"

namespace cordalis::screens {

using platform::CommandButton;

namespace {

constexpr int kWidth = 420;

} // namespace

MoveForm::MoveForm() : MachineScreen("MoveForm", "MovePanel", "MOVE", QRect(300, 200, kWidth, TitleHeight + 250))
{
    MovePanel = Panels;
    QWidget* body = Body();

    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(11);
    const char* labels[] = {"X  POSITION :  &1", "Y  POSITION :  &2", "Z  POSITION :  &3"};
    for (int n = 1; n <= 3; ++n) {
        // Rows are 46 pixels apart: the third starts at 16 + 2 * 46 = 108 and ends at 142, above
        // the buttons at 170.
        const int top = 16 + (n - 1) * 46;
        auto* label = new platform::Label(body, labels[n - 1]);
        label->setObjectName(platform::ToQString(IndexedName("MoveLabel", n)));
        label->setGeometry(16, top, 190, 34);
        label->setFont(bold);
        MoveLabel[static_cast<size_t>(n)] = label;
        auto* box = new platform::Readout(body);
        box->setObjectName(platform::ToQString(IndexedName("MoveBox", n)));
        box->setGeometry(212, top, kWidth - 212 - 16, 34);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        box->setFont(bold);
        MoveBox[static_cast<size_t>(n)] = box;
        OnClick(box, [this, n] { MoveBoxClick(static_cast<int16_t>(n)); });
    }
    const int width = 150;
    MoveButton = MakeButton(body, "MoveButton", "&MOVE", QRect(16, 170, width, 60));
    ExitButton = MakeButton(body, "ExitButton", "E&XIT", QRect(kWidth - 16 - width, 170, width, 60));
    MoveButton->setFont(bold);
    ExitButton->setFont(bold);
    SetDefaultButton(MoveButton);
    SetCancelButton(ExitButton);

    connect(MoveButton, &CommandButton::clicked, this, [this] { MoveButtonClick(); });
    connect(ExitButton, &CommandButton::clicked, this, [this] { Unload(); });
}

void MoveForm::Open()
{
    const sys::DisplayState& d = sys::Displays();
    const float position[] = {d.PositionX, d.PositionY, d.PositionZ};
    // The position is rounded to two decimals on the way into the box, so an axis left unedited is
    // sent as that rounded value.
    for (size_t n = 1; n <= 3; ++n) MoveBox[n]->SetCaption(sys::FormatNumber(position[n - 1], 2));
    MoveButton->setFocus();
}

bool MoveForm::ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers)
{
    if (keyCode >= '1' && keyCode <= '3') {
        MoveBoxClick(static_cast<int16_t>(keyCode - '0'));
        return true;
    }
    return false;
}

void MoveForm::MoveBoxClick(int16_t index)
{
    (void)EditValueBox(MoveBox[static_cast<size_t>(index)]);
    // The returned text is not needed, as EditValueBox has already set the caption. Focus goes to
    // MOVE so that Enter can follow the entry.
    FocusIfShowing(MoveButton);
}

void MoveForm::MoveButtonClick()
{
    // What is sent is what the boxes show.
    MoveX = static_cast<float>(sys::Val(MoveBox[1]->Caption()));
    // The three fields are filled before the refusal test, so they follow the boxes even when the
    // motion is refused.
    MoveY = static_cast<float>(sys::Val(MoveBox[2]->Caption()));
    MoveZ = static_cast<float>(sys::Val(MoveBox[3]->Caption()));
    if (RefuseMotion(Motion::Move)) return;
    // When MoveCommands yields no lines for these values, the operator hears a beep and nothing
    // goes out.
    SendOrBeep(MoveCommands(MoveX, MoveY, MoveZ));
}

} // namespace cordalis::screens
