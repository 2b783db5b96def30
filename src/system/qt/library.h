#pragma once
// The module resets of the Qt system library (platform/module_resets.h).
#include "platform/module_resets.h"

namespace cordalis::sys {

inline platform::ModuleResets& QtLibraryResets()
{
    static platform::ModuleResets resets;
    return resets;
}
// Every module of the library back to its start (tests).
inline void ResetQtLibrary() { QtLibraryResets().Run(); }

} // namespace cordalis::sys
