/*
 * Checks how the message tables are loaded from IO.msg and Logic.msg, how an IO number and a word
 * of logic bits become the lines of the message list, and which colours the message button takes.
 * The refresh writes into a recording set of screens, and the tests read back its texts, highlight
 * and write counts. The refresh remembers its last inputs and does nothing when they are
 * unchanged, so most tests clear that memory first to get a full rebuild.
 */
#include "system/machine_messages.h"

#include <gtest/gtest.h>

#include <map>

#include "system/install_root_fixture.h"

namespace cordalis::sys {
namespace {

using platform::FileErrorCode;

// Records what the message refresh writes into the screens.
struct RecordingScreens : ScreenServices {
    struct Line {
        std::string text, back, fore;
    };
    // Keyed by line number: a later write to a line replaces the earlier one, and iteration runs
    // from top to bottom.
    std::map<int16_t, Line> lines;
    // Counts calls, not changes, so a test can tell a list left alone from one rewritten with the
    // same text.
    int32_t lineWrites = 0;
    std::string buttonBack, buttonText;
    int32_t buttonWrites = 0;

    void SetMessageLine(int16_t line, const std::string& text, const std::string& back, const std::string& fore) override
    {
        lines[line] = {text, back, fore};
        ++lineWrites;
    }
    // Answers from the last recorded colour, which lets the code under test skip a write that
    // would change nothing.
    bool MessageButtonHasBackColour(const std::string& back) const override { return buttonBack == back; }
    void SetMessageButtonColours(const std::string& back, const std::string& text) override
    {
        buttonBack = back;
        buttonText = text;
        ++buttonWrites;
    }
    // The lines in use (text not blank), top to bottom.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        // An unused line is written as 80 spaces, not as an empty string, so only that exact text
        // counts as blank.
        for (const auto& [n, l] : lines)
            if (l.text != std::string(80, ' ')) out.push_back(l.text);
        return out;
    }
    // The selected line is the one with the two colour names swapped; 0 means that no line is
    // highlighted.
    int16_t Highlighted() const
    {
        for (const auto& [n, l] : lines)
            if (l.back == "Text" && l.fore == "Text Background") return n;
        return 0;
    }
};

class MachineMessagesTest : public test::InstallRootTest {
protected:
    void SetUp() override
    {
        InstallRootTest::SetUp();
        // The base SetUp clears the registered screens, so this has to follow it. The base
        // TearDown clears them again before this member is destroyed, so no pointer to it is left
        // behind.
        SetScreens(&screens);
    }
    void WriteTables(const std::vector<std::string>& io, const std::vector<std::string>& logic, bool finalLineEnd = true)
    {
        WriteLines("Messages/IO.msg", io, finalLineEnd);
        WriteLines("Messages/Logic.msg", logic, finalLineEnd);
    }
    // A list built from scratch, as after the message screen has opened.
    void Rebuild(int32_t io, int32_t logic)
    {
        auto& m = MachineMessages();
        // No test passes -1 as an input, so the refresh sees a change and writes the whole list.
        m.LastIoMessage = -1;
        m.LastLogicBits = -1;
        m.ShownMessageSelection = -1;
        RefreshMachineMessages(io, logic);
    }
    RecordingScreens screens;
};

TEST_F(MachineMessagesTest, IoTableEnds)
{
    struct Case {
        std::vector<std::string> lines;
        bool finalLineEnd;
        std::vector<std::string> expected;   // entries 1 to 3
    };
    // A row is a number, a comma and the text, which is trimmed and may hold further commas. The
    // first row that cannot be used (empty, no comma, number 0 or 65) ends the reading, so the
    // "Air low" after it is not stored.
    const std::vector<Case> cases = {
        {{"1, Door open", "2, Air low", "******"}, true, {"Door open", "Air low", ""}},
        {{"1, Door open", "2, Air low"}, true, {"Door open", "", ""}},   // the last line is never taken
        {{"1, Door open", "2, Air low"}, false, {"Door open", "", ""}},
        {{"1, Door open", "", "2, Air low", "******"}, true, {"Door open", "", ""}},
        {{"1, Door open", "no comma here", "2, Air low", "******"}, true, {"Door open", "", ""}},
        {{"1, Door open", "65, Too high", "2, Air low", "******"}, true, {"Door open", "", ""}},
        {{"0, Zero", "2, Air low", "******"}, true, {"", "", ""}},
        {{" 2.5 , Rounds to two, with a comma", "3.5,Rounds to four", "******"}, true, {"", "Rounds to two, with a comma", ""}},
    };
    for (const auto& c : cases) {
        // Both files are rewritten for each case, and loading must clear the old entries: the
        // first case fills entry 2 and the second expects it empty.
        WriteTables(c.lines, {"******"}, c.finalLineEnd);
        ASSERT_TRUE(LoadMessageTables()) << c.lines[0];
        const auto& io = MachineMessages().IoMessages;
        EXPECT_EQ((std::vector<std::string>{io[1], io[2], io[3]}), c.expected) << c.lines[0] << " / " << c.lines.size();
    }
    // The tables of the last case are still loaded. Halves round to even: 2.5 went to entry 2 and
    // 3.5 goes to entry 4.
    EXPECT_EQ(MachineMessages().IoMessages[4], "Rounds to four");
}

TEST_F(MachineMessagesTest, LogicTableNeedsTheSecondComma)
{
    // The text is what stands between the first and the second comma. The second comma must be
    // there, but nothing need follow it, as "0,Bit zero," shows. Bits 0 to 31 are accepted.
    WriteTables({"******"}, {"3, Vacuum fault, 7", "0,Bit zero,", "31, Top bit , x", "5, No second comma", "6, After, 1", "******"});
    ASSERT_TRUE(LoadMessageTables());
    const auto& logic = MachineMessages().LogicMessages;
    EXPECT_EQ(logic[3], "Vacuum fault");
    EXPECT_EQ(logic[0], "Bit zero");
    EXPECT_EQ(logic[31], "Top bit");
    EXPECT_EQ(logic[5], "");
    EXPECT_EQ(logic[6], "") << "reading stopped at the line without a second comma";

    // Bit 32 ends the reading at once, so entry 3 could only hold text left over from the load
    // above.
    WriteTables({"******"}, {"32, Out of range, 1", "******"});
    ASSERT_TRUE(LoadMessageTables());
    EXPECT_EQ(MachineMessages().LogicMessages[3], "") << "the tables are read afresh";
}

TEST_F(MachineMessagesTest, MissingOrEmptyTablesAreErrors)
{
    // The fixture creates the directories but no tables, and the error names IO.msg although
    // Logic.msg is absent too.
    auto missing = LoadMessageTables();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, FileErrorCode::NotFound);
    EXPECT_NE(missing.error().Text().find("IO.msg"), std::string::npos);

    // A table with only its end mark is valid, so the error must come from Logic.msg, which has no
    // bytes at all.
    WriteLines("Messages/IO.msg", {"******"});
    test::WriteBytes(dir.file("Messages/Logic.msg"), "");
    auto empty = LoadMessageTables();
    ASSERT_FALSE(empty);
    EXPECT_NE(empty.error().Text().find("Logic.msg"), std::string::npos);
}

TEST_F(MachineMessagesTest, ListOfIoLogicAndHelpFiles)
{
    auto& m = MachineMessages();
    m.IoMessages[2] = "  Air low  ";
    m.LogicMessages[0] = "Guard open";
    m.LogicMessages[2] = "Vacuum fault";
    // 5 is binary 101, so bits 0 and 2 are set. The IO line comes first, then the logic lines from
    // the lowest bit up; each text is trimmed and given one leading space.
    Rebuild(2, 5);
    EXPECT_EQ(screens.Texts(), (std::vector<std::string>{" Air low", " Guard open", " Vacuum fault"}));
    const std::string help = Paths().HelpPath;
    EXPECT_EQ(m.MessageHelpFiles[1], help + "IO/2.hlp");
    EXPECT_EQ(m.MessageHelpFiles[2], help + "Logic/0.hlp");
    EXPECT_EQ(m.MessageHelpFiles[3], help + "Logic/2.hlp");
    EXPECT_EQ(m.MessageHelpFiles[4], "");
    // All 18 lines are written on a rebuild, the unused ones as blanks, so no text of a longer
    // list stays on the screen.
    EXPECT_EQ(screens.lines.size(), 18u);
    EXPECT_EQ(screens.lines[4].text, std::string(80, ' '));
    EXPECT_EQ(screens.lines[4].back, "Text Background");
    EXPECT_EQ(screens.lines[4].fore, "Text");
    EXPECT_EQ(m.MessageSelection, 1);
    EXPECT_EQ(screens.Highlighted(), 1);
    EXPECT_EQ(m.LastIoMessage, 2);
    EXPECT_EQ(m.LastLogicBits, 5);
    EXPECT_EQ(m.ShownMessageSelection, 1);
}

TEST_F(MachineMessagesTest, EighteenLinesAtMost)
{
    auto& m = MachineMessages();
    m.ProgramsReceived = true;
    m.ReceiveLogPath = Paths().HelpPath + "Receive.hlp";
    Rebuild(1, 0x1FFFF);   // 17 bits
    auto texts = screens.Texts();
    ASSERT_EQ(texts.size(), 18u);
    EXPECT_EQ(m.MessageHelpFiles[18], Paths().HelpPath + "Logic/16.hlp");

    Rebuild(0, 0x1FFFF);
    texts = screens.Texts();
    ASSERT_EQ(texts.size(), 18u);
    EXPECT_EQ(texts.back(), " New Program(s) Received");
    EXPECT_EQ(m.MessageHelpFiles[18], m.ReceiveLogPath);

    // Bit 31 is never looked at: a negative word shows no logic line.
    Rebuild(0, static_cast<int32_t>(0x80000001u));
    EXPECT_EQ(screens.Texts(), (std::vector<std::string>{" New Program(s) Received"}));
}

TEST_F(MachineMessagesTest, EmptyListAndSelection)
{
    auto& m = MachineMessages();
    // A selection left from an earlier list must drop to 0 when there is nothing to select.
    m.MessageSelection = 1;
    Rebuild(0, 0);
    EXPECT_TRUE(screens.Texts().empty());
    EXPECT_EQ(screens.lines.size(), 18u);
    EXPECT_EQ(screens.Highlighted(), 0);
    EXPECT_EQ(m.MessageSelection, 0);

    struct Case { int16_t selection; int16_t fitted; };
    // 7 sets bits 0 to 2, which makes three lines. A selection below 1 moves to the first line and
    // one above 3 to the last: -4 gives 1 and 40 gives 3.
    for (auto c : std::vector<Case>{{0, 1}, {-4, 1}, {2, 2}, {3, 3}, {4, 3}, {40, 3}}) {
        m.MessageSelection = c.selection;
        Rebuild(0, 7);
        EXPECT_EQ(m.MessageSelection, c.fitted) << c.selection;
        EXPECT_EQ(screens.Highlighted(), c.fitted) << c.selection;
    }
}

TEST_F(MachineMessagesTest, UnchangedInputsLeaveTheListAlone)
{
    auto& m = MachineMessages();
    m.IoMessages[3] = "Door";
    Rebuild(3, 0);
    const int32_t writes = screens.lineWrites;
    // The same numbers as in the rebuild, this time without clearing the memory, must cause no
    // write.
    RefreshMachineMessages(3, 0);
    EXPECT_EQ(screens.lineWrites, writes);

    m.MessageSelection = 2;   // the screen moved the selection: rebuilt and fitted
    RefreshMachineMessages(3, 0);
    EXPECT_GT(screens.lineWrites, writes);
    EXPECT_EQ(m.MessageSelection, 1);

    const int32_t after = screens.lineWrites;
    // The numbers stay the same here, so the flag alone has to trigger the rebuild that adds the
    // second line.
    m.ProgramsReceived = true;
    RefreshMachineMessages(3, 0);
    EXPECT_EQ(screens.Texts().size(), 2u);
    EXPECT_GT(screens.lineWrites, after);
}

TEST_F(MachineMessagesTest, IoNumberBeyondTheTableStillShows)
{
    // The table has no entry 70, so the text is made from the number, and the help file is still
    // named after it.
    Rebuild(70, 0);
    EXPECT_EQ(screens.Texts(), (std::vector<std::string>{" IO Message 70"}));
    EXPECT_EQ(MachineMessages().MessageHelpFiles[1], Paths().HelpPath + "IO/70.hlp");
}

TEST_F(MachineMessagesTest, MessageButtonColours)
{
    struct Case {
        int32_t status;
        bool feedhold;
        bool received;
        std::string back;
        int16_t warning;
    };
    // Feed hold outranks a warning, and a warning or received programs outrank the normal colour.
    // The returned value is bit 0x1000 (4096) of the status, whatever the colour: the first case
    // is critical and still returns 4096, while received programs give the warning colour and
    // return 0.
    const std::vector<Case> cases = {
        {0x1800, true, false, "Critical Message Button", 4096},   // feed hold and warning
        {0x1000, false, false, "Warning Message Button", 4096},
        {0x0000, false, true, "Warning Message Button", 0},
        {0x2000, false, false, "Ok Message Button", 0},           // error alone
        {0x0800, true, true, "Critical Message Button", 0},
    };
    for (const auto& c : cases) {
        MachineMessages().ProgramsReceived = c.received;
        EXPECT_EQ(UpdateMessageButtonColours(c.status, c.feedhold), c.warning);
        EXPECT_EQ(screens.buttonBack, c.back);
        EXPECT_EQ(screens.buttonText, c.back + " Text");
    }
    // A button that already has the wanted colour is left alone.
    const int32_t writes = screens.buttonWrites;
    // The last case of the loop left the critical colour in place, and these inputs ask for it
    // again.
    UpdateMessageButtonColours(0x0800, true);
    EXPECT_EQ(screens.buttonWrites, writes);
}

} // namespace
} // namespace cordalis::sys
