#pragma once
// The screens' side of the services that the GUI-free code calls: the message box, screen
// locking, screen visibility, the beep and the lock flag.
#include "system/screen_services.h"

namespace cordalis::screens {

class ScreensServices : public sys::ScreenServices {
public:
    bool ShowWarning(const std::string& text, int16_t buttons, int16_t icon) override;
    void LockForms(bool lock, const std::string& keepName) override;
    bool IsFormVisible(const std::string& formName) const override;
    void Beep() override;
    bool FormsLocked() const override;
};

// Installs the screens' services for the GUI-free code (start-up does this once the
// application object exists); UninstallScreenServices puts the do-nothing default back.
void InstallScreenServices();
void UninstallScreenServices();

} // namespace cordalis::screens
