/*
 * Shows two stored positions for editing and sends one of them together with the command to go
 * there. Opening reads the four values from the controller; editing a box changes only the local
 * copy, and nothing is sent until A or B is chosen. Mouse clicks and keys run the same two
 * handlers. Boxes and labels count from 1 while the values count from 0, so every access shifts by
 * one.
 */
#include "screens/load_form.h"

#include "screens/machine_screens.h"
#include "system/qt/controller_link.h"
#include "system/utility.h"

namespace cordalis::screens {

using platform::CommandButton;

namespace {

constexpr int kWidth = 440;

// The order is X1, Y1, X2, Y2 and must match LoadPos, since the opening pairs the two by index.
const char* const kVariables[] = {"VR(86)", "VR(87)", "VR(88)", "VR(89)"};

} // namespace

LoadForm::LoadForm()
    : MachineScreen("LoadForm", "LoadPanel", "LOAD POSITION", QRect(300, 180, kWidth, TitleHeight + 290))
{
    LoadPanel = Panels;
    QWidget* body = Body();

    QFont large = font();
    large.setBold(true);
    large.setPointSize(26);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(11);
    const char* labels[] = {"X :  &1", "Y :  &2", "X :  &3", "Y :  &4"};
    // Two columns with three margins of 16: (440 - 48) / 2 = 196, so the second column starts at
    // 228.
    const int column = (kWidth - 3 * 16) / 2;
    for (int p = 1; p <= 2; ++p) {
        const int left = 16 + (p - 1) * (column + 16);
        LoadButton[static_cast<size_t>(p)] =
            MakeButton(body, IndexedName("LoadButton", p), p == 1 ? "A" : "B", QRect(left, 14, column, 80));
        LoadButton[static_cast<size_t>(p)]->setFont(large);
        for (int line = 0; line < 2; ++line) {
            // Numbers run down each column: position 1 gets 1 and 2, position 2 gets 3 and 4. For
            // p = 2 and line = 1 this is 2 + 1 + 1 = 4.
            const int n = (p - 1) * 2 + line + 1;
            const int top = 108 + line * 46;
            auto* label = new platform::Label(body, labels[n - 1]);
            label->setObjectName(platform::ToQString(IndexedName("LoadLabel", n)));
            label->setGeometry(left, top, 62, 34);
            label->setFont(bold);
            LoadLabel[static_cast<size_t>(n)] = label;
            auto* box = new platform::Readout(body);
            box->setObjectName(platform::ToQString(IndexedName("LoadBox", n)));
            box->setGeometry(left + 66, top, column - 66, 34);
            box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            box->setFont(bold);
            LoadBox[static_cast<size_t>(n)] = box;
            OnClick(box, [this, n] { LoadBoxClick(static_cast<int16_t>(n)); });
        }
    }
    ExitButton = MakeButton(body, "ExitButton", "E&XIT", QRect(kWidth - 16 - 130, 214, 130, 56));
    ExitButton->setFont(bold);
    SetCancelButton(ExitButton);

    for (int16_t p = 1; p <= 2; ++p)
        connect(LoadButton[static_cast<size_t>(p)], &CommandButton::clicked, this, [this, p] { LoadButtonClick(p); });
    connect(ExitButton, &CommandButton::clicked, this, [this] { Unload(); });
}

void LoadForm::Open()
{
    for (size_t i = 0; i < LoadPos.size(); ++i) LoadPos[i] = sys::GetRspnsSngl(kVariables[i], -1);
    // Only the shown text is cut to two decimals. LoadPos keeps the value as read, and that is
    // what a go sends if the box is not edited.
    for (size_t n = 1; n <= 4; ++n) LoadBox[n]->SetCaption(sys::FormatNumber(LoadPos[n - 1], 2));
    ExitButton->setFocus();
}

bool LoadForm::ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers)
{
    if (keyCode == 'A' || keyCode == 'B') {
        LoadButtonClick(keyCode == 'A' ? 1 : 2);
        return true;
    }
    // Subtracting '0' turns the key code into the box number, so '3' edits X of position 2.
    if (keyCode >= '1' && keyCode <= '4') {
        LoadBoxClick(static_cast<int16_t>(keyCode - '0'));
        return true;
    }
    return false;
}

void LoadForm::LoadBoxClick(int16_t index)
{
    // Without a returned text the old value stays, so leaving the pad without an entry changes
    // nothing here.
    if (const auto text = EditValueBox(LoadBox[static_cast<size_t>(index)]))
        LoadPos[static_cast<size_t>(index - 1)] = static_cast<float>(sys::Val(*text));
    FocusIfShowing(ExitButton);
}

void LoadForm::LoadButtonClick(int16_t index)
{
    // The machine state is tested before anything goes out: a refused go leaves the
    // controller's load positions as they were.
    if (RefuseMotion(Motion::Move)) return;
    // Index 2 starts at LoadPos[2], any other index at LoadPos[0]. Only the chosen pair is sent;
    // edits to the other position stay local.
    const size_t first = index == 2 ? 2 : 0;
    SendOrBeep(LoadPositionCommands(index, LoadPos[first], LoadPos[first + 1]));
}

} // namespace cordalis::screens
