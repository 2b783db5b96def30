/*
 * Routes one key press to a working screen or to a graphics operation, depending on the graphics
 * state read through GraphicsKeys(). GlobalKeyDown first asks whether the graphics are active; if
 * not, the key goes to OutsideGraphics, otherwise the mode number picks the menu, cursor or
 * restart handler. No key state is kept here: state and operations lie behind the two hook roles.
 * A key without a case in the chosen handler is dropped silently.
 */
#include "screens/global_keys.h"

#include <string>

#include "platform/qt/controls.h"
#include "screens/library.h"
#include "screens/screen_conventions.h"
#include "screens/screen_registry.h"

namespace cordalis::screens {

namespace {

using namespace platform;   // key codes


// SHOW LIMITS and SHOW KERF: a clear box is ticked, a ticked or greyed one cleared.
int16_t Toggled(int16_t value) { return value == 0 ? 1 : 0; }

// F9 and F12 are tested before FormsLocked(), so the messages and the shut-down dialog stay
// reachable while the forms are locked. The other keys, the slot switch included, do nothing then.
void OutsideGraphics(int16_t key)
{
    GraphicsKeyHooks& h = GraphicsKeys();
    if (key == KeyF1 + 8) {                        // F9
        ShowWorkingScreen("MessageForm");
        return;
    }
    if (key == KeyF12) {
        ShowScreenModal("ShutdownForm");
        return;
    }
    if (FormsLocked()) return;
    // The function keys have consecutive codes, so KeyF1 + n is F(n+1): KeyF1 + 9 is 112 + 9 =
    // 121, which is F10 and selects slot 1.
    switch (key) {
    case KeyF1: ShowWorkingScreen("ProgramForm"); break;
    case KeyF1 + 1: ShowScreen("LaserStatusForm"); break;   // names itself
    case KeyF1 + 2: ShowWorkingScreen("MachineForm"); break;
    case KeyF1 + 3: ShowWorkingScreen("StatusMenuForm"); break;
    case KeyF1 + 4:
    case 'K': ShowWorkingScreen("UserForm"); break;
    case KeyF1 + 5: ShowWorkingScreen("FileHandleForm"); break;
    case KeyF1 + 6: h.ShowGraphicsMenu(true); break;
    case KeyF1 + 9: MainWindowKeys().SelectActiveSlot(1); break;
    case KeyF1 + 10: MainWindowKeys().SelectActiveSlot(2); break;
    default: break;
    }
}

void GraphicsMenuKey(int16_t key)
{
    GraphicsKeyHooks& h = GraphicsKeys();
    MainWindowKeyHooks& w = MainWindowKeys();
    switch (key) {
    case 'R': h.GraphicsCommand(1); break;
    case 'Z': h.GraphicsCommand(2); break;
    case 'O': h.GraphicsCommand(3); break;
    case 'P': h.GraphicsCommand(4); break;
    // L and K go through the check box instead of calling the graphics, because setting its value
    // runs the same click handler as a press with the mouse.
    case 'L': w.SetLimitsButtonValue(Toggled(w.LimitsButtonValue())); break;
    case 'K': w.SetKerfButtonValue(Toggled(w.KerfButtonValue())); break;
    case 'X': h.ShowMainMenu(); break;
    default: break;
    }
}

// A letter's meaning depends on the mode: L is left here, SHOW LIMITS in GraphicsMenuKey and the
// last block in RestartKey.
void CursorKey(int16_t key)
{
    GraphicsKeyHooks& h = GraphicsKeys();
    switch (key) {
    case 'L':
    case KeyLeft: h.GraphicsCursor(1); break;
    case 'R':
    case KeyRight: h.GraphicsCursor(2); break;
    case 'U':
    case KeyUp: h.GraphicsCursor(3); break;
    case 'D':
    case KeyDown: h.GraphicsCursor(4); break;
    case 'S': h.GraphicsCursor(6); break;
    case 'C': h.ShowGraphicsMenu(true); break;
    default: break;
    }
}

void RestartKey(int16_t key)
{
    GraphicsKeyHooks& h = GraphicsKeys();
    switch (key) {
    case 'F':
    case KeyHome: h.RestartNavigate(1); break;
    case 'P':
    case KeyLeft: h.RestartNavigate(2); break;
    case 'N':
    case KeyRight: h.RestartNavigate(3); break;
    case 'L':
    case KeyEnd: h.RestartNavigate(4); break;
    case 'T':
    case KeyInsert: h.RestartNavigate(5); break;
    case 'S': h.RestartNavigate(6); break;
    case 'C':
        // Unlike C in CursorKey, which goes back to the graphics menu, C here returns to the main
        // menu and also drops the restart pick.
        h.ShowMainMenu();
        h.ClearVisualRestart();
        break;
    default: break;
    }
}

} // namespace

void ResetKeyHooks()
{
    sys::InstallHook<GraphicsKeyHooks>(nullptr);
    sys::InstallHook<MainWindowKeyHooks>(nullptr);
}

void GlobalKeyDown(int16_t keyCode)
{
    GraphicsKeyHooks& h = GraphicsKeys();
    if (!h.GraphicsActive()) {
        OutsideGraphics(keyCode);
        return;
    }
    const int16_t mode = h.GraphicsMode();
    const bool menu = mode == 0;
    const bool cursor = mode == 1 || mode == 2 || mode == 4;
    const bool restart = mode >= 5 && mode <= 8;
    // Modes outside the three groups swallow every key: in mode 3 even F9 ends here, so a new mode
    // needs a place in one of the groups.
    if (!menu && !cursor && !restart) return;
    // F9 is the one function key that keeps its meaning while the graphics are active; the three
    // handlers have no case for the others.
    if (keyCode == KeyF1 + 8) {
        ShowWorkingScreen("MessageForm");
        return;
    }
    if (menu) GraphicsMenuKey(keyCode);
    else if (cursor) CursorKey(keyCode);
    else RestartKey(keyCode);
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{LibraryResets(), &ResetKeyHooks};

} // namespace cordalis::screens
