// Control.cms read into the transfer settings, and the list and number rules it uses.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/test_dir.h"
#include "system/comms_settings.h"

using namespace cordalis::sys;
using cordalis::test::TempDir;
using cordalis::test::WriteBytes;

namespace {

// A Control.cms of 17 lines with the given values on lines 2 to 17.
std::string CmsFile(const std::array<std::string, 18>& values)
{
    std::string text = "RS232 Settings\r\n";
    for (int n = 2; n <= 17; ++n) text += "Line " + std::to_string(n) + " : " + values[n] + "\r\n";
    return text;
}

// A set of values that reads without error. Tests copy it and change one entry, so a different
// result comes from that line alone.
std::array<std::string, 18> Defaults()
{
    std::array<std::string, 18> v;
    v[2] = "2"; v[3] = "9600"; v[4] = "E"; v[5] = "7"; v[6] = "1";
    v[7] = "XON/XOFF"; v[8] = "AUTO"; v[9] = "17"; v[10] = "50,0"; v[11] = "1,13,1,10";
    v[12] = "1,26"; v[13] = ""; v[14] = ""; v[15] = "13,10"; v[16] = "0"; v[17] = "0";
    return v;
}

class CommsSettingsTest : public ::testing::Test {
protected:
    // The settings are shared state that outlives the fixture, so they are reset for the next
    // test.
    void TearDown() override { ResetCommsSettings(); }
    // The result refers to the shared settings, not to a copy: check it before the next Read
    // changes it.
    const CommsSettingsState& Read(const std::array<std::string, 18>& values)
    {
        WriteBytes(dir.file("Control.cms"), CmsFile(values));
        EXPECT_TRUE(ReadCommsSettings(dir.file("Control.cms"), unread));
        return Comms();
    }
    TempDir dir;
    std::vector<cordalis::platform::FileError> unread;
};

TEST_F(CommsSettingsTest, ReadsEveryLineByPosition)
{
    // Both flags start as true so that the checks at the end show that reading clears them.
    Comms().SendReady = Comms().SendAbort = true;
    const CommsSettingsState& c = Read(Defaults());
    EXPECT_EQ(c.CommsPort, 2);
    EXPECT_TRUE(c.CommsAvailable);
    EXPECT_EQ(c.CommsPortSettings, "9600,E,7,1");
    EXPECT_EQ(c.CommsHandshaking, 1);
    EXPECT_EQ(c.StartTrigger, TriggerAuto);
    EXPECT_EQ(c.TriggerText, std::string(1, '\x11'));
    EXPECT_EQ(c.LeaderSequence, std::string(50, '\0'));
    EXPECT_EQ(c.LineEndSequence, "\r\n");
    EXPECT_EQ(c.EndSequence, "\x1a");
    EXPECT_EQ(c.SkipChars, std::vector<char>{'\0'}) << "an empty line still skips NUL";
    EXPECT_EQ(c.DropChars, (std::vector<char>{'\0', '\r', '\n'}));
    EXPECT_FALSE(c.SendReady);
    EXPECT_FALSE(c.SendAbort);
}

TEST_F(CommsSettingsTest, WordLinesTable)
{
    struct Case { int line; std::string value; int16_t handshake; int16_t trigger; std::string triggerText; bool available; };
    const std::vector<Case> cases = {
        {7, "RTS/CTS XON/XOFF", 3, TriggerAuto, "\x11", true},
        {7, "DTR", 0, TriggerAuto, "\x11", true},
        {7, "cts", 2, TriggerAuto, "\x11", true},
        {8, "Immediate", 1, TriggerImmediate, "\x11", true},
        {8, "dsr auto", 1, TriggerAuto, "\x11", true},
        {8, "DSR CTS", 1, TriggerDsr, "\x11", true},
        {8, "Event", 1, TriggerEvent, "\x11", true},
        {8, "any", 1, TriggerAny, "\x11", true},
        {8, "none", 1, TriggerForceOnly, "\x11", true},
        {9, "%", 1, TriggerAuto, "%", true},
        {9, "5abc", 1, TriggerAuto, "\x05", true},
        {9, "", 1, TriggerAuto, "", true},
        {9, "abc", 1, TriggerAuto, "a", true},
        {2, "0", 1, TriggerAuto, "\x11", false},
        {2, "&H2", 1, TriggerAuto, "\x11", true},
        {2, "-1", 1, TriggerAuto, "\x11", false},
    };
    for (const Case& c : cases) {
        auto values = Defaults();
        values[c.line] = c.value;
        const CommsSettingsState& s = Read(values);
        SCOPED_TRACE("line " + std::to_string(c.line) + " \"" + c.value + "\"");
        EXPECT_EQ(s.CommsHandshaking, c.handshake);
        EXPECT_EQ(s.StartTrigger, c.trigger);
        EXPECT_EQ(s.TriggerText, c.triggerText);
        EXPECT_EQ(s.CommsAvailable, c.available);
        EXPECT_TRUE(unread.empty());
    }
}

TEST_F(CommsSettingsTest, TriggerCodeOutsideAByteIsNamedAndReadAsEmpty)
{
    struct Case { std::string value; std::string triggerText; };
    // Codes 0 and 255 are the ends of the accepted range. Code 0 gives a string of one NUL, which
    // is not empty, so it is built with a length. "1e3" counts as 1000 and is refused like 256.
    const std::vector<Case> cases = {
        {"255", "\xff"}, {"0", std::string(1, '\0')}, {"256", ""}, {"300", ""}, {"99999999999", ""}, {"1e3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto values = Defaults();
        values[9] = c.value;
        EXPECT_EQ(Read(values).TriggerText, c.triggerText);
        if (c.triggerText.empty()) {
            // The same vector serves each case, so a size of 1 also shows that a read drops the
            // entries of the read before it.
            ASSERT_EQ(unread.size(), 1u);
            EXPECT_EQ(unread[0].Text(), "Line 9: value out of range (" + c.value + "): " + dir.file("Control.cms"));
        } else {
            EXPECT_TRUE(unread.empty());
        }
    }
}

TEST(CommsListsTest, RepeatAndCharLists)
{
    struct Case { std::string text; std::string bytes; };
    // The text is pairs of count and character code: "3,&H41" is three times 65, "AAA". A count
    // without a code is dropped, as is the 5 in "1,13,5". A pair with a count of 0 or less, a
    // count as large as 100000, or the code 256 adds nothing, but the pairs after it are still
    // read.
    const std::vector<Case> repeats = {
        {"1,13,1,10", "\r\n"},
        {"1,13,1,10,", "\r\n"},
        {"1,13,5", "\r"},
        {"", ""},
        {"3,&H41", "AAA"},
        {"2,&O101", "AA"},
        {" 2 , 66 ", "BB"},
        {"0,65,1,66", "B"},
        {"-2,65,1,66", "B"},
        {"1,256,1,67", "C"},
        {"100000,0,1,68", "D"},
    };
    for (const Case& c : repeats) EXPECT_EQ(ParseRepeatList(c.text), c.bytes) << c.text;

    // NUL always leads the list. An empty item between commas adds another NUL, while a code that
    // fits no byte, such as 999, is left out.
    EXPECT_EQ(ParseCharList(""), std::vector<char>{'\0'});
    EXPECT_EQ(ParseCharList("13,10"), (std::vector<char>{'\0', '\r', '\n'}));
    EXPECT_EQ(ParseCharList("13,,10"), (std::vector<char>{'\0', '\r', '\0', '\n'}));
    EXPECT_EQ(ParseCharList("999,&H1A"), (std::vector<char>{'\0', '\x1a'}));
    EXPECT_TRUE(InCharList(ParseCharList("26"), '\x1a'));
    EXPECT_TRUE(InCharList(ParseCharList(""), '\0'));
    EXPECT_FALSE(InCharList(ParseCharList("26"), 'A'));
}

TEST(CommsListsTest, RadixNumbers)
{
    // Leading spaces are skipped, and reading ends at the first character that does not fit the
    // radix: "&H1A" is 16 + 10 = 26, and "&O17" is 8 + 7 = 15.
    EXPECT_EQ(ValWithRadix("&H1A"), 26.0);
    EXPECT_EQ(ValWithRadix("  &hff rest"), 255.0);
    EXPECT_EQ(ValWithRadix("&O17"), 15.0);
    EXPECT_EQ(ValWithRadix("&O19"), 1.0) << "9 is no octal digit";
    EXPECT_EQ(ValWithRadix(" 12.5x"), 12.5);
    EXPECT_EQ(ValWithRadix("abc"), 0.0);
}

TEST_F(CommsSettingsTest, ShortOrMissingFileIsAnError)
{
    WriteBytes(dir.file("Control.cms"), "Title\r\nPort : 1\r\n");
    const auto status = ReadCommsSettings(dir.file("Control.cms"), unread);
    ASSERT_FALSE(status);
    EXPECT_NE(status.error().Text().find("Line 3 of 17 is missing"), std::string::npos);
    EXPECT_FALSE(ReadCommsSettings(dir.file("None.cms"), unread));
    EXPECT_FALSE(Comms().CommsAvailable);
}

TEST_F(CommsSettingsTest, PortNumberThatDoesNotFitIsAnError)
{
    auto values = Defaults();
    // A trigger code out of range is only noted while the read succeeds, but a port number that
    // does not fit makes the whole read fail. Ports 0 and -1 do read, as "not available".
    values[2] = "70000";
    WriteBytes(dir.file("Control.cms"), CmsFile(values));
    EXPECT_FALSE(ReadCommsSettings(dir.file("Control.cms"), unread));
}

} // namespace
