#include "system/utility.h"

#include "system/library.h"

namespace cordalis::sys {
namespace {

UtilityState g_utility;

} // namespace

UtilityState& Utility() { return g_utility; }

void ResetUtility() { g_utility = UtilityState{}; }

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{BaseLibraryResets(), &ResetUtility};

} // namespace cordalis::sys
