#include "files/base/program_handover.h"

#include "files/base/library.h"

namespace cordalis::files {

namespace {

ProgramHandoverState g_handover;

} // namespace

ProgramHandoverState& Handover()
{
    return g_handover;
}

void ResetHandover()
{
    g_handover = ProgramHandoverState();
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{BaseLibraryResets(), &ResetHandover};

} // namespace cordalis::files
