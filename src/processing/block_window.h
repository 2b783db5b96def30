#pragma once
// A block file read and written through a window of consecutive records held in memory, for
// the passes that walk a whole file from its first block to its last (kerf, blending, table):
// each run of records is read with one read and written back with one write, where a record
// at a time would cost several system calls. Records outside the window are still reached: the
// window moves there. The file form is that of BlockFile (record n at byte (n - 1) x 516).
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_result.h"
#include "processing/block_record.h"

namespace cordalis::processing {

class BlockWindow {
public:
    // Records held at a time.
    static constexpr int32_t WindowRecords = 128;

    BlockWindow() = default;
    BlockWindow(BlockWindow&&) noexcept;
    BlockWindow& operator=(BlockWindow&&) noexcept;
    ~BlockWindow();

    // Records the path as the breadcrumb, then opens it (the lookup ignores case): an
    // existing file for reading and writing (`create` false; NotFound when it is missing), or
    // a new empty file in place of any earlier one (`create` true).
    static platform::Result<BlockWindow> Open(const std::string& path, bool create);

    const std::string& path() const { return path_; }
    // Whole records in the file, those still held in the window included.
    int32_t RecordsInFile() const { return records_; }

    // Record n (1 is the header). BadRecord outside 1 to RecordsInFile().
    platform::Result<BlockRecord> Read(int32_t n);
    // Writes record n whole: one of the file's records, or the record just after its last.
    // BadRecord for any other number, and for one beyond the 32,767 records of a block file.
    platform::Status Write(int32_t n, const BlockRecord& block);
    // Writes what the window holds and closes the file; safe to call twice.
    platform::Status Close();

private:
    platform::Status Flush();
    platform::Status Load(int32_t first);
    std::size_t Offset(int32_t n) const;

    std::string path_;
    std::unique_ptr<std::fstream> io_;
    std::vector<uint8_t> window_;
    int32_t first_ = 1;     // record number of the window's first record
    int32_t held_ = 0;      // records in the window
    int32_t records_ = 0;   // whole records of the file
    bool dirty_ = false;
};

} // namespace cordalis::processing
