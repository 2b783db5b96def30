/*
 * Splits a command line into tokens and evaluates it while parsing, by recursive descent and with
 * no tree in between. Tokenize comes first, because the parser keeps a reference to the token
 * vector and counts on its closing End token. Precedence lies in the call chain: OR calls AND,
 * which calls sums, products, signs and then primaries, and the loops in the binary levels group
 * operators of equal rank from the left. Named values come from the reader callback, and a failure
 * travels up as false with its message in error.
 */
#include "expression.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cordalis::sim {

namespace {

// The ctype functions are defined only for unsigned char values and EOF, so a negative char has to
// be cast first.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// AND and OR work on the whole parts of their operands.
bool CombineBits(double& value, double rhs, bool both, std::string& error)
{
    for (double v : {value, rhs}) {
        // The bound lies just under 2^63, about 9.22e18, which keeps the casts to int64_t below
        // defined; NaN and infinity are refused too.
        if (!std::isfinite(v) || std::fabs(v) >= 9.0e18) {
            error = "Value out of range";
            return false;
        }
    }
    // trunc cuts towards zero, so 6.9 AND 3 gives 6 & 3 = 2, and -2.7 counts as -2.
    const auto a = static_cast<int64_t>(std::trunc(value));
    const auto b = static_cast<int64_t>(std::trunc(rhs));
    value = static_cast<double>(both ? (a & b) : (a | b));
    return true;
}

} // namespace

bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& error)
{
    tokens.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (IsDigit(c) || (c == '.' && i + 1 < line.size() && IsDigit(line[i + 1]))) {
            // There is no exponent form: "1e3" gives the number 1 and then the name E3.
            std::size_t j = i;
            while (j < line.size() && IsDigit(line[j]))
                ++j;
            // A point may end the number, as in "5.", and a second point starts a new token:
            // "1.2.3" gives 1.2 and .3.
            if (j < line.size() && line[j] == '.') {
                ++j;
                while (j < line.size() && IsDigit(line[j]))
                    ++j;
            }
            Token t;
            t.kind = Token::Number;
            t.text = line.substr(i, j - i);
            t.number = std::strtod(t.text.c_str(), nullptr);
            tokens.push_back(t);
            i = j;
        } else if (IsNameStart(c)) {
            std::size_t j = i;
            while (j < line.size() && IsNameChar(line[j]))
                ++j;
            Token t;
            t.kind = Token::Name;
            for (std::size_t k = i; k < j; ++k)
                t.text += static_cast<char>(std::toupper(static_cast<unsigned char>(line[k])));
            tokens.push_back(t);
            i = j;
        } else if (std::strchr("+-*/(),=?", c) != nullptr) {
            // The parser gives = and ? no meaning: an expression stops in front of them and leaves
            // them to the caller.
            Token t;
            t.kind = Token::Symbol;
            t.text = std::string(1, c);
            tokens.push_back(t);
            ++i;
        } else {
            error = "Invalid character";
            return false;
        }
    }
    // Peek falls back on the last token, so a vector to be parsed must end with this one. After a
    // false return it is absent.
    tokens.push_back(Token{});
    return true;
}

const Token& ExpressionParser::Peek(std::size_t ahead) const
{
    const std::size_t at = pos_ + ahead;
    return at < tokens_.size() ? tokens_[at] : tokens_.back();
}

bool ExpressionParser::Accept(const char* symbol)
{
    const Token& t = Peek();
    if (t.kind == Token::Symbol && t.text == symbol) {
        ++pos_;
        return true;
    }
    return false;
}

// Token names are upper case, so name has to be given in upper case to match.
bool ExpressionParser::AcceptName(const char* name)
{
    const Token& t = Peek();
    if (t.kind == Token::Name && t.text == name) {
        ++pos_;
        return true;
    }
    return false;
}

// Returns true at the first token that cannot continue the expression, so a caller that wants the
// whole line used up has to check AtEnd.
bool ExpressionParser::Expression(double& value, std::string& error)
{
    return OrTerm(value, error);
}

bool ExpressionParser::OrTerm(double& value, std::string& error)
{
    if (!AndTerm(value, error))
        return false;
    // AND binds tighter: 1 OR 2 AND 3 first makes 2 & 3 = 2, then 1 | 2 = 3.
    while (AcceptName("OR")) {
        double rhs = 0;
        if (!AndTerm(rhs, error) || !CombineBits(value, rhs, false, error))
            return false;
    }
    return true;
}

bool ExpressionParser::AndTerm(double& value, std::string& error)
{
    if (!Sum(value, error))
        return false;
    while (AcceptName("AND")) {
        double rhs = 0;
        if (!Sum(rhs, error) || !CombineBits(value, rhs, true, error))
            return false;
    }
    return true;
}

bool ExpressionParser::Sum(double& value, std::string& error)
{
    if (!Product(value, error))
        return false;
    for (;;) {
        // value is the running left operand: 10 - 3 - 2 goes to 7, then to 5.
        const bool plus = Accept("+");
        if (!plus && !Accept("-"))
            return true;
        double rhs = 0;
        if (!Product(rhs, error))
            return false;
        value = plus ? value + rhs : value - rhs;
    }
}

bool ExpressionParser::Product(double& value, std::string& error)
{
    if (!Unary(value, error))
        return false;
    for (;;) {
        const bool times = Accept("*");
        if (!times && !Accept("/"))
            return true;
        double rhs = 0;
        if (!Unary(rhs, error))
            return false;
        // Caught before the division, which would otherwise carry infinity or NaN on into the
        // result.
        if (!times && rhs == 0) {
            error = "Division by zero";
            return false;
        }
        value = times ? value * rhs : value / rhs;
    }
}

bool ExpressionParser::Unary(double& value, std::string& error)
{
    // The call to itself lets signs stack, and a sign may follow an operator: 2 * -3 is -6.
    if (Accept("-")) {
        if (!Unary(value, error))
            return false;
        value = -value;
        return true;
    }
    if (Accept("+"))
        return Unary(value, error);
    return Primary(value, error);
}

bool ExpressionParser::Primary(double& value, std::string& error)
{
    const Token& t = Peek();
    if (t.kind == Token::Number) {
        value = t.number;
        ++pos_;
        return true;
    }
    if (Accept("(")) {
        if (!Expression(value, error))
            return false;
        if (!Accept(")")) {
            error = "Missing ')'";
            return false;
        }
        return true;
    }
    // A failed Accept does not move the position, so t is still the current token. AND and OR are
    // kept from the reader, which makes "1 + AND 2" a syntax error.
    if (t.kind == Token::Name && t.text != "AND" && t.text != "OR") {
        Reference ref;
        if (!ReadReference(ref, error))
            return false;
        return reader_(ref, value, error);
    }
    error = "Syntax error";
    return false;
}

bool ExpressionParser::Arguments(std::vector<double>& args, std::string& error)
{
    // The opening "(" has been read.
    for (;;) {
        // At least one argument is needed: in "VR()" the expression meets ")" and fails.
        double v = 0;
        if (!Expression(v, error))
            return false;
        args.push_back(v);
        if (Accept(")"))
            return true;
        if (!Accept(",")) {
            error = "Missing ')'";
            return false;
        }
    }
}

// Does not look up the value itself, so a caller can also use the result as a target. Names inside
// the arguments do go through the reader. ref should be fresh, since arguments are appended to it.
bool ExpressionParser::ReadReference(Reference& ref, std::string& error)
{
    const Token& t = Peek();
    if (t.kind != Token::Name) {
        error = "Syntax error";
        return false;
    }
    ref.name = t.text;
    ++pos_;
    if (Accept("(")) {
        ref.hasArgs = true;
        if (!Arguments(ref.args, error))
            return false;
    }
    if (Peek().kind == Token::Name && Peek().text == "AXIS") {
        ++pos_;
        double axis = 0;
        // Expression sets its own message; a missing parenthesis does not, hence the test for an
        // empty error, which needs error to be empty on entry.
        if (!Accept("(") || !Expression(axis, error) || !Accept(")")) {
            if (error.empty())
                error = "Syntax error in AXIS()";
            return false;
        }
        // Tested before the fraction is cut off: 2.9 becomes axis 2, but 31.5 and -0.5 are
        // refused.
        if (axis < 0 || axis > 31) {
            error = "Axis out of range";
            return false;
        }
        ref.axis = static_cast<int>(axis);
    }
    return true;
}

std::string FormatValue(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", value);
    std::string text = buf;
    // A small negative such as -0.00001 rounds to this text.
    if (text == "-0.0000")
        text = "0.0000";
    return text;
}

} // namespace cordalis::sim
