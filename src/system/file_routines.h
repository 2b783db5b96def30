#pragma once
// Small file and directory routines: the last-file breadcrumb, the directory entries of the
// program screens, the drive check and the removal of a program's files.
#include <cstdint>
#include <string>
#include <string_view>

namespace cordalis::sys {

// Rewrites ServicePath & "LastFile.txt" to hold the one line `path` (CR LF), so that after a
// failure the file names the file touched last. A failure to write it is ignored. When the
// breadcrumb written last already names `path` and is still there, it is left as it is: a
// pass that opens one file several times rewrites it once.
void RecordLastFile(const std::string& path);

// The full path of a directory entry: a drive entry (it holds ":") gives its first two
// characters and "/"; any other entry DataRoot & entry & "/". The entry is trimmed.
std::string DirectoryPrefix(std::string_view entry);
// True when DirectoryPrefix(entry) without its final "/" names an existing directory or
// file (ignoring case).
bool DirectoryExists(std::string_view entry);
// True when the drive named by the first two characters of the path can be listed; false
// after any failure.
bool DriveIsReady(std::string_view path);
// Deletes directory & name & ".prg", ".inf", ".rpt" and ".stg", each only when it exists.
// `directory` ends in "/".
void DeleteProgramFiles(const std::string& directory, const std::string& programName);

// The hand-over between the program and search screens.
struct SearchRecord {
    int16_t Flag = 0;
    std::string SearchDirectory;
    std::string SearchProgram;
};
void ClearSearchRecord(SearchRecord& record);

} // namespace cordalis::sys
