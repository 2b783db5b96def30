/*
 * Maps screen names to factories and opens screens through that map. A modeless open looks for a
 * loaded form first and calls the factory only when there is none, while a modal open makes a new
 * instance each time. A name that is not loaded must have been registered before it can be opened.
 */
#include "screens/screen_registry.h"

#include "screens/library.h"
#include "screens/screen_conventions.h"

namespace cordalis::screens {

namespace {

ScreenRegistryState g_registry;

platform::Form* MakeScreen(const std::string& name)
{
    const auto it = ScreenRegistry().factories.find(name);
    // An empty std::function is treated like a missing name, because calling it would throw.
    return (it != ScreenRegistry().factories.end() && it->second) ? it->second() : nullptr;
}

} // namespace

ScreenRegistryState& ScreenRegistry()
{
    return g_registry;
}

void ResetScreenRegistry()
{
    g_registry = ScreenRegistryState();
}

void RegisterScreen(const std::string& name, ScreenFactory factory)
{
    ScreenRegistry().factories[name] = std::move(factory);
}

bool IsScreenRegistered(const std::string& name)
{
    return ScreenRegistry().factories.count(name) > 0;
}

platform::Form* ShowScreen(const std::string& name)
{
    platform::Form* form = platform::FindLoadedForm(name);
    if (!form) form = MakeScreen(name);
    if (form) form->BringForward();
    return form;
}

bool ShowScreenModal(const std::string& name)
{
    platform::Form* form = MakeScreen(name);
    if (!form) return false;
    form->ShowModal();
    return true;
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{LibraryResets(), &ResetScreenRegistry};

platform::Form* ShowWorkingScreen(const std::string& name)
{
    platform::Form* form = ShowScreen(name);
    // Set only after a successful show, so a failed open leaves the earlier active screen for
    // ReshowOpenForms.
    if (form) Conventions().ActiveFormName = name;
    return form;
}

} // namespace cordalis::screens
