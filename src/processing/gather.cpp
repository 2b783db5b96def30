#include "processing/gather.h"

#include "platform/file_system.h"
#include "platform/text_file.h"
#include "processing/block_sink.h"
#include "processing/interpreter.h"
#include "processing/interpreter_state.h"
#include "processing/library.h"
#include "processing/pass_log.h"
#include "processing/subprograms.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "system/utility.h"

namespace cordalis::processing {
namespace {

struct GatherModuleState {
    GatherState Restart;      // RestartState()
    GatherState RestartNext;  // RestartNextState()
};

GatherModuleState g_gather;

// Whether the interpreter reads the line as an arc: G02 or G03 written, or the arc mode in
// force and no other motion code on the line. A call line is never an arc.
bool ReadsAsArc(const LineCode& code)
{
    if (HoldsAny(code, {"G02", "G03"}))
        return true;
    if (HoldsAny(code, {"G98", "Q"}))
        return false;
    const int16_t mode = Interpreter().MotionMode;
    return (mode == MotionArcCw || mode == MotionArcCcw) && ContinuesModalMotion(code)
        && !HoldsAny(code, {"G00", "G01"});
}

// The words of the gather pass that the interpreter does not read.
class GatherWords : public WalkExtension {
public:
    explicit GatherWords(std::string sectionFile) : sectionFile_(std::move(sectionFile)) {}

    // G68, G69: a section of base "M2". Without that file they are no calls, and the line's
    // other words act as the interpreter reads them.
    bool Call(const LineCode& code) override
    {
        if (!HoldsAny(code, {"G68", "G69"}) || !platform::FileExists(sectionFile_))
            return false;
        EnterSection(code, sectionFile_);
        return true;
    }

    // C turns the head (the angle, mirrored at the levels that mirror); H and V, and R at angle
    // A, move on from the position the coordinates reach. G28 and G37 are not tested against
    // the travel limits, and on their lines R and A are no move.
    ExtraTarget Target(const LineCode& code) override
    {
        const auto& st = Interpreter();
        const WordValue c = Word(code, "C");
        const double h = ScaledLength(WordOr(code, "H", 0));
        const double v = ScaledLength(WordOr(code, "V", 0));
        const bool noLimits = HoldsAny(code, {"G28", "G37"});
        double r = 0;
        double a = 0;
        if (!noLimits && !ReadsAsArc(code)) {
            r = ScaledLength(WordOr(code, "R", 0));
            a = WordOr(code, "A", 0);
        }
        ExtraTarget extra;
        extra.Moves = !c.WordAbsent || h != 0 || v != 0 || r != 0 || a != 0;
        extra.TestsLimits = !noLimits;
        double dx = 0;
        double dy = 0;
        if (r != 0)
            sys::PolarToXY(r, a, dx, dy);
        extra.X = h + dx;
        extra.Y = v + dy;
        if (!c.WordAbsent) {
            const bool mirrored = !st.Stack.Current().OwnCoordinates() && (st.MirrorX || st.MirrorY);
            const double angle = mirrored ? MirrorAngle(c.Value) : c.Value;
            Angle = static_cast<float>(st.Incremental ? Angle + angle : angle);
            Angle = static_cast<float>(sys::NormaliseAngle(Angle));
        }
        return extra;
    }

    // P101= to P110=, and the cutting head by M03 to M06 (after the interpreter's G31 T2=).
    void ModalWords(const LineCode& code) override
    {
        auto& st = Interpreter();
        for (int16_t k = 1; k <= 10; ++k) {
            const WordValue v = Word(code, "P" + sys::IntToText(static_cast<int16_t>(100 + k)) + "=");
            if (!v.WordAbsent)
                Technology[static_cast<size_t>(k)] = static_cast<float>(v.Value);
        }
        if (HoldsAny(code, {"M04", "M03"}))
            st.Profiler = true;
        if (HoldsAny(code, {"M06", "M05"}))
            st.Profiler = false;
    }

    bool ReplaysMachineFunctions() const override { return false; }

    float Angle = 0;  // the C axis, degrees
    OneBased<float, TechnologyCount> Technology = GatherState::UnsetTechnology();

private:
    // c normalised, mirrored as the head's mirror flags ask (180 - c under M11, -c under M12).
    static double MirrorAngle(double c)
    {
        const auto& st = Interpreter();
        double a = sys::NormaliseAngle(c);
        if (st.MirrorX)
            a = 180 - a;
        if (st.MirrorY)
            a = 0 - a;
        return sys::NormaliseAngle(a);
    }

    std::string sectionFile_;
};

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

std::string FieldNumber(float value) { return sys::FormatNumber(value, -1); }
std::string FieldFlag(bool value) { return value ? "-1" : "0"; }

// The state the walk reached, its report and the end of the pass's files.
void FinishGather(const std::string& text, const GatherWords& words, const std::string& markerPath,
                  GatherState& state)
{
    auto& st = Interpreter();
    GatherState w;
    ClearGatherState(w);
    w.Gathered = GatheredByPass;
    // The number is read from the code part: an "N" in the line's comment numbers no block.
    const WordInteger number = ReadWordInteger(sys::UpperCase(sys::TextBeforeBang(text)), "N", WordFlavour::Marker);
    w.BlockNumber = (number.HasError() || number.WordAbsent) ? AbsentInteger : number.Value;
    w.Imperial = st.Imperial;
    w.Incremental = st.Incremental;
    w.G92OffsetX = st.PositionOffsets.X;
    w.G92OffsetY = st.PositionOffsets.Y;
    w.G56OffsetX = st.LocalOffsets.X;
    w.G56OffsetY = st.LocalOffsets.Y;
    w.MirrorCode = st.MirrorX ? (st.MirrorY ? 3 : 1) : (st.MirrorY ? 2 : 0);
    w.Profiler = st.Profiler;
    w.KerfSide = st.KerfSide;
    w.Technology = words.Technology;
    w.X = st.CurrentPosition.X;
    w.Y = st.CurrentPosition.Y;
    w.Z = words.Angle;

    ReleaseFiles();
    st.Blocks = nullptr;
    st.Extension = nullptr;
    (void)platform::AppendTextLines(markerPath, {"******"});
    if (!st.LogPath.empty()) {
        const auto report = StateReport(w);
        st.LogHeld.insert(st.LogHeld.end(), report.begin(), report.end());
        FlushLog();
    }
    CopyGatherState(w, state);
}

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
    const std::string trimmed = sys::Trim(base);
    PrepareSlotWalk(trimmed);
    auto& st = Interpreter();
    const auto& paths = sys::Paths();

    const std::string report = paths.ServicePath + "Gather.txt";
    if (StartPassLog(report, program, directory))
        st.LogPath = report;
    const std::string marker = paths.RootPath + "Gather.rep";
    (void)platform::WriteFileBytes(marker, "");

    GatherWords words(trimmed + "M2");
    StopAtLineSink stop(mainLine, subLine, subNumber);
    st.Extension = &words;
    st.Blocks = &stop;
    WalkProgram();
    FinishGather(text, words, marker, state);
}


// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{LibraryResets(), &ResetGather};

} // namespace cordalis::processing
