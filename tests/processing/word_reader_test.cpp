/*
 * Checks how values are read out of the text of a block: whole expressions with parameters and
 * functions, leading numbers, integers, the extent of a word and the skip level. The larger groups
 * are tables: a case struct holds the block and the expected result, a PrintTo names the case when
 * it fails, and one parameterised test runs them all. Expressions get their parameters from a
 * table built for the test, whereas the integer and leading number readers take none. Results
 * carry an error beside the value, and the tests keep errors, missing words and words without a
 * value apart.
 */
#include "processing/word_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/case_name.h"
#include "system/utility.h"

namespace cordalis::processing {
namespace {

// The flavours differ first in what a missing word reads: 0 in the plain one, -999 in the marker
// one. A marker value of -999 written in the block therefore looks the same as a missing word.
constexpr auto Plain = WordFlavour::Plain;
constexpr auto Marker = WordFlavour::Marker;

// Entries that are not listed stay empty, and an empty entry reads 0 in an expression.
ParameterTable Table(std::initializer_list<std::pair<int, double>> entries)
{
    ParameterTable table;
    for (const auto& [n, v] : entries)
        table.Set(n, v);
    return table;
}

struct ExpressionCase {
    const char* block;
    const char* address;
    WordFlavour flavour;
    double value;
    // The word is not in the block, or nothing readable follows its address; value then holds the
    // flavour's absent result.
    bool absent;
    // The word is there but its expression gives no value, as with a division by 0 or an open
    // bracket. It reads 0 in both flavours and does not count as an error.
    bool noValue;
};

// GoogleTest finds this overload through the namespace of its argument, so it must stay beside the
// struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const ExpressionCase& c, std::ostream* os)
{
    *os << c.block << " [" << c.address << "] "
        << (c.flavour == Plain ? "plain" : "marker");
}

class ExpressionTable : public ::testing::TestWithParam<ExpressionCase> {};

TEST_P(ExpressionTable, ReadsValue)
{
    const auto& c = GetParam();
    // P11 and P50 are left out on purpose, for the cases that read an empty entry. P10 must hold a
    // value, because XP100 is expected to read it.
    const ParameterTable table = Table({{5, 2.0}, {10, 3.0}, {12, 1.5}, {13, 2.0}});
    const WordValue r = EvaluateWordExpression(c.block, c.address, table, c.flavour);
    EXPECT_FALSE(r.HasError());
    EXPECT_DOUBLE_EQ(r.Value, c.value);
    EXPECT_EQ(r.WordAbsent, c.absent);
    EXPECT_EQ(r.NoValue, c.noValue);
}

// Some results traced: X10+P12*2 is (10 + 1.5) * 2 = 23, since multiplication does not bind
// tighter. X1+ROUND(P12*3) rounds 4.5 to the even 4 and gives 5. XROUND(TRUNC(7.9)/2)*2 goes from
// 7 to 3.5, rounds to 4 and gives 8. P12=P13+1P14=2 reads 2 + 1 = 3 and stops before the
// assignment to P14.
INSTANTIATE_TEST_SUITE_P(
    Words, ExpressionTable,
    ::testing::Values(
        // Plain numbers; a missing word reads the flavour's absent result.
        ExpressionCase{"G01X10.5Y-3", "X", Plain, 10.5, false, false},
        ExpressionCase{"G01X10.5Y-3", "Y", Marker, -3, false, false},
        ExpressionCase{"G01X10.5Y-3", "Z", Plain, 0, true, false},
        ExpressionCase{"G01X10.5Y-3", "Z", Marker, -999, true, false},
        // An address followed directly by another letter is absent, not 0.
        ExpressionCase{"G01XY5", "X", Marker, -999, true, false},
        ExpressionCase{"X 1 0 Y2", "X", Marker, 10, false, false},
        // Strictly left to right within brackets.
        ExpressionCase{"X2+3*4", "X", Marker, 20, false, false},
        ExpressionCase{"X2+(3*4)", "X", Marker, 14, false, false},
        ExpressionCase{"X10/4", "X", Plain, 2.5, false, false},
        // No value: present, read as 0, not absent.
        ExpressionCase{"X10/0", "X", Marker, 0, false, true},
        ExpressionCase{"X(1+2", "X", Plain, 0, false, true},
        // Parameters (P12 = 1.5).
        ExpressionCase{"X10+P12*2", "X", Plain, 23, false, false},
        ExpressionCase{"X10+P12*2", "X", Marker, 23, false, false},
        ExpressionCase{"X-P12", "X", Marker, -1.5, false, false},
        ExpressionCase{"X10-P12", "X", Plain, 8.5, false, false},
        ExpressionCase{"XP50", "X", Marker, 0, false, false},  // an empty entry reads 0
        // The plain flavour ends the word at P1 to P11 and reads a bare "P" as P0.
        ExpressionCase{"XP5", "X", Plain, 0, true, false},
        ExpressionCase{"X1+P11", "X", Plain, 1, false, false},
        ExpressionCase{"XP0+1", "X", Plain, 1, false, false},
        ExpressionCase{"X1+P", "X", Plain, 1, false, false},
        ExpressionCase{"XP5", "X", Marker, 2, false, false},
        ExpressionCase{"X1+P11", "X", Marker, 1, false, false},
        // P100 cannot be referenced: it reads as P10 followed by the digit 0.
        ExpressionCase{"XP100", "X", Marker, 3, false, false},
        // "=" ends a word; a parameter assignment after a word ends it before the "P".
        ExpressionCase{"X=P5", "X", Plain, 0, true, false},
        ExpressionCase{"X=P5", "X", Marker, -999, true, false},
        ExpressionCase{"X10P5=3", "X", Marker, 10, false, false},
        ExpressionCase{"X10P12=3", "X", Marker, 10, false, false},
        ExpressionCase{"X10 P101=50", "X", Marker, 10, false, false},
        ExpressionCase{"X10P101=50", "X", Plain, 10, false, false},
        // Multi-character addresses: assignments and technology values.
        ExpressionCase{"P12=P13+1P14=2", "P12=", Marker, 3, false, false},
        ExpressionCase{"G31T2=3T10=250", "T10=", Marker, 250, false, false},
        // R skips the R of ROUND but finds an "R" that ends in "=".
        ExpressionCase{"G02X10Y0R5", "R", Marker, 5, false, false},
        ExpressionCase{"X=ROUND(2.5)R3", "R", Marker, 3, false, false},
        ExpressionCase{"G02X10Y0R=ROUND(P12/2)", "R", Marker, -999, true, false},
        // Functions: ROUND halves to even, TRUNC toward zero, both nest and see parameters.
        ExpressionCase{"XROUND(2.5)", "X", Marker, 2, false, false},
        ExpressionCase{"XROUND(3.5)", "X", Plain, 4, false, false},
        ExpressionCase{"XROUND(-2.7)", "X", Marker, -3, false, false},
        ExpressionCase{"XTRUNC(-2.7)", "X", Marker, -2, false, false},
        ExpressionCase{"X1+ROUND(P12*3)", "X", Marker, 5, false, false},
        ExpressionCase{"XROUND(TRUNC(7.9)/2)*2", "X", Marker, 8, false, false},
        // A ROUND without its closing bracket is unbalanced inside: it rounds no value, 0.
        ExpressionCase{"XROUND(2.6", "X", Marker, 0, false, false},
        // A "\" between two operands divides; elsewhere it ends the word.
        ExpressionCase{"X10\\2", "X", Marker, 5, false, false},
        ExpressionCase{"X10\\Y2", "X", Marker, 10, false, false},
        // A marker-flavour value of -999 counts as absent; the plain flavour keeps it.
        ExpressionCase{"X-999", "X", Marker, -999, true, false},
        ExpressionCase{"X-999", "X", Plain, -999, false, false}),
    [](const auto& info) { return test::CaseName(info.index, std::string(info.param.block) + "_" + info.param.address); });

// There is no address here, because the test reads the word X in each case.
struct ErrorCase {
    const char* block;
    WordFlavour flavour;
    WordError error;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.block << (c.flavour == Plain ? " plain" : " marker"); }

class ExpressionErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ExpressionErrors, ReportErrorOfTheBlock)
{
    const auto& c = GetParam();
    // The parameter table is empty, so a ParameterNumber error must come from the number written
    // in the block and not from what the table holds.
    const WordValue r = EvaluateWordExpression(c.block, "X", ParameterTable{}, c.flavour);
    EXPECT_EQ(r.Error, c.error) << c.block;
    // An error leaves the value at 0, which is also a valid reading. Callers have to look at the
    // error before they use the value.
    EXPECT_DOUBLE_EQ(r.Value, 0);
    EXPECT_FALSE(WordErrorMessage(c.error).empty());
}

// ROUND is held to 16 bits: 40000 is above 32767, and -32768.5-1 is -32769.5, below -32768. An
// error inside a nested function comes out as the error of the whole word. The 40-digit numbers
// are about 1.2E39, beyond the largest single of about 3.4E38; in the products each factor fits
// and only the result does not. A bare "P" is an error only in the marker flavour.
INSTANTIATE_TEST_SUITE_P(
    Words, ExpressionErrors,
    ::testing::Values(ErrorCase{"XP-5", Plain, WordError::ParameterNumber},
                      ErrorCase{"X1+P-5", Marker, WordError::ParameterNumber},
                      ErrorCase{"XP", Marker, WordError::ParameterNumber},
                      ErrorCase{"X2*PY", Marker, WordError::ParameterNumber},
                      ErrorCase{"XROUND(40000)", Marker, WordError::RoundOverflow},
                      ErrorCase{"X1+ROUND(-32768.5-1)", Plain, WordError::RoundOverflow},
                      ErrorCase{"XROUND(1+ROUND(P-1))", Marker, WordError::ParameterNumber},
                      // A number that is not finite or does not fit a single never reaches a
                      // record or row as infinity or a clipped value.
                      ErrorCase{"X1234567890123456789012345678901234567890", Marker,
                                WordError::NumberOutOfRange},
                      ErrorCase{"X-1234567890123456789012345678901234567890", Plain,
                                WordError::NumberOutOfRange},
                      ErrorCase{"X100000000000000000000*100000000000000000000", Marker,
                                WordError::NumberOutOfRange},
                      ErrorCase{"XTRUNC(100000000000000000000*100000000000000000000)", Marker,
                                WordError::NumberOutOfRange}),
    [](const auto& info) { return test::CaseName(info.index, info.param.block); });

// A parameter's value goes into the word as a plain decimal; one that would need an exponent
// cannot, and is an error, never read as another number ("1E+16" as 1 + 16).
TEST(WordReader, AParameterValueThatNeedsAnExponentIsOutOfRange)
{
    ParameterTable p;
    // All three values would fit a single, so the errors below come from the decimal form and not
    // from the range of the number.
    p.Set(1, 1e16);
    p.Set(2, 1e14);
    p.Set(3, -1e32);
    // A function's argument is under the same rule: P2 alone is fine, but P2*100 is 1E16 inside
    // the TRUNC. The sign makes no difference, as P3 shows.
    for (const char* block : {"XP1", "X1+P1", "XP3", "XTRUNC(P2*100)", "XROUND(P1)+1"}) {
        const WordValue r = EvaluateWordExpression(block, "X", p, Marker);
        EXPECT_EQ(r.Error, WordError::NumberOutOfRange) << block;
    }
    EXPECT_DOUBLE_EQ(EvaluateWordExpression("XP2", "X", p, Marker).Value, 1e14);
    EXPECT_DOUBLE_EQ(EvaluateWordExpression("XP2*10", "X", p, Marker).Value, 1e15);
}

TEST(WordReader, AThreeHundredDigitNumberIsAnErrorNotZero)
{
    // 300 sevens are about 7.8E299, which a double still holds. A check for infinity alone would
    // let this number through, so the limit has to be that of a single.
    const std::string block = "G01X" + std::string(300, '7');
    EXPECT_EQ(EvaluateWordExpression(block, "X", ParameterTable{}, WordFlavour::Marker).Error,
              WordError::NumberOutOfRange);
    // ReadWordValue reads its number without the expression reader, so the same limit is tested
    // there too.
    const WordValue lead = ReadWordValue("SYS(3) " + std::string(40, '9'), "SYS(3)");
    EXPECT_EQ(lead.Error, WordError::NumberOutOfRange);
    EXPECT_EQ(lead.Value, 0);
    // Brackets nest no deeper than functions do.
    const std::string deep = "X" + std::string(101, '(') + "1" + std::string(101, ')');
    // The brackets are balanced, so the depth is the only thing wrong with this word.
    EXPECT_EQ(EvaluateWordExpression(deep, "X", ParameterTable{}, WordFlavour::Marker).Error, WordError::TooDeep);
    // The largest single still reads.
    EXPECT_FALSE(EvaluateWordExpression("X340282346638528859811704183484516925440", "X", ParameterTable{},
                                        WordFlavour::Marker)
                     .HasError());
}

TEST(WordReader, DeeplyNestedFunctionsAreAnErrorNotACrash)
{
    // The brackets are never closed. A single unclosed ROUND reads 0 without an error, so TooDeep
    // shows that the depth stopped the reading before the missing brackets came into play.
    std::string block = "X";
    for (int i = 0; i < 5000; ++i)
        block += "ROUND(";
    block += "1";
    const WordValue r = EvaluateWordExpression(block, "X", ParameterTable{}, WordFlavour::Marker);
    EXPECT_EQ(r.Error, WordError::TooDeep);
}

// Has no field for a word without a value: integers are read without arithmetic, so no division or
// bracket can fail.
struct IntegerCase {
    const char* block;
    const char* address;
    WordFlavour flavour;
    int16_t value;
    bool absent;
};

void PrintTo(const IntegerCase& c, std::ostream* os)
{
    *os << c.block << " [" << c.address << "] " << (c.flavour == Plain ? "plain" : "marker");
}

class IntegerTable : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerTable, ReadsInteger)
{
    const auto& c = GetParam();
    // No parameter table is passed, because an integer word is a sign and digits and is never
    // calculated.
    const WordInteger r = ReadWordInteger(c.block, c.address, c.flavour);
    EXPECT_FALSE(r.HasError()) << c.block;
    EXPECT_EQ(r.Value, c.value) << c.block;
    EXPECT_EQ(r.WordAbsent, c.absent) << c.block;
}

INSTANTIATE_TEST_SUITE_P(
    Words, IntegerTable,
    ::testing::Values(IntegerCase{"M-3", "M", Marker, -3, false},
                      IntegerCase{"M--3", "M", Marker, -3, false},
                      IntegerCase{"M3-4", "M", Plain, 3, false},
                      IntegerCase{"G01.5", "G", Marker, 1, false},
                      IntegerCase{"G+02X1", "G", Marker, 2, false},
                      IntegerCase{"S 100 A90", "S", Marker, 100, false},
                      IntegerCase{"M", "M", Marker, -999, true},
                      IntegerCase{"G01X1", "M", Plain, 0, true},
                      IntegerCase{"M-", "M", Marker, 0, false},  // a lone "-" reads 0
                      IntegerCase{"N-999", "N", Marker, -999, true},
                      IntegerCase{"N-999", "N", Plain, -999, false},
                      IntegerCase{"G31T2=3", "T2=", Marker, 3, false},
                      IntegerCase{"N32767", "N", Marker, 32767, false},
                      IntegerCase{"ROUNDR7", "R", Marker, 7, false}),
    [](const auto& info) { return test::CaseName(info.index, std::string(info.param.block) + "_" + info.param.address); });

TEST(WordReader, IntegerOutsideSixteenBitsIsAnError)
{
    // The first two lie one step outside the range of -32768 to 32767. The third does not fit 64
    // bits either, so reading into a wider integer and checking afterwards would not be enough.
    for (const char* block : {"G32768", "N-32769", "S99999999999999999999"}) {
        const WordInteger r = ReadWordInteger(block, block[0] == 'G' ? "G" : block[0] == 'N' ? "N" : "S",
                                              WordFlavour::Marker);
        EXPECT_EQ(r.Error, WordError::IntegerOverflow) << block;
        EXPECT_EQ(r.Value, 0) << block;
    }
}

// A plain number is read without the arithmetic; it must read exactly as the arithmetic reads
// it, and anything that follows it and belongs to an expression must still go through it.
TEST(WordReader, PlainNumbersReadAsTheArithmeticReadsThem)
{
    const ParameterTable p12 = Table({{12, 1.5}});
    for (const char* number : {"10.5", "-3", ".5", "-.25", "5.", "-0", "007", "0.1", "2.675", "123456.7891",
                               "123456789012345678901234567890", "99999999999999999999.5"}) {
        SCOPED_TRACE(number);
        // The expected value comes from the arithmetic itself and not from a literal, so the two
        // ways of reading are compared directly, even for numbers with more digits than a double
        // can keep.
        const double expected = sys::EvaluateArithmetic(number).value();
        // Each of these endings closes the word without making it an expression, so the number in
        // front must read the same with all of them.
        for (const char* after : {"", "Y2", "=", "G01"}) {
            const std::string block = std::string("X") + number + after;
            const WordValue v = EvaluateWordExpression(block, "X", p12, Marker);
            // 0 and -0 compare equal, so the sign of "-0" needs a check of its own. The values are
            // compared exactly, since even a difference in the last bit would mean that the two
            // ways disagree.
            EXPECT_EQ(std::signbit(v.Value), std::signbit(expected)) << block;
            EXPECT_EQ(v.Value, expected) << block;
        }
    }
    // A function's result is put into the text where the function stood: in X10ROUND(2.5) the 2
    // joins the 10 and makes 102, and X10TRUNC(1.5) becomes 101. A reader that stopped after the
    // plain number would return 10 for both.
    const std::pair<const char*, double> expressions[] = {
        {"X10+2", 12}, {"X10*P12", 15}, {"X10ROUND(2.5)", 102}, {"X10/2", 5}, {"X10\\2", 5}, {"X10TRUNC(1.5)", 101},
        {"X1.2.3", 1.2}};
    for (const auto& [block, value] : expressions)
        EXPECT_EQ(EvaluateWordExpression(block, "X", p12, Marker).Value, value) << block;
}

TEST(WordReader, LeadingNumberOfAWord)
{
    struct Case {
        const char* block;
        const char* address;
        double value;
        bool absent;
    };
    // Only the number right after the address counts, so X10*2 gives 10. A blank inside the digits
    // ends it, and X 12.5 7 gives 12.5, whereas the expression reader takes "X 1 0" as 10. A
    // bracket gives 0 with the word present, but "=" after the address makes the word absent.
    for (const Case& c : {Case{"SYS(3) 250", "SYS(3)", 250, false},
                          Case{"SYS(3)=250", "SYS(3)", 0, true},
                          Case{"X10*2", "X", 10, false},
                          Case{"X(5)", "X", 0, false},
                          Case{"X 12.5 7", "X", 12.5, false},
                          Case{"X-.5Y", "X", -0.5, false},
                          Case{"Y3", "X", 0, true}}) {
        const WordValue r = ReadWordValue(c.block, c.address);
        EXPECT_DOUBLE_EQ(r.Value, c.value) << c.block;
        EXPECT_EQ(r.WordAbsent, c.absent) << c.block;
    }
}

TEST(WordReader, ParameterTableReadsEmptyAndOutOfRangeAsZero)
{
    ParameterTable table;
    EXPECT_DOUBLE_EQ(table.Value(12), 0);
    // Value alone cannot tell an empty entry from one that holds 0; IsSet can.
    EXPECT_FALSE(table.IsSet(12));
    table.Set(12, 2.5);
    // 100 is the highest number the table keeps, although an expression cannot refer to it: XP100
    // reads P10.
    table.Set(100, 7);
    table.Set(101, 9);  // ignored
    table.Set(-1, 9);   // ignored
    EXPECT_DOUBLE_EQ(table.Value(12), 2.5);
    EXPECT_DOUBLE_EQ(table.Value(100), 7);
    EXPECT_DOUBLE_EQ(table.Value(101), 0);
    EXPECT_DOUBLE_EQ(table.Value(-1), 0);
    table.Clear();
    EXPECT_FALSE(table.IsSet(100));
}

TEST(WordReader, SpanCoversTheWholeExpression)
{
    auto text = [](std::string_view block, std::string_view address) {
        const auto span = FindWordSpan(block, address);
        return span ? std::string(block.substr(span->Begin, span->End - span->Begin))
                    : std::string("<none>");
    };
    EXPECT_EQ(text("G02X10I5+P12*2J3", "I"), "5+P12*2");
    // The blank before the next address belongs to the span, so code that cuts out or replaces the
    // span takes the blank with it.
    EXPECT_EQ(text("I-5 J0", "I"), "-5 ");
    // The brackets nest, so the span must not end at the first closing one; it runs past the
    // division up to the J.
    EXPECT_EQ(text("IROUND(P12*(2+1))/2J1", "I"), "ROUND(P12*(2+1))/2");
    EXPECT_EQ(text("I2P101=5", "I"), "2");
    EXPECT_EQ(text("IX1", "I"), "");
    EXPECT_EQ(text("X1", "I"), "<none>");
}

TEST(WordReader, BlockSkipLevelIgnoresDivisions)
{
    struct Case {
        const char* code;
        int16_t level;
    };
    // A slash or backslash counts when it stands before the block or before an address, as in
    // N10/G01X10. It is a division when an operand follows the value in front of it: a digit, a
    // signed parameter or a function. So /N10G01X10/2 has level 1 and not 2.
    for (const Case& c : {Case{"N10G01X10", 0}, Case{"/N10G01X10", 1}, Case{"\\N10G01X10", 1},
                          Case{"//N10G01X10", 2}, Case{"\\\\N10G01X10", 2},
                          Case{"N10G01X10/2", 0}, Case{"N10G01X(P12+1)/-P13", 0},
                          Case{"N10G01X10\\2", 0}, Case{"/N10G01X10/2", 1},
                          Case{"N10/G01X10", 1}, Case{"N10G01X10/ROUND(2.5)", 0}}) {
        EXPECT_EQ(BlockSkipLevel(c.code), c.level) << c.code;
    }
}

} // namespace
} // namespace cordalis::processing
