#include "processing/conversion.h"

#include "platform/file_system.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "processing/word_reader.h"
#include "system/machine_settings.h"
#include "system/utility.h"

namespace cordalis::processing {
namespace {

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

platform::Result<std::vector<std::string>> ReadProgram(const std::string& base)
{
    const std::string path = base + "prg";
    sys::RecordLastFile(path);
    return platform::ReadTextLines(path);
}

// The text that follows an I or J letter of a rewritten arc line: the negated value of the
// line's first word of that letter. A word that names a parameter cannot be known before the
// interpreter fills the parameters, and a word in error must still reach the interpreter, so
// such a word is kept and negated as an expression ("0-(P12*2)") for the interpreter to
// evaluate. Any other word is written as its negated number.
std::string NegatedCentreText(std::string_view code, std::string_view letter)
{
    const ParameterTable noParameters;  // the conversion fills no parameters
    const WordValue value = EvaluateWordExpression(code, letter, noParameters, WordFlavour::Plain);
    if (const auto span = FindWordSpan(code, letter)) {
        const auto word = code.substr(span->Begin, span->End - span->Begin);
        if (value.HasError() || Contains(word, "P"))
            return "0-(" + sys::RemoveSpaces(word) + ")";
    }
    return sys::FormatNumber(0.0 - value.Value, -1);
}

// Replaces every I and J word (the letter and the whole expression after it) by the letter,
// the negated value of the line's first word of that letter and one blank.
std::string NegateArcCentre(const std::string& code)
{
    const std::string iText = NegatedCentreText(code, "I");
    const std::string jText = NegatedCentreText(code, "J");
    std::string result;
    size_t pos = 0;
    while (pos < code.size()) {
        const char c = code[pos];
        if (c == 'I' || c == 'J') {
            result += c;
            result += c == 'I' ? iText : jText;
            result += ' ';
            pos = WordEnd(code, pos + 1);
        } else {
            result += c;
            ++pos;
        }
    }
    return result;
}

void NormaliseArcBlock(std::string& code, std::string_view which, std::string_view other,
                       const ArcRules& rules)
{
    for (std::string_view excluded : {std::string_view("G00"), other, std::string_view("G01"),
                                      std::string_view("G04"), std::string_view("G92"),
                                      std::string_view("G56"), std::string_view("G53"),
                                      std::string_view("M50")}) {
        if (Contains(code, excluded))
            return;
    }
    if (!Contains(code, "X") && !Contains(code, "Y") && !Contains(code, "H")
        && !Contains(code, "V"))
        return;
    if (rules.SwapArcDirection) {
        const size_t p = code.find(which);
        if (p != std::string::npos)
            code.replace(p, which.size(), other);
    }
    if (rules.NegateArcCentre)
        code = NegateArcCentre(code);
}

platform::Status WriteMainBody(const std::string& base, const std::vector<std::string>& program)
{
    return platform::WriteTextLines(base + "bdy", MainBodyLines(program));
}

// Each line converted onto a run of text written whenever it is full.
platform::Status WriteConverted(const std::string& base, const std::vector<std::string>& program,
                                const ArcRules& rules)
{
    auto file = platform::TextWriter::Open(base + "cnv", platform::WriteMode::Create);
    if (!file)
        return file.error();
    platform::RunWriter runs(*file);
    for (const std::string& line : program) {
        runs.Text() += ConvertLine(line, rules);
        runs.Text() += "\r\n";
        (void)runs.Next();
    }
    const platform::Status written = runs.Flush();
    const platform::Status closed = file->Close();
    return written ? closed : written;
}

} // namespace

platform::Status PrepareActiveProgram(std::string_view base, int16_t slot, const ArcRules& rules)
{
    (void)slot;
    const std::string trimmed = sys::Trim(base);
    // The program is read once for both files.
    const auto program = ReadProgram(trimmed);
    platform::Status status = program ? WriteMainBody(trimmed, *program) : platform::Status(program.error());
    if (status)
        status = WriteConverted(trimmed, *program, rules);
    if (!status) {
        // Half a conversion would let the interpreter read an earlier program's text.
        platform::DeleteIfExists(trimmed + "bdy");
        platform::DeleteIfExists(trimmed + "cnv");
    }
    return status;
}

platform::Status PrepareActiveProgram(std::string_view base, int16_t slot)
{
    const sys::MachineSettings& settings = sys::MachineState().Settings;
    return PrepareActiveProgram(base, slot,
                                ArcRules{settings.SwapArcDirection, settings.NegateArcCentre});
}

platform::Status ExtractMainBody(std::string_view base)
{
    const std::string b(base);
    const auto program = ReadProgram(b);
    if (!program)
        return program.error();
    return WriteMainBody(b, *program);
}

platform::Status ConvertProgram(std::string_view base, const ArcRules& rules)
{
    const std::string b(base);
    const auto program = ReadProgram(b);
    if (!program)
        return program.error();
    return WriteConverted(b, *program, rules);
}

std::vector<std::string> MainBodyLines(const std::vector<std::string>& programLines)
{
    std::vector<std::string> body;
    body.reserve(programLines.size());
    bool copying = true;
    for (const std::string& raw : programLines) {
        std::string line = sys::Trim(raw);
        // The code part: the line before its first "!", trimmed.
        const std::string_view code = platform::TrimView(std::string_view(line).substr(0, line.find('!')));
        // The search respects case: a header written "s10" opens no section here.
        if (Contains(code, "S") && !Contains(code, "G98"))
            copying = false;
        if (copying)
            body.push_back(std::move(line));
        if (Contains(code, "M02"))
            copying = true;
    }
    return body;
}

std::string ConvertLine(std::string_view line, const ArcRules& rules)
{
    // Composed with as few texts as can be: every line of a program passes here.
    using platform::TrimView;
    const std::string_view trimmed = TrimView(line);
    const size_t bang = trimmed.find('!');
    const std::string_view comment =
        bang == std::string_view::npos ? std::string_view() : TrimView(trimmed.substr(bang + 1));
    std::string code = sys::UpperCase(TrimView(trimmed.substr(0, bang)));
    if (Contains(code, "M01"))
        ReplaceOptionalStop(code);
    // The arc rules are chosen by the line as written: after a swap the line holds the other
    // code, whose rule must not undo it. Without rules an arc line stays as it is.
    if (rules.SwapArcDirection || rules.NegateArcCentre) {
        const std::string before = code;
        if (Contains(before, "G02"))
            NormaliseArcCwBlock(code, rules);
        if (Contains(before, "G03"))
            NormaliseArcCcwBlock(code, rules);
    }
    // Runs of blanks collapsed where the code stands.
    size_t kept = 0;
    for (const char c : code) {
        if (c == ' ' && kept > 0 && code[kept - 1] == ' ')
            continue;
        code[kept++] = c;
    }
    code.resize(kept);
    // The code, a blank after it, then the comment behind "! ".
    if (!code.empty())
        code += ' ';
    if (!comment.empty()) {
        code += "! ";
        code += comment;
    }
    return code;
}

std::string CollapseSpaces(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        if (c == ' ' && !result.empty() && result.back() == ' ')
            continue;
        result += c;
    }
    return result;
}

void ReplaceOptionalStop(std::string& text)
{
    const size_t p = text.find("M01");
    if (p != std::string::npos)
        text.replace(p, 3, "M00");
}

void NormaliseArcCwBlock(std::string& code, const ArcRules& rules)
{
    NormaliseArcBlock(code, "G02", "G03", rules);
}

void NormaliseArcCcwBlock(std::string& code, const ArcRules& rules)
{
    NormaliseArcBlock(code, "G03", "G02", rules);
}

} // namespace cordalis::processing
