/*
 * Gives random access to fixed-length records through one binary stream and a byte count kept
 * beside it. Open measures the file once; from then on Count and the range check in Read rely on
 * that stored size, which Write moves forward as the file grows. Read and Write seek before each
 * transfer, which a file stream also needs when switching between the two.
 */
#include "platform/record_file.h"

#include <filesystem>

#include "platform/file_system.h"

namespace cordalis::platform {

RecordFile::RecordFile(RecordFile&&) noexcept = default;
RecordFile& RecordFile::operator=(RecordFile&&) noexcept = default;
RecordFile::~RecordFile() = default;

Result<RecordFile> RecordFile::Open(const std::string& path, int32_t recordLength, RecordMode mode)
{
    if (recordLength < 1 || path.empty()) {
        return MakeFileError(FileErrorCode::InvalidArgument, path, "Invalid record length");
    }
    std::string resolved = ResolvePath(path);
    if (IsDirectory(resolved)) {
        return MakeFileError(FileErrorCode::CannotOpen, path, "Cannot open file, a directory has its name");
    }
    bool exists = FileExists(resolved);
    if (mode == RecordMode::Read && !exists) return MakeFileError(FileErrorCode::NotFound, path);

    // Opening a stream for both input and output does not create a missing file, so an empty one
    // is made first; Create also truncates an existing one here.
    if (mode == RecordMode::Create || !exists) {
        std::ofstream create(resolved, std::ios::binary | std::ios::trunc);
        if (!create.is_open()) return MakeFileError(FileErrorCode::CannotOpen, path, "Cannot create file");
    }
    auto flags = std::ios::binary | std::ios::in;
    if (mode != RecordMode::Read) flags |= std::ios::out;
    auto io = std::make_unique<std::fstream>(resolved, flags);
    if (!io->is_open()) return MakeFileError(FileErrorCode::CannotOpen, path);

    std::error_code ec;
    auto size = std::filesystem::file_size(resolved, ec);
    if (ec) return MakeFileError(FileErrorCode::ReadFailed, path);

    RecordFile f;
    f.path_ = path;
    f.length_ = recordLength;
    f.size_ = static_cast<int64_t>(size);
    f.writable_ = mode != RecordMode::Read;
    f.io_ = std::move(io);
    return f;
}

// Rounds down: 1300 bytes at length 516 give 2 records. A default-constructed object has length 0,
// hence the guard before the division.
int32_t RecordFile::Count() const
{
    if (length_ < 1) return 0;
    int64_t n = size_ / length_;
    return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

Result<std::string> RecordFile::Read(int32_t n)
{
    if (!io_) return MakeFileError(FileErrorCode::NotOpen, path_);
    if (n < 1 || n > Count()) {
        return MakeFileError(FileErrorCode::BadRecord, path_,
                             "Record " + std::to_string(n) + " not in file (" + std::to_string(Count()) +
                                 " records)");
    }
    std::string data(static_cast<size_t>(length_), '\0');
    // A fail state left by an earlier operation would make the seek do nothing.
    io_->clear();
    io_->seekg(static_cast<std::streamoff>(n - 1) * length_);
    io_->read(data.data(), length_);
    if (!*io_ || io_->gcount() != length_) {
        io_->clear();
        return MakeFileError(FileErrorCode::ReadFailed, path_);
    }
    return data;
}

Status RecordFile::Write(int32_t n, std::string_view data)
{
    if (!io_) return MakeFileError(FileErrorCode::NotOpen, path_);
    if (!writable_) return MakeFileError(FileErrorCode::InvalidArgument, path_, "File opened for reading only");
    if (n < 1 || data.size() > static_cast<size_t>(length_)) {
        return MakeFileError(FileErrorCode::BadRecord, path_,
                             n < 1 ? "Record number below 1" : "Data longer than a record");
    }
    const int64_t start = static_cast<int64_t>(n - 1) * length_;
    io_->clear();
    // With size 1300 and length 516, record 5 starts at 2064, so 764 zero bytes go in first.
    // Record 3 starts at 1032, inside the partial tail, and overwrites it without filling.
    if (start > size_) {
        // Records skipped over read as zero bytes.
        io_->seekp(static_cast<std::streamoff>(size_));
        std::string zeros(static_cast<size_t>(start - size_), '\0');
        io_->write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    std::string record(data);
    record.resize(static_cast<size_t>(length_), ' ');
    io_->seekp(static_cast<std::streamoff>(start));
    io_->write(record.data(), length_);
    if (!*io_) {
        io_->clear();
        return MakeFileError(FileErrorCode::WriteFailed, path_);
    }
    // Rewriting an existing record leaves the size alone; only a write past the end raises it.
    if (start + length_ > size_) size_ = start + length_;
    return {};
}

// Flushing before the state is checked lets a failure to write buffered bytes be reported. A
// second call succeeds without doing anything.
Status RecordFile::Close()
{
    if (!io_) return {};
    io_->flush();
    bool good = static_cast<bool>(*io_);
    io_->close();
    io_.reset();
    if (!good) return MakeFileError(FileErrorCode::WriteFailed, path_);
    return {};
}

} // namespace cordalis::platform
