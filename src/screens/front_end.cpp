/*
 * Builds the machine's main window and routes its clicks, keys and focus: two stacked plot boxes,
 * one per program slot, a menu column at the right, a position readout and a bottom row of
 * buttons. The constructor creates the controls, FormLoad brings them in line with the plot and
 * slot state set earlier, and Open shows the active plot and starts polling. Button handlers pass
 * their work to the global keys, the graphics hooks or the slot code, and most then call
 * BackToPlot, so that the keyboard returns to the plot. The event filter covers clicks on panels,
 * labels and readout fields in the same way.
 */
#include "screens/front_end.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QLabel>

#include <string>

#include "platform/qt/picture_area.h"
#include "plot/colour_scheme.h"
#include "plot/plot_drawing.h"
#include "screens/global_keys.h"
#include "screens/library.h"
#include "screens/screen_conventions.h"
#include "screens/screen_registry.h"
#include "screens/screenshot.h"
#include "system/program_slots.h"
#include "system/qt/machine_displays.h"
#include "system/qt/poll_cycle.h"
#include "system/qt/table_streaming.h"
#include "system/utility.h"

namespace cordalis::screens {

using platform::CommandButton;
using platform::Panel3D;
using plot::ColourName;

namespace {

// The screen area, and the places of the controls in it.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kHeaderHeight = 30;
constexpr int kMargin = 6;
constexpr int kPlotWidth = 856;
constexpr int kPlotHeight = 590;
constexpr int kStatusHeight = 62;
// The column starts at 6 + 856 + 6 = 868, which leaves 1024 - 868 - 6 = 150 for its width.
constexpr int kColumnX = kMargin + kPlotWidth + kMargin;
constexpr int kColumnWidth = kWidth - kColumnX - kMargin;
// 590 + 6 + 62 = 658, so the column ends level with the status panel under the plot.
constexpr int kColumnHeight = kPlotHeight + kMargin + kStatusHeight;
constexpr int kBottomY = kMargin + kColumnHeight + kMargin;
// Positions are relative to MainPanel, which begins below the header, so the header height is
// taken off as well: 768 - 30 - 670 - 6 = 62.
constexpr int kBottomHeight = kHeight - kHeaderHeight - kBottomY - kMargin;

// Design captions; the main menu's buttons have no underlined letters: their function keys
// serve instead.
constexpr std::array<const char*, 8> kMainCaptions = {
    "", "    PROGRAM     F1", "       LASER         F2", "    MACHINE       F3", "     STATUS        F4",
    "    KEYPAD     F5", "         FILE           F6", "    GRAPHICS     F7"};
// Controls are numbered from 1 here, so entry 0 of each of these tables is an unused blank that
// keeps caption and button index equal.
constexpr std::array<const char*, 5> kGraphicsCaptions = {"", "&REDRAW", "&ZOOM IN", "ZOOM &OUT", "&PAN"};
constexpr std::array<const char*, 7> kPathCaptions = {"",      "&FIRST", "&PREVIOUS", "&NEXT",
                                                      "&LAST", "SPLI&T", "&SELECT"};
constexpr std::array<const char*, 7> kPositionLabels = {"", "X", "Y", "Z", "T", "F", "F"};
constexpr std::array<const char*, 7> kPositionValues = {"", "0.0", "0.0", "0.0", "", "100", "20000"};

// Gives the object name of a numbered control, such as "PlotBox(2)".
std::string Indexed(const char* name, int index)
{
    return std::string(name) + "(" + std::to_string(index) + ")";
}

// The parent widget owns the panel, as usual in Qt, so the pointers kept by the window are never
// deleted by hand.
Panel3D* MakePanel(QWidget* parent, const std::string& name, const std::string& caption, const QRect& rect)
{
    auto* p = new Panel3D(parent, caption);
    p->setObjectName(platform::ToQString(name));
    p->setGeometry(rect);
    return p;
}

// A column of buttons filling a menu panel from the top, each `height` high.
QRect ColumnSlot(int index, int height)
{
    // Slot 1 starts at y = 6 and each further slot lies one height plus one margin lower. Seven
    // buttons of 86 end at 6 + 6 * 92 + 86 = 644 and six of 96 at 612, both within the column's
    // 658; a taller button or another slot has to be checked against that limit.
    return QRect(kMargin, kMargin + (index - 1) * (height + kMargin), kColumnWidth - 2 * kMargin, height);
}

// Any stored slot other than 2 reads as 1, so the result can index PlotBox and ProgramButton
// directly.
int16_t ActiveSlot()
{
    return sys::ProgramSlots().ActiveSlot == 2 ? 2 : 1;
}

bool GraphicsActive() { return GraphicsKeys().GraphicsActive(); }

int16_t GraphicsMode() { return GraphicsKeys().GraphicsMode(); }

} // namespace

// Removes the installed plot mouse hook; without one, PlotBoxMouseDown only shows the open forms
// again.
void ResetFrontEnd()
{
    sys::InstallHook<FrontEndHooks>(nullptr);
}

// Null when no form of that name is loaded or when it is not a FrontEnd, so callers have to test
// the result.
FrontEnd* MainWindow()
{
    return qobject_cast<FrontEnd*>(platform::FindLoadedForm("FrontEnd"));
}

void ShowMainWindow()
{
    ShowScreen("FrontEnd");
}

FrontEnd::FrontEnd() : Screen("FrontEnd")
{
    setWindowTitle(FrontEndCaption);
    setFixedSize(kWidth, kHeight);
    move(0, 0);

    HeaderPanel = MakePanel(this, "HeaderPanel", "PAXTEL 32", QRect(0, 0, kWidth, kHeaderHeight));
    MainPanel = MakePanel(this, "MainPanel", "", QRect(0, kHeaderHeight, kWidth, kHeight - kHeaderHeight));
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(11);
    HeaderPanel->setFont(bold);
    // Both hidden until the opening step, so that the window itself takes the focus first.
    HeaderPanel->hide();
    MainPanel->hide();
    SetTitlePanel(HeaderPanel, false);
    SetBodyPanel(MainPanel);

    // Both boxes take the same rectangle and start hidden; ShowPlotBox later decides which one is
    // seen.
    for (int16_t n = 1; n <= 2; ++n) {
        auto* box = new platform::PictureArea(MainPanel);
        box->setObjectName(platform::ToQString(Indexed("PlotBox", n)));
        box->setGeometry(kMargin, kMargin, kPlotWidth, kPlotHeight);
        box->setFocusPolicy(Qt::ClickFocus);
        box->hide();
        // The filter sees a press before the box does, which lets it hold back the second press of
        // a double click before MouseDown is raised.
        box->installEventFilter(this);
        connect(box, &platform::PictureArea::MouseDown, this,
                [this, n](int16_t button, int16_t shift, double x, double y) { PlotBoxMouseDown(n, button, shift, x, y); });
        PlotBox[n] = box;
    }

    // The builders place their controls in MainPanel, so it has to exist by now, and the filter
    // loop below needs the panels that they create.
    BuildMenus();
    BuildReadout();
    BuildBottomRow();

    for (QWidget* w : std::initializer_list<QWidget*>{HeaderPanel, MainPanel, MainButtonPanel, GraphicsButtonPanel,
                                                      PathButtonPanel, TextPanel, StatusPanel, PositionBox})
        w->installEventFilter(this);
}

// A box is detached only if the plot still points at this window's own box; one attached by
// another window stays.
FrontEnd::~FrontEnd()
{
    // The plot keeps no hold on boxes that are going.
    for (int16_t n = 1; n <= 2; ++n)
        if (plot::PlotArea(n) == PlotBox[n]) plot::AttachPlotBox(n, nullptr);
}

void FrontEnd::BuildMenus()
{
    // The three menu panels share this rectangle. Only the main menu is left unhidden here, since
    // overlapping panels would cover one another.
    const QRect column(kColumnX, kMargin, kColumnWidth, kColumnHeight);
    QFont font = this->font();
    font.setBold(true);
    font.setPointSize(10);

    MainButtonPanel = MakePanel(MainPanel, "MainButtonPanel", "", column);
    for (int16_t i = 1; i <= 7; ++i) {
        MainButton[i] = MakeButton(MainButtonPanel, Indexed("MainButton", i), kMainCaptions[i], ColumnSlot(i, 86));
        MainButton[i]->setFont(font);
        connect(MainButton[i], &CommandButton::clicked, this, [this, i] { MainButtonClick(i); });
    }

    GraphicsButtonPanel = MakePanel(MainPanel, "GraphicsButtonPanel", "", column);
    for (int16_t i = 1; i <= 4; ++i) {
        GraphicsButton[i] =
            MakeButton(GraphicsButtonPanel, Indexed("GraphicsButton", i), kGraphicsCaptions[i], ColumnSlot(i, 96));
        GraphicsButton[i]->setFont(font);
        connect(GraphicsButton[i], &CommandButton::clicked, this, [this, i] { GraphicsButtonClick(i); });
    }
    // Kerf and limits take slots 5 and 6, below the four command buttons, but are check buttons
    // with handlers of their own and so stay outside the GraphicsButton numbering.
    KerfButton = MakeButton(GraphicsButtonPanel, "KerfButton", "SHOW &KERF", ColumnSlot(5, 96));
    LimitsButton = MakeButton(GraphicsButtonPanel, "LimitsButton", "SHOW &LIMITS", ColumnSlot(6, 96));
    for (CommandButton* b : {KerfButton, LimitsButton}) {
        b->setCheckable(true);
        b->setFont(font);
    }
    // The clicked signal comes from the user and not from setChecked, so FormLoad can set both
    // check buttons without running these handlers.
    connect(KerfButton, &CommandButton::clicked, this, [this] { KerfButtonClick(); });
    connect(LimitsButton, &CommandButton::clicked, this, [this] { LimitsButtonClick(); });
    GraphicsButtonPanel->hide();

    PathButtonPanel = MakePanel(MainPanel, "PathButtonPanel", "", column);
    for (int16_t i = 1; i <= 6; ++i) {
        PathButton[i] = MakeButton(PathButtonPanel, Indexed("PathButton", i), kPathCaptions[i], ColumnSlot(i, 96));
        PathButton[i]->setFont(font);
        connect(PathButton[i], &CommandButton::clicked, this, [this, i] { PathButtonClick(i); });
    }
    PathButtonPanel->hide();
}

void FrontEnd::BuildReadout()
{
    StatusPanel = MakePanel(MainPanel, "StatusPanel", "",
                            QRect(kMargin, kMargin + kPlotHeight + kMargin, kPlotWidth, kStatusHeight));
    StatusPanel->SetBevel(Panel3D::Bevel::Inset);
    QFont prompt = font();
    prompt.setBold(true);
    prompt.setPointSize(12);
    StatusPanel->setFont(prompt);

    PositionBox = MakePanel(StatusPanel, "PositionBox", "", QRect(3, 3, kPlotWidth - 6, kStatusHeight - 6));
    PositionBox->SetBevel(Panel3D::Bevel::None);
    QFont big = font();
    big.setBold(true);
    big.setPointSize(15);
    // Each label and value pair gets 850 / 6 = 141 in whole pixels. The value starts 30 into its
    // pair and is 141 - 38 = 103 wide, so the sixth ends at 705 + 133 = 838, inside the box.
    const int pair = (kPlotWidth - 6) / 6;
    const int rowHeight = kStatusHeight - 6;
    for (int i = 1; i <= 6; ++i) {
        const int left = (i - 1) * pair;
        auto* label = new QLabel(platform::ToQString(kPositionLabels[static_cast<size_t>(i)]), PositionBox);
        label->setObjectName(platform::ToQString(Indexed("PositionLabel", i)));
        label->setGeometry(left + 4, 0, 24, rowHeight);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(big);
        label->setAutoFillBackground(true);
        label->installEventFilter(this);
        PositionLabel[static_cast<size_t>(i)] = label;

        auto* text = new platform::TextBox(PositionBox);
        text->setObjectName(platform::ToQString(Indexed("PositionText", i)));
        text->SetLocked(true);
        text->SetText(kPositionValues[static_cast<size_t>(i)]);
        text->setGeometry(left + 30, 8, pair - 38, rowHeight - 16);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        text->setFrame(false);
        text->setFont(big);
        // A click has to give the field focus, because the event filter answers that FocusIn by
        // passing the focus on to the plot.
        text->setFocusPolicy(Qt::ClickFocus);
        text->installEventFilter(this);
        PositionText[static_cast<size_t>(i)] = text;
    }
}

void FrontEnd::BuildBottomRow()
{
    QFont font = this->font();
    font.setBold(true);
    font.setPointSize(11);
    // The slot area runs from 182 for 680, ending at 862 like the plot above it. Two buttons of
    // (680 - 6) / 2 = 337 with one margin between them fill it exactly.
    const int slotsX = kMargin + 170 + kMargin;
    const int slotsWidth = kPlotWidth - 170 - kMargin;

    MessageButton = MakeButton(MainPanel, "MessageButton", "MESSAGES  F9", QRect(kMargin, kBottomY, 170, kBottomHeight));
    connect(MessageButton, &CommandButton::clicked, this, [this] { MessageButtonClick(); });

    programButtons_ = new QButtonGroup(this);
    // Checking one slot button unchecks the other, so a change of slot raises toggled on both.
    programButtons_->setExclusive(true);
    const int slotWidth = (slotsWidth - kMargin) / 2;
    for (int16_t n = 1; n <= 2; ++n) {
        const QRect at(slotsX + (n - 1) * (slotWidth + kMargin), kBottomY, slotWidth, kBottomHeight);
        ProgramButton[n] = MakeButton(MainPanel, Indexed("ProgramButton", n), n == 1 ? "PROGRAM 1   F10" : "PROGRAM 2   F11", at);
        ProgramButton[n]->setCheckable(true);
        ProgramButton[n]->installEventFilter(this);
        programButtons_->addButton(ProgramButton[n], n);
        // Listening to toggled also catches a selection made by code, as in PressProgramButton.
        // Only the button going on acts; otherwise one change of slot would be handled twice.
        connect(ProgramButton[n], &CommandButton::toggled, this, [this, n](bool on) {
            if (on) ProgramButtonClick(n);
        });
    }

    // Covers the same area as the two program buttons and is created after them, so it lies over
    // them when shown.
    TextPanel = MakePanel(MainPanel, "TextPanel", "", QRect(slotsX, kBottomY, slotsWidth, kBottomHeight));
    TextPanel->hide();

    ShutdownButton = MakeButton(MainPanel, "ShutdownButton", ShutdownCaption,
                                QRect(kColumnX, kBottomY, kColumnWidth, kBottomHeight));
    connect(ShutdownButton, &CommandButton::clicked, this, [this] { ShutdownButtonClick(); });

    for (QWidget* w : std::initializer_list<QWidget*>{MessageButton, ProgramButton[1], ProgramButton[2], TextPanel,
                                                      ShutdownButton})
        w->setFont(font);
}

// The base class colours the screen first, so that the particular colours set here are the ones
// that remain.
void FrontEnd::SetColours()
{
    Screen::SetColours();
    plot::PaintBack(this, ColourName::PlotBackground);
    plot::PaintControl(MainPanel, ColourName::PanelBackground, ColourName::PanelText);
    plot::PaintControl(StatusPanel, ColourName::TextBackground, ColourName::Text);
    plot::PaintBack(PositionBox, ColourName::StatusBackground);
    for (size_t i = 1; i <= 6; ++i) {
        // Pairs 1 to 4 are X, Y, Z and T in the position colour; 5 and 6 are the two F values in
        // the feed colour.
        const ColourName fore = i <= 4 ? ColourName::StatusPositionText : ColourName::StatusFeedText;
        plot::PaintControl(PositionLabel[i], ColourName::StatusBackground, fore);
        plot::PaintControl(PositionText[i], ColourName::StatusBackground, fore);
    }
    plot::PaintBack(MessageButton, ColourName::OkMessageButton);
}

void FrontEnd::FormLoad()
{
    Screen::FormLoad();
    // The boxes are attached before DrawProgram is called below, so that the drawings have a box
    // to go to.
    for (int16_t n = 1; n <= 2; ++n) plot::AttachPlotBox(n, PlotBox[n]);
    sys::SetupPositionDisplay();
    TextPanel->SetCaption("");

    // What start-up set before the window existed: the slots' buttons, the check boxes of
    // the plot, and both drawings.
    const plot::PlotState& plot = plot::Plot();
    KerfButton->setChecked(plot.KerfVisible);
    LimitsButton->setChecked(plot.LimitsVisible);
    for (int16_t n = 1; n <= 2; ++n) {
        ProgramButton[n]->SetCaption(sys::SlotButtonCaption(n));
        plot::DrawProgram(n);
    }
    sys::TableStreamingState& streaming = sys::TableStreaming();
    const bool guard = streaming.SlotButtonGuard;
    // Checking the button raises toggled, and the guard makes ProgramButtonClick return at once,
    // so loading the window does not select a slot anew. The earlier guard value is put back
    // afterwards, in case a caller had already set it.
    streaming.SlotButtonGuard = true;
    ProgramButton[ActiveSlot()]->setChecked(true);
    streaming.SlotButtonGuard = guard;
}

void FrontEnd::Open()
{
    // The box must be shown before the test below, because a hidden widget reports itself as not
    // visible and would not get the focus.
    ShowPlotBox(ActiveSlot());
    platform::PictureArea* box = PlotBox[ActiveSlot()];
    if (box->isEnabled() && box->isVisible()) box->setFocus();
    if (platform::Form* splash = platform::FindLoadedForm("SplashForm")) splash->Unload();
    sys::RestartPolling(true);
    ArmScreenshot(this);
}

// Gives the keyboard to the active slot's plot box, and does nothing when that box is disabled or
// not visible. With mainPanelTest a hidden MainPanel ends the call at once.
void FrontEnd::FocusPlot(bool mainPanelTest)
{
    if (mainPanelTest && !MainPanel->isVisible()) return;
    platform::PictureArea* box = PlotBox[ActiveSlot()];
    if (box->isEnabled() && box->isVisible()) box->setFocus();
}

void FrontEnd::TakeKeyboard()
{
    BringForward();
    FocusPlot();
}

void FrontEnd::ShowPlotBox(int16_t slot)
{
    const int16_t shown = slot == 2 ? 2 : 1;
    PlotBox[shown]->show();
    // 3 - shown is the other box: 2 for slot 1, and 1 for slot 2 alike.
    PlotBox[3 - shown]->hide();
}

// Works through the button, so the slot changes by the same path as a click. If the button is
// already checked no toggled signal follows, and nothing happens.
void FrontEnd::PressProgramButton(int16_t slot)
{
    ProgramButton[slot == 2 ? 2 : 1]->setChecked(true);
}

void FrontEnd::BackToPlot()
{
    FocusPlot();
    ReshowOpenForms();
}

void FrontEnd::MainButtonClick(int16_t index)
{
    // Each menu button does what its function key does outside graphics (refused alike while
    // the screens are locked).
    GlobalKeyDown(static_cast<int16_t>(platform::KeyF1 + index - 1));
    BackToPlot();
}

void FrontEnd::GraphicsButtonClick(int16_t index)
{
    GraphicsKeys().GraphicsCommand(index);
    BackToPlot();
}

void FrontEnd::KerfButtonClick()
{
    plot::PlotState& plot = plot::Plot();
    // While the busy flag is set, the click ends before KerfVisible is written or anything is
    // drawn.
    if (plot.GraphicsButtonsBusy) return;
    plot.KerfVisible = KerfButton->Value() == 1;
    // A running machine keeps its trail: the kerf path shows at the next redraw.
    if (!sys::Poll().MachineRunning) plot::DrawProgram(ActiveSlot());
}

void FrontEnd::LimitsButtonClick()
{
    plot::PlotState& plot = plot::Plot();
    if (plot.GraphicsButtonsBusy) return;
    plot.LimitsVisible = LimitsButton->Value() == 1;
    // The limits setting is common to both slots, so both plots are updated, including the one
    // that is not shown.
    plot::ShowLimits(1, true);
    plot::ShowLimits(2, true);
    BackToPlot();
}

void FrontEnd::PathButtonClick(int16_t index)
{
    GraphicsKeyHooks& h = GraphicsKeys();
    const int16_t mode = GraphicsMode();
    // One set of buttons serves two jobs: modes 1, 2 and 4 move the graphics cursor, and modes 5
    // to 8 step through the restart positions. In another mode, such as 3, the press reaches
    // neither hook.
    if (mode == 1 || mode == 2 || mode == 4) h.GraphicsCursor(index);
    else if (mode >= 5 && mode <= 8) h.RestartNavigate(index);
    // SELECT leaves the focus and the open forms as its hook left them; the other path buttons
    // return to the plot.
    if (index == 6) return;
    BackToPlot();
}

void FrontEnd::MessageButtonClick()
{
    ShowWorkingScreen("MessageForm");
    BackToPlot();
}

void FrontEnd::ProgramButtonClick(int16_t index)
{
    // Selected from code (the slot code puts the selection back on the active slot).
    if (sys::TableStreaming().SlotButtonGuard) return;
    // Selecting a slot runs code outside this class during which the window may be destroyed. The
    // QPointer then reads null and BackToPlot is skipped.
    QPointer<FrontEnd> self(this);
    int16_t slot = index;
    sys::SelectActiveSlot(slot);
    if (self) BackToPlot();
}

void FrontEnd::ShutdownButtonClick()
{
    QPointer<FrontEnd> self(this);
    // The button's job depends on the graphics state. Modes 1 to 4 step back to the graphics menu,
    // any other graphics mode goes to the main menu and clears the visual restart, and outside
    // graphics the shutdown dialog opens.
    if (GraphicsActive()) {
        GraphicsKeyHooks& h = GraphicsKeys();
        const int16_t mode = GraphicsMode();
        if (mode >= 1 && mode <= 4) {
            h.ShowGraphicsMenu(true);
        } else {
            h.ShowMainMenu();
            h.ClearVisualRestart();
        }
    } else {
        ShowScreenModal("ShutdownForm");
    }
    // The dialog's OK and SERVICE end the run; the window may be gone by now.
    if (self) BackToPlot();
}

void FrontEnd::PlotBoxMouseDown(int16_t box, int16_t button, int16_t shift, double x, double y)
{
    if (sys::HookInstalled<FrontEndHooks>())
        sys::Hook<FrontEndHooks>().PlotBoxMouseDown(box, button, shift, static_cast<float>(x), static_cast<float>(y));
    else
        ReshowOpenForms();
}

// Tells whether this press completes a double click: same button, within the system's interval,
// and no further from the last press than the drag distance. With 400 ms and 10 pixels, presses at
// 1000 ms on (50, 50) and at 1200 ms on (53, 54) match, since 3 + 4 = 7. Each box has its own
// mark, so presses on different boxes never pair up.
bool FrontEnd::SecondPressOfDoubleClick(int16_t box, const QMouseEvent& press)
{
    PressMark& last = lastPress_[static_cast<size_t>(box)];
    const quint64 interval = static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const QPointF offset = press.position() - last.at;
    // The timestamps are unsigned, so the order is tested before the subtraction; an earlier time
    // would otherwise wrap round to a huge interval.
    const bool second = last.button == press.button() && press.timestamp() >= last.time &&
                        press.timestamp() - last.time < interval &&
                        offset.manhattanLength() <= QGuiApplication::styleHints()->startDragDistance();
    // The press after a double click starts afresh.
    last = second ? PressMark{} : PressMark{press.timestamp(), press.button(), press.position()};
    return second;
}

bool FrontEnd::FormKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // Enter and Escape reach the default and cancel buttons that the graphics modes set
    // (SELECT, CANCEL, EXIT); every other key goes to GlobalKeyDown.
    const bool enter = keyCode == platform::KeyReturn && DefaultButton();
    const bool escape = keyCode == platform::KeyEscape && CancelButton();
    // Calls the Form handler directly and so passes over the one in Screen. With no default button
    // set, Enter takes the ordinary path below.
    if (enter || escape) return platform::Form::FormKeyDown(keyCode, modifiers, text);
    return Screen::FormKeyDown(keyCode, modifiers, text);
}

// Returning true withholds the event from the control, and returning the base result leaves that
// choice to Screen. The controls are tested group by group, and what matches no group falls
// through to the base class.
bool FrontEnd::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A plain click is taken at the release, so the press itself still passes through to the base
    // class for panels and labels.
    const bool click = type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;

    for (int16_t n = 1; n <= 2; ++n) {
        if (watched == ProgramButton[n]) {
            // A press on the selected slot's button changes nothing (no click follows).
            if (type == QEvent::MouseButtonPress && ProgramButton[n]->isChecked()) {
                BackToPlot();
                return true;
            }
            if (type == QEvent::MouseButtonDblClick) {
                ReshowOpenForms();
                return true;
            }
            // Other events on a program button, including a press on the unselected one, go on to
            // the base class, so the normal toggle can follow.
            return Screen::eventFilter(watched, event);
        }
        // The test also records the press, so it must run once for each press on a box. A first
        // press falls through and reaches the box by way of the base filter.
        if (watched == PlotBox[n] && type == QEvent::MouseButtonPress &&
            SecondPressOfDoubleClick(n, *static_cast<QMouseEvent*>(event)))
            return true;
        if (watched == PlotBox[n] && type == QEvent::MouseButtonDblClick) {
            ReshowOpenForms();
            return true;
        }
    }
    for (size_t i = 1; i <= 6; ++i) {
        if (watched == PositionText[i]) {
            if (type == QEvent::FocusIn) {
                // The readout never keeps the keyboard: focus arriving here moves straight to the
                // plot, without the MainPanel test. The FocusIn event itself still goes on to the
                // base class.
                FocusPlot(false);
                ReshowOpenForms();
            } else if (type == QEvent::MouseButtonDblClick) {
                ReshowOpenForms();
                return true;
            }
            return Screen::eventFilter(watched, event);
        }
        if (watched == PositionLabel[i] && click) {
            ReshowOpenForms();
            return true;
        }
    }
    const bool passive = watched == HeaderPanel || watched == MainPanel || watched == MainButtonPanel ||
                         watched == GraphicsButtonPanel || watched == PathButtonPanel || watched == TextPanel ||
                         watched == StatusPanel || watched == PositionBox;
    if (passive && click) {
        // The base class sees the click first, but its result is not used: the event is consumed
        // in any case once the open forms have been shown again.
        Screen::eventFilter(watched, event);
        ReshowOpenForms();
        return true;
    }
    return Screen::eventFilter(watched, event);
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{LibraryResets(), &ResetFrontEnd};

} // namespace cordalis::screens
