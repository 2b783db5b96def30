/*
 * Reads and writes byte runs at given offsets with pread and pwrite, so no shared file position
 * has to be kept between calls. Both factories go through OpenFile, which settles whether Close
 * must cut the file. Each write pushes end_ forward, and Close uses that mark as the new length of
 * an overwritten file. An fd_ of -1 means closed: reads and writes then return NotOpen, and Close
 * has nothing to do.
 */
#include "platform/run_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/file_system.h"

namespace cordalis::platform {

// Leaving -1 in the source keeps its destructor from closing the descriptor that now belongs here.
RunFile::RunFile(RunFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), cutAtClose_(other.cutAtClose_), end_(other.end_)
{
}

RunFile& RunFile::operator=(RunFile&& other) noexcept
{
    // Without this test a self-move would close the file and lose its descriptor.
    if (this != &other) {
        (void)Close();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
        cutAtClose_ = other.cutAtClose_;
        end_ = other.end_;
    }
    return *this;
}

RunFile::~RunFile() { (void)Close(); }

Result<RunFile> RunFile::Create(const std::string& path) { return OpenFile(path, true); }

Result<RunFile> RunFile::Overwrite(const std::string& path) { return OpenFile(path, false); }

Result<RunFile> RunFile::OpenFile(const std::string& path, bool truncate)
{
    if (path.empty()) return MakeFileError(FileErrorCode::InvalidArgument, path);
    const std::string resolved = ResolvePath(path);
    if (IsDirectory(resolved)) return MakeFileError(FileErrorCode::CannotOpen, path, "Cannot write file, a directory has its name");
    if (truncate) DeleteIfExists(path);
    // O_TRUNC still empties a file that the delete left in place, as its outcome is not looked at.
    const int fd = ::open(resolved.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0666);
    if (fd < 0) {
        return CannotCreateFile(path, resolved);
    }
    RunFile f;
    f.path_ = path;
    f.fd_ = fd;
    f.cutAtClose_ = !truncate;
    return f;
}

Status RunFile::WriteAt(int64_t at, std::string_view bytes)
{
    if (fd_ < 0) return MakeFileError(FileErrorCode::NotOpen, path_);
    // pwrite may take only part of the bytes, so the rest goes out from the place reached.
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return MakeFileError(FileErrorCode::WriteFailed, path_);
        bytes.remove_prefix(static_cast<std::size_t>(n));
        at += n;
        // Writes may come in any order: 50 bytes at 100, then 10 at 0, leave end_ at 150.
        end_ = std::max(end_, at);
    }
    return {};
}

Status RunFile::ReadAt(int64_t at, std::size_t size, std::string& bytes)
{
    if (fd_ < 0) return MakeFileError(FileErrorCode::NotOpen, path_);
    bytes.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd_, bytes.data() + done, size - done, static_cast<off_t>(at) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended before size bytes were read.
        if (n <= 0) return MakeFileError(FileErrorCode::ReadFailed, path_);
        done += static_cast<std::size_t>(n);
    }
    return {};
}

Status RunFile::Close()
{
    if (fd_ < 0) return {};
    // Cleared before anything can fail, so a second Close cannot hit a descriptor number the
    // system has since given out again.
    const int fd = std::exchange(fd_, -1);
    bool failed = false;
    if (cutAtClose_) {
        // What the earlier, longer content held beyond the new goes.
        struct stat info {};
        // With 100 old bytes and 60 written, the file is cut to 60. With nothing written it is cut
        // to 0.
        failed = ::fstat(fd, &info) != 0 || (info.st_size != end_ && ::ftruncate(fd, static_cast<off_t>(end_)) != 0);
    }
    // close stands first in the test so that the descriptor is released even when the cut failed.
    if (::close(fd) != 0 || failed) return MakeFileError(FileErrorCode::WriteFailed, path_);
    return {};
}

} // namespace cordalis::platform
