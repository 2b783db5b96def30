/*
 * Shows two screens about the active program slot: one that displays the loaded program's sheet,
 * lengths and run time, and one that displays and edits its batch counters. The batch screen has a
 * viewing and an editing mode, and the caption of SetButton is the mode: Editing() compares it,
 * while ViewMode and SetButton_Click change it. In editing mode the entries live in the boxes
 * alone until a second press of SetButton checks them, then stores, saves and sends the counters.
 * ClearButton cancels the editing or, when viewing, clears the counters.
 */
#include "files/program_info_form.h"

#include <QMouseEvent>

#include "files/program_info_values.h"
#include "screens/number_form.h"
#include "screens/screen_conventions.h"
#include "screens/screen_registry.h"
#include "screens/warning_form.h"
#include "system/program_slots.h"
#include "system/qt/machine_displays.h"
#include "system/qt/table_streaming.h"
#include "system/screen_services.h"
#include "system/slot_files.h"
#include "system/utility.h"

namespace cordalis::files {

using platform::CommandButton;
using platform::Frame3D;
using platform::Label;
using platform::Readout;

namespace {

constexpr int kTitleHeight = 36;

// The parent given here owns the label, as in the two helpers below, so the screens delete none of
// these controls themselves.
Label* MakeLabel(QWidget* parent, const std::string& name, const std::string& caption, const QRect& at)
{
    auto* label = new Label(parent, caption);
    label->setObjectName(platform::ToQString(name));
    label->setGeometry(at);
    return label;
}

Readout* MakeReadout(QWidget* parent, const std::string& name, const QRect& at)
{
    auto* box = new Readout(parent);
    box->setObjectName(platform::ToQString(name));
    box->setGeometry(at);
    box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    box->setIndent(6);
    return box;
}

Frame3D* MakeFrame(QWidget* parent, const char* name, const char* caption, const QRect& at)
{
    auto* frame = new Frame3D(parent, caption);
    frame->setObjectName(name);
    frame->setGeometry(at);
    return frame;
}

// Looks the slot up afresh at each call, so a screen opened after a change of slot shows the new
// one.
const sys::ProgramSlot& ActiveProgram()
{
    return sys::Slot(sys::ProgramSlots().ActiveSlot);
}

} // namespace

// ---- SetupForm ----

SetupForm::SetupForm() : Screen("SetupForm")
{
    // 8955 x 5805 twips.
    constexpr int width = 597, height = 387;
    // At 15 twips to the pixel, 8955 / 15 = 597 and 5805 / 15 = 387.
    setFixedSize(width, height);
    move((1024 - width) / 2, 170);
    SetupPanel = MakePanels("SetupPanel", "PROGRAM INFORMATION", QRect(0, 0, width, kTitleHeight),
                            QRect(0, kTitleHeight, width, height - kTitleHeight));
    QWidget* body = SetupPanel[1];

    SheetFrame = MakeFrame(body, "SheetFrame", "SHEET", QRect(10, 8, width - 20, 110));
    SheetLabel[1] = MakeLabel(SheetFrame, "SheetLabel(1)", "MATERIAL :", QRect(14, 28, 110, 28));
    MaterialDescription = MakeReadout(SheetFrame, "MaterialDescription", QRect(128, 28, width - 168, 28));
    SheetLabel[2] = MakeLabel(SheetFrame, "SheetLabel(2)", "SIZE :", QRect(14, 68, 110, 28));
    SizeLabel[1] = MakeLabel(SheetFrame, "SizeLabel(1)", "X", QRect(128, 68, 20, 28));
    SheetSize[1] = MakeReadout(SheetFrame, "SheetSize(1)", QRect(150, 68, 150, 28));
    SizeLabel[2] = MakeLabel(SheetFrame, "SizeLabel(2)", "Y", QRect(320, 68, 20, 28));
    SheetSize[2] = MakeReadout(SheetFrame, "SheetSize(2)", QRect(342, 68, 150, 28));

    StatsFrame = MakeFrame(body, "StatsFrame", "JOB STATISTICS", QRect(10, 126, width - 20, 70));
    // The lengths in these two captions are placeholders that Open overwrites.
    StatsLabel[1] = MakeLabel(StatsFrame, "StatsLabel(1)", "RAPID : 10000", QRect(14, 28, 260, 28));
    StatsLabel[2] = MakeLabel(StatsFrame, "StatsLabel(2)", "PROFILE : 10000", QRect(width - 300, 28, 266, 28));
    StatsLabel[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    TimeFrame = MakeFrame(body, "TimeFrame", "RUN STATUS", QRect(10, 206, 280, 128));
    TimeLabel = MakeLabel(TimeFrame, "TimeLabel", "TIME :", QRect(14, 48, 80, 28));
    TimeBox = MakeReadout(TimeFrame, "TimeBox", QRect(100, 48, 160, 28));
    TimeBox->SetCaption("0:00");

    ExitButton = MakeButton(body, "ExitButton", "E&XIT", QRect(width - 200, 270, 190, 60));
    SetCancelButton(ExitButton);
    connect(ExitButton, &CommandButton::clicked, this, [this] { Unload(); });
}

void SetupForm::Open()
{
    const sys::ProgramSlot& slot = ActiveProgram();
    MaterialDescription->SetCaption(slot.Material);
    SheetSize[1]->SetCaption(sys::FormatNumber(slot.SheetX, 2));
    SheetSize[2]->SetCaption(sys::FormatNumber(slot.SheetY, 2));
    // The slot's inch flag goes along with each length, because the number alone does not tell its
    // unit.
    StatsLabel[1]->SetCaption(LengthLine("RAPID", slot.Statistics.RapidLength, slot.InchProgram));
    StatsLabel[2]->SetCaption(LengthLine("PROFILE", slot.Statistics.ProfileLength, slot.InchProgram));
    sys::ShowCycleTime();
    ExitButton->setFocus();
}

// Returning true uses the key up, so F10 (F1 + 9) and F11 (F1 + 10) have no further effect. Other
// keys return false and are passed on.
bool SetupForm::ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers)
{
    // F10 and F11 stay here: the slot cannot be switched from this screen.
    return keyCode == platform::KeyF1 + 9 || keyCode == platform::KeyF1 + 10;
}

// ---- BatchForm ----

namespace {

// These two texts also carry the mode, so SetButton's caption must come from these constants; any
// other text would read as viewing.
constexpr const char* kSetCaption = "&SET";
constexpr const char* kOkCaption = "&OK";

} // namespace

BatchForm::BatchForm() : Screen("BatchForm")
{
    // 6930 x 5400 twips.
    constexpr int width = 462, height = 360;
    // The same scale of 15 twips to the pixel: 6930 / 15 = 462 and 5400 / 15 = 360.
    setFixedSize(width, height);
    move((1024 - width) / 2, 180);
    BatchPanel = MakePanels("BatchPanel", "BATCH", QRect(0, 0, width, kTitleHeight),
                            QRect(0, kTitleHeight, width, height - kTitleHeight));
    QWidget* body = BatchPanel[1];
    // The empty element 0 lets the captions share the index 1 to 5 of the labels and boxes. Box 4
    // is marked with the digit 3, which FormKeyDown follows.
    constexpr const char* captions[] = {"", "PARTS PER SHEET : &1", "PARTS REQUIRED : &2", "SHEETS REQUIRED :",
                                        "COMPLETED SHEETS : &3", "SHEETS TO GO :"};
    for (int i = 1; i <= 5; ++i) {
        // Rows start at 12, 56, 100, 144 and 188. The last ends at 220, clear of the buttons,
        // which start at 360 - 36 - 72 = 252.
        const int top = 12 + (i - 1) * 44;
        BatchLabel[static_cast<size_t>(i)] =
            MakeLabel(body, "BatchLabel(" + std::to_string(i) + ")", captions[i], QRect(14, top, 250, 32));
        Readout* box = MakeReadout(body, "BatchBox(" + std::to_string(i) + ")", QRect(270, top, 176, 32));
        box->SetCaption("0");
        // Mouse presses on a box come in through eventFilter, which passes them to BatchBox_Click.
        box->installEventFilter(this);
        BatchBox[static_cast<size_t>(i)] = box;
    }
    const int top = height - kTitleHeight - 72;
    SetButton = MakeButton(body, "SetButton", kSetCaption, QRect(14, top, 136, 58));
    ClearButton = MakeButton(body, "ClearButton", "&CLEAR", QRect(163, top, 136, 58));
    ExitButton = MakeButton(body, "ExitButton", "E&XIT", QRect(312, top, 136, 58));
    connect(SetButton, &CommandButton::clicked, this, [this] { SetButton_Click(); });
    connect(ClearButton, &CommandButton::clicked, this, [this] { ClearButton_Click(); });
    connect(ExitButton, &CommandButton::clicked, this, [this] { Unload(); });
}

bool BatchForm::Editing() const
{
    return SetButton->Caption() == kOkCaption;
}

void BatchForm::Show(const sys::BatchCounters& c)
{
    // The order must match the captions made in the constructor, since position alone ties a
    // counter to its box.
    const int32_t values[] = {0, c.PartsPerSheet, c.PartsRequired, c.SheetsRequired, c.CompletedSheets, c.SheetsToGo};
    for (size_t i = 1; i <= 5; ++i) BatchBox[i]->SetCaption(sys::LongToText(values[i]));
}

void BatchForm::Open()
{
    // The counters are refreshed before they are read, so the boxes start from current values.
    sys::RefreshBatchCounters();
    Show(ActiveProgram().Counters);
    ViewMode();
}

// The single way back to viewing, used on opening, after OK and after CANCEL. ExitButton is
// enabled before it is given the focus because a disabled widget cannot take it.
void BatchForm::ViewMode()
{
    SetButton->SetCaption(kSetCaption);
    ClearButton->SetCaption("&CLEAR");
    ExitButton->setEnabled(true);
    SetDefaultButton(ExitButton);
    SetCancelButton(ExitButton);
    ExitButton->setFocus();
}

void BatchForm::SetButton_Click()
{
    if (!Editing()) {
        // The first press just turns the buttons round: SET becomes OK and the default, CLEAR
        // becomes CANCEL and the cancel button. With EXIT disabled, editing ends through one of
        // those two.
        SetButton->SetCaption(kOkCaption);
        ClearButton->SetCaption("&CANCEL");
        ExitButton->setEnabled(false);
        SetDefaultButton(SetButton);
        SetCancelButton(ClearButton);
        SetButton->setFocus();
        return;
    }
    // Boxes 1, 2 and 4 are the inputs. Boxes 3 and 5 are derived, so what they show is not read
    // back.
    const std::optional<int32_t> p = ReadBatchBox(BatchBox[1]->Caption());
    const std::optional<int32_t> r = ReadBatchBox(BatchBox[2]->Caption());
    const std::optional<int32_t> d = ReadBatchBox(BatchBox[4]->Caption());
    // One unreadable box is enough for no result, and ComputeBatch can refuse the three numbers as
    // well; both cases end in the same warning.
    const std::optional<sys::BatchCounters> counters =
        p && r && d ? ComputeBatch(*p, *r, *d) : std::optional<sys::BatchCounters>();
    if (!counters) {
        screens::Warning().WarningAnswer =
            screens::ShowWarning("\nInvalid Batch Settings !", sys::ButtonsOk, sys::IconWarning);
        // Leaves the editing mode and the entries as they are, so the operator can correct them;
        // the slot has not been touched.
        return;
    }
    BatchBox[3]->SetCaption(sys::LongToText(counters->SheetsRequired));
    BatchBox[5]->SetCaption(sys::LongToText(counters->SheetsToGo));
    // The slot is updated first, then the file, then the controller. The result of saving is
    // ignored, so a failed save does not keep the counters from being sent.
    const int16_t slot = sys::ProgramSlots().ActiveSlot;
    sys::Slot(slot).Counters = *counters;
    (void)sys::SaveBatchCounters(slot, *counters);
    sys::SendBatchCounters(*counters);
    ViewMode();
}

void BatchForm::ClearButton_Click()
{
    if (Editing()) {
        // The boxes keep what they show; the poll shows the controller's counters again.
        ViewMode();
        return;
    }
    const int16_t slot = sys::ProgramSlots().ActiveSlot;
    // A reference into the slot, so clearing changes the slot itself, and the display, the file
    // and the controller all get the same cleared values.
    sys::BatchCounters& counters = sys::Slot(slot).Counters;
    sys::ClearBatchCounters(counters);
    Show(counters);
    (void)sys::SaveBatchCounters(slot, counters);
    sys::SendBatchCounters(counters);
    ExitButton->setFocus();
}

void BatchForm::BatchBox_Click(int index)
{
    // Outside editing, or on the derived boxes 3 and 5, a click changes no number and just moves
    // the focus to SetButton below.
    if (Editing() && (index == 1 || index == 2 || index == 4)) {
        Readout* box = BatchBox[static_cast<size_t>(index)];
        // The number pad starts from what the box shows. The new value stays in the box until OK,
        // so CANCEL leaves the counters in the slot unchanged.
        const double value = screens::AskNumber(box->Caption(), -1);
        // A number that does not fit its counter leaves the box as it was.
        if (const std::optional<std::string> text = BatchEntryText(value)) box->SetCaption(*text);
        else screens::Beep();
    }
    SetButton->setFocus();
}

bool BatchForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 1; i <= 5; ++i)
            if (watched == BatchBox[static_cast<size_t>(i)]) {
                BatchBox_Click(i);
                // The press ends here and is not delivered to the box.
                return true;
            }
    }
    return Screen::eventFilter(watched, event);
}

bool BatchForm::FormKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers, const QString& text)
{
    if (!Editing()) {
        switch (keyCode) {
        // Goes through the button's click(), which does nothing on a disabled button, and so runs
        // the same handler as the mouse.
        case 'S': SetButton->click(); return true;
        case 'C': ClearButton->click(); return true;
        default: return Screen::FormKeyDown(keyCode, modifiers, text);
        }
    }
    // Editing: nothing goes to the hot keys.
    switch (keyCode) {
    case '1': BatchBox_Click(1); break;
    case '2': BatchBox_Click(2); break;
    // Key 3 is the third input, completed sheets, which is box 4; box 3 is derived and has no key.
    case '3': BatchBox_Click(4); break;
    case 'O':
    case platform::KeyReturn: SetButton->click(); break;
    case 'C':
    case platform::KeyEscape: ClearButton->click(); break;
    default: break;
    }
    // Reports even unhandled keys as used, so while editing no key gets past this screen to switch
    // or leave it.
    return true;
}

void RegisterProgramInfoScreens()
{
    // ProgramForm opens this one by name after a successful SELECT, so the name here and the name
    // there must stay the same.
    screens::RegisterScreen("SetupForm", [] { return new SetupForm; });
    screens::RegisterScreen("BatchForm", [] { return new BatchForm; });
}

} // namespace cordalis::files
