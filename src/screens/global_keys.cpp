#include "screens/global_keys.h"

#include <string>

#include "platform/qt/controls.h"
#include "screens/screen_conventions.h"
#include "screens/screen_registry.h"

namespace cordalis::screens {

namespace {

using namespace platform;   // key codes

struct GlobalKeysState {
    GlobalKeyHooks hooks;
};

GlobalKeysState g_keys;

template <class F, class... Args>
void Call(const F& hook, Args... args)
{
    if (hook) hook(args...);
}

// Shows a working screen modeless; `named` also makes it the active screen.
void ShowWorkingScreen(const std::string& name, bool named)
{
    if (ShowScreen(name) && named) Conventions().ActiveFormName = name;
}

// SHOW LIMITS and SHOW KERF: a clear box is ticked, a ticked or greyed one cleared.
void Toggle(const std::function<int16_t()>& value, const std::function<void(int16_t)>& set)
{
    if (value && set) set(value() == 0 ? 1 : 0);
}

void OutsideGraphics(int16_t key)
{
    const GlobalKeyHooks& h = KeyHooks();
    if (key == KeyF1 + 8) {                        // F9
        ShowWorkingScreen("MessageForm", true);
        return;
    }
    if (key == KeyF12) {
        ShowScreenModal("ShutdownForm");
        return;
    }
    if (FormsLocked()) return;
    switch (key) {
    case KeyF1: ShowWorkingScreen("ProgramForm", true); break;
    case KeyF1 + 1: ShowWorkingScreen("LaserStatusForm", false); break;   // names itself
    case KeyF1 + 2: ShowWorkingScreen("MachineForm", true); break;
    case KeyF1 + 3: ShowWorkingScreen("StatusMenuForm", true); break;
    case KeyF1 + 4:
    case 'K': ShowWorkingScreen("UserForm", true); break;
    case KeyF1 + 5: ShowWorkingScreen("FileHandleForm", true); break;
    case KeyF1 + 6: Call(h.ShowGraphicsMenu, true); break;
    case KeyF1 + 9: Call(h.SelectActiveSlot, int16_t{1}); break;
    case KeyF1 + 10: Call(h.SelectActiveSlot, int16_t{2}); break;
    default: break;
    }
}

void GraphicsMenuKey(int16_t key)
{
    const GlobalKeyHooks& h = KeyHooks();
    switch (key) {
    case 'R': Call(h.GraphicsCommand, int16_t{1}); break;
    case 'Z': Call(h.GraphicsCommand, int16_t{2}); break;
    case 'O': Call(h.GraphicsCommand, int16_t{3}); break;
    case 'P': Call(h.GraphicsCommand, int16_t{4}); break;
    case 'L': Toggle(h.LimitsButtonValue, h.SetLimitsButtonValue); break;
    case 'K': Toggle(h.KerfButtonValue, h.SetKerfButtonValue); break;
    case 'X': Call(h.ShowMainMenu); break;
    default: break;
    }
}

void CursorKey(int16_t key)
{
    const GlobalKeyHooks& h = KeyHooks();
    switch (key) {
    case 'L':
    case KeyLeft: Call(h.GraphicsCursor, int16_t{1}); break;
    case 'R':
    case KeyRight: Call(h.GraphicsCursor, int16_t{2}); break;
    case 'U':
    case KeyUp: Call(h.GraphicsCursor, int16_t{3}); break;
    case 'D':
    case KeyDown: Call(h.GraphicsCursor, int16_t{4}); break;
    case 'S': Call(h.GraphicsCursor, int16_t{6}); break;
    case 'C': Call(h.ShowGraphicsMenu, true); break;
    default: break;
    }
}

void RestartKey(int16_t key)
{
    const GlobalKeyHooks& h = KeyHooks();
    switch (key) {
    case 'F':
    case KeyHome: Call(h.RestartNavigate, int16_t{1}); break;
    case 'P':
    case KeyLeft: Call(h.RestartNavigate, int16_t{2}); break;
    case 'N':
    case KeyRight: Call(h.RestartNavigate, int16_t{3}); break;
    case 'L':
    case KeyEnd: Call(h.RestartNavigate, int16_t{4}); break;
    case 'T':
    case KeyInsert: Call(h.RestartNavigate, int16_t{5}); break;
    case 'S': Call(h.RestartNavigate, int16_t{6}); break;
    case 'C':
        Call(h.ShowMainMenu);
        Call(h.ClearVisualRestart);
        break;
    default: break;
    }
}

} // namespace

GlobalKeyHooks& KeyHooks()
{
    return g_keys.hooks;
}

void ResetKeyHooks()
{
    g_keys = GlobalKeysState();
}

void GlobalKeyDown(int16_t keyCode)
{
    const GlobalKeyHooks& h = KeyHooks();
    if (!(h.GraphicsActive && h.GraphicsActive())) {
        OutsideGraphics(keyCode);
        return;
    }
    const int16_t mode = h.GraphicsMode ? h.GraphicsMode() : 0;
    const bool menu = mode == 0;
    const bool cursor = mode == 1 || mode == 2 || mode == 4;
    const bool restart = mode >= 5 && mode <= 8;
    if (!menu && !cursor && !restart) return;
    if (keyCode == KeyF1 + 8) {
        ShowWorkingScreen("MessageForm", true);
        return;
    }
    if (menu) GraphicsMenuKey(keyCode);
    else if (cursor) CursorKey(keyCode);
    else RestartKey(keyCode);
}

} // namespace cordalis::screens
