#pragma once
// The module resets of the program screens library (platform/module_resets.h).
#include "platform/module_resets.h"

namespace cordalis::files {

inline platform::ModuleResets& LibraryResets()
{
    static platform::ModuleResets resets;
    return resets;
}
// Every module of the library back to its start (tests).
inline void ResetLibrary() { LibraryResets().Run(); }

} // namespace cordalis::files
