#include "system/file_routines.h"

#include "platform/drives.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "system/line_text.h"
#include "system/paths.h"

namespace cordalis::sys {

void RecordLastFile(const std::string& path)
{
    // The breadcrumb is best effort: a failure to write it must not stop the open it
    // precedes.
    auto writer = platform::TextWriter::Open(Paths().ServicePath + "LastFile.txt", platform::WriteMode::Create);
    if (!writer) return;
    (void)writer->WriteLine(path);
    (void)writer->Close();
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
