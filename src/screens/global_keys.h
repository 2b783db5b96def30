#pragma once
// The system-wide keys: F1 to F12 and K open the working screens, switch the program slot
// and open the shut-down dialog; in the main window's graphics modes the letters and cursor
// keys drive the graphics menu, the zoom and pan cursor and the visual-restart pick.
//
// The graphics layer and the main window are reached through two roles (system/hooks.h),
// installed by their owners at start-up; until then a call does nothing (and reads false or 0).
#include <cstdint>

#include "system/hooks.h"

namespace cordalis::screens {

// What the graphics answer for the keys: their state and the operations the keys run.
class GraphicsKeyHooks {
public:
    virtual ~GraphicsKeyHooks() = default;
    // The main window's graphics state.
    virtual bool GraphicsActive() const { return false; }
    virtual int16_t GraphicsMode() const { return 0; }
    virtual void ShowGraphicsMenu(bool clearCursor) { (void)clearCursor; }
    virtual void GraphicsCommand(int16_t command) { (void)command; }     // 1 redraw, 2 zoom window, 3 zoom out, 4 pan
    virtual void GraphicsCursor(int16_t direction) { (void)direction; }  // 1 left, 2 right, 3 up, 4 down, 6 select
    virtual void RestartNavigate(int16_t action) { (void)action; }       // 1 first .. 4 last, 5 split, 6 select
    virtual void ShowMainMenu() {}
    virtual void ClearVisualRestart() {}
};

// What the main window answers for the keys.
class MainWindowKeyHooks {
public:
    virtual ~MainWindowKeyHooks() = default;
    // The values of the main window's SHOW LIMITS and SHOW KERF check boxes (0, 1, or 2 when
    // greyed); setting one runs its click handler.
    virtual int16_t LimitsButtonValue() const { return 0; }
    virtual void SetLimitsButtonValue(int16_t value) { (void)value; }
    virtual int16_t KerfButtonValue() const { return 0; }
    virtual void SetKerfButtonValue(int16_t value) { (void)value; }
    // The program-slot switch (1 or 2).
    virtual void SelectActiveSlot(int16_t slot) { (void)slot; }
};

inline GraphicsKeyHooks& GraphicsKeys() { return sys::Hook<GraphicsKeyHooks>(); }
inline MainWindowKeyHooks& MainWindowKeys() { return sys::Hook<MainWindowKeyHooks>(); }
// Both roles uninstalled (tests).
void ResetKeyHooks();

// The hot keys of all screens. Key codes as platform::VirtualKeyCode gives them (letters as
// upper-case codes, F1 to F12 as 112 to 123, Home 36, End 35, Left 37, Up 38, Right 39,
// Down 40, Insert 45).
void GlobalKeyDown(int16_t keyCode);

} // namespace cordalis::screens
