#include "system/file_routines.h"

#include <filesystem>

#include "platform/drives.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "platform/run_file.h"
#include "platform/text_file.h"
#include "system/line_text.h"
#include "system/paths.h"
#include "system/utility.h"

namespace cordalis::sys {

void RecordLastFile(const std::string& path)
{
    auto& state = Utility();
    const std::string breadcrumb = Paths().ServicePath + "LastFile.txt";
    // Its size tells whether the breadcrumb written last is still the one on disk.
    std::error_code ec;
    if (state.BreadcrumbFile == breadcrumb && state.BreadcrumbPath == path &&
        std::filesystem::file_size(breadcrumb, ec) == path.size() + 2 && !ec)
        return;
    state.BreadcrumbFile.clear();
    // The breadcrumb is best effort: a failure to write it must not stop the open it
    // precedes. It is written over in place, as it is rewritten before every file a load
    // opens: cut to nothing first, each rewrite would wait for the last to reach the disk.
    auto writer = platform::RunFile::Overwrite(breadcrumb);
    if (!writer) return;
    const bool written = writer->WriteAt(0, path + "\r\n").ok();
    if (writer->Close().ok() && written) {
        state.BreadcrumbFile = breadcrumb;
        state.BreadcrumbPath = path;
    }
}

std::string DirectoryPrefix(std::string_view entry)
{
    std::string t = platform::Trim(entry);
    if (HasDriveLetter(t)) return t.substr(0, 2) + "/";
    return Paths().DataRoot + t + "/";
}

bool DirectoryExists(std::string_view entry)
{
    std::string path = DirectoryPrefix(platform::Trim(entry));
    path.pop_back();
    return platform::Exists(path);
}

bool DriveIsReady(std::string_view path) { return platform::DriveReady(path); }

void DeleteProgramFiles(const std::string& directory, const std::string& programName)
{
    for (const char* ext : {".prg", ".inf", ".rpt", ".stg"}) {
        std::string path = directory + programName + ext;
        if (platform::FileExists(path)) (void)platform::DeleteFile(path);
    }
}

void ClearSearchRecord(SearchRecord& record)
{
    record.Flag = 0;
    record.SearchDirectory.clear();
    record.SearchProgram.clear();
}

} // namespace cordalis::sys
