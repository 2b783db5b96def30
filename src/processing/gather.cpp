#include "processing/gather.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "platform/file_system.h"
#include "processing/interpreter_state.h"
#include "processing/library.h"
#include "processing/motion_blocks.h"
#include "processing/pass_log.h"
#include "processing/program_flow.h"
#include "processing/subprograms.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "system/utility.h"

namespace cordalis::processing {
namespace {

GatherModuleState g_gather;

constexpr double InchToMm = 25.4;
// Section n of the section file begins at block N(n x 1000), a 16-bit block number.
constexpr int16_t MaxSectionNumber = 32;
constexpr int16_t SectionBlockStep = 1000;

GatherContext& Ctx() { return g_gather.Context; }
GatherState& Working() { return g_gather.Working; }

bool HoldsAny(std::string_view code, std::initializer_list<std::string_view> texts)
{
    for (std::string_view t : texts) {
        if (Holds(code, t))
            return true;
    }
    return false;
}

// ---- words of the line (marker flavour, this pass's parameter table) ----

void ReportWordError(std::string_view code, WordError error)
{
    auto& c = Ctx();
    if (c.LineWordError)
        return;
    c.LineWordError = true;
    LogGatherError(code, WordErrorMessage(error), true);
}

WordValue GatherWord(std::string_view code, std::string_view address)
{
    return PassWord(code, address, Ctx().Parameters, ReportWordError);
}

double GatherWordOr(std::string_view code, std::string_view address, double fallback)
{
    return PassWordOr(code, address, Ctx().Parameters, ReportWordError, fallback);
}

WordInteger GatherInteger(std::string_view code, std::string_view address)
{
    return PassInteger(code, address, ReportWordError);
}

double Scaled(double value) { return Working().Imperial ? value * InchToMm : value; }

double Sign(bool mirrored) { return mirrored ? -1.0 : 1.0; }

// A critical message that makes going on meaningless: the pass ends with the state reached.
void EndWithError(std::string_view code, std::string_view message)
{
    LogGatherError(code, message, true);
    Ctx().Finished = true;
}

// ---- travel limits ----

void WarnLimitsOncePerLine(double x, double y, std::string_view code)
{
    auto& c = Ctx();
    const auto& lim = c.WorkingLimits;
    if ((x < lim.XMin || x > lim.XMax) && !c.LimitWarnedX) {
        LogGatherError(code, reverse_message::OutOfLimitsX, false);
        c.LimitWarnedX = true;
    }
    if ((y < lim.YMin || y > lim.YMax) && !c.LimitWarnedY) {
        LogGatherError(code, reverse_message::OutOfLimitsY, false);
        c.LimitWarnedY = true;
    }
}

void WarnLimitsEveryTime(double x, double y, std::string_view code)
{
    const auto& lim = Ctx().WorkingLimits;
    if (x < lim.XMin || x > lim.XMax)
        LogGatherError(code, reverse_message::OutOfLimitsX, false);
    if (y < lim.YMin || y > lim.YMax)
        LogGatherError(code, reverse_message::OutOfLimitsY, false);
}

// ---- levels ----

bool InOwnCoordinates() { return Ctx().Current().Kind == GatherLevelKind::SubProgramFile; }

// After the head moved other than by the level's own coordinates (a sub-program it called
// has returned, a load position), a sub-program level takes the position as its own.
void SyncLevelPosition()
{
    auto& c = Ctx();
    if (!InOwnCoordinates())
        return;
    GatherLevel& level = c.Current();
    double lx = static_cast<double>(c.CurrentPosition.X) - level.CallPosition.X;
    double ly = static_cast<double>(c.CurrentPosition.Y) - level.CallPosition.Y;
    if (level.Rotation != 0)
        sys::RotatePoint(0, 0, lx, ly, -level.Rotation);
    level.LocalPosition = {static_cast<float>(lx), static_cast<float>(ly)};
}

bool OpenLevelFile(GatherLevel& level, const std::string& path)
{
    level.Reader.reset();
    level.LineCounter = 0;
    sys::RecordLastFile(path);
    auto reader = platform::TextReader::Open(path);
    if (!reader)
        return false;
    level.Reader = std::move(*reader);
    return true;
}

bool RewindLevel()
{
    auto& c = Ctx();
    GatherLevel& level = c.Current();
    return OpenLevelFile(level, c.Level == 0 ? c.ProgramTextPath : level.SubProgramFile);
}

// A section is found by its first block number, N(n x 1000).
void SeekSection(const GatherLevel& level)
{
    auto& c = Ctx();
    c.Skipping = true;
    c.GotoTarget = static_cast<int16_t>(level.SubProgramNumber * SectionBlockStep);
    c.SearchIsGoto = false;
}

// Back to the calling level, which goes on after its call line. No search runs on from the
// level left: its block number would be searched in the caller's file.
void LeaveLevel()
{
    auto& c = Ctx();
    c.Current().Reader.reset();
    c.Skipping = false;
    --c.Level;
    SyncLevelPosition();
}

// The end of one repetition of the current level (above 0): its file is read again while
// repetitions are left, else the calling level goes on.
void EndLevelRepetition()
{
    auto& c = Ctx();
    GatherLevel& level = c.Current();
    level.Reader.reset();
    level.LineCounter = 0;
    --level.RepeatCount;
    if (level.Kind == GatherLevelKind::SubProgramFile) {
        c.GotoTarget = 0;
        c.Skipping = false;
        if (level.RepeatCount > 0) {
            if (!RewindLevel())
                EndWithError(c.Code, reverse_message::SubProgramNotFound);
            return;
        }
        LeaveLevel();
        return;
    }
    if (level.RepeatCount > 0) {
        if (!RewindLevel()) {
            EndWithError(c.Code, reverse_message::SubProgramNotFound);
            return;
        }
        SeekSection(level);
    } else {
        LeaveLevel();
    }
    c.Parameters.Set(0, c.Current().RepeatCount);
}

// ABORT: the program ends at the main level; a sub-program returns to its caller (a section
// with all its repetitions).
void AbortLevel()
{
    auto& c = Ctx();
    if (c.Level == 0) {
        c.Finished = true;
        return;
    }
    GatherLevel& level = c.Current();
    if (level.Kind == GatherLevelKind::SubProgramFile) {
        EndLevelRepetition();
        return;
    }
    level.RepeatCount = 0;
    LeaveLevel();
    c.Parameters.Set(0, c.Current().RepeatCount);
}

// G98 S n [A a] and Q n: the interpreter's calls into the slot's .sub files.
void EnterSubProgramFile(std::string_view code, std::string_view numberAddress, bool withRotation)
{
    auto& c = Ctx();
    GatherTargetPosition(code);
    if (c.Finished)
        return;
    if (c.Level >= MaxGatherLevel) {
        EndWithError(code, reverse_message::SubProgramNesting);
        return;
    }
    const WordInteger number = ReadWordInteger(code, numberAddress, WordFlavour::Marker);
    if (number.HasError() || number.WordAbsent) {
        EndWithError(code, reverse_message::SubProgramNumber);
        return;
    }
    const std::string path = SubProgramFilePath(c.SubProgramDirectory, number.Value);
    if (!platform::FileExists(path)) {
        EndWithError(code, reverse_message::SubProgramNotFound);
        return;
    }
    const float rotation = withRotation ? static_cast<float>(GatherWordOr(code, "A", 0)) : 0.0f;
    ++c.Level;
    GatherLevel& level = c.Current();
    level = GatherLevel{};
    level.Kind = GatherLevelKind::SubProgramFile;
    level.SubProgramNumber = number.Value;
    level.SubProgramFile = path;
    level.RepeatCount = 1;
    level.Rotation = rotation;
    level.CallPosition = {c.CurrentPosition.X, c.CurrentPosition.Y};
    if (!OpenLevelFile(level, path)) {
        EndWithError(code, reverse_message::SubProgramNotFound);
        return;
    }
    c.GotoTarget = 0;
    c.Skipping = false;
}

// ---- the motion mode, as the interpreter keeps it ----

// A line that only commands a function (G92, G56, G53, G95, M50, M55, M87, M99, a technology
// line) continues no modal motion.
bool ContinuesModalMotion(std::string_view code)
{
    return !HoldsAny(code, {"G92", "G56", "G53", "G95", "M50", "M55", "M87", "M99", "G30", "G31", "G32"});
}

// Whether the interpreter reads the line as an arc: G02 or G03 written, or the arc mode in
// force and no other motion code on the line. A call line is never an arc.
bool ReadsAsArc(std::string_view code)
{
    if (HoldsAny(code, {"G02", "G03"}))
        return true;
    if (HoldsAny(code, {"G98", "Q"}))
        return false;
    const int16_t mode = Ctx().MotionMode;
    return (mode == MotionArcCw || mode == MotionArcCcw) && ContinuesModalMotion(code)
        && !HoldsAny(code, {"G00", "G01"});
}

// ---- one line ----

std::string PrepareLine(const std::string& line)
{
    return sys::UpperCase(sys::RemoveSpaces(sys::TextBeforeBang(sys::Trim(line))));
}

void ReplayModalWords(std::string_view code)
{
    auto& c = Ctx();
    auto& w = Working();
    if (Holds(code, "P"))
        GatherParameters(code);
    if (Holds(code, "G90"))
        w.Incremental = false;
    if (Holds(code, "G91"))
        w.Incremental = true;
    if (Holds(code, "G70"))
        w.Imperial = true;
    if (Holds(code, "G71"))
        w.Imperial = false;
    GatherTargetPosition(code);

    if (Holds(code, "G56"))
        GatherLocalOffset(code);
    if (Holds(code, "G53"))
        GatherCancelOffsets(code);
    if (Holds(code, "G92"))
        GatherSetPosition(code);
    if (Holds(code, "G40"))
        w.KerfSide = 0;
    if (Holds(code, "G41"))
        w.KerfSide = 1;
    if (Holds(code, "G42"))
        w.KerfSide = 2;
    GatherTechnologyValues(code);

    // The arcs are checked where the interpreter writes them, written or modal; the motion
    // mode follows the interpreter's line by line.
    const bool modal = ContinuesModalMotion(code);
    if (Holds(code, "G00"))
        c.MotionMode = MotionNone;
    if (Holds(code, "G01") || (modal && c.MotionMode == MotionLinear))
        c.MotionMode = MotionLinear;
    if (Holds(code, "G02") || (modal && c.MotionMode == MotionArcCw)) {
        GatherArcCw(code);
        c.MotionMode = MotionArcCw;
    }
    if (Holds(code, "G03") || (modal && c.MotionMode == MotionArcCcw)) {
        GatherArcCcw(code);
        c.MotionMode = MotionArcCcw;
    }
    if (HoldsAny(code, {"G95", "M50", "M55", "M87", "M99", "M01", "M00"}))
        c.MotionMode = MotionNone;

    if (Holds(code, "G31") && Holds(code, "T2="))
        w.Profiler = GatherInteger(code, "T2=").Value >= 3;
    if (HoldsAny(code, {"M04", "M03"}))
        w.Profiler = true;
    if (HoldsAny(code, {"M06", "M05"}))
        w.Profiler = false;

    if (Holds(code, "M10"))
        c.MirrorX = c.MirrorY = false;
    if (Holds(code, "M11"))
        c.MirrorX = true;
    if (Holds(code, "M12"))
        c.MirrorY = true;
    if (Holds(code, "M13"))
        c.MirrorX = c.MirrorY = true;

    if (Holds(code, "M50")) {
        const auto& machine = sys::MachineState().Settings;
        c.CurrentPosition.X = machine.LoadPointX;
        const WordValue y = GatherWord(code, "Y");
        c.CurrentPosition.Y = y.WordAbsent ? machine.LoadPointY : static_cast<float>(Scaled(y.Value));
        SyncLevelPosition();
        WarnLimitsEveryTime(c.CurrentPosition.X, c.CurrentPosition.Y, code);
    }
}

// Calls, jumps and ends first (a line on which one of them acts does nothing else), then the
// modal words.
void ReplayLine(std::string_view code)
{
    auto& c = Ctx();
    if (HoldsAny(code, {"G68", "G69"}) && platform::FileExists(c.SectionFilePath)) {
        GatherCallM2(code);
        return;
    }
    bool called = false;
    if (Holds(code, "G98")) {
        GatherCallG98(code);
        c.MotionMode = MotionNone;
        called = true;
    }
    if (Holds(code, "Q") && !c.Finished) {
        GatherCallQ(code);
        called = true;
    }
    if (called || c.Finished)
        return;

    const bool inSection = c.Current().Kind == GatherLevelKind::Section;
    if (Holds(code, "IF"))
        GatherIf(code);
    else if (Holds(code, "GOTO"))
        GatherGoto(code);
    else if (!inSection && HoldsAny(code, {"ABORT", "M30"}))
        AbortLevel();
    else
        ReplayModalWords(code);
}

enum class Turn {
    Line,        // a line to replay was read
    LevelEnded,  // the reading ended a repetition of a sub-program
    Ended,       // the pass has reached its end
};

// Reads the next line of the current level into the context's code.
Turn ReadNextLine()
{
    auto& c = Ctx();
    GatherLevel& level = c.Current();
    std::optional<std::string> line;
    if (level.Reader) {
        auto read = level.Reader->ReadLine();
        if (read)
            line = std::move(*read);
    }
    if (!line) {
        if (c.Skipping && c.SearchIsGoto) {
            LogGatherError(c.SearchCode, reverse_message::GotoNotFound, true);
            if (level.Kind != GatherLevelKind::Section) {
                c.Finished = true;
                return Turn::Ended;
            }
        } else if (c.Skipping && level.Kind == GatherLevelKind::Section) {
            // The section searched for is not in the file: no repetition can find it.
            LogGatherError(c.SearchCode, gather_message::SectionNotFound, true);
            level.RepeatCount = 1;
        }
        if (c.Level == 0) {
            c.Finished = true;
            return Turn::Ended;
        }
        EndLevelRepetition();
        return c.Finished ? Turn::Ended : Turn::LevelEnded;
    }
    c.Code = PrepareLine(*line);
    if (++c.LinesRead > MaxLinesRead) {
        EndWithError(c.Code, reverse_message::EndlessLoop);
        return Turn::Ended;
    }
    // A sub-program ends at its end line; while a block is searched, its lines are only
    // passed over (the search for section 2 passes the RETURN of section 1).
    if (c.Level > 0 && !c.Skipping) {
        const std::string upper = sys::UpperCase(*line);
        const bool ends = level.Kind == GatherLevelKind::SubProgramFile ? Holds(upper, "M02")
                                                                         : Holds(upper, "RETURN");
        if (ends) {
            EndLevelRepetition();
            return c.Finished ? Turn::Ended : Turn::LevelEnded;
        }
    }
    if (level.LineCounter >= MaxCount16) {
        EndWithError(c.Code, reverse_message::TooManyLines);
        return Turn::Ended;
    }
    ++level.LineCounter;
    return Turn::Line;
}

void RunLines(int16_t mainLine, int16_t subLine, int16_t subNumber)
{
    auto& c = Ctx();
    while (!c.Finished) {
        c.LimitWarnedX = false;
        c.LimitWarnedY = false;
        c.LineWordError = false;
        if (ReadNextLine() != Turn::Line)
            continue;
        if (c.Skipping) {
            if (LeadingBlockNumber(c.Code) != c.GotoTarget)
                continue;
            c.Skipping = false;
        }
        if (IsStartBlock(mainLine, subLine, subNumber))
            return;
        ReplayLine(c.Code);
    }
}

// The slot whose sub-program files the pass reads: the digit before base's final ".".
std::string SubProgramDirectoryOf(const std::string& base)
{
    const auto& paths = sys::Paths();
    const bool slotTwo = base.size() >= 2 && base.back() == '.' && base[base.size() - 2] == '2';
    return paths.SubProgramPaths[slotTwo ? 2 : 1];
}

void StartPass(const std::string& directory, const std::string& program, const std::string& base)
{
    g_gather.Context = GatherContext{};
    auto& c = Ctx();
    const auto& paths = sys::Paths();
    const auto& machine = sys::MachineState().Settings;

    auto report = platform::TextWriter::Open(paths.ServicePath + "Gather.txt", platform::WriteMode::Create);
    if (report) {
        c.Report = std::move(*report);
        for (const std::string& line : PassLogHeader(program, directory))
            (void)c.Report->WriteLine(line);
    }
    c.MarkerPath = paths.RootPath + "Gather.rep";
    (void)platform::WriteFileBytes(c.MarkerPath, "");

    ClearGatherState(Working());
    const std::string trimmed = sys::Trim(base);
    c.ProgramTextPath = trimmed + "cnv";
    c.SectionFilePath = trimmed + "M2";
    c.SubProgramDirectory = SubProgramDirectoryOf(trimmed);

    c.WorkingLimits = {machine.LimitXMin, machine.LimitXMax, machine.LimitYMin, machine.LimitYMax};
    c.CurrentPosition = {machine.LoadPointX, machine.LoadPointY, 0};
    c.PreviousPosition = c.CurrentPosition;
}

std::string ReportFlag(bool on, const char* yes, const char* no) { return on ? yes : no; }

std::vector<std::string> StateReport(const GatherState& s)
{
    using platform::PrintLine;
    return {"******",
            "",
            "Gathered     : True",
            PrintLine().Text("Block No.    : ").Integer(s.BlockNumber).str(),
            std::string("Measurement  : ") + ReportFlag(s.Imperial, "Imperial", "Metric"),
            std::string("Coordinates  : ") + ReportFlag(s.Incremental, "Incremental", "Absolute"),
            PrintLine().Text("G92 Offset X : ").Single(s.G92OffsetX).str(),
            PrintLine().Text("G92 Offset Y : ").Single(s.G92OffsetY).str(),
            PrintLine().Text("G56 Offset X : ").Single(s.G56OffsetX).str(),
            PrintLine().Text("G56 Offset Y : ").Single(s.G56OffsetY).str(),
            PrintLine().Text("Mirror Code  : ").Integer(s.MirrorCode).str(),
            std::string("Profiler     : ") + ReportFlag(s.Profiler, "On", "Off"),
            PrintLine().Text("X Position   : ").Single(s.X).str(),
            PrintLine().Text("Y Position   : ").Single(s.Y).str(),
            PrintLine().Text("Z Position   : ").Single(s.Z).str(),
            "",
            "******"};
}

// The offsets (i, j) of an arc's centre from its start, as the interpreter takes them: turned
// with the coordinates of a turned sub-program, mirrored at the other levels.
void ArcCentreOffsets(double& i, double& j, bool clockwise)
{
    const auto& c = Ctx();
    const GatherLevel& level = c.Levels[static_cast<size_t>(c.Level)];
    if (level.Kind == GatherLevelKind::SubProgramFile) {
        if (level.Rotation == 0 || (i == 0 && j == 0))
            return;
        double length = 0;
        double angle = 0;
        sys::XYToPolar(i, j, length, angle);
        sys::PolarToXY(length, sys::NormaliseAngle(angle + level.Rotation), i, j);
        if (!clockwise) {
            i = sys::Round(i, 4);
            j = sys::Round(j, 4);
        }
        return;
    }
    if (c.MirrorX)
        i = -i;
    if (c.MirrorY)
        j = -j;
}

// The start and every further whole degree of a valid arc against the travel limits (its end
// was tested as the target position).
void WalkArcLimits(const ArcShape& arc, std::string_view code)
{
    const auto steps = sys::ToInt32(sys::Round(static_cast<float>(arc.Sweep), 0));
    if (!steps || *steps == 0)
        return;
    const int sign = *steps > 0 ? 1 : -1;
    const float radius = static_cast<float>(arc.Radius);
    double angle = static_cast<float>(arc.StartAngle);
    for (int32_t k = 0; k < std::abs(*steps); ++k) {
        double dx = 0;
        double dy = 0;
        sys::PolarToXY(radius, angle, dx, dy);
        WarnLimitsOncePerLine(arc.Centre.X + dx, arc.Centre.Y + dy, code);
        angle += sign;
    }
}

void CheckArc(std::string_view code, bool clockwise)
{
    if (HoldsAny(code, {"G00", "G01", clockwise ? "G03" : "G02"}))
        return;
    if (!HoldsAny(code, {"X", "Y", "I", "J"}))
        return;
    const auto& c = Ctx();
    const double r = Scaled(GatherWordOr(code, "R", 0));
    double i = Scaled(GatherWordOr(code, "I", 0));
    double j = Scaled(GatherWordOr(code, "J", 0));
    ArcCentreOffsets(i, j, clockwise);
    const bool oneMirrored = !InOwnCoordinates() && c.MirrorX != c.MirrorY;
    const int direction = ArcDirection(clockwise, sys::MachineState().Settings.YAxisUp, oneMirrored);
    const ArcSolution arc = SolveArc({c.PreviousPosition.X, c.PreviousPosition.Y},
                                     {c.CurrentPosition.X, c.CurrentPosition.Y}, i, j, r, direction);
    if (arc.Fault != ArcFault::None) {
        LogGatherError(code, arc.Fault == ArcFault::InvalidIJ ? reverse_message::InvalidArcIJ
                                                              : reverse_message::InvalidArcR,
                       true);
        return;
    }
    WalkArcLimits(arc.Shape, code);
}

std::string FieldNumber(float value) { return sys::FormatNumber(value, -1); }
std::string FieldFlag(bool value) { return value ? "-1" : "0"; }

} // namespace

// ---- the state ------------------------------------------------------------------------------

OneBased<float, TechnologyCount> GatherState::UnsetTechnology()
{
    OneBased<float, TechnologyCount> values;
    for (float& v : values)
        v = UnsetValue;
    return values;
}

void ClearGatherState(GatherState& state)
{
    const auto& machine = sys::MachineState().Settings;
    state.Gathered = 0;
    state.BlockNumber = 0;
    state.Imperial = false;
    state.Incremental = false;
    state.G92OffsetX = 0;
    state.G92OffsetY = 0;
    state.G56OffsetX = 0;
    state.G56OffsetY = 0;
    state.MirrorCode = 0;
    state.Profiler = false;
    state.KerfSide = 0;
    state.Technology = GatherState::UnsetTechnology();
    state.X = machine.LoadPointX;
    state.Y = machine.LoadPointY;
    state.Z = 0;
}

void CopyGatherState(const GatherState& source, GatherState& destination)
{
    const int16_t spare = destination.Spare;
    destination = source;
    destination.Spare = spare;
}

GatherState& RestartState() { return g_gather.Restart; }
GatherState& RestartNextState() { return g_gather.RestartNext; }

std::vector<std::string> GatherStateFields(const GatherState& s)
{
    std::vector<std::string> lines = {
        "Gathered " + sys::IntToText(s.Gathered),
        "BlockNumber " + sys::IntToText(s.BlockNumber),
        "Imperial " + FieldFlag(s.Imperial),
        "Incremental " + FieldFlag(s.Incremental),
        "G92OffsetX " + FieldNumber(s.G92OffsetX),
        "G92OffsetY " + FieldNumber(s.G92OffsetY),
        "G56OffsetX " + FieldNumber(s.G56OffsetX),
        "G56OffsetY " + FieldNumber(s.G56OffsetY),
        "MirrorCode " + sys::IntToText(s.MirrorCode),
        "Spare " + sys::IntToText(s.Spare),
        "Profiler " + FieldFlag(s.Profiler),
        "KerfSide " + sys::IntToText(s.KerfSide),
    };
    for (size_t k = 1; k <= static_cast<size_t>(TechnologyCount); ++k)
        lines.push_back("Technology(" + std::to_string(k) + ") " + FieldNumber(s.Technology[k]));
    lines.push_back("X " + FieldNumber(s.X));
    lines.push_back("Y " + FieldNumber(s.Y));
    lines.push_back("Z " + FieldNumber(s.Z));
    return lines;
}

GatherModuleState& GatherModule() { return g_gather; }

void ResetGather() { g_gather = GatherModuleState{}; }

// ---- the pass -------------------------------------------------------------------------------

void GatherProgramState(const std::string& directory, const std::string& program, const std::string& base,
                        const std::string& text, int16_t mainLine, int16_t subLine, GatherState& state)
{
    GatherProgramState(directory, program, base, text, mainLine, subLine, 0, state);
}

void GatherProgramState(const std::string& directory, const std::string& program, const std::string& base,
                        const std::string& text, int16_t mainLine, int16_t subLine, int16_t subNumber,
                        GatherState& state)
{
    ClearGatherState(state);
    StartPass(directory, program, base);
    auto& c = Ctx();
    sys::RecordLastFile(c.ProgramTextPath);
    auto reader = platform::TextReader::Open(c.ProgramTextPath);
    if (!reader) {
        LogGatherError("", reverse_message::ProgramNotFound, true);
    } else if (!IsStartBlock(mainLine, subLine, subNumber)) {
        c.Levels[0].Reader = std::move(*reader);
        RunLines(mainLine, subLine, subNumber);
    }
    FinishGather(text, state);
}

bool IsStartBlock(int16_t mainLine, int16_t subLine, int16_t subNumber)
{
    const auto& c = Ctx();
    const int16_t main = c.Levels[0].LineCounter;
    if (c.Level == 0)
        return main == mainLine && subLine == 0;
    const GatherLevel& level = c.Levels[static_cast<size_t>(c.Level)];
    return main == mainLine && level.LineCounter == subLine
        && (subNumber == 0 || level.SubProgramNumber == subNumber);
}

void LogGatherError(std::string_view text, std::string_view message, bool critical)
{
    auto& c = Ctx();
    if (!c.Report || c.MessageCount >= MaxCount16)
        return;
    ++c.MessageCount;
    auto write = [&](bool isCritical, std::string_view what) {
        (void)c.Report->WriteLine("");
        (void)c.Report->WriteLine(isCritical ? "****** CRITICAL ERROR ******" : "****** WARNING ERROR ******");
        (void)c.Report->WriteLine(sys::Trim(what));
        (void)c.Report->WriteLine(sys::Trim(text));
    };
    write(critical, message);
    // A report of a pass gone wrong stays readable: the last message it can hold says so.
    if (c.MessageCount == MaxCount16 - 1) {
        write(true, gather_message::TooManyMessages);
        c.MessageCount = MaxCount16;
    }
}

void FinishGather(const std::string& text, GatherState& state)
{
    auto& c = Ctx();
    auto& w = Working();
    w.Gathered = GatheredByPass;
    // The number is read from the code part: an "N" in the line's comment numbers no block.
    const WordInteger number = ReadWordInteger(sys::UpperCase(sys::TextBeforeBang(text)), "N", WordFlavour::Marker);
    w.BlockNumber = (number.HasError() || number.WordAbsent) ? AbsentInteger : number.Value;
    w.MirrorCode = c.MirrorX ? (c.MirrorY ? 3 : 1) : (c.MirrorY ? 2 : 0);
    w.Spare = 0;
    w.X = c.CurrentPosition.X;
    w.Y = c.CurrentPosition.Y;
    w.Z = c.CurrentPosition.Z;

    for (GatherLevel& level : c.Levels)
        level.Reader.reset();
    (void)platform::AppendTextLines(c.MarkerPath, {"******"});
    if (c.Report) {
        for (const std::string& line : StateReport(w))
            (void)c.Report->WriteLine(line);
        (void)c.Report->Close();
        c.Report.reset();
    }
    c.Finished = true;
    CopyGatherState(w, state);
}

// ---- line handlers --------------------------------------------------------------------------

void GatherParameters(std::string_view code)
{
    const WordError error = AssignParameters(code, Ctx().Parameters);
    if (error != WordError::None)
        ReportWordError(code, error);
}

void GatherTargetPosition(std::string_view code)
{
    if (HoldsAny(code, {"G56", "G92", "G04"}))
        return;
    auto& c = Ctx();
    const auto& w = Working();
    c.PreviousPosition = c.CurrentPosition;

    const WordValue xw = GatherWord(code, "X");
    const WordValue yw = GatherWord(code, "Y");
    const WordValue cw = GatherWord(code, "C");
    const double h = Scaled(GatherWordOr(code, "H", 0));
    const double v = Scaled(GatherWordOr(code, "V", 0));
    double r = 0;
    double a = 0;
    if (!HoldsAny(code, {"G28", "G37"}) && !ReadsAsArc(code)) {
        r = Scaled(GatherWordOr(code, "R", 0));
        a = GatherWordOr(code, "A", 0);
    }
    if (xw.WordAbsent && yw.WordAbsent && cw.WordAbsent && h == 0 && v == 0 && r == 0 && a == 0)
        return;
    const double x = Scaled(xw.Value);
    const double y = Scaled(yw.Value);
    // H and V, and R at angle A, move on from the position reached.
    double dx = 0;
    double dy = 0;
    if (r != 0)
        sys::PolarToXY(r, a, dx, dy);
    const double moveX = h + dx;
    const double moveY = v + dy;

    auto& cur = c.CurrentPosition;
    if (InOwnCoordinates()) {
        // A sub-program's own coordinates: from its call point, turned by its A, unmirrored.
        GatherLevel& level = c.Current();
        auto& local = level.LocalPosition;
        if (!xw.WordAbsent)
            local.X = static_cast<float>(w.Incremental ? local.X + x : x);
        if (!yw.WordAbsent)
            local.Y = static_cast<float>(w.Incremental ? local.Y + y : y);
        if (moveX != 0)
            local.X = static_cast<float>(local.X + moveX);
        if (moveY != 0)
            local.Y = static_cast<float>(local.Y + moveY);
        double lx = local.X;
        double ly = local.Y;
        if (level.Rotation != 0)
            sys::RotatePoint(0, 0, lx, ly, level.Rotation);
        cur.X = static_cast<float>(level.CallPosition.X + lx);
        cur.Y = static_cast<float>(level.CallPosition.Y + ly);
        if (!cw.WordAbsent)
            cur.Z = static_cast<float>(w.Incremental ? cur.Z + cw.Value : cw.Value);
    } else {
        const double sx = Sign(c.MirrorX);
        const double sy = Sign(c.MirrorY);
        if (!xw.WordAbsent)
            cur.X = static_cast<float>((w.Incremental ? cur.X : c.ProgramOffset.X) + sx * x);
        if (!yw.WordAbsent)
            cur.Y = static_cast<float>((w.Incremental ? cur.Y : c.ProgramOffset.Y) + sy * y);
        if (!cw.WordAbsent) {
            const double angle = (c.MirrorX || c.MirrorY) ? MirrorAngle(cw.Value) : cw.Value;
            cur.Z = static_cast<float>(w.Incremental ? cur.Z + angle : angle);
        }
        if (moveX != 0)
            cur.X = static_cast<float>(cur.X + sx * moveX);
        if (moveY != 0)
            cur.Y = static_cast<float>(cur.Y + sy * moveY);
    }
    cur.Z = static_cast<float>(sys::NormaliseAngle(cur.Z));
    if (!HoldsAny(code, {"G37", "G28"}))
        WarnLimitsOncePerLine(cur.X, cur.Y, code);
}

double MirrorAngle(double c)
{
    const auto& ctx = Ctx();
    double a = sys::NormaliseAngle(c);
    if (ctx.MirrorX)
        a = 180 - a;
    if (ctx.MirrorY)
        a = 0 - a;
    return sys::NormaliseAngle(a);
}

void GatherLocalOffset(std::string_view code)
{
    auto& c = Ctx();
    auto& w = Working();
    const double x = Sign(c.MirrorX) * Scaled(GatherWordOr(code, "X", 0));
    const double y = Sign(c.MirrorY) * Scaled(GatherWordOr(code, "Y", 0));
    c.ProgramOffset.X = static_cast<float>(c.ProgramOffset.X + x);
    c.ProgramOffset.Y = static_cast<float>(c.ProgramOffset.Y + y);
    w.G56OffsetX = static_cast<float>(w.G56OffsetX + x);
    w.G56OffsetY = static_cast<float>(w.G56OffsetY + y);
}

void GatherCancelOffsets(std::string_view /*code*/)
{
    auto& w = Working();
    Ctx().ProgramOffset = {0, 0};
    w.G56OffsetX = 0;
    w.G56OffsetY = 0;
}

void GatherSetPosition(std::string_view code)
{
    auto& c = Ctx();
    auto& w = Working();
    const WordValue xw = GatherWord(code, "X");
    const WordValue yw = GatherWord(code, "Y");
    if (!xw.WordAbsent) {
        const double x = Sign(c.MirrorX) * Scaled(xw.Value);
        c.ProgramOffset.X = static_cast<float>(c.CurrentPosition.X - x);
        w.G92OffsetX = static_cast<float>(w.G92OffsetX + x);
    }
    if (!yw.WordAbsent) {
        const double y = Sign(c.MirrorY) * Scaled(yw.Value);
        c.ProgramOffset.Y = static_cast<float>(c.CurrentPosition.Y - y);
        w.G92OffsetY = static_cast<float>(w.G92OffsetY + y);
    }
}

void GatherTechnologyValues(std::string_view code)
{
    auto& w = Working();
    for (int16_t k = 1; k <= 10; ++k) {
        const WordValue v = GatherWord(code, "P" + sys::IntToText(static_cast<int16_t>(100 + k)) + "=");
        if (!v.WordAbsent)
            w.Technology[static_cast<size_t>(k)] = static_cast<float>(v.Value);
    }
}

void GatherArcCw(std::string_view code) { CheckArc(code, true); }
void GatherArcCcw(std::string_view code) { CheckArc(code, false); }

void GatherIf(std::string_view code)
{
    const IfResult r = EvaluateIfCondition(code, Ctx().Parameters);
    if (const std::string problem = IfLineProblem(r); !problem.empty()) {
        LogGatherError(code, problem, true);
        return;
    }
    if (r.Outcome == IfOutcome::Goto)
        GatherGoto(code);
    else if (r.Outcome == IfOutcome::Abort)
        AbortLevel();
}

void GatherGoto(std::string_view code)
{
    auto& c = Ctx();
    const WordInteger target = GotoTargetOf(code);
    if (target.HasError() || target.WordAbsent) {
        EndWithError(code, reverse_message::GotoNumber);
        return;
    }
    c.Skipping = true;
    c.GotoTarget = target.Value;
    c.SearchIsGoto = true;
    c.SearchCode = std::string(code);
    if (!RewindLevel())
        EndWithError(code, c.Level == 0 ? reverse_message::ProgramNotFound : reverse_message::SubProgramNotFound);
}

void GatherCallM2(std::string_view code)
{
    auto& c = Ctx();
    // The call line's own move, in the caller's coordinates.
    GatherTargetPosition(code);
    if (c.Level >= MaxGatherLevel) {
        EndWithError(code, reverse_message::SubProgramNesting);
        return;
    }
    const WordInteger number = GatherInteger(code, "S");
    if (number.HasError() || number.WordAbsent || number.Value < 0 || number.Value > MaxSectionNumber) {
        EndWithError(code, gather_message::SectionNumber);
        return;
    }
    // A repeat count that is missing, 0 or negative gives one repetition.
    const WordInteger q = GatherInteger(code, "Q");
    const int16_t repeats = (q.WordAbsent || q.Value <= 0) ? int16_t{1} : q.Value;

    ++c.Level;
    GatherLevel& level = c.Current();
    level = GatherLevel{};
    level.Kind = GatherLevelKind::Section;
    level.SubProgramNumber = number.Value;
    level.SubProgramFile = c.SectionFilePath;
    level.RepeatCount = repeats;
    if (!OpenLevelFile(level, level.SubProgramFile)) {
        EndWithError(code, reverse_message::SubProgramNotFound);
        return;
    }
    c.Parameters.Set(0, repeats);
    c.SearchCode = std::string(code);
    SeekSection(level);
}

void GatherCallG98(std::string_view code) { EnterSubProgramFile(code, "S", true); }

void GatherCallQ(std::string_view code) { EnterSubProgramFile(code, "Q", false); }

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{LibraryResets(), &ResetGather};

} // namespace cordalis::processing
