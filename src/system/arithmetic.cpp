#include "system/arithmetic.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "system/numbers.h"
#include "system/utility.h"

namespace cordalis::sys {
namespace {

// The reading of one bracket-free stretch, fed one character at a time, without precedence:
// each operator combines the value so far with the next number.
class Stretch {
public:
    // Takes a digit, ".", "+", "-", "*" or "/". False when evaluation must end (`failure` says
    // why).
    bool Feed(char c)
    {
        if ((c >= '0' && c <= '9') || c == '.') {
            number_.push_back(c);
            operandEnded_ = true;
        } else if (c == '-' && !operandEnded_) {
            number_.push_back(c);
            operandEnded_ = true;
        } else if (c == '-' && number_ == "-") {
            // A minus after a lone sign cancels it: "--3" is 3, so that a negative parameter
            // or bracket value written after a minus ("X-P12", "-(3-5)") keeps its meaning.
            number_.clear();
            operandEnded_ = false;
        } else {
            if (!Join()) return false;
            // An operator with no value before it (a "+" opening the stretch) has no effect.
            if (held_ > 0) pendingOp_ = c;
            operandEnded_ = false;
        }
        return true;
    }

    // The stretch's value once its text has ended.
    std::optional<double> Finish()
    {
        if (!Join()) return std::nullopt;
        if (held_ == 0) {
            failure = ArithmeticFailure::NoNumber;
            return std::nullopt;
        }
        return value_;
    }

    ArithmeticFailure failure = ArithmeticFailure::None;

private:
    bool Join()
    {
        if (number_.empty()) return true;
        double v = Val(number_);   // a lone "-" reads 0
        number_.clear();
        if (held_ == 0) {
            value_ = v;
            held_ = 1;
        } else {
            switch (pendingOp_) {
            case '+': value_ += v; break;
            case '-': value_ -= v; break;
            case '*': value_ *= v; break;
            case '/':
                if (v == 0) {
                    failure = ArithmeticFailure::DivisionByZero;
                    return false;
                }
                value_ /= v;
                break;
            default: value_ = v; break;   // two numbers without an operator cannot arise
            }
        }
        if (!std::isfinite(v) || !std::isfinite(value_)) {
            failure = ArithmeticFailure::NotFinite;
            return false;
        }
        return true;
    }

    std::string number_;
    bool operandEnded_ = false;   // a digit, "." or sign has been read for the current operand
    double value_ = 0;
    int held_ = 0;
    char pendingOp_ = 0;
};

// A bracket's value as it is written back into the expression. A value whose plain text
// would need an exponent is written as a decimal rounded to 5 places instead: the exponent
// form would not read back (its "E" ends a number), and the formatter's "0" for tiny values
// would silently lose them ((0.00001)*100000 must stay 1).
std::string ValueForExpression(double v)
{
    if (Str(v).find_first_of("ED") == std::string::npos) return FormatNumber(v, -1);
    double r = Round(v, 5);
    char buf[400];   // the widest double in this form has 309 digits before the point
    std::snprintf(buf, sizeof buf, "%.5f", r);
    std::string plain = buf;
    while (!plain.empty() && plain.back() == '0') plain.pop_back();
    if (!plain.empty() && plain.back() == '.') plain.pop_back();
    if (plain == "-0" || plain.empty()) plain = "0";
    return plain;
}

ArithmeticResult Fail(ArithmeticFailure failure) { return {std::nullopt, failure}; }

bool IsArithmeticChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == '*' || c == '/';
}

} // namespace

ArithmeticResult EvaluateArithmeticWithCause(std::string_view text)
{
    // One stretch per open bracket: a ")" ends the innermost, and its value's text is fed to
    // the stretch around it, just as if it stood there in place of the bracket.
    std::vector<Stretch> open(1);
    open.reserve(8);
    bool digit = false;
    for (char c : text) {
        if (IsArithmeticChar(c)) {
            digit = digit || (c >= '0' && c <= '9');
            if (!open.back().Feed(c)) return Fail(open.back().failure);
        } else if (c == '(') {
            if (static_cast<int>(open.size()) > MaxBracketDepth) return Fail(ArithmeticFailure::TooDeep);
            open.emplace_back();
        } else if (c == ')') {
            if (open.size() == 1) return Fail(ArithmeticFailure::Unbalanced);
            const std::optional<double> value = open.back().Finish();
            // An empty bracket pair has no value to put in its place.
            if (!value) return Fail(open.back().failure);
            open.pop_back();
            for (char v : ValueForExpression(*value)) {
                if (!open.back().Feed(v)) return Fail(open.back().failure);
            }
        }
    }
    if (!digit) return Fail(ArithmeticFailure::NoNumber);
    if (open.size() != 1) return Fail(ArithmeticFailure::Unbalanced);
    const std::optional<double> value = open.back().Finish();
    if (!value) return Fail(open.back().failure);
    return {value, ArithmeticFailure::None};
}

std::optional<double> EvaluateArithmetic(std::string_view text)
{
    auto result = EvaluateArithmeticWithCause(text);
    Utility().EvaluateError = !result.Value.has_value();
    return result.Value;
}

bool EvaluateError() { return Utility().EvaluateError; }

} // namespace cordalis::sys
