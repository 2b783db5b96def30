#pragma once
// The gather pass: the modal state of a program at a chosen line, for a restart in the middle
// of the program. It reads the slot's normalised program text (base "cnv") from its first
// line up to the chosen one and replays the modal words of every line on the way, without
// writing any block: units, absolute or incremental coordinates, offsets, mirroring, the
// cutting head, the kerf side, the technology values P101 to P110 and the head's position.
//
// The state it gives is the state the interpreter pass has at that line: calls, jumps,
// conditions, parameters, the profiler switch "G31 T2=" and the load position are read the
// way the interpreter reads them, with the same stateless readers. Beside them the pass knows
// words of its own that the interpreter does not: the C axis angle, the relative moves H, V
// and R at angle A, G28 and G37 (no limit test), G68 and G69 (calls into the section file
// base "M2", when the slot has one), M03 to M06 (cutting head on and off) and P101 to P110.
//
// Results: a GatherState, the report ServicePath & "Gather.txt" (head, messages, the state)
// and the marker RootPath & "Gather.rep", created empty and closed by a line "******". The
// pass always ends with the state filled; its messages go only to Gather.txt.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"
#include "processing/block_record.h"
#include "processing/interpreter_state.h"
#include "processing/word_reader.h"

namespace cordalis::processing {

// ---- the state at a line ----------------------------------------------------------------

inline constexpr int16_t TechnologyCount = 25;

struct GatherState {
    // 0 nothing gathered; -1 after a pass; the restart screens then set 1 (block restart)
    // or 4 (visual restart).
    int16_t Gathered = 0;
    int16_t BlockNumber = 0;   // N of the start line's code; -999 when it has none
    bool Imperial = false;     // G70
    bool Incremental = false;  // G91
    float G92OffsetX = 0;      // sum of the G92 values met (signed by the mirror)
    float G92OffsetY = 0;
    float G56OffsetX = 0;      // sum of the G56 values since the last G53
    float G56OffsetY = 0;
    int16_t MirrorCode = 0;    // 0 none, 1 X (M11), 2 Y (M12), 3 both (M13)
    int16_t Spare = 0;         // always 0
    bool Profiler = false;     // the cutting head is on
    int16_t KerfSide = 0;      // 0 G40, 1 G41, 2 G42
    // 1 to 10: the values of P101= to P110=; -999.0 where none was given; 11 to 25 unused.
    OneBased<float, TechnologyCount> Technology = UnsetTechnology();
    float X = 0;               // the head's position at the line
    float Y = 0;
    float Z = 0;               // the C axis angle in degrees

    bool operator==(const GatherState&) const = default;

    static OneBased<float, TechnologyCount> UnsetTechnology();
};

inline constexpr int16_t GatheredByPass = -1;
inline constexpr int16_t GatheredBlockRestart = 1;
inline constexpr int16_t GatheredVisualRestart = 4;

// Flags, offsets, modes, BlockNumber and KerfSide 0; Technology -999.0; X, Y the machine's
// load point; Z 0. Spare is left as it is.
void ClearGatherState(GatherState& state);
// Every field but Spare.
void CopyGatherState(const GatherState& source, GatherState& destination);

// The two states of a restart: at the chosen line and at the line after it. They live for
// the whole run; the restart screens fill, read and clear them.
GatherState& RestartState();
GatherState& RestartNextState();

// Every field as one "name value" line, in the order of the record: flags as -1 or 0,
// numbers in their plain form ("25.4", "-999"), Technology(1) to Technology(25) by index.
std::vector<std::string> GatherStateFields(const GatherState& state);

// ---- the pass ---------------------------------------------------------------------------

// Runs the pass for the slot whose working files begin with `base` (trimmed; base "cnv", base
// "M2", and the .sub files of the slot named by the digit before base's final "."; "2" is slot
// 2, anything else slot 1). `directory` and `program` name the program in the report's head;
// `text` is the start line's text, used only for BlockNumber (the N of its code part, before
// any "!"). The state gathered is the state before line `mainLine` of base "cnv" is replayed
// (1 is its first line, 0 the state before any line; a number beyond the program gives the
// state after its last line) and, inside a sub-program called from that line, before its line
// `subLine` (0 at the main level). The state is always filled, Gathered -1.
void GatherProgramState(const std::string& directory, const std::string& program, const std::string& base,
                        const std::string& text, int16_t mainLine, int16_t subLine, GatherState& state);
// The same, inside a sub-program only at a level that runs sub-program `subNumber` (0: any).
// Line numbers alone can name two lines when one sub-program calls another from the same main
// line; a block's sub-program number tells them apart.
void GatherProgramState(const std::string& directory, const std::string& program, const std::string& base,
                        const std::string& text, int16_t mainLine, int16_t subLine, int16_t subNumber,
                        GatherState& state);

// ---- the working state of a pass ----------------------------------------------------------

inline constexpr int16_t MaxGatherLevel = 64;

// How a level reads its file.
enum class GatherLevelKind : int16_t {
    Main,            // base "cnv"
    SubProgramFile,  // a .sub file of the slot (G98 S n, Q n): ends at M02 or its end; its own
                     // coordinates, unmirrored, from the call point and turned by A
    Section,         // base "M2" (G68, G69): sub-program n from block N(n x 1000) to the next
                     // line holding RETURN; repeated Q times; coordinates as at the main level
};

struct GatherLevel {
    GatherLevelKind Kind = GatherLevelKind::Main;
    int16_t SubProgramNumber = 0;
    std::string SubProgramFile;
    int16_t RepeatCount = 0;       // repetitions left
    int16_t LineCounter = 0;       // lines read since the file was (re)opened
    float Rotation = 0;            // SubProgramFile: degrees about the call point
    PointXY CallPosition;          // SubProgramFile: the sub-program's origin
    PointXY LocalPosition;         // SubProgramFile: in its own, unturned coordinates
    std::optional<platform::TextReader> Reader;
};

struct GatherContext {
    PointXYZ CurrentPosition;
    PointXYZ PreviousPosition;     // before the last move: the start of an arc
    PointXY ProgramOffset;         // G56, G92; cleared by G53
    bool MirrorX = false;          // M11, M13
    bool MirrorY = false;          // M12, M13
    WorkingLimitsBox WorkingLimits;  // the machine's travel limits
    bool LimitWarnedX = false;     // a limit warning was logged for the current line
    bool LimitWarnedY = false;
    int16_t Level = 0;
    std::array<GatherLevel, MaxGatherLevel + 1> Levels;
    bool Skipping = false;         // lines are passed over until block number GotoTarget
    int16_t GotoTarget = 0;
    bool SearchIsGoto = false;     // the search was started by a GOTO (not a section call)
    std::string SearchCode;        // the line that started the running search
    int16_t MotionMode = 0;        // as the interpreter keeps it: 0 none, 1 G01, 2 G02, 3 G03
    ParameterTable Parameters;

    // ---- the pass ----
    std::string ProgramTextPath;   // base "cnv"
    std::string SectionFilePath;   // base "M2"
    std::string SubProgramDirectory;
    std::optional<platform::TextWriter> Report;  // Gather.txt, open for the messages
    std::string MarkerPath;        // Gather.rep
    int32_t MessageCount = 0;
    int32_t LinesRead = 0;
    bool Finished = false;         // the pass has reached its end
    bool LineWordError = false;    // an error of the block was logged for the current line
    std::string Code;              // the prepared line being replayed

    GatherLevel& Current() { return Levels[static_cast<size_t>(Level)]; }
};

struct GatherModuleState {
    GatherContext Context;
    GatherState Working;           // filled by the pass, copied out at its end
    GatherState Restart;           // RestartState()
    GatherState RestartNext;       // RestartNextState()
};

GatherModuleState& GatherModule();
// Everything cleared (tests).
void ResetGather();

// ---- the steps of a pass, on the working state ------------------------------------------

// True when the pass stands at the start line: at the main level when line mainLine has
// just been read and subLine is 0; inside a sub-program when the main level stands at
// mainLine and the current level at subLine (and runs sub-program subNumber, unless it is 0).
bool IsStartBlock(int16_t mainLine, int16_t subLine, int16_t subNumber = 0);

// Appends a message to Gather.txt: an empty line, "****** CRITICAL ERROR ******" or
// "****** WARNING ERROR ******", the message and the line, both trimmed.
void LogGatherError(std::string_view text, std::string_view message, bool critical);

// Ends the pass: the working state completed (Gathered, BlockNumber from `text`, MirrorCode,
// position), every file closed, "******" appended to Gather.rep, the state report appended to
// Gather.txt, and the working state copied into `state`.
void FinishGather(const std::string& text, GatherState& state);

// The line handlers, each given the prepared line (the text before "!", blanks removed,
// upper-cased).
void GatherParameters(std::string_view code);        // P0= to P99=
void GatherTargetPosition(std::string_view code);    // X, Y, C, H, V, R at A
void GatherLocalOffset(std::string_view code);       // G56
void GatherCancelOffsets(std::string_view code);     // G53
void GatherSetPosition(std::string_view code);       // G92
void GatherTechnologyValues(std::string_view code);  // P101= to P110=
void GatherArcCw(std::string_view code);             // G02: checked, no state changed
void GatherArcCcw(std::string_view code);            // G03
void GatherIf(std::string_view code);                // IF ... GOTO / IF ... ABORT
void GatherGoto(std::string_view code);              // GOTO n
void GatherCallM2(std::string_view code);            // G68, G69: a section of base "M2"
void GatherCallG98(std::string_view code);           // G98 S n [A a]: sub-program file n
void GatherCallQ(std::string_view code);             // Q n: sub-program file n
// c normalised, mirrored as the head's mirror flags ask (180 - c under M11, -c under M12).
double MirrorAngle(double c);

// Messages of the pass that the interpreter's log does not share.
namespace gather_message {
inline constexpr std::string_view SectionNumber = "Invalid Section Number (0 To 32)";
inline constexpr std::string_view SectionNotFound = "Section Not Found In Section File";
inline constexpr std::string_view TooManyMessages = "Too Many Messages (Limit 32767)";
} // namespace gather_message

} // namespace cordalis::processing
