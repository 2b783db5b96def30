#include "system/utility.h"

namespace cordalis::sys {
namespace {

UtilityState g_utility;

} // namespace

UtilityState& Utility() { return g_utility; }

void ResetUtility() { g_utility = UtilityState{}; }

} // namespace cordalis::sys
