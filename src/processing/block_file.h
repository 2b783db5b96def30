#pragma once
// Random access to a block file (Actvprg<n>.drw, .krw, the visual restart's split file):
// fixed records of 516 bytes, record n at byte (n - 1) x 516, record 1 the sheet header.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/record_file.h"
#include "platform/run_file.h"
#include "processing/block_record.h"

namespace cordalis::processing {

// Record numbers are 16-bit in the records themselves, so a file holds at most this many.
inline constexpr int32_t MaxBlockRecords = 32767;

class BlockFile {
public:
    // Records the path as the breadcrumb, then opens it as a file of 516-byte records:
    // Read an existing file; ReadWrite an existing file or a new empty one; Create a new
    // empty file in place of any earlier one. The lookup of an existing file ignores case.
    static platform::Result<BlockFile> Open(const std::string& path, platform::RecordMode mode);

    const std::string& path() const { return file_.path(); }

    // Number of whole records the file holds.
    int32_t RecordsInFile() const { return file_.Count(); }
    // The header's record count Ints(1); 0 when the header cannot be read. The passes that
    // walk the blocks visit records 2 to this number.
    int32_t RecordCount();

    // Record n (1 is the header). BadRecord outside 1 to the records held.
    platform::Result<BlockRecord> Read(int32_t n);
    // Writes record n whole. Writing past the end extends the file; records skipped over read
    // back as zero bytes. A number outside 1 to 32,767 is refused (BadRecord), never wrapped.
    platform::Status Write(int32_t n, const BlockRecord& block);
    // Reads record n, lets `change` alter it and writes it back at the same number: the way a
    // pass rewrites a single field (Joined, TableRow, RecordNo, the header's count).
    template <typename Change>
    platform::Status Rewrite(int32_t n, Change&& change)
    {
        auto block = Read(n);
        if (!block)
            return block.error();
        change(*block);
        return Write(n, *block);
    }

    platform::Status Close() { return file_.Close(); }

private:
    explicit BlockFile(platform::RecordFile file) : file_(std::move(file)) {}
    platform::RecordFile file_;
};

// The records of a block file held in memory, record n at index n - 1 (the header first): the
// form in which the passes of a load hand their blocks on, each file being read or written
// whole, once.
using BlockRecords = std::vector<BlockRecord>;
// Why the records cannot be taken for a whole block file (empty when they can): no header, or
// fewer records than the header counts.
std::string BlockRecordsIncomplete(const BlockRecords& records);

// Every whole record of the file, read at once. The breadcrumb names the file first; a
// partial last record is left out, as a file of records holds it.
platform::Result<BlockRecords> ReadBlockRecords(const std::string& path);
// The records as the whole new content of the file, written in order, a run of records at a
// time. The breadcrumb names the file first. A write or close that fails is an error: the
// file is then incomplete. More records than a block file can number are refused (BadRecord)
// before anything is written.
platform::Status WriteBlockRecords(const std::string& path, const BlockRecords& records);

// A block file made from its first record on and handed from pass to pass without being held
// in memory: records are appended through one run of records written out whenever it is full,
// a record already made can be put again in place (the sheet header), and the records written
// can be read back, changed and written again a run at a time. The bytes are those that
// WriteBlockRecords writes for the same records.
class BlockRunFile {
public:
    // Records per run: 528,384 bytes, a whole number of memory pages.
    static constexpr int32_t RunRecords = 1024;

    // Records the path as the breadcrumb, then makes a new empty file in place of any earlier one.
    static platform::Result<BlockRunFile> Create(const std::string& path);

    const std::string& path() const { return file_.path(); }
    // Records made so far, written or waiting in the run.
    int32_t Records() const { return written_ + static_cast<int32_t>(run_.size() / BlockRecordSize); }

    // Record n: 1 to Records() is put in place, Records() + 1 is appended; any other number,
    // or one beyond MaxBlockRecords, is refused (BadRecord).
    platform::Status Put(int32_t n, const BlockRecord& block);
    // Every waiting record to the file.
    platform::Status Flush();
    // Records first to last (all written), a run at a time: each is read and given to
    // `renumber` as renumber(n, block), which may set its RecordNo; that field alone is stored
    // again. `renumber` returns false to stop after that record; its run is written back all
    // the same.
    template <typename Renumber>
    platform::Status RenumberRecords(int32_t first, int32_t last, Renumber&& renumber);
    // Flushes and closes; an error when a write or the close failed.
    platform::Status Close();

private:
    explicit BlockRunFile(platform::RunFile file) : file_(std::move(file)) {}
    BlockRecord DecodeAt(std::size_t at) const;
    void EncodeAt(std::size_t at, const BlockRecord& block);
    void StoreRecordNo(std::size_t at, int16_t recordNo);

    platform::RunFile file_;
    std::string run_;        // the records after the written ones, in their file form
    int32_t written_ = 0;    // records in the file
};

template <typename Renumber>
platform::Status BlockRunFile::RenumberRecords(int32_t first, int32_t last, Renumber&& renumber)
{
    if (first < 1 || last > written_)
        return platform::MakeFileError(platform::FileErrorCode::BadRecord, path(),
                                       "Records " + std::to_string(first) + " to " + std::to_string(last) +
                                           " not in the block file");
    for (int32_t start = first; start <= last; start += RunRecords) {
        const int32_t count = std::min(RunRecords, last - start + 1);
        const auto offset = static_cast<int64_t>(start - 1) * static_cast<int64_t>(BlockRecordSize);
        if (auto s = file_.ReadAt(offset, static_cast<std::size_t>(count) * BlockRecordSize, run_); !s)
            return s;
        bool goOn = true;
        for (int32_t i = 0; i < count && goOn; ++i) {
            const std::size_t at = static_cast<std::size_t>(i) * BlockRecordSize;
            BlockRecord block = DecodeAt(at);
            goOn = renumber(start + i, block);
            StoreRecordNo(at, block.RecordNo);
        }
        const platform::Status stored = file_.WriteAt(offset, run_);
        run_.clear();
        if (!stored || !goOn)
            return stored;
    }
    return {};
}

// Record 1 of a block file as the sheet header. An error when the file cannot be opened or
// holds no whole record.
platform::Result<SheetHeader> ReadBlockFileHeader(const std::string& path);

} // namespace cordalis::processing
