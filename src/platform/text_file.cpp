/*
 * Reads text files from memory and writes them through a stream. A reader loads the whole text at
 * opening, and line and field reads then move the same position and line count, so they can follow
 * each other in any order. On the way out, lines are gathered into runs, passed to TextWriter and
 * finished by Close, where failures of the stream's buffer can first show. A Status tests true
 * while nothing has failed, and the writer keeps its first failure. ReplaceTextLines takes another
 * way and hands the complete bytes to WriteFileBytes.
 */
#include "platform/text_file.h"

#include <algorithm>

#include "platform/file_system.h"
#include "platform/text.h"

namespace cordalis::platform {

// ---- TextReader ---------------------------------------------------------------------

Result<TextReader> TextReader::Open(const std::string& path)
{
    auto bytes = ReadFileBytes(path);
    if (!bytes) return bytes.error();
    return FromText(std::move(bytes.value()), path);
}

TextReader TextReader::FromText(std::string text, std::string name)
{
    TextReader r;
    r.path_ = std::move(name);
    r.text_ = std::move(text);
    return r;
}

void TextReader::SkipLineEnd()
{
    // CR is looked at first so that CR LF counts as one line end, while LF CR counts as two.
    // Anywhere else than at a line end nothing moves.
    if (pos_ < text_.size() && text_[pos_] == '\r') {
        ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        ++line_;
    } else if (pos_ < text_.size() && text_[pos_] == '\n') {
        ++pos_;
        ++line_;
    }
}

Result<std::string> TextReader::ReadLine()
{
    if (AtEnd()) {
        return MakeFileError(FileErrorCode::EndOfFile, path_,
                             "Unexpected end of file at line " + std::to_string(line_));
    }
    // A plain scan: the library's search for either of two characters looks each character
    // up in the set with a call of its own.
    size_t end = pos_;
    while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') ++end;
    std::string line = text_.substr(pos_, end - pos_);
    pos_ = end;
    // A last line without a line end leaves nothing to skip, so it is counted here.
    if (AtEnd()) ++line_;
    else SkipLineEnd();
    return line;
}

Result<std::string> TextReader::ReadField()
{
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    if (AtEnd()) {
        return MakeFileError(FileErrorCode::EndOfFile, path_,
                             "Unexpected end of file at line " + std::to_string(line_));
    }
    std::string field;
    if (text_[pos_] == '"') {
        // A line end closes the text too, so a missing quote cannot swallow the following lines. A
        // doubled quote is no escape: "a""b" gives a, and the rest is dropped.
        size_t close = text_.find_first_of("\"\r\n", pos_ + 1);
        if (close == std::string::npos) close = text_.size();
        field = text_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close;
        if (pos_ < text_.size() && text_[pos_] == '"') ++pos_;
        // Whatever stands between the closing quote and the delimiter is dropped.
        while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\r' && text_[pos_] != '\n')
            ++pos_;
    } else {
        size_t end = text_.find_first_of(",\r\n", pos_);
        if (end == std::string::npos) end = text_.size();
        field = TrimRight(std::string_view(text_).substr(pos_, end - pos_));
        pos_ = end;
    }
    // Exactly one delimiter is taken. A comma right before a line end therefore leaves one more
    // field, an empty one, which that line end closes.
    if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
    else SkipLineEnd();
    return field;
}

Result<double> TextReader::ReadNumberField()
{
    // Taken before the read, because the last field of a line moves line_ on to the next one.
    int32_t line = line_;
    auto field = ReadField();
    if (!field) return field.error();
    // The field is used up even when it holds no number, so the next read goes on behind it.
    auto number = LeadingNumber(field.value(), false);
    if (!number) {
        return MakeFileError(FileErrorCode::NotANumber, path_,
                             "Not a number at line " + std::to_string(line) + " (\"" + field.value() + "\")");
    }
    return *number;
}

Result<std::vector<std::string>> ReadTextLines(const std::string& path)
{
    auto reader = TextReader::Open(path);
    if (!reader) return reader.error();
    std::vector<std::string> lines;
    // Room for as many lines as the text has line-end characters (and a last line without
    // one), so that the list is never moved as it grows; room not filled is never touched.
    std::string_view text = reader->Text();
    // A CR LF is counted twice, which only makes the room larger. In the loop below, AtEnd is
    // tested before each ReadLine, whose one error is EndOfFile, so value() always has a line to
    // give.
    lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n') + std::count(text.begin(), text.end(), '\r')) + 1);
    while (!reader->AtEnd()) lines.push_back(reader->ReadLine().value());
    return lines;
}

// ---- PrintLine ----------------------------------------------------------------------

PrintLine& PrintLine::Text(std::string_view text)
{
    line_ += text;
    return *this;
}

PrintLine& PrintLine::Number(double value)
{
    line_ += PrintedNumber(value, 15);
    return *this;
}

PrintLine& PrintLine::Single(float value)
{
    // Widening a float brings out digits it never had: 0.1 becomes 0.10000000149. Seven digits
    // bring back " .1 ".
    line_ += PrintedNumber(static_cast<double>(value), 7);
    return *this;
}

PrintLine& PrintLine::Integer(int32_t value)
{
    // An int32_t has at most 10 digits, so with 15 it never takes the exponent form.
    line_ += PrintedNumber(static_cast<double>(value), 15);
    return *this;
}

PrintLine& PrintLine::NextZone()
{
    // The column counts from the last line end printed, as on the printed page.
    size_t lineStart = line_.find_last_of("\r\n");
    size_t column = lineStart == std::string::npos ? line_.size() : line_.size() - lineStart - 1;
    // column counts from 0: a line of 5 characters is filled up to 14, one of 14 up to 28.
    size_t next = (column / ZoneWidth + 1) * ZoneWidth;
    line_.append(next - column, ' ');
    return *this;
}

// ---- TextWriter ---------------------------------------------------------------------

TextWriter::TextWriter(TextWriter&&) noexcept = default;
TextWriter& TextWriter::operator=(TextWriter&&) noexcept = default;
TextWriter::~TextWriter() = default;

Result<TextWriter> TextWriter::Open(const std::string& path, WriteMode mode)
{
    if (path.empty()) return MakeFileError(FileErrorCode::InvalidArgument, path);
    std::string resolved = ResolvePath(path);
    if (IsDirectory(resolved)) {
        return MakeFileError(FileErrorCode::CannotOpen, path, "Cannot write file, a directory has its name");
    }
    // Binary mode keeps the CR LF written here as it is; in text mode Windows would put another CR
    // before the LF.
    auto flags = std::ios::binary | std::ios::out | (mode == WriteMode::Append ? std::ios::app : std::ios::trunc);
    auto out = std::make_unique<std::ofstream>(resolved, flags);
    if (!out->is_open()) {
        return CannotCreateFile(path, resolved);
    }
    TextWriter w;
    w.path_ = path;
    w.out_ = std::move(out);
    return w;
}

Status TextWriter::Write(std::string_view text)
{
    // An earlier failure is returned before the stream is touched, so nothing is written behind a
    // gap.
    if (!failed_) return failed_;
    if (!out_) return MakeFileError(FileErrorCode::NotOpen, path_);
    out_->write(text.data(), static_cast<std::streamsize>(text.size()));
    // The stream has a buffer of its own, so a full disk may go unnoticed here and show only at
    // the flush in Close.
    if (!*out_) failed_ = MakeFileError(FileErrorCode::WriteFailed, path_);
    return failed_;
}

Status TextWriter::WriteLine(std::string_view text)
{
    Status s = Write(text);
    if (!s) return s;
    return Write("\r\n");
}

Status TextWriter::Close()
{
    // Reached on a second Close, which thus repeats the result of the first.
    if (!out_) return failed_;
    out_->flush();
    // The test of failed_ keeps the first error from being replaced by a later one.
    if (!*out_ && failed_) failed_ = MakeFileError(FileErrorCode::WriteFailed, path_);
    out_->close();
    if (out_->fail() && failed_) failed_ = MakeFileError(FileErrorCode::WriteFailed, path_);
    // From here on Write finds no stream and returns NotOpen, unless an earlier failure is kept.
    out_.reset();
    return failed_;
}

namespace {

// An empty list still opens the file: Create leaves it empty, Append leaves its content as it was.
Status WriteLines(const std::string& path, const std::vector<std::string>& lines, WriteMode mode)
{
    auto writer = TextWriter::Open(path, mode);
    if (!writer) return writer.error();
    // The lines go out gathered into runs, rather than two writes a line.
    RunWriter runs(*writer);
    for (const auto& line : lines) {
        runs.Text() += line;
        runs.Text() += "\r\n";
        // Most calls write nothing, so a failure shows up here only with the line that fills a
        // run, not with the line that caused it.
        if (Status s = runs.Next(); !s) {
            (void)writer->Close();
            return s;
        }
    }
    // The last run has to go out before Close, as RunWriter does not write it when it is
    // destroyed.
    if (Status s = runs.Flush(); !s) {
        (void)writer->Close();
        return s;
    }
    return writer->Close();
}

} // namespace

Status WriteTextLines(const std::string& path, const std::vector<std::string>& lines)
{
    return WriteLines(path, lines, WriteMode::Create);
}

Status ReplaceTextLines(const std::string& path, const std::vector<std::string>& lines)
{
    // The whole content is put together first because WriteFileBytes takes it in one call, so
    // memory must hold all of it.
    std::string bytes;
    for (const auto& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return WriteFileBytes(path, bytes);
}

Status AppendTextLines(const std::string& path, const std::vector<std::string>& lines)
{
    return WriteLines(path, lines, WriteMode::Append);
}

} // namespace cordalis::platform
