// The settings files of the controller link: Control.cnc, Trio.cfg and Trio.cms.
#include "system/link_settings.h"

#include <gtest/gtest.h>

#include "install_root_fixture.h"

namespace cordalis::sys {
namespace {

class LinkSettingsTest : public test::InstallRootTest {
protected:
    void SetUp() override
    {
        InstallRootTest::SetUp();
        ResetLink();
    }
    void TearDown() override
    {
        ResetLink();
        InstallRootTest::TearDown();
    }

    // LoadLinkSettings into the link state, as start-up calls it.
    platform::Status Load() { return LoadLinkSettings(Link().LinkEnabled, Link().CommsLogEnabled); }
};

TEST_F(LinkSettingsTest, ControlCncSwitchesTheLinkAndTheLogByUpperCasedValue)
{
    struct Case {
        std::vector<std::string> lines;
        bool link, log;
    };
    const Case cases[] = {
        {{"Link : false", "Log : true"}, false, true},   // both upper-cased before the test
        {{"Link : no", "Log : yes"}, true, false},       // only "FALSE" and "TRUE" count
        {{"Link : FALSE"}, false, false},                // a missing second line: log off
        {{"******"}, true, false},
        {{}, true, false},                               // an empty file
    };
    for (const Case& c : cases) {
        WriteLines("Control.cnc", c.lines);
        ASSERT_TRUE(Load().ok());
        EXPECT_EQ(Link().LinkEnabled, c.link) << (c.lines.empty() ? "" : c.lines[0]);
        EXPECT_EQ(Link().CommsLogEnabled, c.log) << (c.lines.empty() ? "" : c.lines[0]);
    }
}

TEST_F(LinkSettingsTest, WithoutFilesTheLinkIsOnWithTheDefaultTimings)
{
    ASSERT_TRUE(Load().ok());
    const LinkState& l = Link();
    EXPECT_TRUE(l.LinkEnabled);
    EXPECT_FALSE(l.CommsLogEnabled);
    EXPECT_EQ(l.PollInterval, 50);
    EXPECT_EQ(l.FirstPollInterval, 50);   // never below the poll interval
    EXPECT_EQ(l.ReplyTimeout, 10000);
    EXPECT_EQ(l.ReplyDelay, 0);
    EXPECT_EQ(l.InitialTableRows, 20);
    EXPECT_EQ(l.TableLookAhead, 15);
}

TEST_F(LinkSettingsTest, TrioCfgAppliesTheRulesOfEachLine)
{
    // A poll interval below 5 becomes 50; three lines leave the rest at their defaults.
    WriteLines("Trio.cfg", {"Poll : 3", "First poll : 0", "Timeout : -5"});
    ASSERT_TRUE(Load().ok());
    EXPECT_EQ(Link().PollInterval, 50);
    EXPECT_EQ(Link().FirstPollInterval, 50);
    EXPECT_EQ(Link().ReplyTimeout, 0);
    EXPECT_EQ(Link().ReplyDelay, 0);
    EXPECT_EQ(Link().InitialTableRows, 20);
    EXPECT_EQ(Link().TableLookAhead, 15);

    // Values rounded halves to even; rows below 1 become 1; a first poll above the poll stays.
    ResetLink();
    WriteLines("Trio.cfg", {"Poll : 20.5", "First : 500", "Timeout : 2000", "x : -1", "Delay : 7.5", "x : 0", "x : 0",
                            "Rows : 0", "Ahead : -3", "not read : 99"});
    ASSERT_TRUE(Load().ok());
    EXPECT_EQ(Link().PollInterval, 20);
    EXPECT_EQ(Link().FirstPollInterval, 500);
    EXPECT_EQ(Link().ReplyTimeout, 2000);
    EXPECT_EQ(Link().ReplyDelay, 8);
    EXPECT_EQ(Link().InitialTableRows, 1);
    EXPECT_EQ(Link().TableLookAhead, 1);
}

TEST_F(LinkSettingsTest, ATrioCfgValueThatDoesNotFitKeepsItsDefaultAndIsReported)
{
    WriteLines("Trio.cfg", {"Poll : 100", "First : 0", "Timeout : 0", "x : 0", "Delay : 0", "x : 0", "x : 0",
                            "Rows : 40000", "Ahead : 30"});
    const auto status = Load();
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().Text().find("Line 8"), std::string::npos) << status.error().Text();
    EXPECT_NE(status.error().Text().find("Trio.cfg"), std::string::npos);
    EXPECT_EQ(Link().InitialTableRows, 20);
    EXPECT_EQ(Link().TableLookAhead, 30);   // the lines after it are still read
    EXPECT_EQ(Link().PollInterval, 100);
}

// Read as 0, "abc" would make the reply time-out wait for ever: it keeps its default and the
// message names the file and the line. A written 0 keeps its meaning (no time-out).
TEST_F(LinkSettingsTest, ATrioCfgValueThatIsNotANumberKeepsItsDefaultAndIsReported)
{
    WriteLines("Trio.cfg", {"Poll : 100", "First : 0", "Reply Timeout (ms) : abc", "x : 0", "Delay :", "x : 0",
                            "x : 0", "Rows : 30", "Ahead : 12"});
    const auto status = Load();
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().Text(), "Line 3: not a number (abc): " + dir.file("Trio.cfg"));
    EXPECT_EQ(Link().ReplyTimeout, 10000);
    EXPECT_EQ(Link().ReplyDelay, 0);
    EXPECT_EQ(Link().InitialTableRows, 30);   // the lines after it are still read
    EXPECT_EQ(Link().TableLookAhead, 12);

    ResetLink();
    WriteLines("Trio.cfg", {"Poll : 100", "First : 0", "Reply Timeout (ms) : 0"});
    ASSERT_TRUE(Load().ok());
    EXPECT_EQ(Link().ReplyTimeout, 0);
}

TEST_F(LinkSettingsTest, TrioCmsGivesPortSettingsAndHandshaking)
{
    struct Case {
        std::string handshake;
        int16_t expected;
    };
    const Case cases[] = {{"None", 0}, {"xon/xoff", 1}, {"RTS", 2}, {"XOFF and CTS", 3}};
    for (const Case& c : cases) {
        WriteLines("Trio.cms", {"Controller link", "Port : 2.5", "Baud : 19200 ", "Parity : E", "Data : 7",
                                "Stop : 1", "Handshaking : " + c.handshake});
        bool linkFlag = true;
        ASSERT_TRUE(LoadSerialSettings(linkFlag).ok());
        EXPECT_TRUE(linkFlag);
        EXPECT_EQ(Link().ComPort, 2);   // halves to even
        EXPECT_EQ(Link().PortSettings, "19200,E,7,1");
        EXPECT_EQ(Link().LinkHandshaking, c.expected) << c.handshake;
    }
}

TEST_F(LinkSettingsTest, TrioCmsPortBelowOneSwitchesTheLinkOff)
{
    WriteLines("Trio.cms", {"Title", "Port : 0", "9600", "N", "8", "1", "NONE"});
    bool linkFlag = true;
    ASSERT_TRUE(LoadSerialSettings(linkFlag).ok());
    EXPECT_FALSE(linkFlag);
}

TEST_F(LinkSettingsTest, TrioCmsIsRequiredWithItsSevenLines)
{
    bool linkFlag = true;
    auto missing = LoadSerialSettings(linkFlag);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, platform::FileErrorCode::NotFound);

    WriteLines("Trio.cms", {"Title", "Port : 1", "9600", "N", "8", "1"});
    auto shortFile = LoadSerialSettings(linkFlag);
    ASSERT_FALSE(shortFile.ok());
    EXPECT_NE(shortFile.error().Text().find("Line 7 of 7 is missing"), std::string::npos) << shortFile.error().Text();

    WriteLines("Trio.cms", {"Title", "Port : 70000", "9600", "N", "8", "1", "NONE"});
    auto tooBig = LoadSerialSettings(linkFlag);
    ASSERT_FALSE(tooBig.ok());
    EXPECT_NE(tooBig.error().Text().find("Line 2"), std::string::npos) << tooBig.error().Text();

    // A port that is not a number says so; only a written number below 1 switches the link off.
    WriteLines("Trio.cms", {"Title", "Port : COM1", "9600", "N", "8", "1", "NONE"});
    auto notANumber = LoadSerialSettings(linkFlag);
    ASSERT_FALSE(notANumber.ok());
    EXPECT_EQ(notANumber.error().Text(), "Line 2: not a number (COM1): " + dir.file("Trio.cms"));
}

TEST_F(LinkSettingsTest, EachSettingsFileReadIsRecordedInLastFile)
{
    WriteLines("Trio.cfg", {"Poll : 60"});
    ASSERT_TRUE(Load().ok());
    EXPECT_EQ(Read("Service/LastFile.txt"), Paths().RootPath + "Trio.cfg\r\n");
}

} // namespace
} // namespace cordalis::sys
