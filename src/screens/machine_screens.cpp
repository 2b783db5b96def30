/*
 * Supplies what the machine screens share: the two-panel skeleton, registration by name, the test
 * that refuses a motion, and helpers that send command lines and edit values. RefuseMotion turns
 * the latest poll and display state into flags and shows a box when they forbid the motion;
 * SendOrBeep sends the lines made for it. EditValueBox takes a read-out's caption through the
 * number pad and writes the result back.
 */
#include "screens/machine_screens.h"

#include <QEvent>
#include <QMouseEvent>

#include "screens/laser_status_form.h"
#include "screens/load_form.h"
#include "screens/machine_form.h"
#include "screens/move_form.h"
#include "screens/number_form.h"
#include "screens/pad_editing.h"
#include "screens/screen_conventions.h"
#include "screens/screen_registry.h"
#include "screens/warning_form.h"
#include "screens/xy_jog_form.h"
#include "system/qt/controller_link.h"
#include "system/qt/machine_displays.h"
#include "system/qt/poll_cycle.h"
#include "system/screen_services.h"
#include "system/utility.h"

namespace cordalis::screens {

namespace {

class ClickFilter : public QObject {
public:
    ClickFilter(QWidget* widget, std::function<void()> action) : QObject(widget), action_(std::move(action)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            action_();
            // The release ends here and does not reach the widget; other events, releases of other
            // buttons included, pass on.
            return true;
        }
        return false;
    }

private:
    std::function<void()> action_;
};

} // namespace

MachineScreen::MachineScreen(const std::string& name, const std::string& panelArray, const std::string& title,
                             QRect place)
    : Screen(name)
{
    setFixedSize(place.size());
    move(place.topLeft());
    Panels = MakePanels(panelArray, title, QRect(0, 0, place.width(), TitleHeight),
                        QRect(0, TitleHeight, place.width(), place.height() - TitleHeight));
}

void RegisterMachineScreens()
{
    RegisterScreen("MachineForm", [] { return new MachineForm; });
    RegisterScreen("LoadForm", [] { return new LoadForm; });
    RegisterScreen("MoveForm", [] { return new MoveForm; });
    RegisterScreen("XYJogForm", [] { return new XYJogForm; });
    RegisterScreen("LaserStatusForm", [] { return new LaserStatusForm; });
}

MachineStateFlags CurrentMachineState()
{
    const sys::PollState& poll = sys::Poll();
    return {poll.MachineRunning, poll.FeedholdActive, poll.ErrorActive, sys::Displays().WarningBit > 0};
}

bool RefuseMotion(Motion motion)
{
    // No text means the motion is allowed, so the box and WarningAnswer are touched only on a
    // refusal.
    const auto text = RefusalText(motion, CurrentMachineState());
    if (!text) return false;
    Warning().WarningAnswer = ShowWarning(*text, sys::ButtonsOk, sys::IconWarning);
    return true;
}

void FocusIfShowing(QWidget* control)
{
    if (control && control->isEnabled() && control->isVisible()) control->setFocus();
}

void SendLines(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) sys::Download(line);
}

void OnClick(QWidget* widget, std::function<void()> action)
{
    // The widget is the filter's parent and deletes it, so no pointer is kept. If called twice for
    // one widget, the filter installed last runs first and keeps the release from the earlier one.
    widget->installEventFilter(new ClickFilter(widget, std::move(action)));
}

std::string IndexedName(const char* name, int index)
{
    return std::string(name) + "(" + std::to_string(index) + ")";
}

std::optional<std::string> EditValueBox(platform::Readout* box)
{
    Pad().AskMode = sys::KeyModeArithmetic;
    // CANCEL cannot be told from OK here: AskNumber then gives the number the old caption begins
    // with, or 0 if there is none, and that is formatted and written back like a new value.
    const double value = AskNumber(box->Caption(), Pad().AskMode);
    if (!PlainSingle(value)) {
        Beep();
        return std::nullopt;
    }
    std::string text = sys::FormatNumber(value, -1);
    box->SetCaption(text);
    return text;
}

void SendOrBeep(const std::optional<std::vector<std::string>>& lines)
{
    if (lines) SendLines(*lines);
    else Beep();
}

} // namespace cordalis::screens
