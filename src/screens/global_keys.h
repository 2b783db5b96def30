#pragma once
// The system-wide keys: F1 to F12 and K open the working screens, switch the program slot
// and open the shut-down dialog; in the main window's graphics modes the letters and cursor
// keys drive the graphics menu, the zoom and pan cursor and the visual-restart pick.
//
// The graphics layer and the slot switch are reached through hooks, installed by their
// owners at start-up; a hook that is not installed does nothing (and reads false or 0).
#include <cstdint>
#include <functional>

namespace cordalis::screens {

struct GlobalKeyHooks {
    // The main window's graphics state.
    std::function<bool()> GraphicsActive;
    std::function<int16_t()> GraphicsMode;
    // The graphics operations the keys run.
    std::function<void(bool clearCursor)> ShowGraphicsMenu;
    std::function<void(int16_t command)> GraphicsCommand;     // 1 redraw, 2 zoom window, 3 zoom out, 4 pan
    std::function<void(int16_t direction)> GraphicsCursor;    // 1 left, 2 right, 3 up, 4 down, 6 select
    std::function<void(int16_t action)> RestartNavigate;      // 1 first .. 4 last, 5 split, 6 select
    std::function<void()> ShowMainMenu;
    std::function<void()> ClearVisualRestart;
    // The values of the main window's SHOW LIMITS and SHOW KERF check boxes (0, 1, or 2 when
    // greyed); setting one runs its click handler.
    std::function<int16_t()> LimitsButtonValue;
    std::function<void(int16_t)> SetLimitsButtonValue;
    std::function<int16_t()> KerfButtonValue;
    std::function<void(int16_t)> SetKerfButtonValue;
    // The program-slot switch (1 or 2).
    std::function<void(int16_t slot)> SelectActiveSlot;
};

GlobalKeyHooks& KeyHooks();
void ResetKeyHooks();

// The hot keys of all screens. Key codes as platform::VirtualKeyCode gives them (letters as
// upper-case codes, F1 to F12 as 112 to 123, Home 36, End 35, Left 37, Up 38, Right 39,
// Down 40, Insert 45).
void GlobalKeyDown(int16_t keyCode);

} // namespace cordalis::screens
