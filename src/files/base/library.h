#pragma once
// The module resets of the widget-free program files library (platform/module_resets.h).
#include "platform/module_resets.h"

namespace cordalis::files {

inline platform::ModuleResets& BaseLibraryResets()
{
    static platform::ModuleResets resets;
    return resets;
}
// Every module of the library back to its start (tests).
inline void ResetBaseLibrary() { BaseLibraryResets().Run(); }

} // namespace cordalis::files
