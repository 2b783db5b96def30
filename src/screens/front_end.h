#pragma once
// The main window: the drawing areas of the two program slots, the menu column (main menu,
// graphics menu, the path buttons of the graphics select modes), the program slot buttons, the
// live position and feed read-out, the MESSAGES button and SHUTDOWN. It fills the screen area
// and stays up for the whole run.
//
// Its own logic is small: every handler does one thing, gives the focus back to the active
// slot's plot and brings the open working screens back in front of it. Every key pressed on it
// goes to GlobalKeyDown. The graphics operations that its graphics and path buttons run are
// reached through the graphics key hooks (GraphicsKeys()), a press on a plot box through
// FrontEndHooks; a hook that is not installed does nothing.
#include <QPointF>
#include <QPointer>

#include <array>
#include <cstdint>

#include "screens/screen.h"
#include "system/hooks.h"

class QButtonGroup;
class QMouseEvent;
class QLabel;

namespace cordalis::platform {
class PictureArea;
}

namespace cordalis::screens {

// What the graphics do for the main window: a role (system/hooks.h) that the graphics install.
class FrontEndHooks {
public:
    virtual ~FrontEndHooks() = default;
    // A press of a mouse button on PlotBox(box): the button (1 left, 2 right, 4 middle), the
    // shift state (1 Shift, 2 Ctrl, 4 Alt) and the point in the box's drawing units. The
    // graphics subsystem's handler ends by bringing the open screens forward; while none is
    // installed the press does only that.
    virtual void PlotBoxMouseDown(int16_t box, int16_t button, int16_t shift, float x, float y)
    {
        (void)box; (void)button; (void)shift; (void)x; (void)y;
    }
};

// What the program screen's VISUAL RESTART asks of the main window's graphics: the graphics
// mode set, the select mode begun, and the pick of a restart block on the drawing started. A
// role (system/hooks.h) that the graphics install; until then it does nothing.
class ProgramScreenHooks {
public:
    virtual ~ProgramScreenHooks() = default;
    virtual void SetGraphicsMode(int16_t mode) { (void)mode; }
    virtual void BeginGraphicsSelect(int16_t mode) { (void)mode; }
    virtual void BeginVisualRestart() {}
};

// The front-end hooks uninstalled (tests).
void ResetFrontEnd();

// The main window's caption (never shown: the window has no title bar).
inline constexpr const char* FrontEndCaption = "VORENTIS 32000";
inline constexpr const char* ShutdownCaption = " SHUTDOWN   F12";

class FrontEnd : public Screen {
    Q_OBJECT
public:
    FrontEnd();
    ~FrontEnd() override;

    // Controls, arrays indexed from 1 (element 0 unused).
    platform::Panel3D* HeaderPanel = nullptr;
    platform::Panel3D* MainPanel = nullptr;
    std::array<platform::PictureArea*, 3> PlotBox{};
    platform::Panel3D* MainButtonPanel = nullptr;
    std::array<platform::CommandButton*, 8> MainButton{};
    platform::Panel3D* GraphicsButtonPanel = nullptr;
    std::array<platform::CommandButton*, 5> GraphicsButton{};
    platform::CommandButton* KerfButton = nullptr;     // check box drawn as a button
    platform::CommandButton* LimitsButton = nullptr;   // check box drawn as a button
    platform::Panel3D* PathButtonPanel = nullptr;
    std::array<platform::CommandButton*, 7> PathButton{};
    platform::Panel3D* StatusPanel = nullptr;
    platform::Panel3D* PositionBox = nullptr;
    std::array<QLabel*, 7> PositionLabel{};
    std::array<platform::TextBox*, 7> PositionText{};
    platform::Panel3D* TextPanel = nullptr;
    platform::CommandButton* MessageButton = nullptr;
    std::array<platform::CommandButton*, 3> ProgramButton{};   // option buttons drawn as buttons
    platform::CommandButton* ShutdownButton = nullptr;

    // Focus to the plot: PlotBox(ActiveSlot) takes the focus when it is enabled and visible
    // (and, with mainPanelTest, only while MainPanel is visible).
    void FocusPlot(bool mainPanelTest = true);
    // The window in front of the open screens, which stay open behind it, and the keyboard
    // with the active slot's plot: where the operator works while the graphics are up.
    void TakeKeyboard();
    // Shows the slot's plot box (1 or 2) and hides the other.
    void ShowPlotBox(int16_t slot);
    // Selects ProgramButton(slot) from code; its click handler runs (and is turned away by the
    // slot code's guard when that is set).
    void PressProgramButton(int16_t slot);

protected:
    void FormLoad() override;
    void SetColours() override;
    void Open() override;
    bool FormKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers, const QString& text) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void BuildReadout();
    void BuildBottomRow();

    void MainButtonClick(int16_t index);
    void GraphicsButtonClick(int16_t index);
    void KerfButtonClick();
    void LimitsButtonClick();
    void PathButtonClick(int16_t index);
    void MessageButtonClick();
    void ProgramButtonClick(int16_t index);
    void ShutdownButtonClick();
    void PlotBoxMouseDown(int16_t box, int16_t button, int16_t shift, double x, double y);
    // The end of most handlers: focus to the plot, then the open screens in front again.
    void BackToPlot();

    // A press that follows the last one on the same plot box within the double-click time is
    // the second half of a double click, which counts as one press.
    bool SecondPressOfDoubleClick(int16_t box, const QMouseEvent& press);

    QButtonGroup* programButtons_ = nullptr;
    struct PressMark {
        quint64 time = 0;
        Qt::MouseButton button = Qt::NoButton;
        QPointF at;
    };
    std::array<PressMark, 3> lastPress_{};
};

// The loaded main window; nullptr while none is loaded.
FrontEnd* MainWindow();
// Shows the main window (registered as "FrontEnd") without waiting for it.
void ShowMainWindow();

} // namespace cordalis::screens
