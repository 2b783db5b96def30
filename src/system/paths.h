#pragma once
// The directories of the system, set once at start-up from Control.cfg. Every directory
// string ends in "/".
#include <array>
#include <string>

namespace cordalis::sys {

struct PathState {
    std::string InstallRoot;            // Control.cfg line 1
    std::string RootPath;               // equal to InstallRoot: settings and slot working files
    std::string DataRoot;               // Control.cfg line 2: the programs root
    std::string DataSubDir;             // the current program directory entry (a name or a drive entry)
    std::string DataDir;                // DirectoryPrefix(DataSubDir)
    std::string DataPath;               // InstallRoot & "Data/"
    std::string SettingsPath;           // InstallRoot & "Settings/"
    std::string ServicePath = "Service/";  // relative to the working directory until Control.cfg is read
    std::string MessagesPath;           // InstallRoot & "Messages/"
    std::string HelpPath;               // InstallRoot & "Messages/Help/"
    std::array<std::string, 3> SubProgramPaths;  // [1] RootPath & "Subs/One/", [2] RootPath & "Subs/Two/"
};

PathState& Paths();
// Back to the state before start-up (ServicePath "Service/", everything else empty).
void ResetPaths();

// Sets InstallRoot ("/" appended when missing, "\" read as "/") and every path derived from
// it: RootPath, DataPath, SettingsPath, ServicePath, MessagesPath, HelpPath and both
// SubProgramPaths. DataRoot, DataSubDir and DataDir are left alone.
void SetInstallRoot(const std::string& installRoot);

} // namespace cordalis::sys
