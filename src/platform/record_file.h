#pragma once
// Files of fixed-length records (the 516-byte block records, the 80-byte table and line
// records). Records are numbered from 1; record n starts at byte (n - 1) x length.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_result.h"

namespace cordalis::platform {

enum class RecordMode {
    Read,       // existing file, reading only
    ReadWrite,  // existing file or a new empty one, reading and writing
    Create,     // a new empty file (any earlier content is dropped), reading and writing
};

class RecordFile {
public:
    RecordFile() = default;
    RecordFile(RecordFile&&) noexcept;
    RecordFile& operator=(RecordFile&&) noexcept;
    ~RecordFile();

    // Case-insensitive lookup of an existing file. NotFound (mode Read), CannotOpen,
    // InvalidArgument for a record length below 1.
    static Result<RecordFile> Open(const std::string& path, int32_t recordLength, RecordMode mode);

    const std::string& path() const { return path_; }
    int32_t RecordLength() const { return length_; }

    // Whole records in the file (a partial last record does not count).
    int32_t Count() const;

    // Record n (1 to Count()), exactly RecordLength() bytes. BadRecord outside that range.
    Result<std::string> Read(int32_t n);
    // Writes record n (1 to Count() + 1 extends the file; further on the gap is zero-filled).
    // Data shorter than a record is padded with blanks; longer data is BadRecord (nothing
    // is written).
    Status Write(int32_t n, std::string_view data);

    Status Close();

private:
    std::string path_;
    int32_t length_ = 0;
    int64_t size_ = 0;
    bool writable_ = false;
    std::unique_ptr<std::fstream> io_;
};

} // namespace cordalis::platform
