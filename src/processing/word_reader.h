#pragma once
// Readers of the address words of an NC block (X10.5, G01, T3=200, R=ROUND(P12/2)): where a
// word begins and ends, which characters belong to it, how parameter references and the
// functions ROUND and TRUNC are replaced, and how a missing word is reported.
//
// The readers come in two flavours. The plain flavour serves the program conversion: a
// missing word reads 0, and the references P1 to P11 end a word instead of being replaced.
// The marker flavour serves the interpreter and the restart-state pass: a missing word, or a
// word whose value is -999, reads as the absent marker -999, and P0 to P99 are replaced.
//
// Every reader works on the parameter table that the calling pass owns; nothing here keeps
// state between calls.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cordalis::processing {

// The value of a missing word in the marker flavour, and of an unset value in the records.
inline constexpr double AbsentMarker = -999.0;
inline constexpr int16_t AbsentInteger = -999;

enum class WordFlavour : int16_t {
    Plain,   // the conversion
    Marker,  // the interpreter and the restart-state pass
};

// P0 to P100. Each entry is empty or a number; an empty entry reads 0. Each pass creates its
// own table, so nothing leaks from one pass or program to the next.
struct ParameterTable {
    static constexpr int Size = 101;

    std::array<std::optional<double>, Size> Entries{};

    // The value of P(n); an empty entry, or a number outside 0 to 100, reads 0.
    double Value(int n) const;
    bool IsSet(int n) const;
    // Sets P(n); a number outside 0 to 100 is ignored.
    void Set(int n, double value);
    void Clear();
};

// An error of the block: the reader stopped and the calling pass decides what the block does.
enum class WordError : int16_t {
    None = 0,
    ParameterNumber,  // a parameter reference with a negative number, or (marker) no number
    RoundOverflow,    // a ROUND result outside -32768 to 32767
    IntegerOverflow,  // an integer word outside -32768 to 32767
    TooDeep,          // functions or brackets nested beyond any sensible program
    NumberOutOfRange, // a number or result that is not finite or does not fit a single
};

// Plain words for the pass logs, e.g. "Invalid Parameter Reference".
std::string WordErrorMessage(WordError error);

// The result of a number word.
struct WordValue {
    // The value; the flavour's absent result (0 plain, -999 marker) when the word is absent;
    // 0 when the expression has no value or the block has an error.
    double Value = 0;
    // The word is missing (nothing after its address belongs to it), or, in the marker
    // flavour, its value is -999.
    bool WordAbsent = false;
    // The word is present but its arithmetic gives no value (unbalanced brackets, division
    // by zero); its value reads 0.
    bool NoValue = false;
    WordError Error = WordError::None;

    bool HasError() const { return Error != WordError::None; }
};

// The result of an integer word such as a G, M, N or S code.
struct WordInteger {
    int16_t Value = 0;  // the flavour's absent result when absent; 0 on an error
    bool WordAbsent = false;
    WordError Error = WordError::None;

    bool HasError() const { return Error != WordError::None; }
};

// The full expression word of `address` in `block`: blanks skipped, numbers, operators and
// brackets taken, parameter references and ROUND/TRUNC replaced, evaluated strictly left to
// right within brackets.
WordValue EvaluateWordExpression(std::string_view block, std::string_view address,
                                 const ParameterTable& parameters, WordFlavour flavour);

// The leading number of the word (10*2 reads 10, (5) reads 0); 0 and WordAbsent when the
// word is missing. A number that does not fit a single is NumberOutOfRange and reads 0. Used for header values and controller parameter lines.
WordValue ReadWordValue(std::string_view block, std::string_view address);

// An integer word: "+" passed over, only the first "-" kept, anything else ends it (G01.5
// reads 1). The flavour's absent result when missing.
WordInteger ReadWordInteger(std::string_view block, std::string_view address, WordFlavour flavour);

// How the interpreter and the gather pass read a word of a line: the marker flavour, the
// pass's own parameter table, and a word error handed to `report` (which logs it once a line)
// with the word then reading 0, so that the pass goes on with the line.
using WordErrorReport = void (*)(std::string_view code, WordError error);
WordValue PassWord(std::string_view code, std::string_view address, const ParameterTable& parameters,
                   WordErrorReport report);
WordInteger PassInteger(std::string_view code, std::string_view address, WordErrorReport report);

// Where the word of `address` lies, as the marker-flavour reader collects it: `Begin` is the
// first character after the address, `End` the character that ends the word (both offsets
// into `block`). Empty (nullopt) when the address does not occur. The word's characters are
// everything in between, blanks included.
struct WordSpan {
    size_t Begin = 0;
    size_t End = 0;
};
std::optional<WordSpan> FindWordSpan(std::string_view block, std::string_view address);
// The end of the word whose value starts at `begin`, as FindWordSpan gives it.
size_t WordEnd(std::string_view block, size_t begin);

// Whether the "/" or "\" at `pos` of `text` stands between two operands of an expression
// (ignoring blanks): after a digit, "." or ")" and before a digit, ".", a sign, "(", a
// parameter reference, ROUND or TRUNC. Such a character is a division, not a block-skip mark.
bool IsDivisionAt(std::string_view text, size_t pos);

// The block-skip level of a code: 2 for "//" or "\\", 1 for a single "/" or "\", 0 without
// either. Divisions inside expressions do not count.
int16_t BlockSkipLevel(std::string_view code);

} // namespace cordalis::processing
