#pragma once
// The module resets of the Qt platform library (platform/module_resets.h).
#include "platform/module_resets.h"

namespace cordalis::platform {

inline platform::ModuleResets& QtLibraryResets()
{
    static platform::ModuleResets resets;
    return resets;
}
// Every module of the library back to its start (tests).
inline void ResetQtLibrary() { QtLibraryResets().Run(); }

} // namespace cordalis::platform
