#pragma once
// The flow words of an NC program as the interpreter reads them: the leading block number of
// a line, the target of a GOTO, the condition of an IF line and the parameter assignments
// "P n = expression". They work on a code (the text before "!", blanks removed, upper-cased)
// and on the parameter table of the calling pass, and keep no state, so the restart-state pass
// reads these words exactly as the interpreter does.
#include <cstdint>
#include <string_view>

#include "processing/word_reader.h"

namespace cordalis::processing {

// The number of "N" at the start of a code, as a GOTO search compares it: digits before the
// "N" are passed over, the digits after it are the number and the first other character ends
// it. AbsentInteger (-999) when the line has no such number (or it does not fit 16 bits).
int16_t LeadingBlockNumber(std::string_view code);

// The block number that a GOTO names: the integer right after "GOTO", written with or without
// an "N" ("GOTO40" and "GOTON40" both name N40). WordAbsent when no number follows.
WordInteger GotoTargetOf(std::string_view code);

enum class IfOutcome : int16_t {
    False = 0,  // the condition does not hold (or the line cannot be read)
    Goto = 1,   // it holds and the line jumps
    Abort = 2,  // it holds and the line holds ABORT but no GOTO
};

enum class IfProblem : int16_t {
    None = 0,
    NoJump,      // neither GOTO nor ABORT follows the condition
    NoOperator,  // the condition holds no comparison operator
};

struct IfResult {
    IfOutcome Outcome = IfOutcome::False;
    IfProblem Problem = IfProblem::None;
    WordError Error = WordError::None;  // an error of the block in one of the two sides
};

// IF a op b GOTO n / IF a op b ABORT. The operators are "=", "!=", "<", "!<", ">" and "!>";
// any other two-character operator ("<=", "==") is false. An absent side counts as 0. A line
// with a problem or an error is never true.
IfResult EvaluateIfCondition(std::string_view code, const ParameterTable& parameters);

// The assignments "P n = expression" of a code, left to right (P and one or two digits before
// "="), each seeing the values of the ones before it. Returns the first error of the block
// met; the assignments before it stay made.
WordError AssignParameters(std::string_view code, ParameterTable& parameters);

} // namespace cordalis::processing
