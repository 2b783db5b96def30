#pragma once
// The small expression language of the controller's command line: numbers, named values
// (VR(n), TABLE(n), MPOS AXIS(0), M848, ...), + - * /, unary minus, parentheses and the
// bitwise AND and OR of the whole parts of their operands. Names are upper-cased.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cordalis::sim {

struct Token {
    enum Kind { Number, Name, Symbol, End };
    Kind kind = End;
    std::string text;   // the name, or the symbol character
    double number = 0;
};

// Splits a command line into tokens; false and a message for a character the controller
// does not know.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& error);

// A named value as it is written: NAME, NAME(args) and an optional AXIS(n) after either.
struct Reference {
    std::string name;
    std::vector<double> args;
    bool hasArgs = false;
    int axis = -1;   // -1 when no AXIS(n) was given
};

// Reads a named value; false and a message when it does not exist.
using ValueReader = std::function<bool(const Reference& ref, double& value, std::string& error)>;

// Reads tokens from a position on; every parse function advances the position past what it read.
class ExpressionParser {
public:
    ExpressionParser(const std::vector<Token>& tokens, ValueReader reader)
        : tokens_(tokens), reader_(std::move(reader)) {}

    bool Expression(double& value, std::string& error);
    // A reference (name, arguments, axis); the arguments are evaluated.
    bool ReadReference(Reference& ref, std::string& error);

    const Token& Peek(std::size_t ahead = 0) const;
    bool Accept(const char* symbol);
    bool AcceptName(const char* name);
    bool AtEnd() const { return Peek().kind == Token::End; }
    std::size_t Position() const { return pos_; }

private:
    bool OrTerm(double& value, std::string& error);
    bool AndTerm(double& value, std::string& error);
    bool Sum(double& value, std::string& error);
    bool Product(double& value, std::string& error);
    bool Unary(double& value, std::string& error);
    bool Primary(double& value, std::string& error);
    bool Arguments(std::vector<double>& args, std::string& error);

    const std::vector<Token>& tokens_;
    ValueReader reader_;
    std::size_t pos_ = 0;
};

// Text of a value as the controller prints it: four decimals, never "-0.0000".
std::string FormatValue(double value);

} // namespace cordalis::sim
