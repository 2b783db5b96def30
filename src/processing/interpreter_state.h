#pragma once
// The state of the interpreter pass, shared by its line loop, the program header, the motion
// blocks and the function blocks: the modal state of the machine program, the sub-program
// stack, the jump state, the parameter table and the open files of the pass. Also the
// conventions that every block writer follows (line numbers, technology values, feed, skip
// level, geometry, record numbering, statistics) and the pass log Reverse.txt. The gather pass
// runs the same walk on this state, with its own log, a sink that stops at its line and the
// words only it reads as a WalkExtension.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"
#include "processing/block_file.h"
#include "processing/block_record.h"
#include "processing/block_sink.h"
#include "processing/word_reader.h"
#include "system/program_slots.h"

namespace cordalis::processing {

using sys::JobStatistics;

// Levels 0 (the main program) to 64.
inline constexpr int16_t MaxSubProgramLevel = 64;
// A pass that reads more lines than this (all levels, skipped lines included) is in an
// endless loop.
inline constexpr int32_t MaxLinesRead = 1000000;
// The 16-bit counters of the pass and of the block file.
inline constexpr int16_t MaxCount16 = 32767;

struct WorkingLimitsBox {
    float XMin = 0;
    float XMax = 0;
    float YMin = 0;
    float YMax = 0;
};

// How a level reads its file.
enum class LevelKind : int16_t {
    Main,            // the program text
    SubProgramFile,  // a .sub file (G98 S n, Q n): ends at M02 or its end; its own coordinates,
                     // unmirrored, from the call position and turned by its A
    Section,         // the restart's section file base "M2" (G68, G69): section n runs from block
                     // N(n x 1000) to the next line holding RETURN, repeated Q times, with P0
                     // the repetitions left; coordinates as in the main program
};

// One level of the sub-program stack: level 0 reads the program text, level n one .sub file
// (or a section).
struct SubProgramLevel {
    LevelKind Kind = LevelKind::Main;
    int16_t SubProgramNumber = 0;
    std::string SubProgramFile;    // empty at level 0
    int16_t RepeatCount = 0;
    float Rotation = 0;            // degrees, about the call position
    PointXY CallPosition;          // the sub-program's origin
    PointXY LocalPosition;         // in the level's own, unrotated coordinates
    int16_t LineCounter = 0;       // lines read since the file was (re)opened
    std::optional<platform::TextReader> Reader;

    bool OwnCoordinates() const { return Kind == LevelKind::SubProgramFile; }
};

struct SubProgramStack {
    int16_t Level = 0;
    std::array<SubProgramLevel, MaxSubProgramLevel + 1> Levels;

    SubProgramLevel& Current() { return Levels[static_cast<size_t>(Level)]; }
    const SubProgramLevel& Current() const { return Levels[static_cast<size_t>(Level)]; }
};

// Motion modes.
enum : int16_t { MotionNone = 0, MotionLinear = 1, MotionArcCw = 2, MotionArcCcw = 3 };

// The code of a line (the text before "!", blanks removed, upper-cased), read once into a table
// of where each character stands, so that the fifty or so codes the interpreter looks for in
// every line are each found, or found missing, in a step or two.
class LineCode {
public:
    LineCode() { first_.fill(None); }
    LineCode(std::string_view code) { Read(code); }   // NOLINT: a code is a code

    void Read(std::string_view code);
    operator std::string_view() const { return text_; }   // NOLINT
    const std::string& Text() const { return text_; }

    // Whether the code holds the text anywhere (a substring, case-sensitive).
    bool Holds(std::string_view text) const;

private:
    static constexpr uint32_t None = UINT32_MAX;
    std::string text_;
    std::array<uint32_t, 128> first_{};  // the first position of each 7-bit character
    std::vector<uint32_t> next_;         // the next position of the character at each position
};

// The pass's own words of a line's target position, beside X, Y and Z.
struct ExtraTarget {
    bool Moves = false;       // the words move the head (a value given)
    double X = 0;             // a relative move from the position the coordinates reach, in
    double Y = 0;             // the level's own axes (mirrored like X and Y)
    bool TestsLimits = true;  // the position reached is tested against the travel limits
};

// What a pass that walks a program with the interpreter (the restart's gather pass) reads
// besides the interpreter's words, and which of the interpreter's functions it leaves out.
class WalkExtension {
public:
    virtual ~WalkExtension() = default;
    // A call of the pass's own, asked before the interpreter's calls; true consumes the line.
    virtual bool Call(const LineCode& /*code*/) { return false; }
    // Read as the target position is computed, before it changes.
    virtual ExtraTarget Target(const LineCode& /*code*/) { return {}; }
    // The pass's own modal words, after the interpreter's.
    virtual void ModalWords(const LineCode& /*code*/) {}
    // The sheet reposition (G95: its warnings and the shift of the X travel limits) and the
    // clamp opening (M87, M99: their limit warnings).
    virtual bool ReplaysMachineFunctions() const { return true; }
};

struct InterpreterState {
    // ---- modal state of the machine program ----
    PointXYZ CurrentPosition;      // after the current line
    PointXYZ PreviousPosition;     // before the current line
    PointXY LastPoint;             // where the last counted block left the head (statistics)
    PointXY ProgramOffset;         // G92, G56; cleared by G53
    PointXY PositionOffsets;       // the G92 values met, signed by the mirror
    PointXY LocalOffsets;          // the G56 values met since the last G53, signed likewise
    bool Imperial = false;         // G70: lengths are inch and scaled by 25.4
    bool Incremental = false;      // G91
    bool MirrorX = false;          // M11, M13
    bool MirrorY = false;          // M12, M13
    bool Profiler = false;         // the cutting head is on (G31 T2= 3 or more)
    int16_t KerfSide = 0;          // 0 G40, 1 G41, 2 G42
    float KerfWidth = 0;           // last K of a G40 to G42 line
    int16_t MotionMode = MotionNone;
    double ModalFeed = 0;          // last positive F
    std::array<float, 26> ModalSettings{};  // T1 to T24 at indices 1 to 24
    int16_t LineSkipLevel = 0;     // block-delete level of the current line
    WorkingLimitsBox WorkingLimits;
    bool LimitWarnedX = false;     // a limit warning was logged for the current line
    bool LimitWarnedY = false;
    int16_t CriticalCount = 0;
    int16_t RecordCount = 1;       // records in the block file, header included
    JobStatistics Statistics;
    bool HeaderInch = false;       // the first units code was G70
    bool UnitsDecided = false;     // a G70 or G71 line has been interpreted

    // ---- sub-programs, jumps, parameters ----
    SubProgramStack Stack;
    int16_t GotoTarget = 0;
    bool Skipping = false;
    std::string GotoCode;          // the line that started the running search
    bool SearchIsGoto = false;     // the search is a GOTO's, not a section's start
    ParameterTable Parameters;

    // ---- the pass ----
    std::string ProgramTextPath;   // base "cnv"
    std::string SubProgramDirectory;
    std::string LogPath;           // ServicePath & "Reverse.txt"
    std::vector<std::string> LogHeld;  // log lines not yet written (FlushLog)
    // A pass on a program text in memory: it reads and writes no file (no breadcrumb, no
    // sub-program files, its log kept in LogHeld).
    bool MemoryOnly = false;
    // Where the blocks go (base "drw" for a load); none once the pass has finished with it.
    BlockSink* Blocks = nullptr;
    WalkExtension* Extension = nullptr;  // none for a load
    BlockRecord Header;            // record 1 as the sink last got it
    // The files the pass has read, as first read: a jump or a repetition reads its file again
    // from the start without going back to the disk.
    std::map<std::string, platform::TextReader> FileCache;
    std::string LastBreadcrumb;    // the path LastFile.txt holds since the pass wrote it
    float SheetX = 0;              // the header's values, for the first G70
    float SheetY = 0;
    std::array<float, 4> Clamps{};
    bool SheetGiven = false;
    float LoadPointY = 0;          // the pass's load point Y (the last M50)
    int32_t LinesRead = 0;
    bool Ended = false;            // the pass has ended (its end steps still run)
    bool LineWordError = false;    // an error of the block was logged for the current line
    LineCode Code;                 // the code of the line being interpreted
    // The first write of a working file (block file, sub-program files, Reverse.txt) that
    // failed, with its cause; empty while every write has succeeded. The program is then
    // refused as a file error, never as an error of its code.
    std::string FileFailure;
};

// The one interpreter state.
InterpreterState& Interpreter();
// The bound on lines read in one pass: MaxLinesRead, unless lowered (a fuzz target lowers it
// so that a looping program ends in a moment). Not part of the state a pass resets.
int32_t& LinesReadLimit();
// A fresh state: every modal value, the stack, the jump state and the parameter table
// cleared. Each pass starts from it, so nothing leaks from one program to the next.
void ResetInterpreter();

// Records the path as the breadcrumb before a file is opened (LastFile.txt is not written
// again when it already names that file).
void Breadcrumb(const std::string& path);

// ---- the pass log ----

// Appends one message to Reverse.txt: an empty line, "****** CRITICAL ERROR ******" or
// "****** WARNING ERROR ******", the message and the code, each trimmed. A critical message
// counts; when the count reaches its 16-bit limit the pass ends with a last message saying so.
void LogReverseError(std::string_view code, std::string_view message, bool critical);
// Writes the log lines held so far to the end of the log (a failure is kept as the pass's
// file failure).
void FlushLog();
// Logs a critical message that makes further interpretation meaningless and ends the pass.
void EndPassWithError(std::string_view code, std::string_view message);
// Keeps the first failed write of a working file (the message, then its cause on a line of its
// own) without ending the pass.
void KeepFileFailure(std::string_view message, const platform::FileError& cause);
// A working file could not be written: the failure and its cause are kept for the refusal,
// logged as far as the log can still be written, and the pass ends.
void EndPassWithFileError(std::string_view code, std::string_view message, const platform::FileError& cause);

// An error of the block in a word of the line: a critical message, once per line.
void LogWordError(std::string_view code, WordError error);

// ---- words of the current line (marker flavour, the pass's parameter table) ----

// The value of a word, AbsentMarker (-999) when it is missing. An error of the block is
// logged once per line as a critical message and reads 0.
WordValue Word(const LineCode& code, std::string_view address);
// A word's value, or `fallback` when it is missing.
double WordOr(const LineCode& code, std::string_view address, double fallback);
WordInteger IntegerWord(const LineCode& code, std::string_view address);
// Whether the code holds the text anywhere: a short scan for texts of a few letters, where the
// library's search would call out for every step. The line being interpreted is asked through
// its LineCode table instead.
inline bool Holds(std::string_view code, std::string_view text)
{
    if (text.size() > code.size())
        return false;
    const std::size_t lastStart = code.size() - text.size();
    for (std::size_t i = 0; i <= lastStart; ++i) {
        std::size_t k = 0;
        while (k < text.size() && code[i + k] == text[k])
            ++k;
        if (k == text.size())
            return true;
    }
    return false;
}

inline bool LineCode::Holds(std::string_view text) const
{
    if (text.empty())
        return true;
    const auto c = static_cast<unsigned char>(text.front());
    if (c >= first_.size())
        return processing::Holds(std::string_view(text_), text);
    for (uint32_t p = first_[c]; p != None; p = next_[p]) {
        if (p + text.size() > text_.size())
            return false;   // every later place lies further right
        // A few letters at most: compared in place, where a library call would cost more.
        size_t k = 1;
        while (k < text.size() && text_[p + k] == text[k])
            ++k;
        if (k == text.size())
            return true;
    }
    return false;
}

inline bool Holds(const LineCode& code, std::string_view text) { return code.Holds(text); }

template <typename Code>
bool HoldsAny(const Code& code, std::initializer_list<std::string_view> texts)
{
    for (std::string_view t : texts) {
        if (Holds(code, t))
            return true;
    }
    return false;
}

// Inch values of the current units: v x 25.4 under G70.
double ScaledLength(double value);

// ---- block writers' conventions ----

// How a written block counts in the statistics.
enum class StatisticsKind {
    Path,   // Move, Line Profile, Arc Profile: gap to Points(1), then its length
    Point,  // Dwell, Program Stop, Reposition: gap to the current position
    None,
};

// ClearBlock, the code and its name, and the line numbers of the current level.
void BeginBlock(BlockRecord& block, int16_t code);
// Technology values (unless `ownSettings`), feed, skip level, geometry, the record, and the
// statistics. False when the block could not be written (the pass has ended).
bool FinishBlock(BlockRecord& block, StatisticsKind statistics, bool ownSettings = false);
// Numbers the block and writes it as the next record of the block file. False, with a
// critical message, when the file would pass its 16-bit record limit.
bool PutBlockRecord(BlockRecord& block);
// The station element of the cutting head: ElementA the active station, ElementB's Sizes(1)
// -1.0.
void SetCuttingElements(BlockRecord& block);

// Warnings of positions outside the working limits: once per axis and line, or every time.
void TestLimitsOncePerLine(double x, double y, std::string_view code);
void TestLimitsEveryTime(double x, double y, std::string_view code);

// Messages of the pass.
namespace reverse_message {
inline constexpr std::string_view OutOfLimitsX = "Out of limits in X";
inline constexpr std::string_view OutOfLimitsY = "Out of limits in Y";
inline constexpr std::string_view InvalidArcIJ = "Non-Interpolated Arc (Invalid I,J)";
inline constexpr std::string_view InvalidArcR = "Non-Interpolated Arc (Invalid R)";
inline constexpr std::string_view RepositionBackoff = "Reposition with Excessive Backoff distance (J)";
inline constexpr std::string_view RepositionReturn = "Reposition with Excessive Return distance (K)";
inline constexpr std::string_view EmptyProgram = "Empty Program (No Lines)";
inline constexpr std::string_view ProgramNotFound = "Program Text Not Found";
inline constexpr std::string_view SubProgramNotFound = "Sub-Program Not Found";
inline constexpr std::string_view SubProgramNumber = "Invalid Sub-Program Number";
inline constexpr std::string_view SubProgramNesting = "Sub-Program Nesting Too Deep (Limit 64 Levels)";
inline constexpr std::string_view GotoNotFound = "GOTO Block Not Found";
inline constexpr std::string_view GotoNumber = "Invalid GOTO Block Number";
inline constexpr std::string_view IfWithoutJump = "IF Without GOTO or ABORT";
inline constexpr std::string_view IfWithoutOperator = "IF Without Comparison Operator";
inline constexpr std::string_view EndlessLoop = "Endless Loop (Limit 1000000 Lines Read)";
inline constexpr std::string_view TooManyLines = "Too Many Lines (Limit 32767 Lines)";
inline constexpr std::string_view TooManyBlocks = "Too Many Blocks (Limit 32767 Records)";
inline constexpr std::string_view TooManyErrors = "Too Many Critical Errors (Limit 32767)";
inline constexpr std::string_view BlockFileFailed = "Block File Cannot Be Written";
inline constexpr std::string_view SectionNumber = "Invalid Section Number (0 To 32)";
inline constexpr std::string_view SectionNotFound = "Section Not Found In Section File";
inline constexpr std::string_view SubProgramFileFailed = "Sub-Program File Cannot Be Written";
inline constexpr std::string_view LogFileFailed = "Reverse.txt Cannot Be Written";
} // namespace reverse_message

} // namespace cordalis::processing
