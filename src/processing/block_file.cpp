/*
 * Moves block records between disk and memory in three ways: single records by number, a whole
 * file as a vector, and a new file built through a buffered run. Each goes through EncodeBlock or
 * DecodeBlock, so the byte form is the same whichever way is used. BlockRunFile splits its records
 * in two: the first written_ are in the file and the rest wait in run_, and Put and Flush keep
 * that boundary. Its Close has to be called and its status checked, since waiting records reach
 * the file only through a flush.
 */
#include "processing/block_file.h"

#include <algorithm>

#include "platform/file_system.h"
#include "platform/text_file.h"
#include "system/utility.h"

namespace cordalis::processing {

using platform::FileErrorCode;
using platform::MakeFileError;

platform::Result<BlockFile> BlockFile::Open(const std::string& path, platform::RecordMode mode)
{
    // Recorded before the open, so the name is there even when opening fails.
    sys::RecordLastFile(path);
    auto file = platform::RecordFile::Open(path, static_cast<int32_t>(BlockRecordSize), mode);
    if (!file)
        return file.error();
    return BlockFile(std::move(*file));
}

int32_t BlockFile::RecordCount()
{
    const auto header = Read(1);
    return header ? header->Ints[1] : 0;
}

platform::Result<BlockRecord> BlockFile::Read(int32_t n)
{
    const auto data = file_.Read(n);
    if (!data)
        return data.error();
    // DecodeBlock takes a full-size array, so a read of another length is an error rather than a
    // record padded with zeros.
    if (data->size() != BlockRecordSize)
        return MakeFileError(FileErrorCode::ReadFailed, file_.path());
    BlockRecordBytes bytes{};
    std::transform(data->begin(), data->end(), bytes.begin(), [](char c) { return static_cast<uint8_t>(c); });
    return DecodeBlock(bytes);
}

platform::Status BlockFile::Write(int32_t n, const BlockRecord& block)
{
    if (n < 1 || n > MaxBlockRecords)
        return MakeFileError(FileErrorCode::BadRecord, file_.path(),
                             "Record " + std::to_string(n) + " is beyond the limit of " +
                                 std::to_string(MaxBlockRecords) + " records of a block file");
    const BlockRecordBytes bytes = EncodeBlock(block);
    return file_.Write(n, std::string(bytes.begin(), bytes.end()));
}

platform::Result<BlockRecords> ReadBlockRecords(const std::string& path)
{
    sys::RecordLastFile(path);
    auto bytes = platform::ReadFileBytes(path);
    if (!bytes)
        return bytes.error();
    // Integer division drops a partial tail: 1300 bytes give 2 records and leave 268 bytes
    // undecoded.
    BlockRecords records(bytes->size() / BlockRecordSize);
    BlockRecordBytes record{};
    for (std::size_t n = 0; n < records.size(); ++n) {
        std::copy_n(bytes->data() + n * BlockRecordSize, BlockRecordSize, reinterpret_cast<char*>(record.data()));
        records[n] = DecodeBlock(record);
    }
    return records;
}

std::string BlockRecordsIncomplete(const BlockRecords& records)
{
    if (records.empty())
        return "The block file holds no header record";
    // Only a shortage is reported; surplus records pass. A count of 5 with 3 records held names
    // record 4, the first one absent.
    if (records.front().Ints[1] > static_cast<int32_t>(records.size()))
        return "Record " + std::to_string(records.size() + 1) + " not in the block file (" +
               std::to_string(records.size()) + " records)";
    return {};
}

platform::Status WriteBlockRecords(const std::string& path, const BlockRecords& records)
{
    // Checked ahead of the delete, so a refused call leaves the old file as it was.
    if (records.size() > static_cast<std::size_t>(MaxBlockRecords))
        return MakeFileError(FileErrorCode::BadRecord, path,
                             std::to_string(records.size()) + " records are beyond the limit of " +
                                 std::to_string(MaxBlockRecords) + " records of a block file");
    sys::RecordLastFile(path);
    // A new file in place of the old one rather than the old one cut to nothing: the file
    // system need not then push the new content to disk when the file is closed.
    platform::DeleteIfExists(path);
    auto file = platform::TextWriter::Open(path, platform::WriteMode::Create);
    if (!file)
        return file.error();
    // Records go out in runs: one write for many records, without holding the whole file
    // twice in memory.
    constexpr std::size_t RunRecords = 128;
    std::string run;
    run.reserve(RunRecords * BlockRecordSize);
    for (std::size_t n = 0; n < records.size(); ++n) {
        const BlockRecordBytes bytes = EncodeBlock(records[n]);
        run.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // The second condition sends out the last, shorter run: 300 records go as 128, 128 and 44.
        // With no records the loop does not run and the new file stays empty.
        if (run.size() == RunRecords * BlockRecordSize || n + 1 == records.size()) {
            if (auto s = file->Write(run); !s) {
                (void)file->Close();
                return s;
            }
            run.clear();
        }
    }
    return file->Close();
}

platform::Result<BlockRunFile> BlockRunFile::Create(const std::string& path)
{
    sys::RecordLastFile(path);
    auto file = platform::RunFile::Create(path);
    if (!file)
        return file.error();
    return BlockRunFile(std::move(*file));
}

// Picks one of three places by n. With written_ = 1024 and 3 records waiting, record 1 is
// rewritten in the file at byte 0, record 1026 is replaced in run_ at byte 516, and record 1028 is
// appended.
platform::Status BlockRunFile::Put(int32_t n, const BlockRecord& block)
{
    const int32_t records = Records();
    if (n < 1 || n > records + 1 || n > MaxBlockRecords)
        return MakeFileError(FileErrorCode::BadRecord, path(),
                             "Record " + std::to_string(n) + " out of order or beyond the limit of " +
                                 std::to_string(MaxBlockRecords) + " records of a block file");
    if (n <= written_) {
        const BlockRecordBytes bytes = EncodeBlock(block);
        return file_.WriteAt(static_cast<int64_t>(n - 1) * static_cast<int64_t>(BlockRecordSize),
                             std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    if (n <= records) {
        EncodeAt(static_cast<std::size_t>(n - written_ - 1) * BlockRecordSize, block);
        return {};
    }
    // Reserved once an append needs it, so the run grows to its full 528,384 bytes without
    // reallocating.
    if (run_.capacity() < static_cast<std::size_t>(RunRecords) * BlockRecordSize)
        run_.reserve(static_cast<std::size_t>(RunRecords) * BlockRecordSize);
    const BlockRecordBytes bytes = EncodeBlock(block);
    run_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (run_.size() == static_cast<std::size_t>(RunRecords) * BlockRecordSize)
        return Flush();
    return {};
}

platform::Status BlockRunFile::Flush()
{
    if (run_.empty())
        return {};
    const int32_t held = static_cast<int32_t>(run_.size() / BlockRecordSize);
    const platform::Status s =
        file_.WriteAt(static_cast<int64_t>(written_) * static_cast<int64_t>(BlockRecordSize), run_);
    if (!s)
        return s;
    // The count and the run change only after a successful write; on failure the records stay in
    // run_ and Records() still counts them.
    written_ += held;
    run_.clear();
    return {};
}

platform::Status BlockRunFile::Close()
{
    const platform::Status flushed = Flush();
    // The file is closed even when the flush failed, and the flush error is then the one returned
    // because it came first.
    const platform::Status closed = file_.Close();
    return flushed ? closed : flushed;
}

// The argument is a byte offset into run_, not a record number, and a full record must lie there.
BlockRecord BlockRunFile::DecodeAt(std::size_t at) const
{
    BlockRecordBytes bytes;
    std::copy_n(run_.data() + at, BlockRecordSize, reinterpret_cast<char*>(bytes.data()));
    return DecodeBlock(bytes);
}

void BlockRunFile::EncodeAt(std::size_t at, const BlockRecord& block)
{
    const BlockRecordBytes bytes = EncodeBlock(block);
    std::copy_n(reinterpret_cast<const char*>(bytes.data()), BlockRecordSize, run_.data() + at);
}

// Changes two bytes of the held record and leaves the rest untouched, without encoding it again.
// 300 is 0x012C and is stored as 0x2C, then 0x01.
void BlockRunFile::StoreRecordNo(std::size_t at, int16_t recordNo)
{
    const auto bits = static_cast<uint16_t>(recordNo);
    run_[at + record_offset::RecordNo] = static_cast<char>(bits & 0xFFu);
    run_[at + record_offset::RecordNo + 1] = static_cast<char>(bits >> 8);
}

platform::Result<SheetHeader> ReadBlockFileHeader(const std::string& path)
{
    auto file = BlockFile::Open(path, platform::RecordMode::Read);
    if (!file)
        return file.error();
    const auto header = file->Read(1);
    if (!header)
        return header.error();
    return ReadSheetHeader(*header);
}

} // namespace cordalis::processing
