#pragma once
// The module resets of the plot library (platform/module_resets.h).
#include "platform/module_resets.h"

namespace cordalis::plot {

inline platform::ModuleResets& LibraryResets()
{
    static platform::ModuleResets resets;
    return resets;
}
// Every module of the library back to its start (tests).
inline void ResetLibrary() { LibraryResets().Run(); }

} // namespace cordalis::plot
