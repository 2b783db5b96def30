/*
 * Keeps the program's single set of directory strings and derives those under the install root by
 * plain concatenation, so they follow a new root only through SetInstallRoot.
 */
#include "system/paths.h"

#include "platform/file_system.h"
#include "system/library.h"

namespace cordalis::sys {
namespace {

PathState g_paths;

} // namespace

PathState& Paths() { return g_paths; }

// Assigns in place, so references already obtained from Paths() stay valid.
void ResetPaths() { g_paths = PathState{}; }

void SetInstallRoot(const std::string& installRoot)
{
    auto& p = Paths();
    // Must come first, ending in "/", because the lines below append to it: "C:\Sys" gives
    // "C:/Sys/", then "C:/Sys/Data/".
    p.InstallRoot = platform::DirectoryPath(platform::SlashPath(installRoot));
    p.RootPath = p.InstallRoot;
    p.DataPath = p.InstallRoot + "Data/";
    p.SettingsPath = p.InstallRoot + "Settings/";
    p.ServicePath = p.InstallRoot + "Service/";
    p.MessagesPath = p.InstallRoot + "Messages/";
    p.HelpPath = p.InstallRoot + "Messages/Help/";
    p.SubProgramPaths[0].clear();
    p.SubProgramPaths[1] = p.RootPath + "Subs/One/";
    p.SubProgramPaths[2] = p.RootPath + "Subs/Two/";
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{BaseLibraryResets(), &ResetPaths};

} // namespace cordalis::sys
