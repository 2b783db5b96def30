#pragma once
// The wiring of the screens into the rest of the system, installed once at start-up (after
// the application object exists, before Main):
// - the screen services for the GUI-free code;
// - the screens opened by name: the main window "FrontEnd", "SplashForm", "ShutdownForm" and
//   the program screens;
// - the key hooks that the main window answers: the values of SHOW LIMITS and SHOW KERF, and
//   the program-slot switch (SelectActiveSlot) for F10 and F11;
// - the plot's hooks into the main window (its two check boxes) and into the displays (the
//   cycle time back to 0 when a plot is redrawn);
// - the orderly end's unloading of the main window.
// Hooks owned elsewhere (the graphics modes, the transfer port) are left as they are.
//
// It sits above every screen library, so that no screen library needs to know another one
// that is wired in here.
namespace cordalis::app {

void InstallScreens();
// Everything InstallScreens installed back to nothing (tests).
void UninstallScreens();

} // namespace cordalis::app
