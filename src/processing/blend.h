#pragma once
// The blending pass: decides for every block of the slot's kerf-compensated block file (base
// "krw") whether a Line Profile or Arc Profile block continues the previous profile segment
// smoothly enough to run without a stop between them, and rewrites its Joined flag in place.
// Two segments are joined when the entry direction of the second lies within the blend angle
// of the exit direction of the first (taken the short way round), both lie on the same kerf
// side, and an arc is not smaller than the blend minimum radius.
#include <cstdint>
#include <string>
#include <string_view>

#include "processing/block_file.h"
#include "processing/block_record.h"

namespace cordalis::processing {

// The previous profile segment, against which the next one is tested.
struct JoinState {
    int16_t SegmentKind = 0;  // 0 none (chain broken), 1 line, 2 arc with sweep >= 0, 3 arc with sweep < 0
    float Length = 0;         // line
    float Direction = 0;      // line, degrees
    float StartX = 0;
    float StartY = 0;
    float EndX = 0;
    float EndY = 0;
    float CentreX = 0;        // arc
    float CentreY = 0;
    float Radius = 0;
    float StartAngle = 0;     // arc: angle of its start point seen from the centre, as stored
    float Sweep = 0;          // arc: signed, positive when the angle grows along it
    int16_t Side = 0;         // kerf side of the segment
};

// The blend settings of the machine (Profiler.cfg).
struct BlendSettings {
    float BlendAngle = 45.0f;     // degrees in [0, 360): the largest change of direction joined
    float BlendMinRadius = 0.0f;  // arcs with a smaller radius are never joined
};

BlendSettings BlendSettingsOfMachine();

struct BlendResult {
    int32_t BlocksVisited = 0;
    // Not empty when the block file could not be read or rewritten.
    std::string Error;

    bool Completed() const { return Error.empty(); }
};

// Rewrites Joined of every block of base & "krw" (base is trimmed first). The pass state
// starts cleared, so nothing of an earlier program carries over.
// The file is read whole and written whole once its flags are set.
BlendResult BlendProgram(std::string_view base);
BlendResult BlendProgram(std::string_view base, const BlendSettings& settings);
// The pass on the records of base "krw" held in memory (record 1 the header); no file is
// touched.
BlendResult BlendProgram(BlockRecords& blocks, const BlendSettings& settings);

// One block of base "krw" after the one that `state` holds (a cleared state: the first),
// its Joined flag set: the pass block by block, as the road runs it.
void BlendBlock(JoinState& state, BlockRecord& block, const BlendSettings& settings);

// Every field of the state to 0.
void ClearJoinState(JoinState& state);
// ClearJoinState, and the block's flag false: the chain is broken.
void ResetJoinState(JoinState& state, bool& joined);
// Decide the flag of a Line Profile or Arc Profile block and make it the previous segment.
void BlendLine(JoinState& state, const BlockRecord& block, bool& joined, const BlendSettings& settings);
void BlendArc(JoinState& state, const BlockRecord& block, bool& joined, const BlendSettings& settings);
// A Move or a Reposition breaks the chain.
void BlendMove(JoinState& state, const BlockRecord& block, bool& joined);
void BlendReposition(JoinState& state, const BlockRecord& block, bool& joined);

} // namespace cordalis::processing
