#include "system/screen_services.h"

namespace cordalis::sys {
namespace {

struct ScreenServicesState {
    ScreenServices fallback;
    ScreenServices* installed = nullptr;
};

ScreenServicesState g_state;

ScreenServicesState& State() { return g_state; }

} // namespace

ScreenServices& Screens()
{
    auto& s = State();
    return s.installed ? *s.installed : s.fallback;
}

void SetScreens(ScreenServices* services) { State().installed = services; }

} // namespace cordalis::sys
