/*
 * Holds the one interpreter state of the pass and the helpers that work on it: the message log,
 * word lookup, block writing and limit warnings. A block goes through BeginBlock, is filled in by
 * its writer, then FinishBlock completes it, PutBlockRecord numbers and stores it, and the travel
 * statistics are updated last. Messages collect in LogHeld and reach the disk through FlushLog.
 * Once Ended is set, no block is written and no message is logged, so every error path logs first
 * and sets it afterwards.
 */
#include "processing/interpreter_state.h"

#include <initializer_list>
#include <vector>

#include "processing/geometry.h"
#include "processing/library.h"
#include "system/utility.h"

namespace cordalis::processing {

void KeepFileFailure(std::string_view message, const platform::FileError& cause)
{
    auto& st = Interpreter();
    if (st.FileFailure.empty())
        st.FileFailure = std::string(message) + "\n" + cause.Text();
}

namespace {

InterpreterState g_interpreter;

// The log's lines are held and written a batch at a time: a program with many messages would
// otherwise open the log once for each of them.
constexpr std::size_t LogLinesHeld = 512;

void AppendToLog(std::initializer_list<std::string> lines)
{
    auto& st = Interpreter();
    // Without a log path the lines are dropped, except in a memory-only pass, which keeps them in
    // LogHeld.
    if (st.LogPath.empty() && !st.MemoryOnly)
        return;
    st.LogHeld.insert(st.LogHeld.end(), lines);
    // A message is four lines, so starting from an empty buffer the 128th message triggers the
    // write.
    if (st.LogHeld.size() >= LogLinesHeld)
        FlushLog();
}

} // namespace

void FlushLog()
{
    auto& st = Interpreter();
    // With no path the lines stay held rather than being cleared; a memory-only pass relies on
    // this to keep its log.
    if (st.LogHeld.empty() || st.LogPath.empty())
        return;
    // A log that cannot be written loses its messages, never the count; the failure refuses
    // the program as a file error, since the operator could not read why it failed.
    if (auto s = platform::AppendTextLines(st.LogPath, st.LogHeld); !s)
        KeepFileFailure(reverse_message::LogFileFailed, s.error());
    st.LogHeld.clear();
}

namespace {

void AddLength(float& total, double length)
{
    // The sum is formed in double and rounded to float once, when it is stored.
    total = static_cast<float>(static_cast<double>(total) + length);
}

double Gap(const PointXY& from, double x, double y)
{
    double length = 0;
    double angle = 0;
    sys::XYToPolar(x - from.X, y - from.Y, length, angle);
    return length;
}

// Must run once per written block and in program order, because each gap is measured from where
// the previous counted block ended. With LastPoint at (0, 0), a Move that starts at (3, 4) and is
// 10 long adds 5 and then 10 to RapidLength. An arc's length is taken from Values[2], since its
// Values[1] holds the radius.
void CountStatistics(const BlockRecord& block, StatisticsKind kind)
{
    auto& st = Interpreter();
    auto& stats = st.Statistics;
    if (kind == StatisticsKind::Path) {
        AddLength(stats.RapidLength, Gap(st.LastPoint, block.Points[1].X, block.Points[1].Y));
        if (block.Code == BlockCode::LineProfile)
            AddLength(stats.ProfileLength, block.Values[1]);
        else if (block.Code == BlockCode::Move)
            AddLength(stats.RapidLength, block.Values[1]);
        else if (block.Code == BlockCode::ArcProfile)
            AddLength(stats.ProfileLength, block.Values[2]);
        st.LastPoint = {block.Points[3].X, block.Points[3].Y};
    } else if (kind == StatisticsKind::Point) {
        AddLength(stats.RapidLength, Gap(st.LastPoint, st.CurrentPosition.X, st.CurrentPosition.Y));
        st.LastPoint = {st.CurrentPosition.X, st.CurrentPosition.Y};
    }
}

} // namespace

void LineCode::Read(std::string_view code)
{
    text_.assign(code);
    first_.fill(None);
    next_.resize(text_.size());
    // Going from right to left leaves first_ at the leftmost place and makes each next_ chain
    // ascend, which lets Holds stop at the first place too near the end. For "G1G2", first_ of G
    // is 0, next_[0] is 2 and next_[2] is None. Characters outside 7 bits get no chain; Holds
    // scans the text for those.
    for (size_t i = text_.size(); i-- > 0;) {
        const auto c = static_cast<unsigned char>(text_[i]);
        if (c < first_.size()) {
            next_[i] = first_[c];
            first_[c] = static_cast<uint32_t>(i);
        }
    }
}

InterpreterState& Interpreter() { return g_interpreter; }

namespace {
// Kept apart from the pass's state, which every pass resets: a fuzz target lowers it once.
int32_t g_linesReadLimit = MaxLinesRead;
} // namespace

int32_t& LinesReadLimit()
{
    return g_linesReadLimit;
}

// Assigns over the same object, so references got from Interpreter() stay valid. Log lines still
// held are discarded, so FlushLog has to run before this if they are to be written.
void ResetInterpreter() { g_interpreter = InterpreterState{}; }

void Breadcrumb(const std::string& path)
{
    auto& st = Interpreter();
    if (st.LastBreadcrumb == path || st.MemoryOnly)
        return;
    sys::RecordLastFile(path);
    st.LastBreadcrumb = path;
}

void LogReverseError(std::string_view code, std::string_view message, bool critical)
{
    auto& st = Interpreter();
    // Once the pass has ended nothing more is interpreted, so nothing more is found.
    if (st.Ended || (critical && st.CriticalCount >= MaxCount16))
        return;
    AppendToLog({"", critical ? "****** CRITICAL ERROR ******" : "****** WARNING ERROR ******",
                 sys::Trim(message), sys::Trim(code)});
    if (!critical)
        return;
    ++st.CriticalCount;
    // The count is a 16-bit field: the last one it can hold says that the log stops here.
    if (st.CriticalCount == MaxCount16 - 1) {
        // Reached when the count becomes 32766: this closing message takes the last number, 32767.
        // It goes directly to AppendToLog, so LogReverseError does not call itself.
        AppendToLog({"", "****** CRITICAL ERROR ******", std::string(reverse_message::TooManyErrors),
                     sys::Trim(code)});
        ++st.CriticalCount;
        st.Ended = true;
    }
}

void LogWordError(std::string_view code, WordError error)
{
    auto& st = Interpreter();
    if (error == WordError::None || st.LineWordError)
        return;
    st.LineWordError = true;
    LogReverseError(code, WordErrorMessage(error), true);
}

void EndPassWithError(std::string_view code, std::string_view message)
{
    // Log before setting Ended, as LogReverseError ignores everything once the pass has ended.
    LogReverseError(code, message, true);
    Interpreter().Ended = true;
}

void EndPassWithFileError(std::string_view code, std::string_view message, const platform::FileError& cause)
{
    // Kept before logging: the log call may flush and fail too, and only the first failure is
    // stored.
    KeepFileFailure(message, cause);
    EndPassWithError(code, message);
}

// Most words a line is asked for are not in it; the table of the line says so at once.
WordValue Word(const LineCode& code, std::string_view address)
{
    // Holds finds plain substrings, so a hit only means the address may be a word; PassWord
    // settles it.
    if (!code.Holds(address))
        return {AbsentMarker, true};
    return PassWord(code, address, Interpreter().Parameters, LogWordError);
}

double WordOr(const LineCode& code, std::string_view address, double fallback)
{
    const WordValue v = Word(code, address);
    // Absence is decided by the flag, not by comparing the value with the marker.
    return v.WordAbsent ? fallback : v.Value;
}

WordInteger IntegerWord(const LineCode& code, std::string_view address)
{
    if (!code.Holds(address))
        return {AbsentInteger, true};
    return PassInteger(code, address, LogWordError);
}

double ScaledLength(double value) { return Interpreter().Imperial ? value * 25.4 : value; }

void BeginBlock(BlockRecord& block, int16_t code)
{
    auto& st = Interpreter();
    // Clearing comes first, or it would wipe the code and line numbers set below. In nested
    // sub-programs only the main line and the innermost level are recorded: at level 2, nothing of
    // level 1 is.
    ClearBlock(block);
    SetBlockCode(block, code);
    block.MainLine = st.Stack.Levels[0].LineCounter;
    if (st.Stack.Level > 0) {
        block.SubNumber = st.Stack.Current().SubProgramNumber;
        block.SubLine = st.Stack.Current().LineCounter;
    }
}

bool FinishBlock(BlockRecord& block, StatisticsKind statistics, bool ownSettings)
{
    auto& st = Interpreter();
    if (st.Ended)
        return false;
    if (!ownSettings) {
        for (size_t t = 1; t <= 24; ++t)
            block.Settings[t] = st.ModalSettings[t];
    }
    block.Feed = static_cast<float>(st.ModalFeed);
    block.SkipLevel = st.LineSkipLevel;
    // Everything the record should carry must be in the block by the time PutBlockRecord stores
    // it. Statistics follow the write, so a block that was refused adds no length.
    ComputeBlockGeometry(block);
    if (!PutBlockRecord(block))
        return false;
    CountStatistics(block, statistics);
    return true;
}

bool PutBlockRecord(BlockRecord& block)
{
    auto& st = Interpreter();
    if (st.Ended || !st.Blocks)
        return false;
    // Tested before the increment, which would otherwise overflow the 16-bit count. The count
    // starts at 1 for the header, so the first block becomes record 2.
    if (st.RecordCount >= MaxCount16) {
        EndPassWithError(st.Code, reverse_message::TooManyBlocks);
        return false;
    }
    ++st.RecordCount;
    block.RecordNo = st.RecordCount;
    block.ElementB.Tag = st.RecordCount;
    if (auto s = st.Blocks->Put(st.RecordCount, block); !s) {
        EndPassWithFileError(st.Code, reverse_message::BlockFileFailed, s.error());
        return false;
    }
    return true;
}

void SetCuttingElements(BlockRecord& block)
{
    SetStationElement(block.ElementA);
    block.ElementB.Sizes[1] = -1.0f;
}

void TestLimitsOncePerLine(double x, double y, std::string_view code)
{
    // Each axis has its own flag, so one line can give two warnings. A position exactly on a limit
    // is inside.
    auto& st = Interpreter();
    const auto& lim = st.WorkingLimits;
    if ((x < lim.XMin || x > lim.XMax) && !st.LimitWarnedX) {
        LogReverseError(code, reverse_message::OutOfLimitsX, false);
        st.LimitWarnedX = true;
    }
    if ((y < lim.YMin || y > lim.YMax) && !st.LimitWarnedY) {
        LogReverseError(code, reverse_message::OutOfLimitsY, false);
        st.LimitWarnedY = true;
    }
}

void TestLimitsEveryTime(double x, double y, std::string_view code)
{
    // Neither reads nor sets the per-line flags, so a warning given here does not silence
    // TestLimitsOncePerLine.
    const auto& lim = Interpreter().WorkingLimits;
    if (x < lim.XMin || x > lim.XMax)
        LogReverseError(code, reverse_message::OutOfLimitsX, false);
    if (y < lim.YMin || y > lim.YMax)
        LogReverseError(code, reverse_message::OutOfLimitsY, false);
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{LibraryResets(), &ResetInterpreter};

} // namespace cordalis::processing
