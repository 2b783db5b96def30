/*
 * Builds the jog screen and turns its input into controller commands. The constructor lays out the
 * controls with default selections; Open then asks the controller for its distance and speed and
 * selects the options that match. Arrow keys and jog buttons meet in StartJog and StopJog, which
 * share jogHeld_, so that events which could swallow a release can end a running jog through
 * StopHeldJog. Letter keys and mouse clicks reach the option handlers by the same way, the toggled
 * signal of the option buttons.
 */
#include "screens/xy_jog_form.h"

#include <QButtonGroup>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "plot/colour_scheme.h"
#include "screens/machine_commands.h"
#include "screens/machine_screens.h"
#include "system/link_settings.h"
#include "system/machine_settings.h"
#include "system/qt/controller_link.h"

namespace cordalis::screens {

using platform::CommandButton;
using plot::ColourName;

namespace {

constexpr int kWidth = 660;

// The arrow key each jog button stands for: 1 right, 2 up, 3 left, 4 down.
constexpr std::array<int16_t, 5> kButtonKeys = {0, platform::KeyRight, platform::KeyUp, platform::KeyLeft,
                                                platform::KeyDown};

// Tests a range, not four values, so it relies on the arrow codes being consecutive, with left the
// lowest and down the highest.
bool IsArrow(int16_t keyCode)
{
    return keyCode >= platform::KeyLeft && keyCode <= platform::KeyDown;
}

// A jog button: no caption, an arrow in its direction.
class JogArrowButton : public CommandButton {
public:
    JogArrowButton(QWidget* parent, int16_t direction) : CommandButton(parent), direction_(direction)
    {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        CommandButton::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center() + (isDown() ? QPointF(1, 1) : QPointF());
        const double r = std::min(width(), height()) * 0.28;
        // Right, up, left, down: the tip and the two corners of the base.
        static constexpr double kTurns[5][2] = {{0, 0}, {1, 0}, {0, -1}, {-1, 0}, {0, 1}};
        const double dx = kTurns[direction_][0];
        const double dy = kTurns[direction_][1];
        // The base corners lie r behind the centre and r to either side. For direction 2, which is
        // (0, -1), the tip is at (0, -r) and the base at (r, r) and (-r, r): an arrow pointing up,
        // because y grows downwards.
        const QPolygonF arrow = {c + QPointF(dx * r, dy * r), c + QPointF(-dx * r - dy * r, -dy * r + dx * r),
                                 c + QPointF(-dx * r + dy * r, -dy * r - dx * r)};
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? Qt::black : Qt::gray);
        p.drawPolygon(arrow);
    }

private:
    int16_t direction_;
};

} // namespace

XYJogForm::XYJogForm() : MachineScreen("XYJogForm", "JogPanel", "X Y  JOG", QRect(180, 150, kWidth, TitleHeight + 450))
{
    JogPanel[0] = Panels[0];
    JogPanel[1] = Panels[1];
    QWidget* body = Body();
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(11);

    // The position read-out.
    PositionLabel[0] = new platform::Label(body, "POSITION");
    PositionLabel[0]->setObjectName("PositionLabel(0)");
    PositionLabel[0]->setGeometry(12, 8, 300, 22);
    PositionLabel[0]->setAlignment(Qt::AlignCenter);
    PositionLabel[0]->setFont(bold);
    PositionBox = new platform::Panel3D(body);
    PositionBox->setObjectName("PositionBox");
    PositionBox->SetBevel(platform::Panel3D::Bevel::Inset);
    PositionBox->setGeometry(12, 32, 300, 92);
    PositionBox->setFocusPolicy(Qt::StrongFocus);
    QFont big = bold;
    big.setPointSize(14);
    for (int i = 1; i <= 2; ++i) {
        const int top = 8 + (i - 1) * 42;
        auto* label = new platform::Label(PositionBox, i == 1 ? "X" : "Y");
        label->setObjectName(platform::ToQString(IndexedName("PositionLabel", i)));
        label->setGeometry(16, top, 40, 34);
        label->setFont(big);
        PositionLabel[static_cast<size_t>(i)] = label;
        auto* text = new platform::TextBox(PositionBox);
        text->setObjectName(platform::ToQString(IndexedName("PositionText", i)));
        text->SetLocked(true);
        text->SetText("0.00");
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        text->setFrame(false);
        text->setGeometry(60, top, 220, 34);
        text->setFont(big);
        PositionText[static_cast<size_t>(i)] = text;
        HandFocusOn(text, PositionBox);
    }

    // The jog cross with its direction labels.
    JogPanel[2] = new platform::Panel3D(body);
    JogPanel[2]->setObjectName("JogPanel(2)");
    JogPanel[2]->setGeometry(12, 134, 300, 300);
    constexpr int kKey = 64;
    // Entries 1 to 4 are right, up, left and down, as in kButtonKeys and the arrow drawing. The
    // orders must agree, or a button would move another way than it shows.
    const QRect places[5] = {QRect(), QRect(200, 118, kKey, kKey), QRect(118, 36, kKey, kKey),
                             QRect(36, 118, kKey, kKey), QRect(118, 200, kKey, kKey)};
    const QRect labelPlaces[5] = {QRect(), QRect(200, 186, kKey, 26), QRect(186, 55, 50, 26),
                                  QRect(36, 186, kKey, 26), QRect(186, 219, 50, 26)};
    const char* directions[5] = {"", "X+", "Y+", "X-", "Y-"};
    QFont labelFont = bold;
    labelFont.setPointSize(13);
    for (int i = 1; i <= 4; ++i) {
        auto* button = new JogArrowButton(JogPanel[2], static_cast<int16_t>(i));
        button->setObjectName(platform::ToQString(IndexedName("JogButton", i)));
        button->setGeometry(places[i]);
        // The screen watches press and release itself, since a jog lasts from one to the other and
        // a clicked signal would come only at the end.
        button->installEventFilter(this);
        JogButton[static_cast<size_t>(i)] = button;
        auto* label = new platform::Label(JogPanel[2], directions[i]);
        label->setObjectName(platform::ToQString(IndexedName("JogLabel", i)));
        label->setGeometry(labelPlaces[i]);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(labelFont);
        JogLabel[static_cast<size_t>(i)] = label;
    }

    // The distance and speed options.
    const auto makeGroup = [&](int left, const char* frameName, const char* frameCaption, const char* labelName,
                               const char* heading, const char* optionName, const char* const captions[7],
                               platform::Frame3D*& frame, platform::Label*& label,
                               std::array<CommandButton*, 8>& options, QButtonGroup*& group) {
        frame = new platform::Frame3D(body, frameCaption);
        frame->setObjectName(frameName);
        frame->setGeometry(left, 8, 150, 340);
        label = new platform::Label(frame, heading);
        label->setObjectName(labelName);
        label->setGeometry(8, 22, 134, 24);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(bold);
        // Checking one option unchecks the one before it, which then emits toggled(false); the
        // handlers connected below ignore that half.
        group = new QButtonGroup(this);
        group->setExclusive(true);
        for (int n = 1; n <= 7; ++n) {
            // n counts from 1 but captions from 0. The seventh button sits at 52 + 6 * 40 = 292
            // and ends at 326, inside the frame's height of 340.
            CommandButton* option = MakeButton(frame, IndexedName(optionName, n), captions[n - 1],
                                               QRect(14, 52 + (n - 1) * 40, 122, 34));
            option->setCheckable(true);
            option->setFont(bold);
            group->addButton(option, n);
            options[static_cast<size_t>(n)] = option;
        }
    };
    static const char* const kDistanceCaptions[7] = {"0.01 (&A)", "0.1 (&B)", "1 (&C)", "10 (&D)",
                                                     "50 (&E)", "100 (&F)", "CONT (&G)"};
    static const char* const kSpeedCaptions[7] = {"1 (&H)", "5 (&I)", "10 (&J)", "25 (&K)",
                                                  "50 (&L)", "75 (&M)", "100 (&N)"};
    makeGroup(326, "DistanceFrame", "DISTANCE", "DistanceLabel", "DISTANCE", "DistanceOption", kDistanceCaptions,
              DistanceFrame, DistanceLabel, DistanceOption, distanceGroup_);
    makeGroup(490, "SpeedFrame", "  SPEED % ", "SpeedLabel", "SPEED %", "SpeedOption", kSpeedCaptions, SpeedFrame,
              SpeedLabel, SpeedOption, speedGroup_);
    // The defaults are checked before the toggled signals are connected, so these two lines run no
    // option handler. Placed after the loop, they would send commands before Open has set
    // SpeedLimit.
    DistanceOption[ContinuousOption]->setChecked(true);
    SpeedOption[SpeedOptionCount]->setChecked(true);
    for (int16_t n = 1; n <= 7; ++n) {
        // Connected to toggled and not to clicked, so that a selection made in code with
        // setChecked runs the handler just as the mouse does. A click on the option already
        // checked changes nothing and sends nothing.
        connect(DistanceOption[static_cast<size_t>(n)], &CommandButton::toggled, this, [this, n](bool on) {
            if (on) DistanceOptionClick(n);
        });
        connect(SpeedOption[static_cast<size_t>(n)], &CommandButton::toggled, this, [this, n](bool on) {
            if (on) SpeedOptionClick(n);
        });
    }

    ExitButton = MakeButton(body, "ExitButton", "E&XIT", QRect(kWidth - 12 - 150, 366, 150, 66));
    ExitButton->setFont(bold);
    SetDefaultButton(ExitButton);
    SetCancelButton(ExitButton);
    connect(ExitButton, &CommandButton::clicked, this, [this] { Unload(); });
}

void XYJogForm::SetColours()
{
    MachineScreen::SetColours();
    plot::PaintBack(PositionBox, ColourName::XYBackground);
    for (size_t i = 1; i <= 2; ++i) {
        plot::PaintControl(PositionText[i], ColourName::XYBackground, ColourName::XYPosition);
        plot::PaintFore(PositionLabel[i], ColourName::XYHeaders);
    }
    for (size_t i = 1; i <= 4; ++i) plot::PaintBack(JogButton[i], ColourName::GeneralButtons);
}

void XYJogForm::Open()
{
    const int16_t yAxisUp = sys::MachineState().Settings.YAxisUp;
    JogLabel[2]->SetCaption(TopJogLabel(yAxisUp));
    JogLabel[4]->SetCaption(BottomJogLabel(yAxisUp));
    // Must be set before SelectSpeed below: both the choice of the option and the command it sends
    // depend on it.
    SpeedLimit = JogSpeedLimit(sys::Link().MaxJogSpeed);

    const bool stepJog = sys::GetRspnsBln("VR(11)");
    const int16_t distance = sys::GetRspnsInt("VR(12)");
    const float speed = sys::GetRspnsSngl("VR(10)", 1);

    if (const auto option = DistanceOptionFor(stepJog, distance)) {
        // Forced, because an option that is already checked, such as the CONT default, emits no
        // toggled signal and its commands would not go out. The speed below is forced for the same
        // reason.
        SelectDistance(*option, true);
    } else {
        SendLines(NoDistanceOptionCommands());
        const QSignalBlocker quiet(distanceGroup_);
        DistanceOption[ContinuousOption]->setChecked(true);
    }
    SelectSpeed(SpeedOptionFor(speed, SpeedLimit), true);
    FocusIfShowing(PositionBox);
}

// A closed screen would miss the release of the key or button, so a held jog ends here; with none
// held, no stop is sent.
void XYJogForm::Closing()
{
    StopHeldJog();
}

// An unchecked button is only checked here, and its toggled signal calls DistanceOptionClick; a
// direct call as well would send the commands twice. The option must be 1 to 7, as entry 0 is
// null.
void XYJogForm::SelectDistance(int16_t option, bool always)
{
    CommandButton* button = DistanceOption[static_cast<size_t>(option)];
    if (!button->isChecked()) button->setChecked(true);   // runs its click
    else if (always) DistanceOptionClick(option);
}

void XYJogForm::SelectSpeed(int16_t option, bool always)
{
    CommandButton* button = SpeedOption[static_cast<size_t>(option)];
    if (!button->isChecked()) button->setChecked(true);
    else if (always) SpeedOptionClick(option);
}

void XYJogForm::DistanceOptionClick(int16_t option)
{
    SendLines(DistanceOptionCommands(option));
    FocusIfShowing(PositionBox);
}

void XYJogForm::SpeedOptionClick(int16_t option)
{
    sys::Download(SpeedOptionCommand(option, SpeedLimit));
    FocusIfShowing(PositionBox);
}

// The letters match those in the option captions. True means that the key was used, and an arrow
// counts as used even when the window is inactive and no jog starts.
bool XYJogForm::ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers)
{
    if (IsArrow(keyCode)) {
        // A repeat the keyboard sent before another screen took it over arrives late: the jog
        // stopped when the screen lost the keyboard and must not start again.
        if (isActiveWindow()) StartJog(keyCode);
        return true;
    }
    if (keyCode >= 'A' && keyCode <= 'G') {
        // 'D' gives 4, the option for 10. The letter of an option already selected sends nothing,
        // as `always` is left false.
        SelectDistance(static_cast<int16_t>(keyCode - 'A' + 1));
        return true;
    }
    if (keyCode >= 'H' && keyCode <= 'N') {
        SelectSpeed(static_cast<int16_t>(keyCode - 'H' + 1));
        return true;
    }
    return false;
}

// A true release calls StopJog without looking at jogHeld_, so a stop goes out even when the jog
// was refused or has already been stopped.
bool XYJogForm::FormKeyUp(int16_t keyCode, Qt::KeyboardModifiers)
{
    if (!IsArrow(keyCode)) return false;
    // The keyboard's auto-repeat releases a held key before every repeat: the key is still
    // down, and its next press sends the jog again.
    if (!KeyAutoRepeat()) StopJog();
    return true;
}

// Serves the keyboard and the jog buttons alike, and runs again for each auto-repeat of a held
// arrow key. When motion is refused or no command fits the key, no jog is sent and jogHeld_ stays
// as it was.
void XYJogForm::StartJog(int16_t arrowKey)
{
    if (RefuseMotion(Motion::Jog)) return;
    const auto command = JogCommand(arrowKey, sys::MachineState().Settings.YAxisUp);
    if (!command) return;
    // Held from the moment the command is asked for, so that a box opening during its
    // exchange stops it.
    jogHeld_ = true;
    sys::Download(MachineCommandText(*command));
}

void XYJogForm::StopJog()
{
    // Cleared before the exchange, so that an event arriving during it that calls StopHeldJog
    // finds nothing held and sends no second stop.
    jogHeld_ = false;
    sys::Download(MachineCommandText(MachineCommand::StopJog));
}

// For events that also come when no jog is running, such as a loss of activation, which should not
// send a stop for nothing.
void XYJogForm::StopHeldJog()
{
    if (jogHeld_) StopJog();
}

bool XYJogForm::event(QEvent* e)
{
    // The release of a held key or button would go to another window: the jog stops now.
    if (e->type() == QEvent::WindowBlocked || e->type() == QEvent::WindowDeactivate) StopHeldJog();
    return MachineScreen::event(e);
}

bool XYJogForm::eventFilter(QObject* watched, QEvent* e)
{
    for (size_t i = 1; i <= 4; ++i) {
        if (watched != JogButton[i]) continue;
        if (e->type() == QEvent::MouseButtonPress) {
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) StartJog(kButtonKeys[i]);
        } else if (e->type() == QEvent::MouseButtonRelease) {
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) StopJog();
            FocusIfShowing(PositionBox);
        }
        break;
    }
    // Passed on and not marked as handled here, since the button needs the same press and release
    // to draw itself pressed.
    return MachineScreen::eventFilter(watched, e);
}

} // namespace cordalis::screens
