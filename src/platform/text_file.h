#pragma once
// Sequential 8-bit text files. Readers accept CR LF, LF or a lone CR as a line end; writers
// end every line with CR LF. Bytes are kept as they are (Latin-1), never converted.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_result.h"

namespace cordalis::platform {

// Reads a text file line by line and, on the same position, as delimited fields: fields
// are separated by commas or line ends, leading blanks are skipped, a text field may be
// enclosed in double quotes, a numeric field takes its leading number. Line and field reads
// may be mixed (a file whose first line is a title followed by fields).
// The whole file is read when it is opened; the reader never touches the file again.
class TextReader {
public:
    TextReader() = default;

    // Opens (case-insensitive lookup) and reads the file. NotFound, CannotOpen, ReadFailed.
    static Result<TextReader> Open(const std::string& path);
    // A reader over text already in memory (tests, received text). `name` is used in errors.
    static TextReader FromText(std::string text, std::string name = {});

    const std::string& path() const { return path_; }
    // The whole text read.
    std::string_view Text() const { return text_; }

    // True when every byte has been read: the end-of-file test that follows a line read.
    bool AtEnd() const { return pos_ >= text_.size(); }

    // The next line without its line end. EndOfFile when nothing is left.
    Result<std::string> ReadLine();

    // The next delimited field as text: a quoted field gives the text between the quotes
    // (anything after the closing quote up to the delimiter is dropped); an unquoted field
    // gives its text up to the comma or line end with trailing blanks removed. An empty field
    // (two commas in a row) gives an empty text. EndOfFile when nothing is left.
    Result<std::string> ReadField();
    // The next field as a number: its leading number (blanks inside are not skipped).
    // NotANumber (naming the file and the field text) when it has none; EndOfFile at the end.
    Result<double> ReadNumberField();

    // 1-based number of the line the next read starts in (for error messages).
    int32_t LineNumber() const { return line_; }

private:
    void SkipLineEnd();
    std::string path_;
    std::string text_;
    size_t pos_ = 0;
    int32_t line_ = 1;
};

// Reads a whole text file into its lines (no line ends). A final line end does not add an
// empty line.
Result<std::vector<std::string>> ReadTextLines(const std::string& path);

// A line under construction, printed the way the system prints into its text files: texts
// are placed as they stand, a number gets a blank before it when it is not negative (a "-"
// in that place otherwise) and one blank after it, and NextZone (the comma between printed
// items) moves to the start of the next 14-column print zone (columns 1, 15, 29, ...; a line
// already at a zone start moves on to the following one).
class PrintLine {
public:
    static constexpr int ZoneWidth = 14;

    PrintLine& Text(std::string_view text);
    PrintLine& Number(double value);   // 15 significant digits
    PrintLine& Single(float value);    // 7 significant digits
    PrintLine& Integer(int32_t value);
    PrintLine& NextZone();

    const std::string& str() const { return line_; }

private:
    std::string line_;
};

enum class WriteMode { Create, Append };

// Writes a text file. Create replaces any earlier content; Append adds to the end and
// creates a missing file. Every line ends with CR LF. Errors are kept: once a write has
// failed every later call returns the same error, and Close reports it.
class TextWriter {
public:
    TextWriter() = default;
    TextWriter(TextWriter&&) noexcept;
    TextWriter& operator=(TextWriter&&) noexcept;
    ~TextWriter();   // closes quietly; call Close to learn of a failure

    // An existing file under another case is written in place; a new file keeps `path`'s
    // spelling. CannotOpen when the file cannot be created (missing directory, rights).
    static Result<TextWriter> Open(const std::string& path, WriteMode mode);

    const std::string& path() const { return path_; }

    Status Write(std::string_view text);       // no line end
    Status WriteLine(std::string_view text);   // text and CR LF
    Status WriteLine(const PrintLine& line) { return WriteLine(line.str()); }
    Status Close();                            // flushes; safe to call twice

private:
    std::string path_;
    std::unique_ptr<std::ofstream> out_;
    Status failed_;
};

// Text for a writer gathered into runs of about 256 KiB, each written at once, rather than
// many small writes: append to Text(), then call Next(), which writes the run once it is full;
// Flush() writes what is left. The first failure stays and is returned from then on.
class RunWriter {
public:
    static constexpr std::size_t RunBytes = 256 * 1024;

    explicit RunWriter(TextWriter& out) : out_(out) { text_.reserve(RunBytes + 256); }

    std::string& Text() { return text_; }
    Status Next() { return text_.size() >= RunBytes ? Flush() : status_; }
    Status Flush()
    {
        if (status_ && !text_.empty()) status_ = out_.Write(text_);
        text_.clear();
        return status_;
    }

private:
    TextWriter& out_;
    std::string text_;
    Status status_;
};

// Writes lines (each ended by CR LF) as the whole new content of a file.
Status WriteTextLines(const std::string& path, const std::vector<std::string>& lines);
// The same by way of WriteFileBytes: the file is the old one or the new one, whole, whatever
// happens during the write. For the settings and slot files, which the next start-up needs.
Status ReplaceTextLines(const std::string& path, const std::vector<std::string>& lines);
// Appends lines (each ended by CR LF), creating the file when missing.
Status AppendTextLines(const std::string& path, const std::vector<std::string>& lines);

} // namespace cordalis::platform
