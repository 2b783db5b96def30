/*
 * Carries out requests from code without a GUI on the real widgets. A request finds its control by
 * form name, control name and index, or takes the main window, and then reads or changes text,
 * colours, visibility or value; when the control is not found, nothing is changed. Other calls are
 * passed on to the plot, key, warning and locking functions. One static object serves them all,
 * and sys is given its address by InstallScreenServices.
 */
#include "screens/screen_services_impl.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>

#include <optional>

#include "platform/qt/form.h"
#include "platform/qt/picture_area.h"
#include "plot/colour_scheme.h"
#include "plot/plot_drawing.h"
#include "plot/plot_settings.h"
#include "screens/front_end.h"
#include "screens/global_keys.h"
#include "screens/screen_conventions.h"
#include "screens/warning_form.h"

namespace cordalis::screens {

namespace {

using platform::CommandButton;

struct ServicesState {
    ScreensServices services;
};

ServicesState g_services;

// A colour of the scheme by its Colour.cfg label; nothing for a label the scheme lacks.
std::optional<int32_t> SchemeColourOf(const std::string& label)
{
    const int n = plot::SchemeColourNumber(label);
    // Numbers below 1 stand for an unknown label. Returning nothing lets callers keep the present
    // colour instead of painting a wrong one.
    if (n < 1) return std::nullopt;
    return plot::SchemeColour(n);
}

void SetColours(QWidget* control, const std::string& back, const std::string& fore)
{
    if (!control) return;
    // The two colours are applied independently, so an unknown background label does not stop the
    // text colour from being set.
    if (const auto value = SchemeColourOf(back)) platform::SetBackColour(control, *value);
    if (const auto value = SchemeColourOf(fore)) platform::SetForeColour(control, *value);
}

std::string TextOf(const QWidget* control)
{
    if (!control) return {};
    // The first type that matches decides how the text is read. A widget of none of these types
    // gives an empty string, the same result as a missing control.
    if (const auto* panel = qobject_cast<const platform::Panel3D*>(control)) return panel->Caption();
    if (const auto* label = qobject_cast<const QLabel*>(control)) return platform::FromQString(label->text());
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return platform::FromQString(edit->text());
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return platform::FromQString(button->text());
    return {};
}

void SetTextOf(QWidget* control, const std::string& text)
{
    const QString q = platform::ToQString(text);
    if (auto* panel = qobject_cast<platform::Panel3D*>(control)) panel->SetCaption(text);
    else if (auto* label = qobject_cast<QLabel*>(control)) label->setText(q);
    else if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(q);
    else if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(q);
}

int16_t Box(int16_t slot)
{
    // Any slot but 2 becomes 1, so 0 or 7 selects the first button and the array index stays
    // within 1 and 2.
    return slot == 2 ? 2 : 1;
}

} // namespace

QWidget* FindControl(const std::string& form, const std::string& control, int16_t index)
{
    platform::Form* screen = platform::FindLoadedForm(form);
    if (!screen) return nullptr;
    const auto find = [screen](const std::string& name) {
        return screen->findChild<QWidget*>(platform::ToQString(name));
    };
    // Index 3 of "Message" looks up "Message(3)" and has no fallback. Index 0 tries "Message"
    // first and then "Message(0)", so a caller can use 0 both for a single control and for the
    // first element of an array.
    if (index != 0) return find(control + "(" + std::to_string(index) + ")");
    QWidget* found = find(control);
    return found ? found : find(control + "(0)");
}

bool ScreensServices::ShowWarning(const std::string& text, int16_t buttons, int16_t icon)
{
    // The namespace qualifier selects the free function. Without it the name would resolve to this
    // member, which would call itself without end; the same holds for the other forwarding methods
    // whose names match.
    return screens::ShowWarning(text, buttons, icon);
}

void ScreensServices::LockForms(bool lock, const std::string& keepName)
{
    screens::LockForms(lock, keepName);
}

bool ScreensServices::IsFormVisible(const std::string& formName) const
{
    return platform::IsFormVisible(formName);
}

void ScreensServices::Beep()
{
    screens::Beep();
}

bool ScreensServices::FormsLocked() const
{
    return screens::FormsLocked();
}

void ScreensServices::SetMessageLine(int16_t line, const std::string& text, const std::string& backColour,
                                     const std::string& textColour)
{
    // The line number serves as the index into the "Message" controls. Text and colours are looked
    // up separately, and both calls do nothing while "MessageForm" is not loaded.
    SetControlText("MessageForm", "Message", line, text);
    SetControlColours("MessageForm", "Message", line, backColour, textColour);
}

bool ScreensServices::MessageButtonHasBackColour(const std::string& backColour) const
{
    const FrontEnd* main = MainWindow();
    const auto value = SchemeColourOf(backColour);
    // Compares with the colour the button has now, not with a remembered label. Two labels with
    // the same scheme colour therefore both match, while an unknown label or a missing main window
    // gives false.
    return main && value && platform::BackColour(main->MessageButton) == *value;
}

void ScreensServices::SetMessageButtonColours(const std::string& backColour, const std::string& textColour)
{
    FrontEnd* main = MainWindow();
    if (!main) return;
    SetColours(main->MessageButton, backColour, textColour);
    // repaint draws at once instead of waiting for the event loop, so the new colours show even
    // when the caller keeps the user-interface thread busy.
    main->MessageButton->repaint();
}

void ScreensServices::SetProgramButtonCaption(int16_t slot, const std::string& caption)
{
    if (FrontEnd* main = MainWindow()) main->ProgramButton[static_cast<size_t>(Box(slot))]->SetCaption(caption);
}

void ScreensServices::RedrawPlot(int16_t slot)
{
    plot::RedrawPlot(slot);
}

void ScreensServices::ReleaseBlockFiles(int16_t slot)
{
    // The plot keeps what it read of a slot's block files between redraws; a slot that is
    // emptied or reloaded must not be drawn from that copy.
    plot::ReleaseBlockFiles(slot);
}

void ScreensServices::SetBusyPointer(bool busy)
{
    // Qt keeps override cursors on a stack, so each push needs exactly one restore. With this test
    // the calls true, true, false push once and restore once; without it one wait cursor would
    // stay behind. When there is no application object busy_ is left unchanged too, so that a
    // later call can still take effect.
    if (busy == busy_ || !QGuiApplication::instance()) return;
    busy_ = busy;
    if (busy) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else QGuiApplication::restoreOverrideCursor();
}

void ScreensServices::ShowPlotBox(int16_t slot)
{
    if (FrontEnd* main = MainWindow()) main->ShowPlotBox(slot);
}

void ScreensServices::PressProgramButton(int16_t slot)
{
    if (FrontEnd* main = MainWindow()) main->PressProgramButton(slot);
}

bool ScreensServices::GraphicsActive() const
{
    return GraphicsKeys().GraphicsActive();
}

int16_t ScreensServices::GraphicsMode() const
{
    return GraphicsKeys().GraphicsMode();
}

void ScreensServices::SetControlText(const std::string& form, const std::string& control, int16_t index,
                                     const std::string& text)
{
    if (QWidget* w = FindControl(form, control, index)) SetTextOf(w, text);
}

std::string ScreensServices::ControlText(const std::string& form, const std::string& control, int16_t index) const
{
    return TextOf(FindControl(form, control, index));
}

void ScreensServices::SetControlColours(const std::string& form, const std::string& control, int16_t index,
                                        const std::string& backColour, const std::string& textColour)
{
    SetColours(FindControl(form, control, index), backColour, textColour);
}

void ScreensServices::SetControlVisible(const std::string& form, const std::string& control, int16_t index,
                                        bool visible)
{
    if (QWidget* w = FindControl(form, control, index)) w->setVisible(visible);
}

void ScreensServices::SetControlValue(const std::string& form, const std::string& control, int16_t index,
                                      int16_t value)
{
    // Setting the value runs the control's click handler, as a click does.
    if (auto* button = qobject_cast<CommandButton*>(FindControl(form, control, index))) button->SetValue(value);
}

sys::ScreenServices::TrailSettings ScreensServices::PlotTrailSettings() const
{
    const plot::PlotSettingsState& s = plot::PlotSettings();
    // The braces fill TrailSettings by position, so this order must follow the order of its
    // fields.
    return {s.TrailWidth, s.HeadIconOn, s.MoveTrailStyle};
}

bool ScreensServices::HeadIconVisible(int16_t box) const
{
    return plot::HeadIconVisible(box);
}

void ScreensServices::ShowHeadIcon(int16_t box, float x, float y, bool show)
{
    plot::ShowHeadIcon(box, x, y, show);
}

void ScreensServices::SetHeadIconLook(int16_t box, int16_t figureKind, const std::string& colour)
{
    // The icon figures are used below without a null check, so a box that has no plot area must
    // leave here.
    if (!plot::PlotArea(box)) return;
    plot::PlotBoxState& state = plot::PlotBox(box);
    // The range is checked before the cast to the enumeration. A kind outside 0 to 5 keeps the
    // present shape, but the colour is still applied.
    if (figureKind >= 0 && figureKind <= 5) state.IconShape->SetKind(static_cast<platform::FigureKind>(figureKind));
    // The casts give the braced list a single element type, which the loop needs when the figures
    // are of different classes.
    if (const auto value = SchemeColourOf(colour))
        for (platform::OverlayFigure* f : {static_cast<platform::OverlayFigure*>(state.IconShape),
                                           static_cast<platform::OverlayFigure*>(state.IconLine1),
                                           static_cast<platform::OverlayFigure*>(state.IconLine2)})
            f->SetBorderColour(*value);
}

void ScreensServices::DrawRealTimeLine(int16_t box, float x1, float y1, float x2, float y2, const std::string& colour,
                                       int16_t style, int16_t width)
{
    const auto value = SchemeColourOf(colour);
    // An unknown colour label draws no line at all; there is no default colour.
    if (value) plot::DrawRealTimeLine(box, x1, y1, x2, y2, *value, style, width);
}

void InstallScreenServices()
{
    // Only the address of a static object is handed over. It stays valid until the program's
    // static objects are destroyed, and the receiver must not delete it.
    sys::SetScreens(&g_services.services);
}

void UninstallScreenServices()
{
    sys::SetScreens(nullptr);
}

} // namespace cordalis::screens
