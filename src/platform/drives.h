#pragma once
// Drive letters. The system's directory entries may name a drive ("E: [USB]"); on this
// machine a letter stands for a mount point, given by the optional settings file Drives.cfg
// in the installation root, one drive to a line:
//     E: /media/usb0 REMOVABLE
// (letter and ":", the mount point, an optional kind). Without the file there are no drives.
// A drive is ready only while something is mounted at its mount point.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_result.h"

namespace cordalis::platform {

struct DriveEntry {
    char letter = 'A';        // upper case
    std::string mountPoint;   // ends in "/"
    std::string kind;         // upper case, e.g. "REMOVABLE", "FIXED"; may be empty
};

struct DriveState {
    std::vector<DriveEntry> drives;
    // Whether something is mounted at a mount point (the default reads /proc/self/mounts);
    // tests replace it.
    std::function<bool(const std::string& mountPoint)> isMounted;
};

DriveState& Drives();
void ResetDrives();

// Reads `installRoot` & "Drives.cfg" into the drive table (replacing it). A missing file
// gives no drives and is not an error; unreadable lines are skipped. CannotOpen/ReadFailed
// when the file exists but cannot be read.
Status LoadDriveTable(const std::string& installRoot);

// The entry of a drive letter (either case), or nullptr.
const DriveEntry* FindDrive(char letter);

// True when `path` starts with a letter and ":".
bool StartsWithDriveLetter(std::string_view path);

// Maps "E:/rest" or "E:\rest" to mount point & "rest". A path without a drive letter is
// returned unchanged; a letter that names no drive maps to a path that does not exist
// ("/nonexistent-drive-E/rest"), so every file operation on it fails cleanly.
std::string MapDrivePath(std::string_view path);

// True when the path's drive (its first two characters) is known, mounted and listable.
// Any failure answers false.
bool DriveReady(std::string_view path);

} // namespace cordalis::platform
