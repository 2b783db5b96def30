#pragma once
// The error value of the text and file layer. Every failure of a file operation comes back
// to the caller as one of these (never as an exception or a crash), naming the file and
// saying in plain words what went wrong.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace cordalis::platform {

enum class FileErrorCode : int16_t {
    NotFound = 1,      // the file or directory does not exist
    CannotOpen,        // it exists but cannot be opened (rights, a directory in its place, ...)
    ReadFailed,        // reading it failed part way
    WriteFailed,       // writing, flushing or closing it failed
    EndOfFile,         // a line or field was asked for after the last one
    NotANumber,        // a numeric field or line holds no number
    BadRecord,         // a record number below 1, past the end, or data longer than a record
    AlreadyExists,     // the target of a create, copy or rename is already there
    NotEmpty,          // a directory to be removed still holds entries
    NotOpen,           // the reader or writer was never opened, or was closed
    InvalidArgument,   // an empty path, a zero record length, ...
};

struct FileError {
    FileErrorCode code = FileErrorCode::NotFound;
    std::string path;     // the file concerned (may be empty)
    std::string message;  // plain words, e.g. "File not found"

    // "File not found: /opt/cordalis/Data/Machine.dat"
    std::string Text() const { return path.empty() ? message : message + ": " + path; }
};

// Builds an error with the standard wording of its code ("File not found", ...).
FileError MakeFileError(FileErrorCode code, const std::string& path);
// Builds an error with wording of the caller's choice.
FileError MakeFileError(FileErrorCode code, const std::string& path, const std::string& message);

// A value or an error.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(FileError error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Only when !ok().
    const FileError& error() const { return std::get<1>(v_); }

    T value_or(T fallback) const { return ok() ? value() : std::move(fallback); }

private:
    std::variant<T, FileError> v_;
};

// Success, or an error.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(FileError error) : failed_(true), error_(std::move(error)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    // Only when !ok().
    const FileError& error() const { return error_; }

private:
    bool failed_ = false;
    FileError error_;
};

} // namespace cordalis::platform
