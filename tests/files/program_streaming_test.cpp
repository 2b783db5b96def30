// Programs streamed to the simulated controller through the program road, the poll cycle and
// the serial code: every sample program in both slots, twice in a row; programs of many
// two-row settings blocks; a row refused, left unanswered or lost with the line in the middle
// of a run; and a refused load followed by a cycle start.
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "program_fixture.h"
#include "system/qt/poll_cycle.h"
#include "system/qt/table_streaming.h"

namespace cordalis::files {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kRunning = 0x4000;

class ProgramStreamingTest : public test::ProgramRoadTest {
protected:
    // The controller tracing every row it runs, its clock in lock-step with the exchanges: a
    // row as long as six lines received, a little less than a poll, as on a real link, however
    // slowly this process is scheduled. A row it finds missing was sent too late by the count
    // of exchanges, never by the wall clock. The sample installation and the link on it.
    void Start(int32_t replyTimeout = 2000)
    {
        sim = std::make_unique<test::SimProcess>(
            test::SimOptions{.args = {"--trace-rows", "--set", "VR(86)=2950", "--set", "VR(87)=1450"}, .rowLines = 6});
        MakeInstallation(sim->LinkPath());
        OpenLink();
        sys::LinkState& link = sys::Link();
        link.ReplyTimeout = replyTimeout;
        link.InitialTableRows = 20;
        link.TableLookAhead = 15;
    }

    // The TABLE lines the controller received from line `from` of its log on.
    std::vector<std::string> RowsReceived(size_t from) const
    {
        std::vector<std::string> rows;
        const std::vector<std::string> lines = sim->LogLines();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind("TABLE(", 0) == 0) rows.push_back(lines[i]);
        return rows;
    }

    void Load(const std::string& directory, const std::string& program)
    {
        const SelectOutcome outcome = SelectProgram(directory, program);
        ASSERT_TRUE(outcome.Loaded) << outcome.Message;
    }

    // The last row of every block of slot n, read from its block file.
    std::vector<int16_t> BlockLastRows(int16_t n) const
    {
        auto file = processing::BlockFile::Open(Base(n) + "krw", platform::RecordMode::Read);
        EXPECT_TRUE(file.ok());
        std::vector<int16_t> rows;
        for (int32_t r = 2; file && r <= file->RecordCount(); ++r) rows.push_back(file->Read(r)->TableRow);
        return rows;
    }

    static size_t Count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    // What the controller noted since `from` (an offset into its notes).
    std::string NotesSince(size_t from) const { return sim->Notes().substr(std::min(from, sim->Notes().size())); }

    // The TABLE lines the controller ran, in order, from its notes since `from`.
    std::vector<std::string> RowsRun(size_t from) const { return test::TraceRowsRun(NotesSince(from)); }

    // One cycle of the active slot on the poll cycle: cycle start, then polls until the
    // cycle has ended (the poll then rewinds the table for the next one). With `watch`, after
    // every poll of the running cycle the controller holds at least TableLookAhead rows
    // beyond the executing block's last row, or the whole table; and every row went to the
    // controller once, in order: those not sent before the cycle during it, then the first
    // ones again for the next cycle.
    void RunCycle(bool watch)
    {
        const int16_t n = sys::ProgramSlots().ActiveSlot;
        const std::vector<int16_t> lastRows = BlockLastRows(n);
        const int16_t rowCount = sys::Slot(n).TableRowCount;
        const int16_t sentBeforeCycle = sys::TableStreaming().LastTableRow;
        sys::PollState& poll = sys::Poll();
        const size_t mark = sim->Notes().size();
        const size_t lineMark = sim->LogLines().size();
        sim->PressCycleStart();
        bool seenRunning = false;
        int16_t lowest = INT16_MAX;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        while (std::chrono::steady_clock::now() < deadline) {
            sys::PollController();
            const int16_t block = poll.CurrentBlock;
            if (watch && poll.MachineRunning && block >= 1 && block <= static_cast<int16_t>(lastRows.size())) {
                const int16_t executing = lastRows[static_cast<size_t>(block - 1)];
                const int16_t ahead = static_cast<int16_t>(sys::TableStreaming().LastTableRow - executing);
                if (sys::TableStreaming().LastTableRow < rowCount) lowest = std::min(lowest, ahead);
            }
            seenRunning = seenRunning || poll.MachineRunning;
            if (seenRunning && !poll.MachineRunning) break;
            // A program stop (M00) holds the cycle until the operator presses cycle start.
            const std::string notes = NotesSince(mark);
            if (Count(notes, "program stop") > Count(notes, "cycle resumed")) sim->PressCycleStart();
            Pause(1);
        }
        ASSERT_TRUE(seenRunning && !poll.MachineRunning) << "the cycle did not end: " << NotesSince(mark);
        if (watch && lowest != INT16_MAX) {
            EXPECT_GE(lowest, sys::Link().TableLookAhead);
        }
        if (watch) {
            const std::vector<std::string> table = TableRows(n);
            std::vector<std::string> sent(table.begin() + sentBeforeCycle, table.end());
            sent.insert(sent.end(), table.begin(), table.begin() + std::min(sys::Link().InitialTableRows, rowCount));
            EXPECT_EQ(RowsReceived(lineMark), sent);
        }

        // Every row run once and in order, none left over from the last pass, none missing.
        std::vector<std::string> table = TableRows(n);
        table.pop_back();   // the end row ends the cycle
        EXPECT_EQ(RowsRun(mark), table);
        const std::string notes = NotesSince(mark);
        EXPECT_EQ(notes.find("stale"), std::string::npos) << notes;
        EXPECT_EQ(notes.find("starved"), std::string::npos) << notes;
        EXPECT_EQ(notes.find("foreign"), std::string::npos) << notes;
        EXPECT_NE(notes.find("cycle complete: end row"), std::string::npos) << notes;
    }

    // Runs the loaded program of the active slot twice in a row.
    void RunTwice()
    {
        RunCycle(true);
        EXPECT_EQ(sys::TableStreaming().LastTableRow,
                  std::min(sys::Link().InitialTableRows, sys::Slot(sys::ProgramSlots().ActiveSlot).TableRowCount))
            << "rewound for the next cycle";
        RunCycle(true);
    }
};

// Every program of the sample programs root (the template that seeds new programs lies
// outside every program directory).
const std::vector<std::string> kSamplePrograms = {"Production/Bracket", "Production/Flange",  "Production/LongRail",
                                                  "Production/Nest",    "Shapes/Circles",     "Shapes/Rectangle",
                                                  "Shapes/Slots"};

TEST(SamplePrograms, TheListHoldsEverySampleProgram)
{
    std::vector<std::string> found;
    for (const auto& dir : fs::directory_iterator(std::string(CORDALIS_SOURCE_DIR) + "/examples/programs")) {
        if (!dir.is_directory()) continue;
        for (const auto& file : fs::directory_iterator(dir.path()))
            if (file.path().extension() == ".prg")
                found.push_back(dir.path().filename().string() + "/" + file.path().stem().string());
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, kSamplePrograms);
}

class SampleStreaming : public ProgramStreamingTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(SampleStreaming, RunsToItsEndInBothSlotsTwiceInARow)
{
    const std::string& sample = GetParam();
    const std::string directory = sample.substr(0, sample.find('/'));
    const std::string program = sample.substr(sample.find('/') + 1);
    Start();
    for (int16_t n : {int16_t{1}, int16_t{2}}) {
        SCOPED_TRACE("slot " + std::to_string(n));
        int16_t slot = n;
        sys::SelectActiveSlot(slot);
        ASSERT_EQ(sys::ProgramSlots().ActiveSlot, n);
        Load(directory, program);
        RunTwice();
    }
    EXPECT_TRUE(road.warnings.empty()) << road.warnings.front().text;
}

INSTANTIATE_TEST_SUITE_P(Examples, SampleStreaming, ::testing::ValuesIn(kSamplePrograms),
                         [](const auto& info) {
                             std::string name = info.param;
                             name.erase(0, name.find('/') + 1);
                             return name;
                         });

// A program of `settings` settings blocks in a row (G31 and G32 in turn, two rows each), then
// `parts` times a move and one settings block of each kind.
std::vector<std::string> SettingsProgram(int settings, int parts)
{
    std::vector<std::string> lines = {"! MANY SETTINGS", "! MATERIAL : Mild Steel 3mm", "! SHEET : X2000 Y1000",
                                      "! CLAMP : L200 M500 R800", "G71 G90", "G40 K0.2"};
    for (int i = 0; i < settings; ++i)
        lines.push_back(i % 2 ? "G32 T6=" + std::to_string(800 + i) + " T8=0.5" : "G31 T1=" + std::to_string(2000 + i) +
                                                                                   " T3=0.8 T4=1.0 T5=0.5");
    for (int i = 1; i <= parts; ++i) {
        lines.push_back("G00 X" + std::to_string(10 * i) + " Y" + std::to_string(5 * i));
        lines.push_back("G31 T2=3");
        lines.push_back("G32 T6=900 T8=0.8");
    }
    lines.push_back("M30");
    return lines;
}

TEST_F(ProgramStreamingTest, ProgramsOfManySettingsBlocksKeepTheirRowsAhead)
{
    Start();
    WriteProgram("Shapes/Settings.prg", SettingsProgram(40, 12));
    for (int16_t n : {int16_t{1}, int16_t{2}}) {
        SCOPED_TRACE("slot " + std::to_string(n));
        int16_t slot = n;
        sys::SelectActiveSlot(slot);
        Load("Shapes", "Settings");
        const std::vector<int16_t> lastRows = BlockLastRows(n);
        ASSERT_GT(sys::Slot(n).TableRowCount, 120);
        ASSERT_LT(lastRows.size() + 40, static_cast<size_t>(sys::Slot(n).TableRowCount)) << "two rows a block";
        RunTwice();
    }
    EXPECT_TRUE(road.warnings.empty()) << road.warnings.front().text;
}

// A fault of the link on one TABLE row in the middle of a run: the run goes on from that row
// and every row is run once, in order.
struct LinkFault {
    const char* name;
    const char* action;    // what the controller does on receiving the row
    const char* report;    // what the operator is told first
};

void PrintTo(const LinkFault& fault, std::ostream* out) { *out << fault.name; }

class FaultStreaming : public ProgramStreamingTest, public ::testing::WithParamInterface<LinkFault> {};

TEST_P(FaultStreaming, TheRunFinishesWithEveryRowOnceInOrder)
{
    const LinkFault& fault = GetParam();
    Start(1000);
    Load("Production", "LongRail");
    const std::vector<std::string> table = TableRows(1);
    ASSERT_GT(table.size(), 60u);
    sim->Control("after \"" + table[39] + "\" " + fault.action);
    RunCycle(false);
    ASSERT_FALSE(road.warnings.empty());
    EXPECT_NE(road.warnings.front().text.find(fault.report), std::string::npos) << road.warnings.front().text;
    const std::string errors = test::ReadBytes(root + "Service/Errors.txt");
    EXPECT_NE(errors.find("Error Text :  " + std::string(fault.report)), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Timeout", 0) != std::string::npos, std::string(fault.name) == "Silent") << errors;
    // The row went again after the fault.
    const std::vector<std::string> received = sim->LogLines();
    EXPECT_GE(std::count(received.begin(), received.end(), table[39]), 2);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultStreaming,
                         ::testing::Values(LinkFault{"Refused", "error", "GetTrio Error : " },
                                           LinkFault{"Silent", "silent", "GetTrio Timeout : "},
                                           LinkFault{"HangUp", "hangup 100", "GetTrio Port "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramStreamingTest, ACycleStartAfterARefusedLoadRunsNothing)
{
    Start();
    WriteProgram("Shapes/Broken.prg", {"G71 G90", "GOTO N999", "M30"});
    for (int16_t n : {int16_t{1}, int16_t{2}}) {
        SCOPED_TRACE("slot " + std::to_string(n));
        int16_t slot = n;
        sys::SelectActiveSlot(slot);
        Load("Shapes", "Rectangle");
        road.warnings.clear();
        EXPECT_FALSE(SelectProgram("Shapes", "Broken").Loaded);
        ASSERT_EQ(road.warnings.size(), 1u);

        const size_t mark = sim->Notes().size();
        sim->PressCycleStart();
        const auto ended = [&] { return NotesSince(mark).find("cycle complete") != std::string::npos; };
        test::RunEventsUntil(ended, 2000);
        for (int i = 0; i < 5; ++i) sys::PollController();
        const std::string notes = NotesSince(mark);
        EXPECT_TRUE(RowsRun(mark).empty()) << notes;
        EXPECT_NE(notes.find("cycle complete: end row"), std::string::npos) << notes;
        EXPECT_EQ(notes.find("stale"), std::string::npos) << notes;
        const std::vector<std::string> received = sim->LogLines();
        EXPECT_NE(std::find(received.begin(), received.end(), n == 2 ? "TABLE(750,-999)" : "TABLE(500,-999)"),
                  received.end());
    }
}

} // namespace
} // namespace cordalis::files
