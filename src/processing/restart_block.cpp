#include "processing/restart_block.h"

#include <algorithm>

#include "processing/library.h"
#include "system/utility.h"

namespace cordalis::processing {
namespace {

int16_t g_restartFrom = 0;

} // namespace

int16_t& RestartFromBlock()
{
    return g_restartFrom;
}

void ResetRestartBlock()
{
    g_restartFrom = 0;
}

platform::Result<int16_t> FirstBlockFromLine(const std::string& base, int16_t mainLine)
{
    auto file = BlockFile::Open(sys::Trim(base) + "krw", platform::RecordMode::Read);
    if (!file) return file.error();
    const int32_t count = std::min(file->RecordCount(), file->RecordsInFile());
    int16_t block = 0;
    for (int32_t r = 2; r <= count && block == 0; ++r) {
        auto record = file->Read(r);
        if (!record) {
            (void)file->Close();
            return record.error();
        }
        if (record->MainLine >= mainLine) block = BlockOfRecord(r);
    }
    (void)file->Close();
    return block;
}

platform::Result<int16_t> EndRowBlock(const std::string& base)
{
    auto file = BlockFile::Open(sys::Trim(base) + "krw", platform::RecordMode::Read);
    if (!file) return file.error();
    auto header = file->Read(1);
    (void)file->Close();
    if (!header) return header.error();
    return static_cast<int16_t>(header->Ints[1]);
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{LibraryResets(), &ResetRestartBlock};

} // namespace cordalis::processing
