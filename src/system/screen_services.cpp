/*
 * Hooks one object up as the implementation behind all five screen roles.
 */
#include "system/screen_services.h"

namespace cordalis::sys {

void SetScreens(ScreenServices* services)
{
    // Converting to each role's base class keeps a null pointer null.
    InstallHook<MessageBoxService>(services);
    InstallHook<FormLockService>(services);
    InstallHook<MainWindowService>(services);
    InstallHook<PlotViewService>(services);
    InstallHook<DisplayTargetService>(services);
}

} // namespace cordalis::sys
