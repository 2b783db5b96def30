#pragma once
// How the lower layers reach the parts built above them (the screens, the main window, the
// graphics, start-up): each such need is one role, an interface whose virtual functions do
// nothing (and answer false, 0 or empty) by default. The owner of a role installs its
// implementation; until then, and after it is uninstalled, Hook<Role>() gives the do-nothing
// default, so that the code below runs without widgets in tests.
//
// One role, one owner: a role is split where two owners would answer parts of it.
namespace cordalis::sys {

template <class Role>
struct HookSlot {
    static inline Role* installed = nullptr;
};

// The installed implementation of a role, or its do-nothing default.
template <class Role>
Role& Hook()
{
    static Role fallback;
    Role* installed = HookSlot<Role>::installed;
    return installed ? *installed : fallback;
}

// Installs an implementation (nullptr restores the default). The caller keeps ownership.
template <class Role>
void InstallHook(Role* implementation)
{
    HookSlot<Role>::installed = implementation;
}

// Restores the default when `implementation` is the one installed (an owner takes back only
// its own).
template <class Role>
void UninstallHook(const Role* implementation)
{
    if (HookSlot<Role>::installed == implementation) HookSlot<Role>::installed = nullptr;
}

template <class Role>
bool HookInstalled()
{
    return HookSlot<Role>::installed != nullptr;
}

} // namespace cordalis::sys
