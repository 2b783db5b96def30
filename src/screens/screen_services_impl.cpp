#include "screens/screen_services_impl.h"

#include "platform/qt/form.h"
#include "screens/screen_conventions.h"
#include "screens/warning_form.h"

namespace cordalis::screens {

namespace {

struct ServicesState {
    ScreensServices services;
};

ServicesState g_services;

} // namespace

bool ScreensServices::ShowWarning(const std::string& text, int16_t buttons, int16_t icon)
{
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

void InstallScreenServices()
{
    sys::SetScreens(&g_services.services);
}

void UninstallScreenServices()
{
    sys::SetScreens(nullptr);
}

} // namespace cordalis::screens
