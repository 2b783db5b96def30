#include "platform/run_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/file_system.h"

namespace cordalis::platform {

RunFile::RunFile(RunFile&& other) noexcept : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

RunFile& RunFile::operator=(RunFile&& other) noexcept
{
    if (this != &other) {
        (void)Close();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

RunFile::~RunFile() { (void)Close(); }

Result<RunFile> RunFile::Create(const std::string& path)
{
    if (path.empty()) return MakeFileError(FileErrorCode::InvalidArgument, path);
    const std::string resolved = ResolvePath(path);
    if (IsDirectory(resolved)) return MakeFileError(FileErrorCode::CannotOpen, path, "Cannot write file, a directory has its name");
    DeleteIfExists(path);
    const int fd = ::open(resolved.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return MakeFileError(FileErrorCode::CannotOpen, path,
                             IsDirectory(ParentPath(resolved)) || ParentPath(resolved).empty()
                                 ? "Cannot create file"
                                 : "Cannot create file, its directory does not exist");
    }
    RunFile f;
    f.path_ = path;
    f.fd_ = fd;
    return f;
}

Status RunFile::WriteAt(int64_t at, std::string_view bytes)
{
    if (fd_ < 0) return MakeFileError(FileErrorCode::NotOpen, path_);
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return MakeFileError(FileErrorCode::WriteFailed, path_);
        bytes.remove_prefix(static_cast<std::size_t>(n));
        at += n;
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
        if (n <= 0) return MakeFileError(FileErrorCode::ReadFailed, path_);
        done += static_cast<std::size_t>(n);
    }
    return {};
}

Status RunFile::Close()
{
    if (fd_ < 0) return {};
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return MakeFileError(FileErrorCode::WriteFailed, path_);
    return {};
}

} // namespace cordalis::platform
