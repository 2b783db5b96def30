#pragma once
// A file written in large runs of bytes at given places and read back the same way, straight
// through the system's calls: no stream buffer of its own, no copy of the content beyond what
// the caller holds. The road writes its block files this way.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_result.h"

namespace cordalis::platform {

class RunFile {
public:
    RunFile() = default;
    RunFile(RunFile&& other) noexcept;
    RunFile& operator=(RunFile&& other) noexcept;
    ~RunFile();   // closes quietly; call Close to learn of a failure

    // A new empty file in place of any earlier one (which is deleted first, so that the file
    // system need not push the new content to disk when it is closed), open for reading and
    // writing. CannotOpen when it cannot be created.
    static Result<RunFile> Create(const std::string& path);
    // An existing file written over where it stands (a new one made when there is none) and
    // cut at Close to the end of what was written: never cut to nothing first, which would
    // make the file system push the new content to disk at the close, and wait at the next
    // cut for the last content to reach the disk. For a small file rewritten again and again.
    static Result<RunFile> Overwrite(const std::string& path);

    const std::string& path() const { return path_; }

    // The bytes at byte `at`, all of them, or WriteFailed.
    Status WriteAt(int64_t at, std::string_view bytes);
    // size bytes from byte `at` into `bytes` (resized to them), or ReadFailed when the file
    // holds fewer.
    Status ReadAt(int64_t at, std::size_t size, std::string& bytes);
    Status Close();   // safe to call twice; an overwritten file is cut after the bytes written

private:
    static Result<RunFile> OpenFile(const std::string& path, bool truncate);

    std::string path_;
    int fd_ = -1;
    bool cutAtClose_ = false;
    int64_t end_ = 0;   // the end of the bytes written
};

} // namespace cordalis::platform
