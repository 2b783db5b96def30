// restart-move ROOT RECORDS [CALLS]
//
// Runs the restart-move writer the way the restart screen does after a visual restart, so
// that restart moves can be checked from the shell. The machine settings (the Y axis
// direction decides G02 or G03) come from the installation root ROOT; RECORDS is a file of two
// 516-byte block records: the picked restart block, then the split block (the picked block
// turned round, its end at the split point). The writer runs CALLS times (default 1) on the
// same split block, as repeated restarts would, and every line it writes is printed.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>
#include <unistd.h>

#include "platform/file_system.h"
#include "platform/text_file.h"
#include "processing/block_file.h"
#include "processing/restart_move.h"
#include "system/machine_settings.h"
#include "system/paths.h"

namespace {

using namespace cordalis;

int Usage()
{
    std::cerr << "usage: restart-move ROOT RECORDS [CALLS]\n"
                 "  ROOT     installation root whose Data/Machine.dat gives the machine settings\n"
                 "  RECORDS  file of two block records: the restart block, then the block to split\n"
                 "  CALLS    how many times the restart-move writer runs (1 to 32767, default 1)\n";
    return 2;
}

bool ParseCalls(const char* text, long& calls)
{
    char* end = nullptr;
    calls = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && calls >= 1 && calls <= 32767;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) return Usage();
    long calls = 1;
    if (argc == 4 && !ParseCalls(argv[3], calls)) return Usage();

    sys::SetInstallRoot(argv[1]);
    const auto& paths = sys::Paths();
    if (!platform::IsDirectory(paths.ServicePath)) (void)platform::MakeDirectory(paths.ServicePath);
    std::vector<platform::FileError> unread;
    if (const platform::Status settings = sys::LoadMachineSettings(unread); !settings) {
        std::cerr << "restart-move: " << settings.error().Text() << "\n";
        return 1;
    }
    for (const platform::FileError& line : unread) std::cerr << "restart-move: " << line.Text() << " (default used)\n";
    auto records = processing::ReadBlockRecords(argv[2]);
    if (!records) {
        std::cerr << "restart-move: " << records.error().Text() << "\n";
        return 1;
    }
    if (records->size() != 2) {
        std::cerr << "restart-move: " << argv[2] << " holds " << records->size()
                  << " whole block records; two are needed (the restart block, then the block to split)\n";
        return 1;
    }
    processing::RestartMoveState& move = processing::RestartMove();
    move.RestartBlock = (*records)[0];
    move.RestartSplitBlock = (*records)[1];

    // The writer writes to a text file, as into Restart.tbx; a private temporary one here.
    std::string temp = (std::filesystem::temp_directory_path() / "restart-move-XXXXXX").string();
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        std::cerr << "restart-move: cannot make a temporary file\n";
        return 1;
    }
    close(fd);
    int status = 0;
    {
        auto file = platform::TextWriter::Open(temp, platform::WriteMode::Create);
        if (!file) {
            std::cerr << "restart-move: " << file.error().Text() << "\n";
            status = 1;
        } else {
            for (long i = 0; i < calls; ++i) processing::WriteRestartMove(*file, 1000);
            if (const platform::Status closed = file->Close(); !closed) {
                std::cerr << "restart-move: " << closed.error().Text() << "\n";
                status = 1;
            }
        }
    }
    if (status == 0) {
        auto lines = platform::ReadTextLines(temp);
        if (!lines) {
            std::cerr << "restart-move: " << lines.error().Text() << "\n";
            status = 1;
        } else {
            for (const std::string& line : *lines) std::cout << line << "\n";
        }
    }
    std::filesystem::remove(temp);
    return status;
}
