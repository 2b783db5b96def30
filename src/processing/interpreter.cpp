/*
 * Runs the machine program text line by line and turns it into block records. An entry function
 * resets the state behind Interpreter(), sets the paths, splits off the sub-programs, writes a
 * first sheet header and starts the walk. The line loop then reads from the current level of the
 * stack, and InterpretCode decides what each line does. Jumps do not move the loop themselves:
 * they set a search state that the loop and EndOfLevelFile act on. At the end the header is put a
 * second time, because its record count and units are known only then.
 */
#include "processing/interpreter.h"

#include <optional>

#include "platform/file_system.h"
#include "platform/text_file.h"
#include "processing/function_blocks.h"
#include "processing/motion_blocks.h"
#include "processing/pass_log.h"
#include "processing/program_flow.h"
#include "processing/program_header.h"
#include "processing/subprograms.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "system/utility.h"

namespace cordalis::processing {
namespace {

// Stands in for each sheet dimension that the header leaves at zero or below. When no sheet was
// given, DecideUnits does not convert it, so it stays 1000 mm under G70 too.
constexpr float DefaultSheetSize = 1000.0f;
constexpr double InchToMm = 25.4;

// M30, ABORT, IF ... ABORT: the end of the program at level 0, of the repetition above it
// (of a section with all its repetitions).
void EndProgramOrRepetition()
{
    auto& st = Interpreter();
    if (st.Stack.Level == 0)
        st.Ended = true;
    else if (st.Stack.Current().Kind == LevelKind::Section)
        EndAllRepetitions();
    else
        EndRepetition();
}

// Lets `change` alter the sheet header and puts it again as record 1.
template <typename Change>
void RewriteHeader(Change&& change)
{
    auto& st = Interpreter();
    change(st.Header);
    // Without a sink, as after the first Put failed in RunReverse, the change stays in st.Header
    // alone.
    if (!st.Blocks) return;
    if (auto s = st.Blocks->Put(1, st.Header); !s)
        EndPassWithFileError(st.Code, reverse_message::BlockFileFailed, s.error());
}

// A word error is looked at first, then a line without jump or operator; each is logged and the
// line does nothing more. GotoBlock gets the whole line and takes the target number out of it.
// With an outcome other than a jump or an abort, the loop simply goes on with the next line.
void IfLine(const LineCode& code)
{
    const IfResult r = EvaluateIfCondition(code, Interpreter().Parameters);
    if (r.Error != WordError::None) {
        LogWordError(code, r.Error);
        return;
    }
    if (r.Problem == IfProblem::NoJump) {
        LogReverseError(code, reverse_message::IfWithoutJump, true);
        return;
    }
    if (r.Problem == IfProblem::NoOperator) {
        LogReverseError(code, reverse_message::IfWithoutOperator, true);
        return;
    }
    if (r.Outcome == IfOutcome::Goto)
        GotoBlock(code);
    else if (r.Outcome == IfOutcome::Abort)
        EndProgramOrRepetition();
}

// The first units code of the program decides the header: under G70 the sheet size and the
// clamp positions that the header gave are inch and become mm.
void DecideUnits(const LineCode& code)
{
    auto& st = Interpreter();
    if (Holds(code, "G70")) {
        st.Imperial = true;
        // Only the first units code may convert the header: a sheet X of 48 becomes 1219.2 here,
        // and a second G70 would otherwise multiply it by 25.4 again. A G70 that comes after a G71
        // changes Imperial only.
        if (!st.UnitsDecided) {
            if (st.SheetGiven) {
                st.SheetX = static_cast<float>(st.SheetX * InchToMm);
                st.SheetY = static_cast<float>(st.SheetY * InchToMm);
            }
            for (float& clamp : st.Clamps)
                clamp = static_cast<float>(clamp * InchToMm);
            // Record 1 was already put before the walk began, so the converted sizes have to be
            // put over it.
            RewriteHeader([&](BlockRecord& header) {
                header.Values[1] = st.SheetX;
                header.Values[2] = st.SheetY;
                for (size_t k = 0; k < 4; ++k)
                    header.Values[7 + k] = st.Clamps[k];
            });
            st.HeaderInch = true;
        }
        st.UnitsDecided = true;
    }
    // Tested after G70, so a line holding both codes ends with Imperial false, while the header
    // has already been decided as inch.
    if (Holds(code, "G71")) {
        st.Imperial = false;
        if (!st.UnitsDecided)
            st.HeaderInch = false;
        st.UnitsDecided = true;
    }
}

// The order of the tests is part of the behaviour. Parameters, feed, G90/G91 and units are set
// before ComputeTargetPosition runs, and offsets and kerf side before the motions, so they are
// already in the state when this line's motion block is written. The tests are not exclusive: one
// line may set several words and write several blocks.
void ModalWordsAndBlocks(const LineCode& code)
{
    auto& st = Interpreter();
    if (Holds(code, "P")) {
        LogWordError(code, AssignParameters(code, st.Parameters));
    }
    if (Holds(code, "F")) {
        // A feed that is absent, zero or negative leaves the earlier modal feed in force.
        const WordValue f = Word(code, "F");
        if (!f.WordAbsent && f.Value > 0)
            st.ModalFeed = f.Value;
    }
    st.LineSkipLevel = BlockSkipLevel(code);
    if (Holds(code, "G90"))
        st.Incremental = false;
    if (Holds(code, "G91"))
        st.Incremental = true;
    DecideUnits(code);
    ComputeTargetPosition(code);

    if (Holds(code, "G30"))
        EmitSettings(code, SettingsGroupG30);
    if (Holds(code, "G31"))
        EmitSettings(code, SettingsGroupG31);
    if (Holds(code, "G32"))
        EmitSettings(code, SettingsGroupG32);
    if (Holds(code, "G56"))
        SetLocalOffset(code);
    if (Holds(code, "G53"))
        EmitCancelOffsets(code);
    if (Holds(code, "G92"))
        SetPositionOffset(code);
    if (Holds(code, "G40"))
        SetKerfSide(code, 0);
    if (Holds(code, "G41"))
        SetKerfSide(code, 1);
    if (Holds(code, "G42"))
        SetKerfSide(code, 2);

    // Asked only where a modal motion is running, as most lines name their motion.
    auto modal = [code] { return ContinuesModalMotion(code); };
    // G00 clears the mode before the modal tests below, so neither this line nor a following line
    // with bare coordinates continues an older G01, G02 or G03.
    if (Holds(code, "G00")) {
        EmitRapidMove(code);
        st.MotionMode = MotionNone;
    }
    if (Holds(code, "G01") || (st.MotionMode == MotionLinear && modal())) {
        EmitLinearMove(code);
        st.MotionMode = MotionLinear;
    }
    if (Holds(code, "G02") || (st.MotionMode == MotionArcCw && modal())) {
        EmitArcCw(code);
        st.MotionMode = MotionArcCw;
    }
    if (Holds(code, "G03") || (st.MotionMode == MotionArcCcw && modal())) {
        EmitArcCcw(code);
        st.MotionMode = MotionArcCcw;
    }
    if (Holds(code, "G04"))
        EmitDwell(code);
    // An extension that does not replay machine functions suppresses the blocks of G95, M87 and
    // M99, but these codes still end the modal motion. With no extension the blocks are written.
    const bool machineFunctions = !st.Extension || st.Extension->ReplaysMachineFunctions();
    if (Holds(code, "G95")) {
        if (machineFunctions)
            EmitReposition(code);
        st.MotionMode = MotionNone;
    }
    // The profiler state of a line applies from the next line on: the blocks of this line
    // were written before it.
    if (Holds(code, "G31") && Holds(code, "T2="))
        st.Profiler = ReadWordInteger(code, "T2=", WordFlavour::Marker).Value >= 3;
    if (st.Extension)
        st.Extension->ModalWords(code);
    // The mirror state changes after this line's motion blocks were written, so it acts on the
    // motions of later lines. M11 and M12 add up: M11 on one line and M12 on a later one mirror
    // both axes until M10 clears them.
    if (Holds(code, "M10"))
        st.MirrorX = st.MirrorY = false;
    if (Holds(code, "M11"))
        st.MirrorX = true;
    if (Holds(code, "M12"))
        st.MirrorY = true;
    if (Holds(code, "M13"))
        st.MirrorX = st.MirrorY = true;
    if (Holds(code, "M50")) {
        EmitLoadPosition(code, st.LoadPointY);
        st.MotionMode = MotionNone;
    }
    if (Holds(code, "M55")) {
        EmitFlipRotate(code);
        st.MotionMode = MotionNone;
    }
    if (Holds(code, "M87") || Holds(code, "M99")) {
        if (machineFunctions)
            EmitOpenClamps(code);
        st.MotionMode = MotionNone;
    }
    if (Holds(code, "M01") || Holds(code, "M00")) {
        EmitProgramStop(code);
        st.MotionMode = MotionNone;
    }
}

// The next line of the current level, or nothing at the end of its file.
std::optional<std::string> ReadLevelLine()
{
    SubProgramLevel& level = Interpreter().Stack.Current();
    // A level without a reader counts as one at the end of its file, so EndOfLevelFile decides
    // what follows.
    if (!level.Reader)
        return std::nullopt;
    auto line = level.Reader->ReadLine();
    if (!line)
        return std::nullopt;
    return std::move(*line);
}

// For example " g01 x10 ! cut" becomes "G01X10". The tests in InterpretCode rely on this form,
// with no blanks and in upper case.
std::string CodeOf(const std::string& line)
{
    return sys::UpperCase(sys::RemoveSpaces(sys::TextBeforeBang(sys::Trim(line))));
}

// The end of the current level's file: the end of the program at level 0 and of a
// repetition above it. A search that reaches it has not found its line.
void EndOfLevelFile()
{
    auto& st = Interpreter();
    SubProgramLevel& level = st.Stack.Current();
    if (st.Skipping && level.Kind == LevelKind::Section) {
        // Inside a section the search ends only the section; a section that the file does not
        // hold is not searched again.
        LogReverseError(st.GotoCode, st.SearchIsGoto ? reverse_message::GotoNotFound
                                                     : reverse_message::SectionNotFound, true);
        // With the count at 1 a missing section that was called five times is reported once, not
        // five times. A GOTO that fails inside a section keeps the count, so the remaining
        // repetitions are not cancelled here.
        if (!st.SearchIsGoto)
            level.RepeatCount = 1;
        EndRepetition();
    } else if (st.Skipping) {
        // Outside a section a target that is not found ends the whole pass, also from within a
        // sub-program.
        EndPassWithError(st.GotoCode, reverse_message::GotoNotFound);
    } else if (st.Stack.Level == 0) {
        st.Ended = true;
    } else {
        EndRepetition();
    }
}

// Gives the main program's line at any depth, plus the number and line of the deepest level only;
// levels in between are not reported. At level 0 the sub-program fields keep their defaults.
WalkPlace Place()
{
    const auto& stack = Interpreter().Stack;
    WalkPlace place;
    place.Level = stack.Level;
    place.MainLine = stack.Levels[0].LineCounter;
    if (stack.Level > 0) {
        const SubProgramLevel& level = stack.Levels[static_cast<size_t>(stack.Level)];
        place.SubNumber = level.SubProgramNumber;
        place.SubLine = level.LineCounter;
    }
    return place;
}

// Whether the sink lets the walk interpret the line it stands at.
bool Continues()
{
    // A refusal by the sink is stored in Ended, so it stops the whole walk and not just this line.
    // Without a sink nothing can stop the walk here.
    auto& st = Interpreter();
    if (st.Blocks && !st.Blocks->Continue(Place()))
        st.Ended = true;
    return !st.Ended;
}

// Each turn reads one line of whichever level is current at that moment, so a handler that changes
// the stack redirects the next read without recursion. Every path that does not interpret the line
// must still have read one or changed the state, or the loop would not advance.
void RunLineLoop()
{
    auto& st = Interpreter();
    while (!st.Ended) {
        st.LimitWarnedX = false;
        st.LimitWarnedY = false;
        st.LineWordError = false;

        const std::optional<std::string> line = ReadLevelLine();
        if (!line) {
            EndOfLevelFile();
            continue;
        }
        st.Code.Read(CodeOf(*line));
        // Counts each line read in the pass, including lines passed over in a search and lines
        // read again after a jump or in a repetition. That is what stops a GOTO that keeps jumping
        // back to itself.
        if (++st.LinesRead > LinesReadLimit()) {
            EndPassWithError(st.Code, reverse_message::EndlessLoop);
            break;
        }
        SubProgramLevel& level = st.Stack.Current();
        // The end mark is looked for in the line as read, only upper-cased, so blanks and text
        // after "!" are still in it. During a search the mark is passed over, which lets a jump
        // reach lines behind it.
        if (st.Stack.Level > 0 && !st.Skipping
            && Holds(sys::UpperCase(*line), level.Kind == LevelKind::Section ? "RETURN" : "M02")) {
            EndRepetition();
            continue;
        }
        // Tested before the increment, so the counter can reach MaxCount16 but not pass it.
        if (level.LineCounter >= MaxCount16) {
            EndPassWithError(st.Code, reverse_message::TooManyLines);
            break;
        }
        ++level.LineCounter;
        // The line counter has already advanced, so places reported after a search still match the
        // file. The line that carries the target number falls through and is itself interpreted.
        if (st.Skipping) {
            if (LeadingBlockNumber(st.Code) != st.GotoTarget)
                continue;
            st.Skipping = false;
        }
        if (Continues())
            InterpretCode(st.Code);
    }
}

// The sink must finish before the files are released and the log flushed, because a failure to
// store the last blocks still has to get into the log.
void FinishPass()
{
    auto& st = Interpreter();
    if (st.Blocks) {
        st.Header.Ints[1] = st.RecordCount;
        st.Header.Ints[2] = st.HeaderInch ? StoredTrue : StoredFalse;
        st.Header.Values[15] = st.KerfWidth;
        // The first failure is the one reported: Finish runs even when this Put failed, but its
        // error is then dropped.
        platform::Status closed = st.Blocks->Put(1, st.Header);
        // The last blocks and the header may reach their place only now: a file that could
        // not take them is incomplete, and the program must not pass as if it were whole.
        if (platform::Status finished = st.Blocks->Finish(); closed && !finished) closed = finished;
        // The sink belongs to the caller and may be gone after the pass, so the pointer to it is
        // not kept.
        st.Blocks = nullptr;
        if (!closed) {
            st.Ended = false;   // the log only takes messages of a running pass
            EndPassWithFileError("", reverse_message::BlockFileFailed, closed.error());
        }
    }
    ReleaseFiles();
    st.LogHeld.push_back("******");
    FlushLog();
}

} // namespace

bool ContinuesModalMotion(const LineCode& code)
{
    return !HoldsAny(code, {"G92", "G56", "G53", "G95", "M50", "M55", "M87", "M99", "G30", "G31", "G32"});
}

void WalkProgram()
{
    auto& st = Interpreter();
    const auto& machine = sys::MachineState().Settings;
    st.CurrentPosition = {machine.LoadPointX, machine.LoadPointY, 0};
    st.PreviousPosition = st.CurrentPosition;
    st.LastPoint = {machine.LoadPointX, machine.LoadPointY};
    st.WorkingLimits = {machine.LimitXMin, machine.LimitXMax, machine.LimitYMin, machine.LimitYMax};
    // Record 1 is the sheet header, so the count stored by FinishPass includes it.
    st.RecordCount = 1;
    st.Stack.Level = 0;
    st.Stack.Levels[0].RepeatCount = 1;

    SubProgramLevel& main = st.Stack.Levels[0];
    if (!OpenLevelFile(main, st.ProgramTextPath))
        EndPassWithError("", reverse_message::ProgramNotFound);
    else if (main.Reader->AtEnd())
        EndPassWithError("", reverse_message::EmptyProgram);
    // A pass that an earlier error has already ended does not enter the loop. Otherwise the sink
    // is asked once before the first line is read.
    if (Continues())
        RunLineLoop();
}

void PrepareSlotWalk(const std::string& base)
{
    ResetInterpreter();
    auto& st = Interpreter();
    // A base ending in "2." selects slot 2, so "work2." reads "work2.cnv" with the second
    // sub-program directory. The size test keeps the index in range for a base shorter than two
    // characters.
    const bool slotTwo = base.size() >= 2 && base.back() == '.' && base[base.size() - 2] == '2';
    st.ProgramTextPath = base + "cnv";
    st.SubProgramDirectory = sys::Paths().SubProgramPaths[slotTwo ? 2 : 1];
}

void ReleaseFiles()
{
    auto& st = Interpreter();
    // Goes through all levels and not just the current one, as a walk that stops inside a
    // sub-program leaves the readers below it open.
    for (SubProgramLevel& level : st.Stack.Levels)
        level.Reader.reset();
    st.FileCache.clear();
}

void GotoBlock(const LineCode& code)
{
    auto& st = Interpreter();
    const WordInteger target = GotoTargetOf(code);
    if (target.HasError() || target.WordAbsent) {
        EndPassWithError(code, reverse_message::GotoNumber);
        return;
    }
    st.Skipping = true;
    st.GotoTarget = target.Value;
    // Kept as a copy, because st.Code is overwritten by every line the search reads and the
    // message for a missing target needs the line that jumped.
    st.GotoCode = std::string(code);
    st.SearchIsGoto = true;
    if (!RewindCurrentLevel())
        EndPassWithError(code, st.Stack.Level == 0 ? reverse_message::ProgramNotFound
                                                   : reverse_message::SubProgramNotFound);
}

void InterpretCode(const LineCode& code)
{
    auto& st = Interpreter();
    if (st.Extension && st.Extension->Call(code))
        return;
    bool consumed = false;
    if (Holds(code, "G98")) {
        CallSubProgramS(code);
        st.MotionMode = MotionNone;
        consumed = true;
    }
    // A line may hold both calls; Q is skipped when the G98 call has ended the pass.
    if (Holds(code, "Q") && !st.Ended) {
        CallSubProgramQ(code);
        consumed = true;
    }
    if (consumed || st.Ended)
        return;

    // IF must come first, since such a line also holds GOTO or ABORT and would otherwise jump or
    // end without its condition. Inside a section a plain M30 or ABORT ends nothing: the line goes
    // on to ModalWordsAndBlocks, where its other words still count.
    if (Holds(code, "IF"))
        IfLine(code);
    else if (Holds(code, "GOTO"))
        GotoBlock(code);
    else if ((Holds(code, "ABORT") || Holds(code, "M30")) && st.Stack.Current().Kind != LevelKind::Section)
        EndProgramOrRepetition();
    else
        ModalWordsAndBlocks(code);
}

ReverseResult ReverseProgram(const std::string& directory, const std::string& program, const std::string& base,
                             int16_t slot)
{
    // The sink lives only for this call, which is enough because FinishPass clears the
    // interpreter's pointer to it before the pass returns.
    BlockFileSink blocks(sys::Trim(base) + "drw");
    return ReverseProgram(directory, program, base, slot, blocks);
}

namespace {

// The pass on the program text as read (none when it could not be read), its sub-programs
// split out of it, its header read from it, and the walk reading it and the sub-programs from
// memory. The interpreter's paths and its MemoryOnly are set.
ReverseResult RunReverse(std::optional<platform::TextReader> text, const std::string& directory,
                         const std::string& program, BlockSink& blocks)
{
    auto& st = Interpreter();
    const auto& machine = sys::MachineState().Settings;
    ReverseResult result;

    // Runs before the log is started, so its failure is kept here and ends the pass further down,
    // once the log can take the message. A missing program text is split as an empty one and is
    // reported by WalkProgram.
    const platform::Status split = SplitSubPrograms(text ? *text : platform::TextReader{}, st.SubProgramDirectory,
                                                    &st.FileCache, !st.MemoryOnly);
    if (!split)
        KeepFileFailure(reverse_message::SubProgramFileFailed, split.error());
    if (text)
        st.FileCache.insert_or_assign(st.ProgramTextPath, *text);

    if (st.MemoryOnly) {
        st.LogHeld = PassLogHeader(program, directory);
    } else {
        st.LogPath = sys::Paths().ServicePath + "Reverse.txt";
        if (auto s = StartPassLog(st.LogPath, program, directory); !s)
            KeepFileFailure(reverse_message::LogFileFailed, s.error());
    }
    // Without its sub-programs the program would lose their parts in silence.
    if (!split)
        EndPassWithError("", reverse_message::SubProgramFileFailed);

    st.LoadPointY = machine.LoadPointY;
    sys::ClearThreeValues(st.Statistics);

    const ProgramHeader header = text ? ParseProgramHeader(*text, machine.ClampCount) : ProgramHeader{};
    const HeaderReports reports = MakeHeaderReports(header, machine.ClampCount);
    result.MaterialReport = reports.Material;
    result.SheetReport = reports.Sheet;
    result.ClampReport = reports.Clamps;
    st.SheetGiven = header.SheetGiven();
    st.SheetX = header.SheetX > 0 ? header.SheetX : DefaultSheetSize;
    st.SheetY = header.SheetY > 0 ? header.SheetY : DefaultSheetSize;
    for (size_t k = 0; k < 4; ++k)
        st.Clamps[k] = static_cast<float>(header.Clamps[k]);

    SheetHeader sheet;
    sheet.Material = header.Material;
    sheet.SheetX = st.SheetX;
    sheet.SheetY = st.SheetY;
    sheet.Clamps = st.Clamps;
    // Provisional: FinishPass replaces it with the real count.
    sheet.RecordCount = 1;
    sheet.YAxisUp = machine.YAxisUp;
    st.Header = MakeHeaderRecord(sheet);
    st.Blocks = &blocks;
    // When the header cannot be put, the walk below reads no lines, but FinishPass still releases
    // the files and flushes the log.
    if (auto s = blocks.Put(1, st.Header); !s) {
        EndPassWithFileError("", reverse_message::BlockFileFailed, s.error());
        st.Blocks = nullptr;
    }

    WalkProgram();
    FinishPass();

    // Read only after FinishPass, which can itself still report an error.
    result.CriticalErrors = st.CriticalCount;
    result.LoadPointY = st.LoadPointY;
    result.Statistics = st.Statistics;
    return result;
}

} // namespace

ReverseResult ReverseProgram(const std::string& directory, const std::string& program, const std::string& base,
                             int16_t slot, BlockSink& blocks)
{
    ResetInterpreter();
    auto& st = Interpreter();
    st.ProgramTextPath = sys::Trim(base) + "cnv";
    st.SubProgramDirectory = sys::Paths().SubProgramPaths[slot == 2 ? 2 : 1];
    // The program text is read once.
    sys::RecordLastFile(st.ProgramTextPath);
    auto text = platform::TextReader::Open(st.ProgramTextPath);
    // A text that could not be opened is passed on as nothing rather than refused here, so the
    // failure appears in the pass log like any other.
    return RunReverse(text ? std::optional(std::move(*text)) : std::nullopt, directory, program, blocks);
}

ReverseResult ReverseProgramText(std::string text, BlockSink& blocks, std::vector<std::string>& log)
{
    ResetInterpreter();
    auto& st = Interpreter();
    st.MemoryOnly = true;
    st.ProgramTextPath = "program";
    st.SubProgramDirectory = "sub-program ";
    ReverseResult result = RunReverse(platform::TextReader::FromText(std::move(text), st.ProgramTextPath), "",
                                      "program", blocks);
    log = std::move(st.LogHeld);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    st.LogHeld.clear();
    return result;
}

} // namespace cordalis::processing
