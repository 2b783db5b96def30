#include "processing/word_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "system/numbers.h"
#include "system/utility.h"
#include "system/word_text.h"

namespace cordalis::processing {
namespace {

// ROUND and TRUNC may nest; a real program nests a few levels. The bound keeps a hostile
// line from exhausting the stack.
constexpr int MaxFunctionDepth = 100;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Every value a pass keeps ends in a single (records, rows); a larger one would become
// infinity or a clipped value there, so it is an error of the block instead.
bool FitsSingle(double v)
{
    return std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}

// The value of a word's collected text: a failure of the arithmetic that no program can mean
// (nesting beyond the bound, a number beyond range) is an error of the block; the others
// leave the word without a value.
struct Evaluated {
    std::optional<double> Value;
    WordError Error = WordError::None;
};

Evaluated EvaluateCollected(std::string_view text)
{
    const sys::ArithmeticResult r = sys::EvaluateArithmeticWithCause(text);
    sys::Utility().EvaluateError = !r.Value.has_value();
    if (r.Failure == sys::ArithmeticFailure::TooDeep)
        return {std::nullopt, WordError::TooDeep};
    if (r.Failure == sys::ArithmeticFailure::NotFinite || (r.Value && !FitsSingle(*r.Value)))
        return {std::nullopt, WordError::NumberOutOfRange};
    return {r.Value, WordError::None};
}

bool StartsWithAt(std::string_view text, size_t pos, std::string_view word)
{
    return pos <= text.size() && text.substr(pos).substr(0, word.size()) == word;
}

// A "P" that begins a parameter assignment of the block ends the word before it: "P" then
// "=" two or three places on (P5=, P12=), or "P", three digits and "=" (P101=).
bool IsAssignmentAt(std::string_view block, size_t p)
{
    auto at = [&](size_t i) { return i < block.size() ? block[i] : '\0'; };
    if (at(p + 2) == '=' || at(p + 3) == '=')
        return true;
    return IsDigit(at(p + 1)) && IsDigit(at(p + 2)) && IsDigit(at(p + 3)) && at(p + 4) == '=';
}

// The position just after the ")" that closes the function whose inner text starts at
// `innerBegin` (the bracket count starts at one), or the end of the block.
size_t FunctionEnd(std::string_view block, size_t innerBegin)
{
    int depth = 1;
    for (size_t i = innerBegin; i < block.size(); ++i) {
        if (block[i] == '(')
            ++depth;
        else if (block[i] == ')' && --depth == 0)
            return i + 1;
    }
    return block.size();
}

bool IsFunctionAt(std::string_view block, size_t pos)
{
    return StartsWithAt(block, pos, "ROUND") || StartsWithAt(block, pos, "TRUNC");
}

using sys::FindAddress;
using sys::IsExpressionChar;
using sys::SimpleWordText;
using sys::Take;

WordInteger ReadInteger(std::string_view block, std::string_view address, WordFlavour flavour)
{
    WordInteger result;
    // "+" is passed over; only the first "-" is kept, where it stands.
    const std::string copied = SimpleWordText(block, address, [](char c, const std::string& sofar) {
        if (c == '+')
            return Take::Pass;
        if (c == '-')
            return sofar.find('-') == std::string::npos ? Take::Copy : Take::Pass;
        return IsDigit(c) ? Take::Copy : Take::End;
    });
    if (copied.empty()) {
        result.WordAbsent = true;
        result.Value = flavour == WordFlavour::Marker ? AbsentInteger : 0;
        return result;
    }
    const auto value = sys::FixToInt16(sys::Val(copied));
    if (!value) {
        result.Error = WordError::IntegerOverflow;
        return result;
    }
    result.Value = *value;
    result.WordAbsent = flavour == WordFlavour::Marker && *value == AbsentInteger;
    return result;
}

// Walks the characters of an expression word from `pos`. With `evaluate` it copies them,
// replacing parameter references and functions by their values; without it only finds where
// the word ends, reading every parameter reference as the marker flavour does.
class Collector {
public:
    Collector(const ParameterTable* parameters, WordFlavour flavour, bool evaluate)
        : parameters_(parameters), flavour_(flavour), evaluate_(evaluate)
    {
    }

    struct Collected {
        std::string Text;
        size_t End = 0;
        WordError Error = WordError::None;
    };

    Collected Collect(std::string_view block, size_t pos, int depth) const
    {
        Collected out;
        if (depth > MaxFunctionDepth) {
            out.Error = WordError::TooDeep;
            return out;
        }
        while (pos < block.size()) {
            const char c = block[pos];
            if (c == ' ') {
                ++pos;
            } else if (IsExpressionChar(c)) {
                out.Text += c;
                ++pos;
            } else if (c == '\\' && IsDivisionAt(block, pos)) {
                out.Text += '/';
                ++pos;
            } else if (c == 'P') {
                if (IsAssignmentAt(block, pos))
                    break;
                if (!evaluate_) {
                    ++pos;  // the digits that follow belong to the word anyway
                    continue;
                }
                const size_t used = Parameter(block, pos, out);
                if (used == 0)
                    break;
                pos = std::min(block.size(), pos + used);
            } else if (IsFunctionAt(block, pos)) {
                const size_t end = FunctionEnd(block, pos + 6);
                if (evaluate_) {
                    std::string inner = "(";
                    if (pos + 6 < block.size())
                        inner += block.substr(pos + 6, end - (pos + 6));
                    if (!Function(inner, block[pos] == 'R', depth, out))
                        break;
                }
                pos = end;
            } else {
                break;
            }
        }
        out.End = pos;
        return out;
    }

private:
    // Replaces the reference at `pos`; returns the characters it occupies, or 0 when it ends
    // the word (plain P1 to P11) or is an error (out.Error set).
    size_t Parameter(std::string_view block, size_t pos, Collected& out) const
    {
        const WordInteger number = ReadInteger(block.substr(pos, 3), "P", flavour_);
        const bool marker = flavour_ == WordFlavour::Marker;
        if (number.HasError() || number.Value < 0) {
            out.Error = WordError::ParameterNumber;
            return 0;
        }
        const int n = number.Value;
        if (!marker && n >= 1 && n <= 11)
            return 0;
        if (!AppendValue(parameters_->Value(n), out))
            return 0;
        if (marker)
            return n <= 9 ? 2 : 3;
        return n == 0 ? 2 : 3;
    }

    // Evaluates a function's bracketed inner text as a word of its own and copies its value.
    bool Function(std::string_view inner, bool round, int depth, Collected& out) const
    {
        const Collected collected = Collect(inner, 0, depth + 1);
        if (collected.Error != WordError::None) {
            out.Error = collected.Error;
            return false;
        }
        const Evaluated evaluated = EvaluateCollected(collected.Text);
        if (evaluated.Error != WordError::None) {
            out.Error = evaluated.Error;
            return false;
        }
        const double value = evaluated.Value.value_or(0.0);
        if (round) {
            const auto rounded = sys::ToInt16(value);
            if (!rounded) {
                out.Error = WordError::RoundOverflow;
                return false;
            }
            out.Text += sys::IntToText(*rounded);
            return true;
        }
        return AppendValue(sys::Fix(value), out);
    }

    // A value put into the word's text in the plain form. A value that would need an
    // exponent (or is not finite) cannot be: its "E" would be read as a sum ("1E+16" as
    // 1 + 16).
    static bool AppendValue(double value, Collected& out)
    {
        const std::string text = sys::FormatNumber(value, 3);
        if (text.find_first_not_of("0123456789.-") != std::string::npos) {
            out.Error = WordError::NumberOutOfRange;
            return false;
        }
        out.Text += text;
        return true;
    }

    const ParameterTable* parameters_;
    WordFlavour flavour_;
    bool evaluate_;
};

bool IsOperandEnd(char c) { return IsDigit(c) || c == '.' || c == ')'; }

// A word that is a plain number (a "-", digits with at most one ".", and a character after it
// that ends any word) is read directly: the arithmetic would give the same value, only slower.
// Anything else, or a number too long to read as a double, goes the way of expressions.
std::optional<double> PlainNumberAt(std::string_view block, size_t pos)
{
    size_t end = pos;
    if (end < block.size() && block[end] == '-')
        ++end;
    bool digits = false;
    bool point = false;
    for (; end < block.size(); ++end) {
        const char c = block[end];
        if (IsDigit(c)) {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return std::nullopt;
    if (end < block.size()) {
        const char c = block[end];
        if (IsExpressionChar(c) || c == ' ' || c == '\\' || c == 'P' || IsFunctionAt(block, end))
            return std::nullopt;
    }
    double value = 0;
    const auto read = std::from_chars(block.data() + pos, block.data() + end, value);
    if (read.ec != std::errc() || read.ptr != block.data() + end)
        return std::nullopt;
    return value;
}

bool IsOperandStartAt(std::string_view text, size_t pos)
{
    const char c = text[pos];
    return IsDigit(c) || c == '.' || c == '(' || c == '+' || c == '-' || c == 'P'
        || IsFunctionAt(text, pos);
}

} // namespace

double ParameterTable::Value(int n) const
{
    return IsSet(n) ? *Entries[static_cast<size_t>(n)] : 0.0;
}

bool ParameterTable::IsSet(int n) const
{
    return n >= 0 && n < Size && Entries[static_cast<size_t>(n)].has_value();
}

void ParameterTable::Set(int n, double value)
{
    if (n >= 0 && n < Size)
        Entries[static_cast<size_t>(n)] = value;
}

void ParameterTable::Clear() { Entries.fill(std::nullopt); }

std::string WordErrorMessage(WordError error)
{
    switch (error) {
    case WordError::None:
        return {};
    case WordError::ParameterNumber:
        return "Invalid Parameter Reference";
    case WordError::RoundOverflow:
        return "ROUND Value Out Of Range";
    case WordError::IntegerOverflow:
        return "Integer Value Out Of Range";
    case WordError::TooDeep:
        return "Expression Nested Too Deeply";
    case WordError::NumberOutOfRange:
        return "Number Out Of Range";
    }
    return "Invalid Word";
}

WordValue EvaluateWordExpression(std::string_view block, std::string_view address,
                                 const ParameterTable& parameters, WordFlavour flavour)
{
    WordValue result;
    const double absent = flavour == WordFlavour::Marker ? AbsentMarker : 0.0;
    const size_t p = FindAddress(block, address);
    if (p == std::string_view::npos) {
        result.WordAbsent = true;
        result.Value = absent;
        return result;
    }
    Evaluated evaluated;
    if (const std::optional<double> plain = PlainNumberAt(block, p + address.size())) {
        evaluated = FitsSingle(*plain) ? Evaluated{plain, WordError::None}
                                       : Evaluated{std::nullopt, WordError::NumberOutOfRange};
    } else {
        const Collector collector(&parameters, flavour, true);
        const auto collected = collector.Collect(block, p + address.size(), 0);
        if (collected.Error != WordError::None) {
            result.Error = collected.Error;
            return result;
        }
        if (collected.Text.empty()) {
            result.WordAbsent = true;
            result.Value = absent;
            return result;
        }
        evaluated = EvaluateCollected(collected.Text);
    }
    if (evaluated.Error != WordError::None) {
        result.Error = evaluated.Error;
        return result;
    }
    if (!evaluated.Value) {
        result.NoValue = true;
        return result;
    }
    result.Value = *evaluated.Value;
    result.WordAbsent = flavour == WordFlavour::Marker && result.Value == AbsentMarker;
    return result;
}

WordValue ReadWordValue(std::string_view block, std::string_view address)
{
    WordValue result;
    const std::string copied = sys::LeadingWordText(block, address);
    if (copied.empty()) {
        result.WordAbsent = true;
        return result;
    }
    result.Value = sys::Val(copied);
    if (!FitsSingle(result.Value)) {
        result.Value = 0;
        result.Error = WordError::NumberOutOfRange;
    }
    return result;
}

WordInteger ReadWordInteger(std::string_view block, std::string_view address, WordFlavour flavour)
{
    return ReadInteger(block, address, flavour);
}

std::optional<WordSpan> FindWordSpan(std::string_view block, std::string_view address)
{
    const size_t p = FindAddress(block, address);
    if (p == std::string_view::npos)
        return std::nullopt;
    const size_t begin = p + address.size();
    return WordSpan{begin, WordEnd(block, begin)};
}

size_t WordEnd(std::string_view block, size_t begin)
{
    const Collector scanner(nullptr, WordFlavour::Marker, false);
    return scanner.Collect(block, begin, 0).End;
}

bool IsDivisionAt(std::string_view text, size_t pos)
{
    if (pos >= text.size() || (text[pos] != '/' && text[pos] != '\\'))
        return false;
    size_t before = pos;
    while (before > 0 && text[before - 1] == ' ')
        --before;
    size_t after = pos + 1;
    while (after < text.size() && text[after] == ' ')
        ++after;
    return before > 0 && after < text.size() && IsOperandEnd(text[before - 1])
        && IsOperandStartAt(text, after);
}

int16_t BlockSkipLevel(std::string_view code)
{
    if (code.find('/') == std::string_view::npos && code.find('\\') == std::string_view::npos)
        return 0;   // no mark at all: most lines
    std::string marks(code);
    for (size_t i = 0; i < code.size(); ++i) {
        if (IsDivisionAt(code, i))
            marks[i] = ' ';
    }
    if (marks.find("//") != std::string::npos || marks.find("\\\\") != std::string::npos)
        return 2;
    if (marks.find('/') != std::string::npos || marks.find('\\') != std::string::npos)
        return 1;
    return 0;
}


WordValue PassWord(std::string_view code, std::string_view address, const ParameterTable& parameters,
                   WordErrorReport report)
{
    WordValue v = EvaluateWordExpression(code, address, parameters, WordFlavour::Marker);
    if (v.HasError()) {
        report(code, v.Error);
        v.Value = 0;
    }
    return v;
}

WordInteger PassInteger(std::string_view code, std::string_view address, WordErrorReport report)
{
    WordInteger v = ReadWordInteger(code, address, WordFlavour::Marker);
    if (v.HasError()) {
        report(code, v.Error);
        v.Value = 0;
    }
    return v;
}

} // namespace cordalis::processing
