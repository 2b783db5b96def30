#pragma once
// What the GUI-free code needs of the screens, one role each: the message box, screen
// locking, the main window's view, the plot boxes' view and the display targets that the
// refreshers write. The real screens install an implementation at start-up; tests install a
// recording double. Until one is installed every call does nothing and every question
// answers "no" (see system/hooks.h).
#include <cstdint>
#include <string>

#include "system/hooks.h"

namespace cordalis::sys {

// Button sets and icons of the message box.
enum : int16_t { ButtonsOk = 1, ButtonsCancelOk = 2, ButtonsNoYes = 3 };
enum : int16_t { IconWarning = 1, IconQuestion = 2, IconInformation = 3 };

// The operator's feedback: the message box, the beep and the busy pointer.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;

    // The system's one modal message box. Lines are separated by "\n". True for OK or YES;
    // false for CANCEL or NO, and at once when a box is already showing.
    virtual bool ShowWarning(const std::string& text, int16_t buttons, int16_t icon)
    {
        (void)text; (void)buttons; (void)icon;
        return false;
    }
    // The system's short warning sound (a pad refusing a key, a missing working file).
    virtual void Beep() {}
    // The busy (wait) pointer on or off.
    virtual void SetBusyPointer(bool busy) { (void)busy; }
};

// Screen locking and visibility.
class FormLockService {
public:
    virtual ~FormLockService() = default;

    // Disables (lock true) or enables every screen but the kept ones. Locks nest: only the
    // outermost unlock enables the screens again.
    virtual void LockForms(bool lock, const std::string& keepName) { (void)lock; (void)keepName; }
    // True while the screens are locked (a LockForms(true) is open, or the main window's
    // graphics select modes hold them); the slot switch is refused meanwhile.
    virtual bool FormsLocked() const { return false; }
    // Whether a screen (by its class name, e.g. "MachineForm") is loaded and visible.
    virtual bool IsFormVisible(const std::string& formName) const { (void)formName; return false; }
};

// The main window: its MESSAGES button, its slot buttons, which plot box shows, and its
// graphics state. Colours are named by their colour-scheme labels ("Text Background",
// "Text", "Ok Message Button", ...); the screens look the values up in the scheme.
class MainWindowService {
public:
    virtual ~MainWindowService() = default;

    // Writes line `line` (1 to 18) of the message screen's list: its text and colours.
    virtual void SetMessageLine(int16_t line, const std::string& text, const std::string& backColour,
                                const std::string& textColour)
    {
        (void)line; (void)text; (void)backColour; (void)textColour;
    }
    // True when the main window's MESSAGES button already shows that back colour.
    virtual bool MessageButtonHasBackColour(const std::string& backColour) const
    {
        (void)backColour;
        return false;
    }
    // Sets the MESSAGES button's back colour, then its text colour, and repaints it at once.
    virtual void SetMessageButtonColours(const std::string& backColour, const std::string& textColour)
    {
        (void)backColour; (void)textColour;
    }

    // The caption of the main window's slot button ProgramButton(slot), slot 1 or 2.
    virtual void SetProgramButtonCaption(int16_t slot, const std::string& caption) { (void)slot; (void)caption; }
    // Shows the main window's plot box of the slot (1 or 2) and hides the other one.
    virtual void ShowPlotBox(int16_t slot) { (void)slot; }
    // Selects the main window's slot button ProgramButton(slot) from code. Its click handler
    // runs and calls SelectActiveSlot, which the slot code's guard turns away.
    virtual void PressProgramButton(int16_t slot) { (void)slot; }
    // The main window's graphics state: GraphicsActive, and GraphicsMode (0 the main menu).
    virtual bool GraphicsActive() const { return false; }
    virtual int16_t GraphicsMode() const { return 0; }
};

// The drawings in the main window's plot boxes (box 1 or 2) and the live trace over them.
class PlotViewService {
public:
    virtual ~PlotViewService() = default;

    // Draws the slot's program again in its plot box from its block files (an empty slot
    // gives an empty drawing).
    virtual void RedrawPlot(int16_t slot) { (void)slot; }
    // Closes any block file of the slot that the plot or the visual restart holds open, so
    // that the slot's working files can be deleted.
    virtual void ReleaseBlockFiles(int16_t slot) { (void)slot; }

    // The trail settings of Plot.cfg.
    struct TrailSettings {
        float TrailWidth = 1.0f;        // line width of the cutting trail, 1 to 100
        bool HeadIconOn = false;        // the head icon follows the machine while it runs
        int16_t MoveTrailStyle = -999;  // line style of the movement trail: 0 solid, 2 dotted, -999 none
    };
    virtual TrailSettings PlotTrailSettings() const { return {}; }
    // Whether the head icon of a box is showing.
    virtual bool HeadIconVisible(int16_t box) const { (void)box; return false; }
    // Shows the head icon centred on (x, y) of the box's drawing units, or hides it (its
    // shape and both lines).
    virtual void ShowHeadIcon(int16_t box, float x, float y, bool show)
    {
        (void)box; (void)x; (void)y; (void)show;
    }
    // The head icon's figure kind (0 rectangle, 1 square, 2 oval, 3 circle, 4 rounded
    // rectangle, 5 rounded square) and the colour of its shape and lines.
    virtual void SetHeadIconLook(int16_t box, int16_t figureKind, const std::string& colour)
    {
        (void)box; (void)figureKind; (void)colour;
    }
    // One trail segment over the box's picture; a style below 0 draws nothing.
    virtual void DrawRealTimeLine(int16_t box, float x1, float y1, float x2, float y2, const std::string& colour,
                                  int16_t style, int16_t width)
    {
        (void)box; (void)x1; (void)y1; (void)x2; (void)y2; (void)colour; (void)style; (void)width;
    }
};

// The targets of the machine-state displays. A control is named by its screen's class name
// and its own name as the screens name them ("FrontEnd", "PositionText", 1); `index` is the
// element of a control array (counted from 1), 0 for a control that is not an array. A
// screen that is not loaded is left alone.
class DisplayTargetService {
public:
    virtual ~DisplayTargetService() = default;

    // The text (caption) of a label, text box, panel or button.
    virtual void SetControlText(const std::string& form, const std::string& control, int16_t index,
                                const std::string& text)
    {
        (void)form; (void)control; (void)index; (void)text;
    }
    // The text of a control; empty when its screen is not loaded.
    virtual std::string ControlText(const std::string& form, const std::string& control, int16_t index) const
    {
        (void)form; (void)control; (void)index;
        return {};
    }
    // Back and text colours by their colour-scheme labels.
    virtual void SetControlColours(const std::string& form, const std::string& control, int16_t index,
                                   const std::string& backColour, const std::string& textColour)
    {
        (void)form; (void)control; (void)index; (void)backColour; (void)textColour;
    }
    virtual void SetControlVisible(const std::string& form, const std::string& control, int16_t index,
                                   bool visible)
    {
        (void)form; (void)control; (void)index; (void)visible;
    }
    // The value of a check box: 1 ticked, 0 cleared.
    virtual void SetControlValue(const std::string& form, const std::string& control, int16_t index,
                                 int16_t value)
    {
        (void)form; (void)control; (void)index; (void)value;
    }
};

// The roles, each the installed implementation or the do-nothing default.
inline MessageBoxService& MessageBox() { return Hook<MessageBoxService>(); }
inline FormLockService& FormLocks() { return Hook<FormLockService>(); }
inline MainWindowService& MainWindowView() { return Hook<MainWindowService>(); }
inline PlotViewService& PlotView() { return Hook<PlotViewService>(); }
inline DisplayTargetService& DisplayTargets() { return Hook<DisplayTargetService>(); }

// All the roles in one, for an implementation (the real screens, a test double) that plays
// several of them.
class ScreenServices : public MessageBoxService,
                       public FormLockService,
                       public MainWindowService,
                       public PlotViewService,
                       public DisplayTargetService {};

// Installs `services` in every role (nullptr restores the defaults). The caller keeps
// ownership.
void SetScreens(ScreenServices* services);

} // namespace cordalis::sys
