/*
 * Builds the error values that failed file operations hand back: one overload picks the wording
 * from the code, the other takes the caller's wording unchanged. Both keep the code, so callers
 * can test it whatever the words say.
 */
#include "platform/file_result.h"

namespace cordalis::platform {

FileError MakeFileError(FileErrorCode code, const std::string& path)
{
    // These words stay for a value that matches none of the cases, as an int16_t enum can hold
    // numbers without an enumerator.
    const char* words = "File error";
    switch (code) {
    case FileErrorCode::NotFound: words = "File not found"; break;
    case FileErrorCode::CannotOpen: words = "Cannot open file"; break;
    case FileErrorCode::ReadFailed: words = "Cannot read file"; break;
    case FileErrorCode::WriteFailed: words = "Cannot write file"; break;
    case FileErrorCode::EndOfFile: words = "Unexpected end of file"; break;
    case FileErrorCode::NotANumber: words = "Not a number"; break;
    case FileErrorCode::BadRecord: words = "Bad record number or length"; break;
    case FileErrorCode::AlreadyExists: words = "Already exists"; break;
    case FileErrorCode::NotEmpty: words = "Directory not empty"; break;
    case FileErrorCode::NotOpen: words = "File not open"; break;
    case FileErrorCode::InvalidArgument: words = "Invalid file request"; break;
    }
    return FileError{code, path, words};
}

FileError MakeFileError(FileErrorCode code, const std::string& path, const std::string& message)
{
    return FileError{code, path, message};
}

} // namespace cordalis::platform
