/*
 * Reads jumps, conditions and parameter assignments out of a line's code by searching for fixed
 * words and handing the pieces to the word reader. Conditions only read the caller's parameter
 * table while assignments write to it, so the order in which a pass runs its lines decides what a
 * later IF compares.
 */
#include "processing/program_flow.h"

#include <string>
#include <vector>

namespace cordalis::processing {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsOperatorChar(char c) { return c == '<' || c == '!' || c == '=' || c == '>'; }

// Assignments a line may hold.
constexpr size_t MaxAssignmentsPerLine = 99;

} // namespace

// Only the N and its digits go to the word reader, so nothing later in the line can affect the
// number. With 12N40G01 the 12 is skipped, N40 is collected and the G ends the scan, giving 40; a
// line that starts with G01 stops at once.
int16_t LeadingBlockNumber(std::string_view code)
{
    std::string collected;
    for (char c : code) {
        if (collected.empty()) {
            if (c == 'N')
                collected = "N";
            else if (!IsDigit(c))
                break;
        } else if (IsDigit(c)) {
            collected += c;
        } else {
            break;
        }
    }
    if (collected.empty())
        return AbsentInteger;
    const WordInteger number = ReadWordInteger(collected, "N", WordFlavour::Marker);
    return number.HasError() ? AbsentInteger : number.Value;
}

WordInteger GotoTargetOf(std::string_view code)
{
    const size_t p = code.find("GOTO");
    if (p == std::string_view::npos) {
        WordInteger absent;
        absent.Value = AbsentInteger;
        absent.WordAbsent = true;
        return absent;
    }
    const std::string_view rest = code.substr(p + 4);
    // The "N" is optional: both spellings name the same line.
    if (!rest.empty() && rest.front() == 'N')
        return ReadWordInteger(rest, "N", WordFlavour::Marker);
    // Without an N the word GOTO itself serves as the address of the number.
    return ReadWordInteger(code.substr(p), "GOTO", WordFlavour::Marker);
}

IfResult EvaluateIfCondition(std::string_view code, const ParameterTable& parameters)
{
    IfResult result;
    const size_t ifPos = code.find("IF");
    const bool hasGoto = code.find("GOTO") != std::string_view::npos;
    const size_t jumpPos = hasGoto ? code.find("GOTO") : code.find("ABORT");
    if (ifPos == std::string_view::npos || jumpPos == std::string_view::npos) {
        result.Problem = IfProblem::NoJump;
        return result;
    }
    const size_t from = ifPos + 2;
    // IFP1>5GOTO40 leaves P1>5 here. When the jump word stands before the IF, the unsigned
    // difference would wrap round, so the condition is made empty and ends as NoOperator.
    const std::string_view condition =
        jumpPos > from ? code.substr(from, jumpPos - from) : std::string_view{};

    size_t opPos = 0;
    while (opPos < condition.size() && !IsOperatorChar(condition[opPos]))
        ++opPos;
    if (opPos == condition.size()) {
        result.Problem = IfProblem::NoOperator;
        return result;
    }
    // P1<=5 gives the operator <= and the right side 5, not < with =5 left over. As <= matches no
    // case below, such a line does not jump.
    size_t opLength = 1;
    if (opPos + 1 < condition.size()) {
        const char next = condition[opPos + 1];
        if (next == '=' || next == '<' || next == '>')
            opLength = 2;
    }
    const std::string_view op = condition.substr(opPos, opLength);

    // CMP is put before each side so that a bare expression can be read as the value of a word.
    // The left side is evaluated first, and its error is the one kept if both fail.
    auto side = [&](std::string_view text, double& value) {
        const std::string word = "CMP" + std::string(text);
        const WordValue v = EvaluateWordExpression(word, "CMP", parameters, WordFlavour::Marker);
        if (v.HasError() && result.Error == WordError::None)
            result.Error = v.Error;
        value = v.WordAbsent ? 0.0 : v.Value;
    };
    double a = 0;
    double b = 0;
    side(condition.substr(0, opPos), a);
    side(condition.substr(opPos + opLength), b);
    if (result.Error != WordError::None)
        return result;

    bool holds = false;
    if (op == "=")
        holds = a == b;
    else if (op == "!=")
        holds = a != b;
    else if (op == "<")
        holds = a < b;
    else if (op == "!<")
        holds = a >= b;
    else if (op == ">")
        holds = a > b;
    else if (op == "!>")
        holds = a <= b;
    if (holds)
        result.Outcome = hasGoto ? IfOutcome::Goto : IfOutcome::Abort;
    return result;
}

WordError AssignParameters(std::string_view code, ParameterTable& parameters)
{
    std::vector<size_t> marks;
    // The assignments are all located before the first is evaluated, because each expression must
    // end where the next assignment begins. In P1=5P2=P1+1 the marks are 0 and 4; the last P is
    // none, as no = stands two or three places after it.
    for (size_t p = 0; p < code.size() && marks.size() < MaxAssignmentsPerLine; ++p) {
        if (code[p] != 'P')
            continue;
        const bool second = p + 2 < code.size() && code[p + 2] == '=';
        const bool third = p + 3 < code.size() && code[p + 3] == '=';
        if (second || third)
            marks.push_back(p);
    }
    for (size_t k = 0; k < marks.size(); ++k) {
        const std::string_view from = code.substr(marks[k]);
        const WordInteger n = ReadWordInteger(from, "P", WordFlavour::Marker);
        if (n.HasError())
            return n.Error;
        // A missing or negative number skips this assignment without an error.
        if (n.WordAbsent || n.Value < 0)
            continue;
        const size_t end = k + 1 < marks.size() ? marks[k + 1] : code.size();
        const std::string_view segment = code.substr(marks[k], end - marks[k]);
        // The address as the line writes it, so that "P01=" assigns P1 as well.
        const std::string_view address = segment.substr(0, segment.find('=') + 1);
        const WordValue v = EvaluateWordExpression(segment, address, parameters, WordFlavour::Marker);
        if (v.HasError())
            return v.Error;
        parameters.Set(n.Value, v.Value);
    }
    return WordError::None;
}

} // namespace cordalis::processing
