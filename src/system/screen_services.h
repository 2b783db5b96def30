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
};

// The installed screens, or the do-nothing default.
ScreenServices& Screens();
// Installs an implementation (nullptr restores the default). The caller keeps ownership.
void SetScreens(ScreenServices* services);

} // namespace cordalis::sys
