/*
 * Turns paths that begin with a drive letter into paths under a mount point. LoadDriveTable fills
 * one process-wide table from the settings file, and MapDrivePath and DriveReady both look letters
 * up in it through FindDrive. Mapping does not ask whether the drive is mounted; DriveReady does,
 * through the system's mount table or the replacement set in the state.
 */
#include "platform/drives.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/file_system.h"
#include "platform/library.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace fs = std::filesystem;

namespace cordalis::platform {
namespace {

DriveState g_drives;

// Reads the mount table of the running system. Mount points in it escape blanks and other
// special characters as octal ("\040").
bool MountedPerProc(const std::string& mountPoint)
{
    // Drive entries end in "/" but the system's list has no such ending: "/media/usb0/" is
    // compared as "/media/usb0", while the root "/" is kept.
    std::string wanted = mountPoint;
    while (wanted.size() > 1 && wanted.back() == '/') wanted.pop_back();
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string device, target;
        if (!(fields >> device >> target)) continue;
        std::string decoded;
        for (size_t i = 0; i < target.size(); ++i) {
            // The length test makes sure three characters follow. For "\040" v goes 0, 4, 32,
            // which is a blank, and i then skips the three digits. A backslash without three octal
            // digits is copied as it stands.
            if (target[i] == '\\' && i + 3 < target.size()) {
                int v = 0;
                bool octal = true;
                for (size_t k = 1; k <= 3; ++k) {
                    char c = target[i + k];
                    if (c < '0' || c > '7') octal = false;
                    else v = v * 8 + (c - '0');
                }
                if (octal) {
                    decoded.push_back(static_cast<char>(v));
                    i += 3;
                    continue;
                }
            }
            decoded.push_back(target[i]);
        }
        if (decoded == wanted) return true;
    }
    return false;
}

bool IsKindWord(const std::string& word)
{
    static const char* const kinds[] = {"REMOVABLE", "FIXED", "CDROM", "REMOTE", "RAMDISK"};
    for (const char* k : kinds) {
        if (word == k) return true;
    }
    return false;
}

} // namespace

DriveState& Drives() { return g_drives; }

// Also drops a replaced isMounted, which LoadDriveTable leaves in place.
void ResetDrives() { g_drives = DriveState{}; }

Status LoadDriveTable(const std::string& installRoot)
{
    auto& state = Drives();
    // Emptied before the file is looked for, so a missing or unreadable file leaves no old drives
    // behind.
    state.drives.clear();
    std::string path = JoinPath(DirectoryPath(SlashPath(installRoot)), "Drives.cfg");
    if (!FileExists(path)) return {};
    auto lines = ReadTextLines(path);
    if (!lines) return lines.error();
    for (const auto& raw : lines.value()) {
        std::string line = Trim(raw);
        if (line.size() < 2 || line[1] != ':' || !std::isalpha(static_cast<unsigned char>(line[0]))) continue;
        std::string rest = Trim(std::string_view(line).substr(2));
        DriveEntry entry;
        entry.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
        // The last word is split off only if it is a known kind, so mount points may hold blanks:
        // "/media/usb0 removable" gives REMOVABLE and "/media/usb0", while "/media/my disk" stays
        // whole.
        size_t lastBlank = rest.rfind(' ');
        if (lastBlank != std::string::npos && IsKindWord(UpperCase(rest.substr(lastBlank + 1)))) {
            entry.kind = UpperCase(rest.substr(lastBlank + 1));
            rest = Trim(std::string_view(rest).substr(0, lastBlank));
        }
        // A line without a mount point adds nothing, so a later line can still define its letter.
        if (rest.empty()) continue;
        entry.mountPoint = DirectoryPath(rest);
        if (FindDrive(entry.letter)) continue;  // the first line of a letter holds
        state.drives.push_back(std::move(entry));
    }
    return {};
}

// The pointer leads into the table's vector and goes stale when the table is loaded again or
// reset.
const DriveEntry* FindDrive(char letter)
{
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (const auto& d : Drives().drives) {
        if (d.letter == upper) return &d;
    }
    return nullptr;
}

bool StartsWithDriveLetter(std::string_view path)
{
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::string MapDrivePath(std::string_view path)
{
    if (!StartsWithDriveLetter(path)) return std::string(path);
    // With E at "/media/usb0/", "E:\jobs\a.prg" loses its letter and leading slash and becomes
    // "/media/usb0/jobs/a.prg"; the root already ends in "/".
    std::string rest = SlashPath(path.substr(2));
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    const DriveEntry* drive = FindDrive(path[0]);
    std::string root = drive ? drive->mountPoint
                             : std::string("/nonexistent-drive-") +
                                   static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))) + "/";
    return root + rest;
}

bool DriveReady(std::string_view path)
{
    if (!StartsWithDriveLetter(path)) return false;
    const DriveEntry* drive = FindDrive(path[0]);
    if (!drive) return false;
    const auto& state = Drives();
    bool mounted = state.isMounted ? state.isMounted(drive->mountPoint) : MountedPerProc(drive->mountPoint);
    if (!mounted) return false;
    // A mounted drive must also open for listing; with the error code, a failure to open is
    // reported without throwing.
    std::error_code ec;
    fs::directory_iterator it(drive->mountPoint, ec);
    return !ec;
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{BaseLibraryResets(), &ResetDrives};

} // namespace cordalis::platform
