#pragma once
// What the GUI-free code needs of the screens: the message box, screen locking and the
// targets that the refreshers write. The real screens install an implementation at start-up;
// tests install a recording double. Until one is installed every call does nothing and every
// question answers "no".
#include <cstdint>
#include <string>

namespace cordalis::sys {

// Button sets and icons of the message box.
enum : int16_t { ButtonsOk = 1, ButtonsCancelOk = 2, ButtonsNoYes = 3 };
enum : int16_t { IconWarning = 1, IconQuestion = 2, IconInformation = 3 };

class ScreenServices {
public:
    virtual ~ScreenServices() = default;

    // The system's one modal message box. Lines are separated by "\n". True for OK or YES;
    // false for CANCEL or NO, and at once when a box is already showing.
    virtual bool ShowWarning(const std::string& text, int16_t buttons, int16_t icon)
    {
        (void)text; (void)buttons; (void)icon;
        return false;
    }

    // Disables (lock true) or enables every screen but the kept ones. Locks nest: only the
    // outermost unlock enables the screens again.
    virtual void LockForms(bool lock, const std::string& keepName) { (void)lock; (void)keepName; }

    // Whether a screen (by its class name, e.g. "MachineForm") is loaded and visible.
    virtual bool IsFormVisible(const std::string& formName) const { (void)formName; return false; }

    // The system's short warning sound (a pad refusing a key, a missing working file).
    virtual void Beep() {}

    // True while the screens are locked (a LockForms(true) is open, or the main window's
    // graphics select modes hold them); the slot switch is refused meanwhile.
    virtual bool FormsLocked() const { return false; }

    // Colours below are named by their colour-scheme labels ("Text Background", "Text",
    // "Ok Message Button", ...); the screens look the values up in the scheme.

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
    // Draws the slot's program again in its plot box from its block files (an empty slot
    // gives an empty drawing).
    virtual void RedrawPlot(int16_t slot) { (void)slot; }
    // Closes any block file of the slot that the plot or the visual restart holds open, so
    // that the slot's working files can be deleted.
    virtual void ReleaseBlockFiles(int16_t slot) { (void)slot; }
    // The busy (wait) pointer on or off.
    virtual void SetBusyPointer(bool busy) { (void)busy; }
};

// The installed screens, or the do-nothing default.
ScreenServices& Screens();
// Installs an implementation (nullptr restores the default). The caller keeps ownership.
void SetScreens(ScreenServices* services);

} // namespace cordalis::sys
