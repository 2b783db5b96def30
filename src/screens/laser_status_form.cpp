/*
 * Builds the laser screen and steps its two override settings. The constructor lays out a feed
 * group and a power group through one shared builder, adds the ten status rows and connects the
 * buttons. Opening the screen loads both settings and refreshes the display; from then on a step
 * changes the stored setting and sends the result to the controller at once. The paging and arrow
 * keys share the feed buttons' handler, while power has its own buttons and handler.
 */
#include "screens/laser_status_form.h"

#include "screens/machine_commands.h"
#include "screens/machine_screens.h"
#include "system/qt/controller_link.h"
#include "system/qt/machine_displays.h"

namespace cordalis::screens {

using platform::CommandButton;

namespace {

constexpr int kWidth = 900;
constexpr int kBodyHeight = 470;
constexpr int kGroupWidth = 440;
// Two groups of this height with gaps of 10 end at 10 + 210 + 10 + 210 = 440, inside the body
// height of 470.
constexpr int kGroupHeight = 210;

platform::Frame3D* MakeFrame(QWidget* parent, const std::string& name, const char* caption, const QRect& rect)
{
    auto* frame = new platform::Frame3D(parent, caption);
    frame->setObjectName(platform::ToQString(name));
    frame->setGeometry(rect);
    return frame;
}

platform::TextBox* MakeBox(QWidget* parent, const std::string& name, const char* text, const QRect& rect)
{
    auto* box = new platform::TextBox(parent);
    box->setObjectName(platform::ToQString(name));
    box->SetLocked(true);
    box->SetText(text);
    box->setAlignment(Qt::AlignCenter);
    box->setGeometry(rect);
    return box;
}

} // namespace

LaserStatusForm::LaserStatusForm()
    : MachineScreen("LaserStatusForm", "StatusPanel", "LASER", QRect((1024 - kWidth) / 2, 110, kWidth, TitleHeight + kBodyHeight))
{
    StatusPanel = Panels;
    QWidget* body = Body();

    BuildGroup(body, 10, "Feed", "FEED RATE", "( mm / min )", 1, FeedFrame, FeedBox, FeedButton, FeedLabel);
    BuildGroup(body, 10 + kGroupHeight + 10, "Power", "LASER POWER", "( % )", 5, PowerFrame, PowerBox, PowerButton,
               PowerLabel);

    // The status column takes what the groups leave: it starts at 10 + 440 + 10 = 460 and is 900 -
    // 460 - 10 = 430 wide.
    const int left = 10 + kGroupWidth + 10;
    const int width = kWidth - left - 10;
    StatusFrame = MakeFrame(body, "StatusFrame", "LASER STATUS", QRect(left, 10, width, 2 * kGroupHeight - 60 + 10));
    QFont bold = font();
    bold.setBold(true);
    // Rows count from 1 as the captions do, so slot 0 of both arrays stays null. Row 10 starts at
    // 28 + 9 * 34 = 334 and ends at 362, inside the frame's height of 370.
    for (int n = 1; n <= 10; ++n) {
        const int top = 28 + (n - 1) * 34;
        auto* label = new platform::Label(StatusFrame, LaserStatusCaption(static_cast<int16_t>(n)));
        label->setObjectName(platform::ToQString(IndexedName("StatusLabel", n)));
        label->setGeometry(10, top, 250, 28);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFont(bold);
        StatusLabel[static_cast<size_t>(n)] = label;
        auto* box = new platform::Readout(StatusFrame);
        box->setObjectName(platform::ToQString(IndexedName("StatusBox", n)));
        box->setGeometry(270, top, width - 280, 28);
        box->setAlignment(Qt::AlignCenter);
        box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        box->setFont(bold);
        StatusBox[static_cast<size_t>(n)] = box;
    }
    ExitButton = MakeButton(body, "ExitButton", "E&XIT", QRect(kWidth - 10 - 160, kBodyHeight - 10 - 56, 160, 56));
    ExitButton->setFont(bold);
    SetCancelButton(ExitButton);

    // The number is captured by value, so each handler keeps its own after the loop ends. Slot 0
    // of the button arrays is null and must stay out of this loop.
    for (int16_t i = 1; i <= 4; ++i) {
        connect(FeedButton[static_cast<size_t>(i)], &CommandButton::clicked, this, [this, i] { FeedButtonClick(i); });
        connect(PowerButton[static_cast<size_t>(i)], &CommandButton::clicked, this, [this, i] { PowerButtonClick(i); });
    }
    for (size_t i = 1; i <= 3; ++i) {
        HandFocusOn(FeedBox[i], ExitButton);
        HandFocusOn(PowerBox[i], ExitButton);
    }
    connect(ExitButton, &CommandButton::clicked, this, [this] { Unload(); });
}

// Fills the caller's members through the reference parameters, which lets one routine serve both
// feed and power. The name prefix gives the widgets their object names, and firstKey numbers the
// access keys: 1 yields 1 to 4 and 5 yields 5 to 8, so the two groups on the same window do not
// clash.
void LaserStatusForm::BuildGroup(QWidget* body, int top, const char* name, const char* title, const char* unit,
                                 int firstKey, std::array<platform::Frame3D*, 4>& frames,
                                 std::array<platform::TextBox*, 4>& boxes, std::array<CommandButton*, 5>& buttons,
                                 platform::Label*& unitLabel)
{
    const std::string frameName = std::string(name) + "Frame";
    const std::string boxName = std::string(name) + "Box";
    const std::string buttonName = std::string(name) + "Button";
    QFont bold = font();
    bold.setBold(true);

    // The group frame has to exist first: it is the parent of the inner frames and the unit label,
    // whose positions count from its corner.
    frames[0] = MakeFrame(body, IndexedName(frameName.c_str(), 0), title, QRect(10, top, kGroupWidth, kGroupHeight));
    const int half = (kGroupWidth - 3 * 10) / 2;
    const char* titles[] = {"PROGRAMMED", "ACTUAL"};
    for (int i = 1; i <= 2; ++i) {
        frames[static_cast<size_t>(i)] =
            MakeFrame(frames[0], IndexedName(frameName.c_str(), i), titles[i - 1], QRect(10 + (i - 1) * (half + 10), 24, half, 64));
        boxes[static_cast<size_t>(i)] =
            MakeBox(frames[static_cast<size_t>(i)], IndexedName(boxName.c_str(), i), "0", QRect(10, 24, half - 20, 30));
        boxes[static_cast<size_t>(i)]->setFont(bold);
    }
    unitLabel = new platform::Label(frames[0], unit);
    unitLabel->setObjectName(platform::ToQString(std::string(name) + "Label"));
    unitLabel->setAlignment(Qt::AlignCenter);
    unitLabel->setGeometry(10, 90, kGroupWidth - 20, 22);

    frames[3] = MakeFrame(frames[0], IndexedName(frameName.c_str(), 3), "OVERIDE (%)", QRect(10, 114, kGroupWidth - 20, 86));
    // Five equal cells with gaps of 6: (440 - 20 - 16 - 24) / 5 = 76, so the columns start at 8,
    // 90, 172, 254 and 336.
    const int cell = (kGroupWidth - 20 - 16 - 4 * 6) / 5;
    const auto cellRect = [cell](int column) { return QRect(8 + column * (cell + 6), 28, cell, 44); };
    const char* steps[] = {"- 20", "- 5", "+ 5", "+ 20"};
    for (int i = 1; i <= 4; ++i) {
        const std::string caption = std::string(steps[i - 1]) + " (&" + std::to_string(firstKey + i - 1) + ")";
        // Buttons 1 and 2 take columns 0 and 1, buttons 3 and 4 take columns 3 and 4; column 2 is
        // left for the box made below.
        buttons[static_cast<size_t>(i)] =
            MakeButton(frames[3], IndexedName(buttonName.c_str(), i), caption, cellRect(i <= 2 ? i - 1 : i));
    }
    boxes[3] = MakeBox(frames[3], IndexedName(boxName.c_str(), 3), "100", cellRect(2).adjusted(0, 6, 0, -6));
    boxes[3]->setFont(bold);
}

// Both settings must be loaded before the first click, because the steps start from these fields
// and not from the text in the boxes.
void LaserStatusForm::Open()
{
    FeedSetting = OverrideSetting(sys::Displays().FeedOverride);
    PowerOverride = OverrideSetting(sys::GetRspnsSngl("VR(69)", 0));
    sys::UpdateLaserStatus();
    FocusIfShowing(ExitButton);
}

// Returning true marks the key as handled. The keys that step an override act on the feed only,
// and any key without an override button is left to the caller.
bool LaserStatusForm::ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers)
{
    if (keyCode == platform::KeyF1 + 9 || keyCode == platform::KeyF1 + 10) return true;   // no slot switch from here
    const int16_t button = OverrideKeyButton(keyCode);
    if (button == 0) return false;
    FeedButtonClick(button);
    return true;
}

// Stores the result before sending it, so quick clicks add up without waiting for a new reading:
// from 100, two clicks on button 1 send 80 and then 60.
void LaserStatusForm::FeedButtonClick(int16_t index)
{
    FeedSetting = StepOverride(FeedSetting, index);
    sys::Download(FeedOverrideCommand(FeedSetting));
    FocusIfShowing(ExitButton);
}

void LaserStatusForm::PowerButtonClick(int16_t index)
{
    PowerOverride = StepOverride(PowerOverride, index);
    sys::Download(PowerOverrideCommand(PowerOverride));
    FocusIfShowing(ExitButton);
}

} // namespace cordalis::screens
