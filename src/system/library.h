#pragma once
// The module resets of the GUI-free system library (platform/module_resets.h).
#include "platform/module_resets.h"

namespace cordalis::sys {

inline platform::ModuleResets& BaseLibraryResets()
{
    static platform::ModuleResets resets;
    return resets;
}
// Every module of the library back to its start (tests).
inline void ResetBaseLibrary() { BaseLibraryResets().Run(); }

} // namespace cordalis::sys
