/*
 * Builds both never-shown hosts together as soon as either one is asked for and keeps them in one
 * file-level state that owns them.
 */
#include "platform/qt/hidden_hosts.h"

#include "platform/qt/library.h"

namespace cordalis::platform {

namespace {

HiddenHostsState g_hosts;

} // namespace

ListFormHost::ListFormHost()
{
    setObjectName("ListForm");
    Timer.setObjectName("Timer");
    RComm.setObjectName("RComm");
}

TrioFormHost::TrioFormHost()
{
    setObjectName("TrioForm");
    TComm.setObjectName("TComm");
    PollTimer.setObjectName("PollTimer");
    OutTimer.setObjectName("OutTimer");
}

void CreateHiddenHosts()
{
    if (!g_hosts.listForm) g_hosts.listForm = std::make_unique<ListFormHost>();
    if (!g_hosts.trioForm) g_hosts.trioForm = std::make_unique<TrioFormHost>();
}

ListFormHost& ListForm()
{
    CreateHiddenHosts();
    return *g_hosts.listForm;
}

TrioFormHost& TrioForm()
{
    CreateHiddenHosts();
    return *g_hosts.trioForm;
}

void ResetHiddenHosts()
{
    // Assigning an empty state destroys both hosts, so references taken earlier from ListForm() or
    // TrioForm() dangle; the next call of either makes new ones.
    g_hosts = HiddenHostsState();
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{QtLibraryResets(), &ResetHiddenHosts};

} // namespace cordalis::platform
