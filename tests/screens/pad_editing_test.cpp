/*
 * Checks the pads' text editing and arithmetic without opening a window. An edit is a plain value
 * of text, caret and selection length, which the editing functions change in place;
 * InsertCharacter also tells whether the key was accepted. The last test follows the way of the OK
 * button: the typed text is evaluated to a result text, and that text is then turned into a
 * number.
 */
#include "screens/pad_editing.h"

#include <gtest/gtest.h>

#include "system/utility.h"

namespace cordalis::screens {
namespace {

PadEdit At(const std::string& text, int32_t start, int32_t length = 0)
{
    return PadEdit{text, start, length};
}

// With the length left at 0 this also checks that no selection remains after the edit.
void ExpectEdit(const PadEdit& e, const std::string& text, int32_t start, int32_t length = 0)
{
    EXPECT_EQ(e.text, text);
    EXPECT_EQ(e.start, start);
    EXPECT_EQ(e.length, length);
}

TEST(PadEditing, InsertionGoesThroughTheKeyFilterAndReplacesTheSelection)
{
    PadEdit e = At("12.50", 0, 5);   // a fresh pad: everything selected
    ASSERT_TRUE(InsertCharacter(e, '7', sys::KeyModeArithmetic));
    ExpectEdit(e, "7", 1);
    ASSERT_TRUE(InsertCharacter(e, '+', sys::KeyModeArithmetic));
    // With the caret back at the front, the bracket goes in before the 7, which shows that
    // insertion follows the caret and not the end of the text.
    e.start = 0;
    ASSERT_TRUE(InsertCharacter(e, '(', sys::KeyModeArithmetic));
    ExpectEdit(e, "(7+", 1);

    struct Case {
        int16_t mode;
        const char* refused;
        const char* accepted;
    };
    // The semicolon tells the last two modes apart: the name mode refuses it and mode 80 takes it.
    const Case cases[] = {
        {sys::KeyModeDigits, ".+-*/()aZ ", "0123456789"},
        {sys::KeyModeArithmetic, "aZ ,;", "0123456789()*+-./"},
        {sys::KeyModeName, ",;*?", "aZ09!#$%&()+-.=_"},
        {80, "*,", "aZ09;!#$%&()+-.=_"},
    };
    for (const Case& c : cases) {
        for (const char* p = c.refused; *p; ++p) {
            // Each character starts from a fresh edit, so one wrong result cannot spoil the next.
            // A refused key must leave text and caret as they were.
            PadEdit r = At("1", 1);
            EXPECT_FALSE(InsertCharacter(r, *p, c.mode)) << c.mode << " '" << *p << "'";
            ExpectEdit(r, "1", 1);
        }
        for (const char* p = c.accepted; *p; ++p) {
            PadEdit a = At("1", 1);
            EXPECT_TRUE(InsertCharacter(a, *p, c.mode)) << c.mode << " '" << *p << "'";
            ExpectEdit(a, std::string("1") + *p, 2);
        }
    }
}

TEST(PadEditing, NameModesLimitTheLengthUnlessTheKeyReplacesASelection)
{
    const std::string full(32, 'A');
    PadEdit e = At(full, 32);
    EXPECT_FALSE(InsertCharacter(e, 'B', sys::KeyModeName));
    ExpectEdit(e, full, 32);
    // The text is full at 32 characters, but B takes the place of the one selected, so the length
    // stays 32 and the key is accepted.
    e = At(full, 5, 1);
    EXPECT_TRUE(InsertCharacter(e, 'B', sys::KeyModeName));
    EXPECT_EQ(e.text, std::string(5, 'A') + "B" + std::string(26, 'A'));
    // A blank is refused while the text is empty, in the name and the line modes.
    for (int16_t mode : {int16_t{sys::KeyModeName}, int16_t{80}}) {
        PadEdit empty = At("", 0);
        EXPECT_FALSE(InsertCharacter(empty, ' ', mode));
        PadEdit word = At("AB", 2);
        EXPECT_TRUE(InsertCharacter(word, ' ', mode));
    }
    PadEdit line = At(std::string(80, 'x'), 80);
    EXPECT_FALSE(InsertCharacter(line, 'y', 80));
}

TEST(PadEditing, DeletionAndCaretMovesFollowTheSelection)
{
    // 1234 with the middle two selected.
    for (auto move : {CaretLeft, CaretRight}) {
        // Both moves end at 3, the end of the selection; CaretLeft does not go to its start.
        PadEdit e = At("1234", 1, 2);
        move(e);
        ExpectEdit(e, "1234", 3);
    }
    for (auto remove : {DeleteBefore, DeleteAfter}) {
        // Only the selected 23 goes, in both directions; no neighbouring character is taken with
        // it.
        PadEdit e = At("1234", 1, 2);
        remove(e);
        ExpectEdit(e, "14", 1);
    }
    PadEdit e = At("1234", 2);
    DeleteBefore(e);
    ExpectEdit(e, "134", 1);
    DeleteAfter(e);
    ExpectEdit(e, "14", 1);
    CaretLeft(e);
    ExpectEdit(e, "14", 0);
    CaretRight(e);
    CaretRight(e);
    ExpectEdit(e, "14", 2);
    // At the ends nothing happens.
    CaretRight(e);
    DeleteAfter(e);
    ExpectEdit(e, "14", 2);
    e.start = 0;
    CaretLeft(e);
    DeleteBefore(e);
    ExpectEdit(e, "14", 0);
    ClearText(e);
    ExpectEdit(e, "", 0);
    // A caret outside the text is taken as its end.
    e = At("12", 9, 4);
    // Caret 9 becomes 2 and the selection of 4 has nothing to cover, so just the 2 before the
    // caret is removed.
    DeleteBefore(e);
    ExpectEdit(e, "1", 1);
}

TEST(PadEditing, OkOfTheNumberPadEvaluatesTheText)
{
    struct Case {
        const char* typed;
        const char* text;
        double number;
    };
    // A text that cannot be worked out, such as an open bracket, a division by zero or a lone
    // operator, gives an empty result, which counts as 0. Results lose trailing zeros and the zero
    // before the point, so 1/4 is .25. A blank inside a number is skipped here: 1 000 is 1000.
    const Case cases[] = {
        {"2+3*4", "20", 20},   {"2*(3+4)", "14", 14}, {"-5+2", "-3", -3},  {"", "", 0},
        {"(1+2", "", 0},       {"5/0", "", 0},        {"+", "", 0},        {"12+", "12", 12},
        {" 12.50 ", "12.5", 12.5}, {"1/4", ".25", 0.25}, {"10/4", "2.5", 2.5}, {"1 000", "1000", 1000},
    };
    for (const Case& c : cases) {
        const std::string text = EvaluatePadText(c.typed);
        EXPECT_EQ(text, c.text) << c.typed;
        EXPECT_DOUBLE_EQ(PadNumber(text), c.number) << c.typed;
    }
    EXPECT_DOUBLE_EQ(PadNumber("12.50"), 12.5);
    // PadNumber skips leading blanks and reads up to the first character that does not fit a
    // number. Unlike the evaluation it stops at an inner blank, so 12 34 gives 12.
    EXPECT_DOUBLE_EQ(PadNumber("  -7x"), -7);
    EXPECT_DOUBLE_EQ(PadNumber("abc"), 0);
    EXPECT_DOUBLE_EQ(PadNumber("12 34"), 12);
}

} // namespace
} // namespace cordalis::screens
