#pragma once
// What all screens share: the name of the working screen in front, the locking of the other
// screens during operations that must not be interrupted, and the bringing back of the open
// screens in front of the main window.
#include <QPointer>

#include <string>
#include <utility>
#include <vector>

#include "platform/qt/form.h"

namespace cordalis::screens {

struct ScreenConventionsState {
    // The working screen in front of the main window; empty when none.
    std::string ActiveFormName;
    // Set directly by the main window's graphics select modes (apart from LockForms).
    bool GraphicsLocked = false;
    // Open LockForms(true) calls; each one is undone by its own LockForms(false).
    int LockDepth = 0;
    // Per open lock, the screens whose enabled state it changed and the state they had.
    std::vector<std::vector<std::pair<QPointer<platform::Form>, bool>>> LockChanges;
};

ScreenConventionsState& Conventions();
void ResetConventions();

// True while a LockForms(true) is open or the graphics select modes hold the screens.
bool FormsLocked();
// The graphics modes set and clear the lock directly; LockForms' own locks are not touched.
void SetFormsLocked(bool locked);

// Lock: every visible loaded screen is enabled when it is "ListForm", "FrontEnd",
// "MessageForm", "WarningForm" or keepName, and disabled otherwise; hidden screens are not
// touched. Locks nest: an inner unlock gives back to each screen the enabled state it had
// before that inner lock; the outermost unlock enables every loaded screen, hidden or not.
// A lock is no loss of focus: the unlock that enables a screen again gives the keyboard focus
// back to the control that had it when the lock came (platform::Form::SetEnabledKeepingFocus),
// so that keys pressed while the screens were locked, which run after the unlock, go where
// they went.
void LockForms(bool lock, const std::string& keepName);

// Brings every visible loaded screen but "ListForm" and "FrontEnd" forward in load order,
// then the one named by ActiveFormName once more, so that it ends in front.
void ReshowOpenForms();

// The system's short warning sound.
void Beep();

} // namespace cordalis::screens
