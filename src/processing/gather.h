#pragma once
// The gather pass: the modal state of a program at a chosen line, for a restart in the middle
// of the program. It runs the interpreter's walk over the slot's normalised program text (base
// "cnv") from its first line up to the chosen one, keeping no block: the state it gives is the
// state the interpreter has at that line. Beside the interpreter's words the pass knows words
// of its own, read as an extension of the walk: the C axis angle, the relative moves H, V and
// R at angle A, G28 and G37 (no limit test), G68 and G69 (calls into the section file base
// "M2", when the slot has one), M03 to M06 (cutting head on and off) and P101 to P110. It
// leaves out the machine's functions G95 (whose shift of the travel limits it does not make),
// M87 and M99.
//
// Results: a GatherState, the report ServicePath & "Gather.txt" (head, messages, the state)
// and the marker RootPath & "Gather.rep", created empty and closed by a line "******". The
// pass always ends with the state filled; its messages go only to Gather.txt.
#include <cstdint>
#include <string>
#include <vector>

#include "processing/block_record.h"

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

// RestartState and RestartNextState cleared (tests).
void ResetGather();

} // namespace cordalis::processing
