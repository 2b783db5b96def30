/*
 * Gives access to single records of a block file through one movable run of them in memory. Read
 * and Write serve a record from the window when it is there; otherwise Flush saves changed records
 * and then Load, or an empty window at the file's end, takes their place. That order matters,
 * because Flush finds its file position from first_ and held_, which the move overwrites. Changes
 * reach the file only when the window moves or Close is called.
 */
#include "processing/block_window.h"

#include <algorithm>
#include <filesystem>

#include "platform/file_system.h"
#include "processing/block_file.h"
#include "system/utility.h"

namespace cordalis::processing {

using platform::FileErrorCode;
using platform::MakeFileError;

BlockWindow::BlockWindow(BlockWindow&&) noexcept = default;
BlockWindow& BlockWindow::operator=(BlockWindow&&) noexcept = default;
// Does not flush: records still waiting in the window are lost unless Close ran first.
BlockWindow::~BlockWindow() = default;

platform::Result<BlockWindow> BlockWindow::Open(const std::string& path, bool create)
{
    sys::RecordLastFile(path);
    const std::string resolved = platform::ResolvePath(path);
    if (platform::IsDirectory(resolved))
        return MakeFileError(FileErrorCode::CannotOpen, path, "Cannot open file, a directory has its name");
    if (create) {
        // Opening for both reading and writing does not create a missing file, so this stream
        // makes or empties it and closes again before the real opening.
        std::ofstream made(resolved, std::ios::binary | std::ios::trunc);
        if (!made.is_open())
            return MakeFileError(FileErrorCode::CannotOpen, path, "Cannot create file");
    } else if (!platform::FileExists(resolved)) {
        return MakeFileError(FileErrorCode::NotFound, path);
    }
    auto io = std::make_unique<std::fstream>(resolved, std::ios::binary | std::ios::in | std::ios::out);
    if (!io->is_open())
        return MakeFileError(FileErrorCode::CannotOpen, path);
    std::error_code ec;
    const auto size = std::filesystem::file_size(resolved, ec);
    if (ec)
        return MakeFileError(FileErrorCode::ReadFailed, path);

    BlockWindow w;
    w.path_ = path;
    w.io_ = std::move(io);
    w.window_.resize(static_cast<std::size_t>(WindowRecords) * BlockRecordSize);
    // Whole records only: 1100 bytes count as 2, and the 68 bytes left over are overwritten when
    // record 3 is appended.
    w.records_ = static_cast<int32_t>(std::min<std::uintmax_t>(size / BlockRecordSize, INT32_MAX));
    return w;
}

std::size_t BlockWindow::Offset(int32_t n) const { return static_cast<std::size_t>(n - first_) * BlockRecordSize; }

platform::Result<BlockRecord> BlockWindow::Read(int32_t n)
{
    if (!io_)
        return MakeFileError(FileErrorCode::NotOpen, path_);
    if (n < 1 || n > records_)
        return MakeFileError(FileErrorCode::BadRecord, path_,
                             "Record " + std::to_string(n) + " not in file (" + std::to_string(records_) + " records)");
    if (n < first_ || n >= first_ + held_) {
        if (auto s = Flush(); !s)
            return s.error();
        if (auto s = Load(n); !s)
            return s.error();
    }
    BlockRecordBytes bytes{};
    std::copy_n(window_.begin() + static_cast<std::ptrdiff_t>(Offset(n)), BlockRecordSize, bytes.begin());
    return DecodeBlock(bytes);
}

platform::Status BlockWindow::Write(int32_t n, const BlockRecord& block)
{
    if (!io_)
        return MakeFileError(FileErrorCode::NotOpen, path_);
    // Growth is by one record at a time, so the file never gets a gap of unwritten records.
    if (n < 1 || n > MaxBlockRecords || n > records_ + 1)
        return MakeFileError(FileErrorCode::BadRecord, path_,
                             "Record " + std::to_string(n) + " cannot be written: the file holds " +
                                 std::to_string(records_) + " records and a block file at most " +
                                 std::to_string(MaxBlockRecords));
    const bool inWindow = n >= first_ && n < first_ + held_;
    // An append can extend the window only while it has room and ends at the file's last record.
    const bool appends = n == first_ + held_ && held_ < WindowRecords && n == records_ + 1;
    if (!inWindow && !appends) {
        if (auto s = Flush(); !s)
            return s;
        // Nothing exists on disk to load for a new record. With records 1 to 128 held, writing 129
        // flushes them, starts an empty window at 129, and the step below makes held_ 1 and
        // records_ 129.
        if (n == records_ + 1) {
            first_ = n;
            held_ = 0;
        } else if (auto s = Load(n); !s) {
            return s;
        }
    }
    if (n == first_ + held_) {
        ++held_;
        records_ = std::max(records_, n);
    }
    const BlockRecordBytes bytes = EncodeBlock(block);
    std::copy(bytes.begin(), bytes.end(), window_.begin() + static_cast<std::ptrdiff_t>(Offset(n)));
    dirty_ = true;
    return {};
}

platform::Status BlockWindow::Load(int32_t first)
{
    first_ = first;
    // The window starts at the requested record and stops at the file's end: record 257 of 300
    // loads 44 records. Walking forwards therefore gains from it, while stepping backwards loads
    // again for each record before the window.
    held_ = std::min(WindowRecords, records_ - first + 1);
    io_->clear();
    io_->seekg(static_cast<std::streamoff>(first - 1) * static_cast<std::streamoff>(BlockRecordSize));
    const auto length = static_cast<std::streamsize>(held_) * static_cast<std::streamsize>(BlockRecordSize);
    io_->read(reinterpret_cast<char*>(window_.data()), length);
    if (!*io_ || io_->gcount() != length) {
        io_->clear();
        // An empty window contains no record number, so the partly read bytes are never served and
        // the next access loads again.
        held_ = 0;
        return MakeFileError(FileErrorCode::ReadFailed, path_);
    }
    return {};
}

platform::Status BlockWindow::Flush()
{
    if (!dirty_)
        return {};
    io_->clear();
    // The seek also allows the shared stream to change from reading to writing; Load seeks before
    // its read for the same reason.
    io_->seekp(static_cast<std::streamoff>(first_ - 1) * static_cast<std::streamoff>(BlockRecordSize));
    io_->write(reinterpret_cast<const char*>(window_.data()),
               static_cast<std::streamsize>(held_) * static_cast<std::streamsize>(BlockRecordSize));
    if (!*io_) {
        io_->clear();
        // dirty_ stays set and the window stays put, so a later Flush can try the same records
        // again.
        return MakeFileError(FileErrorCode::WriteFailed, path_);
    }
    dirty_ = false;
    return {};
}

platform::Status BlockWindow::Close()
{
    if (!io_)
        return {};
    platform::Status flushed = Flush();
    // Pushes out what the stream itself still buffers, so that a late write error shows before the
    // file is closed.
    io_->flush();
    const bool good = static_cast<bool>(*io_);
    io_->close();
    io_.reset();
    // Checked first because Flush clears the stream's error state after a failure, which can leave
    // good true. The file is closed by now either way.
    if (!flushed)
        return flushed;
    if (!good)
        return MakeFileError(FileErrorCode::WriteFailed, path_);
    return {};
}

} // namespace cordalis::processing
