#pragma once
// How screens are opened by name: each screen registers a factory under its class name
// ("MachineForm"); the hot keys, the main window's menu and screens that open child screens
// open it through here, so that none of them needs to know the others' classes.
#include <functional>
#include <map>
#include <string>

#include "platform/qt/form.h"

namespace cordalis::screens {

// Makes a new, not yet shown instance of a screen (created with new).
using ScreenFactory = std::function<platform::Form*()>;

struct ScreenRegistryState {
    std::map<std::string, ScreenFactory> factories;
};

ScreenRegistryState& ScreenRegistry();
void ResetScreenRegistry();

// Registers (or replaces) the factory of a screen.
void RegisterScreen(const std::string& name, ScreenFactory factory);
bool IsScreenRegistered(const std::string& name);

// Shows a screen modeless over the main window: a loaded one is shown and brought to the
// front, otherwise a new one is made by its factory and shown. nullptr when the screen is
// neither loaded nor registered.
platform::Form* ShowScreen(const std::string& name);
// Makes a new instance of the screen, shows it modally and returns when it has closed.
// False when the screen is not registered.
bool ShowScreenModal(const std::string& name);
// Shows a working screen modeless, as ShowScreen does, and names it the active screen
// (ActiveFormName) when it could be shown.
platform::Form* ShowWorkingScreen(const std::string& name);

} // namespace cordalis::screens
