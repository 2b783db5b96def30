#pragma once
// Reading rules shared by the settings and slot-file readers: numbered lines with a clear
// error for a short file, lists that end at "******", an empty line or the last line of the
// file, and delimited numeric fields that must fit their type.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_result.h"
#include "platform/text_file.h"

namespace cordalis::sys {

// Line `lineNo` of a file that must hold `lineCount` lines. A file that ends before it gives
// EndOfFile: "Line 17 of 18 is missing: <path>".
platform::Result<std::string> ReadNumberedLine(platform::TextReader& reader, int32_t lineNo,
                                               int32_t lineCount);

// The next entry of a settings list, trimmed. The list ends (nullopt) at a line "******", at
// an empty line, and at the last line of the file: a line that the end of the file follows is
// never taken, so every list file ends with a "******" line.
std::optional<std::string> NextListLine(platform::TextReader& reader);

// A value read from `path` that does not fit its field: "Line 3: value out of range
// (99999): <path>".
platform::FileError ValueOutOfRange(const std::string& path, int32_t lineNo, const std::string& value);
// A value read from `path` that holds no number where one must stand: "Line 3: not a number
// (abc): <path>".
platform::FileError NotANumber(const std::string& path, int32_t lineNo, const std::string& value);

// The next delimited field as a number: its leading number. A field without one is damage
// (NotANumber naming the line), never 0. EndOfFile when no field is left.
platform::Result<double> NumberField(platform::TextReader& reader);
// The same, stored into a 16-bit or 32-bit integer (nearest, halves to even) or a single;
// a value that does not fit is an error naming the line.
platform::Result<int16_t> Int16Field(platform::TextReader& reader);
platform::Result<int32_t> Int32Field(platform::TextReader& reader);
platform::Result<float> SingleField(platform::TextReader& reader);

// Assigns a value read to its field, or keeps the read's error in `status` and gives false,
// so that the fields of one record can be read in a chain of &&.
template <class T>
bool TakeField(platform::Result<T> value, T& field, platform::Status& status)
{
    if (!value) {
        status = value.error();
        return false;
    }
    field = *value;
    return true;
}

// A double stored into a single: nullopt when it does not fit (or is not a number).
std::optional<float> ToSingle(double value);

} // namespace cordalis::sys
