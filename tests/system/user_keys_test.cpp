/*
 * Feeds keypad texts to ParseKeypad and checks the records and problem messages it returns, then
 * tries the helpers that work on a key's data: its command, its caption, its state mask and the
 * check of variable names. A momentary record has six fields and a latching one eight, and a row
 * of asterisks, an empty line or the end of the text closes the list. Most tests fetch a key
 * through Last, which points into the parsed KeypadFile, so that object has to stay alive while
 * the key is in use.
 */
#include "system/user_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace cordalis::sys {
namespace {

const UserKey* Last(const KeypadFile& file, int16_t key)
{
    // The loop runs to the end instead of stopping at the first match, so a later record for the
    // same key wins. Null means that no record carries the key, so callers assert on the pointer
    // before using it.
    const UserKey* found = nullptr;
    for (const KeypadRecord& r : file.Records)
        if (r.Key == key) found = &r.Value;
    return found;
}

TEST(Keypad, ReadsMomentaryAndLatchingRecords)
{
    // The quotes keep the comma inside the first caption. The second record has blanks around its
    // fields and spells out its kind, and the third uses a small m.
    const KeypadFile f = ParseKeypad(
        "1,M,1,\"COOLANT, ON\",VR(120),5\r\n"
        "  2 , latch , 15 , OFF CAP , ON CAP , OP(8) , 1 , 0\r\n"
        "16,m,0,LAST,ZZ_9,-7\r\n"
        "******\r\n");
    EXPECT_TRUE(f.Problems.empty());
    ASSERT_EQ(f.Records.size(), 3u);
    const UserKey* a = Last(f, 1);
    ASSERT_TRUE(a && a->Defined);
    EXPECT_FALSE(a->Latching);
    EXPECT_EQ(a->StateMask, 1);
    EXPECT_EQ(a->OffCaption, "COOLANT, ON");
    // A momentary record gives one caption and one value, and each fills both the off and the on
    // side: 5 is OnValue and OffValue alike.
    EXPECT_EQ(a->OnCaption, "COOLANT, ON");
    EXPECT_EQ(a->Variable, "VR(120)");
    EXPECT_EQ(a->OnValue, 5);
    EXPECT_EQ(a->OffValue, 5);
    const UserKey* b = Last(f, 2);
    ASSERT_TRUE(b && b->Defined && b->Latching);
    EXPECT_EQ(b->StateMask, 15);
    EXPECT_EQ(b->OffCaption, "OFF CAP");
    EXPECT_EQ(b->OnCaption, "ON CAP");
    EXPECT_EQ(b->Variable, "OP(8)");
    EXPECT_EQ(b->OnValue, 1);
    EXPECT_EQ(b->OffValue, 0);
    EXPECT_EQ(UserKeyCommand(*Last(f, 16), Last(f, 16)->OnValue), "ZZ_9=-7");
}

// Records of another key number or another kind are skipped without a word; records that
// cannot be read or are refused are skipped and named.
TEST(Keypad, RecordsThatCannotBeUsedAreSkippedAndNamed)
{
    struct Case {
        const char* text;
        int16_t key;              // the key the case is about
        bool defined;             // what becomes of it
        size_t problems;
        const char* following;    // a sound record after it must still be read (key 9)
    };
    // The first four records are passed over silently: keys 0, 17 and abc, then kind Q. The other
    // seven each yield one problem, such as 40000, which exceeds the 32767 of a 16-bit integer, or
    // a variable field that holds more than a plain name with its index.
    const Case cases[] = {
        {"0,M,1,A,VR(1),1\r\n", 0, false, 0, "9,M,0,N,VR(9),9\r\n"},
        {"17,M,1,A,VR(1),1\r\n", 0, false, 0, "9,M,0,N,VR(9),9\r\n"},
        {"abc,M,1,A,VR(1),1\r\n", 0, false, 0, "9,M,0,N,VR(9),9\r\n"},
        {"3,Q,1,A,VR(1),1\r\n", 3, false, 0, "9,M,0,N,VR(9),9\r\n"},
        {"3,M,1,A,VR(1),40000\r\n", 3, false, 1, "9,M,0,N,VR(9),9\r\n"},
        {"3,M,x,A,VR(1),1\r\n", 3, false, 1, "9,M,0,N,VR(9),9\r\n"},
        {"3,M,1,A,\"VR(1)=0:RUN\",1\r\n", 3, false, 1, "9,M,0,N,VR(9),9\r\n"},
        {"3,M,1,A,VR 1,1\r\n", 3, false, 1, "9,M,0,N,VR(9),9\r\n"},
        {"3,M,1,A,\"VR(1) OR 2\",1\r\n", 3, false, 1, "9,M,0,N,VR(9),9\r\n"},
        {"3,M,1,A,VR(-1),1\r\n", 3, false, 1, "9,M,0,N,VR(9),9\r\n"},
        {"3,M,1,A,9VR,1\r\n", 3, false, 1, "9,M,0,N,VR(9),9\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const KeypadFile f = ParseKeypad(std::string(c.text) + c.following + "******\r\n");
        EXPECT_EQ(f.Problems.size(), c.problems);
        if (!f.Problems.empty()) EXPECT_EQ(f.Problems[0].rfind("Line 1: ", 0), 0u) << f.Problems[0];
        // Key 0 marks the cases without a lookup. For key 3 a record must exist even though its
        // line was refused: it is present with Defined false and an empty Variable.
        if (c.key != 0) {
            const UserKey* k = Last(f, c.key);
            ASSERT_TRUE(k);
            EXPECT_EQ(k->Defined, c.defined);
            EXPECT_TRUE(k->Variable.empty());   // nothing of it reaches the controller
        }
        const UserKey* nine = Last(f, 9);
        ASSERT_TRUE(nine);
        EXPECT_TRUE(nine->Defined);
    }
}

TEST(Keypad, ListEndsAndRepeatedKeys)
{
    // An empty line ends the list; later records are not read.
    EXPECT_EQ(ParseKeypad("1,M,0,A,VR(1),1\r\n\r\n2,M,0,B,VR(2),2\r\n").Records.size(), 1u);
    EXPECT_TRUE(ParseKeypad("******\r\n").Records.empty());
    EXPECT_TRUE(ParseKeypad("").Records.empty());
    // No end line: the records read are kept, in an orderly way.
    EXPECT_EQ(ParseKeypad("1,M,0,A,VR(1),1").Records.size(), 1u);
    // A record cut short by the end of the file leaves its key undefined and says so.
    const KeypadFile cut = ParseKeypad("1,M,0,A,VR(1),1\r\n2,L,0,OFF");
    // The second record stops after its fourth field. It still takes a place in Records, but as an
    // undefined key.
    ASSERT_EQ(cut.Records.size(), 2u);
    EXPECT_FALSE(cut.Records[1].Value.Defined);
    EXPECT_EQ(cut.Problems.size(), 1u);
    // The later of two records for one key decides.
    const KeypadFile twice = ParseKeypad("5,M,0,FIRST,VR(1),1\r\n5,L,2,OFF,ON,VR(2),3,4\r\n******\r\n");
    const UserKey* five = Last(twice, 5);
    ASSERT_TRUE(five);
    EXPECT_TRUE(five->Latching);
    EXPECT_EQ(five->Variable, "VR(2)");
}

TEST(Keypad, LongTextsAreCut)
{
    const KeypadFile f =
        ParseKeypad("4,M,0,ABCDEFGHIJKLMNOPQRSTUVWXYZ1234,ABCDEFGHIJKLMN,1\r\n******\r\n");
    const UserKey* k = Last(f, 4);
    ASSERT_TRUE(k && k->Defined);
    // Captions keep 24 characters and variables 12, so the 30-character caption ends at X and the
    // 14-letter name at L.
    EXPECT_EQ(k->OffCaption, "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(k->Variable, "ABCDEFGHIJKL");
}

TEST(Keypad, StateAllowedFollowsTheMaskBits)
{
    struct Case {
        int16_t mask;
        bool idle, idleHeld, running, runningHeld;
    };
    // Bit 1 allows idle, 2 idle while held, 4 running and 8 running while held. Mask 5 is 1 + 4,
    // so both states pass only when not held. Mask 0 allows everything, while 16 has none of the
    // four bits and allows nothing.
    const Case cases[] = {
        {0, true, true, true, true},      {16, false, false, false, false},
        {5, true, false, true, false},    {15, true, true, true, true},
        {-1, true, true, true, true},     {1, true, false, false, false},
        {2, false, true, false, false},   {8, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(StateAllowed(c.mask, false, false), c.idle);
        EXPECT_EQ(StateAllowed(c.mask, false, true), c.idleHeld);
        EXPECT_EQ(StateAllowed(c.mask, true, false), c.running);
        EXPECT_EQ(StateAllowed(c.mask, true, true), c.runningHeld);
    }
}

TEST(Keypad, CaptionShowsTheUnderlinedLetterInBrackets)
{
    // The key number picks the letter, 3 giving C and 16 giving P. The caption is trimmed and
    // follows after two blanks, which remain even when it is empty.
    EXPECT_EQ(UserKeyCaption(3, "  COOLANT "), "(&C)  COOLANT");
    EXPECT_EQ(UserKeyCaption(16, ""), "(&P)  ");
    EXPECT_TRUE(IsControllerVariableName("TABLE(3,40)"));
    // Brackets need a complete list of arguments and must end the name: an empty pair, a trailing
    // comma and text after the closing bracket are all refused.
    EXPECT_FALSE(IsControllerVariableName("VR()"));
    EXPECT_FALSE(IsControllerVariableName("VR(1,)"));
    EXPECT_FALSE(IsControllerVariableName("VR(1)X"));
}

} // namespace
} // namespace cordalis::sys
