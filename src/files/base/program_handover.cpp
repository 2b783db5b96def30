#include "files/base/program_handover.h"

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

} // namespace cordalis::files
