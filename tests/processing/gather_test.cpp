// The gather pass: the modal state of a program at a chosen line.
//
// Golden programs: each folder golden/gather_<case>/ holds a program text (program.cnv, its
// sub-program sections split into the slot's .sub files as loading does), optionally a section
// file (program.M2) and the machine it runs on (machine.txt), and starts.txt: one start per
// line, "name mainLine subLine text". For each start, <name>.state holds every field of the
// gathered state and, when present, <name>.gather the exact Gather.txt (its TIME line matched
// by its pattern).
//
// The property: over the interpreter's golden programs and the sample programs, the state
// gathered at every line that writes a block is the state the interpreter wrote that block in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <tuple>

#include "platform/file_system.h"
#include "processing/conversion.h"
#include "processing/gather.h"
#include "processing/interpreter_fixture.h"
#include "processing/machine_file.h"
#include "processing/subprograms.h"

namespace cordalis::test {
namespace {

namespace fs = std::filesystem;
using processing::BlockRecord;
using processing::GatherState;

std::vector<std::string> ReadLines(const fs::path& path) { return SplitLines(ReadBytes(path.string())); }

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& l : lines)
        text += l + "\n";
    return text;
}

class GatherTest : public InterpreterFixture {
protected:
    void TearDown() override
    {
        processing::ResetGather();
        InterpreterFixture::TearDown();
    }

    std::string ReportPath() const { return root_.path() + "Service/Gather.txt"; }
    std::string MarkerPath() const { return root_.path() + "Gather.rep"; }

    // The program as slot 1's base "cnv", with its sections split into .sub files.
    void WriteProgram(const std::vector<std::string>& cnv)
    {
        WriteBytes(Base() + "cnv", CrLfText(cnv));
        ASSERT_TRUE(processing::SplitSubPrograms(Base() + "cnv", SubDir()).ok());
    }

    GatherState GatherAt(int16_t mainLine, int16_t subLine = 0, const std::string& text = "")
    {
        GatherState state;
        processing::GatherProgramState("DIR", "PROG", Base(), text, mainLine, subLine, state);
        return state;
    }

    std::vector<std::string> Report() const { return SplitLines(ReadBytes(ReportPath())); }

    // The messages of Gather.txt: (class line, message, line) after the three head lines.
    std::vector<std::string> ReportMessages() const
    {
        std::vector<std::string> messages;
        const auto report = Report();
        for (size_t i = 3; i + 3 < report.size() && report[i].empty(); i += 4)
            messages.push_back(report[i + 1].substr(7, 4) + " " + report[i + 2] + " | " + report[i + 3]);
        return messages;
    }
};

// ---- golden programs ------------------------------------------------------------------------

std::vector<std::string> GatherCases()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(CORDALIS_TEST_DIR) / "golden")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("gather_", 0) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// "TIME      :  dd/mm/yy hh:mm".
bool IsTimeLine(const std::string& line)
{
    const std::string head = "TIME      :  ";
    const std::string pattern = "00/00/00 00:00";
    if (line.size() != head.size() + pattern.size() || line.compare(0, head.size(), head) != 0)
        return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = line[head.size() + i];
        if (pattern[i] == '0' ? !std::isdigit(static_cast<unsigned char>(c)) : c != pattern[i])
            return false;
    }
    return true;
}

struct Start {
    std::string Name;
    int16_t MainLine = 0;
    int16_t SubLine = 0;
    std::string Text;
};

std::vector<Start> ReadStarts(const fs::path& file)
{
    std::vector<Start> starts;
    for (const std::string& line : ReadLines(file)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::stringstream ss(line);
        Start s;
        ss >> s.Name >> s.MainLine >> s.SubLine;
        std::getline(ss, s.Text);
        s.Text = sys::Trim(s.Text);
        starts.push_back(s);
    }
    return starts;
}

class GoldenGather : public GatherTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(GoldenGather, GivesItsStatesAndReports)
{
    const fs::path dir = fs::path(CORDALIS_TEST_DIR) / "golden" / GetParam();
    ApplyMachineFile(dir / "machine.txt");
    WriteProgram(ReadLines(dir / "program.cnv"));
    if (fs::exists(dir / "program.M2"))
        WriteBytes(Base() + "M2", CrLfText(ReadLines(dir / "program.M2")));

    const std::vector<Start> starts = ReadStarts(dir / "starts.txt");
    ASSERT_FALSE(starts.empty());
    for (const Start& start : starts) {
        SCOPED_TRACE("start " + start.Name);
        GatherState state;
        processing::GatherProgramState("GOLDEN", GetParam(), Base(), start.Text, start.MainLine, start.SubLine,
                                       state);
        const std::vector<std::string> fields = processing::GatherStateFields(state);
        const fs::path expectedState = dir / (start.Name + ".state");
        ASSERT_TRUE(fs::exists(expectedState)) << "gathered:\n" << Joined(fields);
        EXPECT_EQ(Joined(fields), Joined(ReadLines(expectedState)));

        EXPECT_EQ(ReadBytes(MarkerPath()), "******\r\n");
        const std::string reportBytes = ReadBytes(ReportPath());
        const std::vector<std::string> report = SplitLines(reportBytes);
        EXPECT_EQ(reportBytes, CrLfText(report));
        const fs::path expectedReport = dir / (start.Name + ".gather");
        if (!fs::exists(expectedReport))
            continue;
        const std::vector<std::string> lines = ReadLines(expectedReport);
        ASSERT_EQ(report.size(), lines.size()) << reportBytes;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind("TIME", 0) == 0)
                EXPECT_TRUE(IsTimeLine(report[i])) << report[i];
            else
                EXPECT_EQ(report[i], lines[i]) << "Gather.txt line " << i + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Gather, GoldenGather, ::testing::ValuesIn(GatherCases()),
                         [](const auto& info) { return info.param; });

// ---- the state record -----------------------------------------------------------------------

TEST_F(GatherTest, ClearGivesTheLoadPointAndUnsetTechnologyAndCopyKeepsSpare)
{
    sys::MachineState().Settings.LoadPointX = 2950;
    sys::MachineState().Settings.LoadPointY = 1450;
    GatherState s;
    s.Gathered = 4;
    s.Imperial = true;
    s.G56OffsetY = 3;
    s.MirrorCode = 2;
    s.Spare = 7;
    s.Technology[1] = 50;
    s.Z = 90;
    processing::ClearGatherState(s);
    GatherState expected;
    expected.X = 2950;
    expected.Y = 1450;
    expected.Spare = 7;
    EXPECT_EQ(s, expected);
    EXPECT_EQ(s.Technology[25], -999.0f);

    GatherState source;
    source.Spare = 1;
    source.KerfSide = 2;
    source.Technology[10] = 3;
    GatherState destination;
    destination.Spare = 9;
    processing::CopyGatherState(source, destination);
    EXPECT_EQ(destination.KerfSide, 2);
    EXPECT_EQ(destination.Technology[10], 3.0f);
    EXPECT_EQ(destination.Spare, 9);
}

// ---- the pass -------------------------------------------------------------------------------

TEST_F(GatherTest, StartLineZeroTheLastLineAndBeyond)
{
    WriteProgram({"N1 G00 X10 Y20 ", "N2 G91 ", "N3 X5 "});
    const GatherState before = GatherAt(0, 0, "n7 x1");
    EXPECT_EQ(before.Gathered, -1);
    EXPECT_EQ(before.BlockNumber, 7);
    EXPECT_EQ(before.X, 0.0f);
    EXPECT_FALSE(before.Incremental);
    EXPECT_EQ(ReadBytes(MarkerPath()), "******\r\n");

    // The start line's own words are not replayed; the last line is replayed like any other.
    EXPECT_FALSE(GatherAt(2).Incremental);
    const GatherState last = GatherAt(3);
    EXPECT_TRUE(last.Incremental);
    EXPECT_EQ(last.X, 10.0f);
    const GatherState beyond = GatherAt(4);
    EXPECT_EQ(beyond.X, 15.0f);
    EXPECT_EQ(beyond.BlockNumber, -999);
}

TEST_F(GatherTest, EveryPassStartsAfresh)
{
    WriteProgram({"G00 X10 C30 ", "M13 P12=5 G56 X1 ", "M30 "});
    GatherAt(3);
    EXPECT_EQ(GatherAt(3).MirrorCode, 3);
    WriteProgram({"IF P12=5 GOTO 9 ", "G00 X10 ", "N9 M30 "});
    const GatherState s = GatherAt(3);
    EXPECT_EQ(s.MirrorCode, 0);
    EXPECT_EQ(s.X, 10.0f);  // P12 is empty again, so no jump over the move
    EXPECT_EQ(s.Z, 0.0f);
    EXPECT_EQ(s.G56OffsetX, 0.0f);
}

TEST_F(GatherTest, CallsOfMissingFilesAndBadFlowEndWithACriticalMessage)
{
    struct Case {
        std::vector<std::string> Program;
        std::string Message;
        float X;  // the position reached
    };
    const std::vector<Case> cases = {
        {{"G00 X5 ", "G98 S7 X8 ", "G00 X99 ", "M30 "}, "CRIT Sub-Program Not Found | G98S7X8", 8},
        {{"G00 X5 ", "Q7 ", "M30 "}, "CRIT Sub-Program Not Found | Q7", 5},
        {{"G00 X5 ", "GOTO 40 ", "G00 X99 ", "M30 "}, "CRIT GOTO Block Not Found | GOTO40", 5},
        {{"G00 X5 ", "GOTO ", "G00 X99 ", "M30 "}, "CRIT Invalid GOTO Block Number | GOTO", 5},
        {{"G00 X5 ", "IF P12=0 ", "G00 X6 ", "M30 "}, "CRIT IF Without GOTO or ABORT | IFP12=0", 6},
        {{"G00 X5 ", "IF P12 GOTO 1 ", "G00 X6 ", "M30 "}, "CRIT IF Without Comparison Operator | IFP12GOTO1", 6},
        {{"G00 X5 ", "G00 XP-5 ", "M30 "}, "CRIT Invalid Parameter Reference | G00XP-5", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        WriteProgram(c.Program);
        const GatherState s = GatherAt(100);
        EXPECT_EQ(s.Gathered, -1);
        EXPECT_EQ(s.X, c.X);
        const auto messages = ReportMessages();
        ASSERT_EQ(messages.size(), 1u) << ReadBytes(ReportPath());
        EXPECT_EQ(messages[0], c.Message);
        EXPECT_EQ(Report().back(), "******");
    }
}

TEST_F(GatherTest, AnEndlessLoopEndsWithTheStateReached)
{
    // Each round jumps over the lines between, and back to the top.
    std::vector<std::string> program = {"N1 G00 X7 GOTO 3 "};
    for (int k = 0; k < 1000; ++k)
        program.push_back("G00 X" + std::to_string(k) + " ");
    program.push_back("N3 GOTO 1 ");
    program.push_back("M30 ");
    WriteProgram(program);
    const GatherState s = GatherAt(2000);
    EXPECT_EQ(s.Gathered, -1);
    const auto messages = ReportMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].substr(0, 44), "CRIT Endless Loop (Limit 1000000 Lines Read)");
}

TEST_F(GatherTest, SectionCallsWithoutASectionFileAreReadAsTheInterpreterReadsThem)
{
    // Without base "M2", G68 is no call: the line's own words act.
    WriteProgram({"G68 S1 X10 ", "G00 Y5 ", "M30 "});
    const GatherState s = GatherAt(3);
    EXPECT_EQ(s.X, 10.0f);
    EXPECT_EQ(s.Y, 5.0f);
    EXPECT_TRUE(ReportMessages().empty());

    // With it, a section the file does not hold is reported and the caller goes on.
    WriteBytes(Base() + "M2", CrLfText({"N1000 X1 ", "RETURN "}));
    WriteProgram({"G68 S2 Q3 ", "G00 Y5 ", "M30 "});
    const GatherState t = GatherAt(3);
    EXPECT_EQ(t.Y, 5.0f);
    ASSERT_EQ(ReportMessages().size(), 1u);
    EXPECT_EQ(ReportMessages()[0], "CRIT Section Not Found In Section File | G68S2Q3");
}

TEST_F(GatherTest, TheMachinesRepositionAndClampsChangeNothing)
{
    // The interpreter shifts its X limits by the G95 and warns of the backoff and of the
    // clamps opening outside the limits; the gather pass keeps the machine's limits and says
    // nothing of them.
    WriteProgram({"G95 I1000 J6 ", "G00 X2500 ", "G00 X-5 M87 ", "M30 "});
    const GatherState s = GatherAt(4);
    EXPECT_EQ(s.X, -5.0f);
    EXPECT_EQ(ReportMessages(), (std::vector<std::string>{"WARN Out of limits in X | G00X-5M87"}));

    const PassOutcome out = RunProgram({"G95 I1000 J6 ", "G00 X2500 ", "G00 X-5 M87 ", "M30 "});
    const std::vector<Message> interpreted = {{false, "Reposition with Excessive Backoff distance (J)", "G95I1000J6"},
                                              {false, "Out of limits in X", "G00X2500"}};
    EXPECT_EQ(Messages(out), interpreted);
}

TEST_F(GatherTest, ALineInsideANestedSubProgramIsFoundByItsSubProgramNumber)
{
    // Line 2 of sub-program 2 and line 2 of sub-program 1 are both reached from main line 1.
    WriteProgram({"G98 S1 ", "M30 ", "S1 ", "G98 S2 X10 ", "G00 X20 ", "M02 ", "S2 ", "G00 Y7 ", "M02 "});
    GatherState s;
    processing::GatherProgramState("DIR", "PROG", Base(), "", 1, 2, 2, s);
    EXPECT_EQ(s.X, 10.0f);
    processing::GatherProgramState("DIR", "PROG", Base(), "", 1, 2, 1, s);
    EXPECT_EQ(s.X, 0.0f);
    processing::GatherProgramState("DIR", "PROG", Base(), "", 1, 3, 1, s);
    EXPECT_EQ(s.X, 10.0f);
    EXPECT_EQ(s.Y, 7.0f);
}

// ---- the property: the interpreter's state at every line that writes a block --------------

struct Program {
    std::string Name;
    std::vector<std::string> Cnv;
    fs::path Machine;
};

std::vector<Program> PropertyPrograms()
{
    std::vector<Program> programs;
    for (const auto& entry : fs::directory_iterator(fs::path(CORDALIS_TEST_DIR) / "golden")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("interpreter_", 0) == 0 && fs::exists(entry.path() / "program.cnv"))
            programs.push_back({name, ReadLines(entry.path() / "program.cnv"), entry.path() / "machine.txt"});
    }
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(CORDALIS_SOURCE_DIR) / "examples" / "programs")) {
        if (entry.path().extension() != ".prg")
            continue;
        std::vector<std::string> cnv;
        for (const std::string& line : ReadLines(entry.path())) {
            const std::string trimmed = sys::Trim(line);
            if (!trimmed.empty())
                cnv.push_back(processing::ConvertLine(trimmed, {}));
        }
        programs.push_back({"example_" + entry.path().stem().string(), cnv, {}});
    }
    std::sort(programs.begin(), programs.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
    return programs;
}

// Words of this pass that the interpreter does not know move the head or the cutting head
// its own way; a program that uses them is not compared.
bool UsesOwnWords(const std::vector<std::string>& cnv)
{
    for (const std::string& line : cnv) {
        const std::string code = sys::RemoveSpaces(sys::TextBeforeBang(line));
        for (const char* word : {"G28", "G37", "G68", "G69", "M03", "M04", "M05", "M06", "H", "V"}) {
            if (code.find(word) != std::string::npos)
                return true;
        }
    }
    return false;
}

bool Holds(const std::string& code, const char* text) { return code.find(text) != std::string::npos; }

void PrintTo(const Program& program, std::ostream* os) { *os << program.Name; }

class GatherProperty : public GatherTest, public ::testing::WithParamInterface<Program> {};

TEST_P(GatherProperty, GathersTheInterpretersStateAtEveryBlockLine)
{
    const Program& program = GetParam();
    ASSERT_FALSE(UsesOwnWords(program.Cnv)) << program.Name;
    if (!program.Machine.empty())
        ApplyMachineFile(program.Machine);
    const PassOutcome out = RunProgram(program.Cnv);
    ASSERT_EQ(out.Critical, 0) << out.LogBytes;

    std::map<std::tuple<int16_t, int16_t, int16_t>, bool> seen;
    int compared = 0;
    for (size_t n = 1; n < out.Records.size(); ++n) {
        const BlockRecord& b = out.Records[n];
        if (!seen.emplace(std::make_tuple(b.MainLine, b.SubNumber, b.SubLine), true).second)
            continue;
        GatherState s;
        processing::GatherProgramState("DIR", "PROG", Base(), "", b.MainLine, b.SubLine, b.SubNumber, s);
        SCOPED_TRACE("record " + std::to_string(n + 1) + " main " + std::to_string(b.MainLine) + " sub "
                     + std::to_string(b.SubNumber) + "/" + std::to_string(b.SubLine));
        ASSERT_EQ(s.Gathered, -1);
        for (const std::string& m : ReportMessages())
            EXPECT_EQ(m.substr(0, 4), "WARN") << ReadBytes(ReportPath());

        // The line's code as the interpreter read it: main-program lines only (sub-program
        // lines are checked by position alone).
        std::string code;
        if (b.SubNumber == 0 && b.MainLine >= 1 && static_cast<size_t>(b.MainLine) <= program.Cnv.size())
            code = sys::UpperCase(sys::RemoveSpaces(sys::TextBeforeBang(program.Cnv[b.MainLine - 1])));
        const bool path = b.Code == processing::BlockCode::Move || b.Code == processing::BlockCode::LineProfile
            || b.Code == processing::BlockCode::ArcProfile;
        if (path) {
            // The block starts where the head stood before its line.
            EXPECT_NEAR(b.Points[1].X, sys::Round(s.X, 4), 2e-3);
            EXPECT_NEAR(b.Points[1].Y, sys::Round(s.Y, 4), 2e-3);
            // The cutting head of a line applies from the next line on.
            EXPECT_EQ(b.ElementA.Code != 0, s.Profiler);
            const bool setsSide = Holds(code, "G40") || Holds(code, "G41") || Holds(code, "G42");
            if (b.SubNumber == 0 && !setsSide) {
                EXPECT_EQ(b.Side, s.KerfSide);
            }
        } else if (b.SubNumber == 0 && !Holds(code, "X") && !Holds(code, "Y") && !Holds(code, "M50")) {
            // A point block of a line without coordinates stands where the head stood.
            EXPECT_NEAR(b.Points[4].X, s.X, 2e-3);
            EXPECT_NEAR(b.Points[4].Y, s.Y, 2e-3);
        }
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(Gather, GatherProperty, ::testing::ValuesIn(PropertyPrograms()),
                         [](const auto& info) { return info.param.Name; });

} // namespace
} // namespace cordalis::test
