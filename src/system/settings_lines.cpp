/*
 * Turns lines and delimited fields from a TextReader into checked values, with errors that carry
 * the path and line number. The typed field readers share one path: a field is read as a double
 * along with its text and line, then narrowed by a conversion that may refuse it. Each read moves
 * the reader on, so callers must read in file order.
 */
#include "system/settings_lines.h"

#include <cmath>
#include <limits>

#include "platform/text.h"
#include "system/numbers.h"

namespace cordalis::sys {

using platform::FileErrorCode;
using platform::MakeFileError;
using platform::Result;

// `lineNo` and `lineCount` only word the error. The reader's position is not compared with them,
// so the caller must count the lines itself.
Result<std::string> ReadNumberedLine(platform::TextReader& reader, int32_t lineNo, int32_t lineCount)
{
    if (reader.AtEnd()) {
        return MakeFileError(FileErrorCode::EndOfFile, reader.path(),
                             "Line " + std::to_string(lineNo) + " of " + std::to_string(lineCount) +
                                 " is missing");
    }
    return reader.ReadLine();
}

std::optional<std::string> NextListLine(platform::TextReader& reader)
{
    if (reader.AtEnd()) return std::nullopt;
    auto line = reader.ReadLine();
    // The end is tested again after the read: in a list of "A" and "B" with no closing line, "A"
    // is returned and "B" is dropped. A failed read also ends the list, without an error.
    if (!line || reader.AtEnd()) return std::nullopt;
    std::string text = platform::Trim(line.value());
    if (text.empty() || text == "******") return std::nullopt;
    return text;
}

platform::FileError ValueOutOfRange(const std::string& path, int32_t lineNo, const std::string& value)
{
    return MakeFileError(FileErrorCode::NotANumber, path,
                         "Line " + std::to_string(lineNo) + ": value out of range (" + value + ")");
}

platform::FileError NotANumber(const std::string& path, int32_t lineNo, const std::string& value)
{
    return MakeFileError(FileErrorCode::NotANumber, path,
                         "Line " + std::to_string(lineNo) + ": not a number (" + value + ")");
}

std::optional<float> ToSingle(double value)
{
    // Tested before the cast, because casting a double beyond the range of float is undefined.
    // 1e39 is refused, as the largest float is about 3.4e38.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(value);
}

namespace {

// The field and the line it stood on, for the error of a value that does not fit.
struct NumericField {
    double value = 0;
    std::string text;
    int32_t line = 0;
};

Result<NumericField> ReadNumeric(platform::TextReader& reader)
{
    NumericField f;
    // Taken before the read, which may move the reader on.
    f.line = reader.LineNumber();
    auto field = reader.ReadField();
    if (!field) return field.error();
    f.text = field.value();
    const std::optional<double> number = platform::LeadingNumber(f.text, false);
    if (!number) return NotANumber(reader.path(), f.line, f.text);
    f.value = *number;
    return f;
}

// `convert` gives an optional; an empty one becomes an error that quotes the field's own text, not
// the parsed number.
template <class T, class Convert>
Result<T> ConvertedField(platform::TextReader& reader, Convert convert)
{
    auto f = ReadNumeric(reader);
    if (!f) return f.error();
    auto v = convert(f->value);
    if (!v) return ValueOutOfRange(reader.path(), f->line, f->text);
    return *v;
}

} // namespace

Result<double> NumberField(platform::TextReader& reader)
{
    auto f = ReadNumeric(reader);
    if (!f) return f.error();
    return f->value;
}

Result<int16_t> Int16Field(platform::TextReader& reader)
{
    return ConvertedField<int16_t>(reader, [](double v) { return ToInt16(v); });
}

Result<int32_t> Int32Field(platform::TextReader& reader)
{
    return ConvertedField<int32_t>(reader, [](double v) { return ToInt32(v); });
}

Result<float> SingleField(platform::TextReader& reader)
{
    return ConvertedField<float>(reader, [](double v) { return ToSingle(v); });
}

} // namespace cordalis::sys
