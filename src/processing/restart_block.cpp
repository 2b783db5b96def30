#include "processing/restart_block.h"

#include "processing/block_sink.h"
#include "processing/interpreter.h"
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

platform::Result<int16_t> FirstBlockFromLine(const std::string& base, int16_t mainLine, bool* lineReached)
{
    const std::string trimmed = sys::Trim(base);
    PrepareSlotWalk(trimmed);
    auto& st = Interpreter();
    FirstBlockAfterLineSink sink(WalkLine{mainLine, 0, 0});
    st.Blocks = &sink;
    WalkProgram();
    ReleaseFiles();
    st.Blocks = nullptr;
    if (lineReached)
        *lineReached = sink.Reached();
    // The load accepted the program without a critical message: one now means that the walk no
    // longer numbers the blocks as the block file holds them.
    if (st.CriticalCount > 0)
        return platform::MakeFileError(platform::FileErrorCode::ReadFailed, st.ProgramTextPath,
                                       "The program no longer reads as it was loaded");
    if (sink.Record() == 0)
        return int16_t{0};

    const std::string path = trimmed + "drw";
    auto file = BlockFile::Open(path, platform::RecordMode::Read);
    if (!file) return file.error();
    auto record = file->Read(sink.Record());
    (void)file->Close();
    if (!record) return record.error();
    // A record that kerf compensation has not numbered names no block of base "krw".
    if (record->RecordNo < 2)
        return platform::MakeFileError(platform::FileErrorCode::BadRecord, path,
                                       "Record " + std::to_string(sink.Record()) + " names no compensated block");
    return BlockOfRecord(record->RecordNo);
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
