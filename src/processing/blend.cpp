/*
 * Walks the block records from record 2 to the header's count and carries one JoinState along. A
 * profile block is tested against that state and then becomes it, so the order of the records
 * decides the result. Blocks that end the chain clear the state, and others leave it as it is. The
 * overloads that take a base name read the file, run the in-memory pass and write back only when a
 * record changed.
 */
#include "processing/blend.h"

#include "processing/block_file.h"
#include "system/machine_settings.h"
#include "system/utility.h"

namespace cordalis::processing {
namespace {

constexpr float FullTurn = 360.0f;

// An angle in [0, 360) as a single. A tiny negative angle comes back as 360 once held in a
// single: that is 0.
float Normalised(float angle)
{
    const auto a = static_cast<float>(sys::NormaliseAngle(angle));
    return a < FullTurn ? a : 0.0f;
}

// The direction in which the previous segment leaves its end.
float ExitDirection(const JoinState& state)
{
    if (state.SegmentKind == 1)
        return Normalised(state.Direction);
    // On an arc the direction is the tangent, a right angle from the radius at its end. StartAngle
    // 0 with Sweep 90 ends at 90 and leaves at 180; StartAngle 90 with Sweep -90 ends at 0 and
    // leaves at 270.
    const float end = Normalised(state.StartAngle + state.Sweep);
    return Normalised(state.Sweep >= 0 ? end + 90.0f : end - 90.0f);
}

// Whether direction d lies within the blend angle of the previous segment's exit direction,
// the short way round the circle.
bool JoinTest(const JoinState& state, float d, const BlendSettings& settings)
{
    // A cleared state has kind 0, so the first profile block after a break is never joined.
    if (state.SegmentKind < 1 || state.SegmentKind > 3)
        return false;
    const float p = ExitDirection(state);
    const float lo = p - settings.BlendAngle;
    const float hi = p + settings.BlendAngle;
    // The window can run past 0 or 360, so d is also tried one turn lower and one turn higher.
    // With p = 350 and a blend angle of 45 it spans 305 to 395: 10 misses, but 370 fits.
    for (float x : {d, d - FullTurn, d + FullTurn})
        if (lo <= x && x <= hi)
            return true;
    return false;
}

} // namespace

BlendSettings BlendSettingsOfMachine()
{
    const auto& m = sys::MachineState().Settings;
    return {m.BlendAngle, m.BlendMinRadius};
}

void ClearJoinState(JoinState& state) { state = JoinState{}; }

void ResetJoinState(JoinState& state, bool& joined)
{
    ClearJoinState(state);
    joined = false;
}

void BlendLine(JoinState& state, const BlockRecord& block, bool& joined, const BlendSettings& settings)
{
    const float d = Normalised(block.Values[10]);
    joined = JoinTest(state, d, settings);
    if (block.Side != state.Side)
        joined = false;
    // The tests above need the previous segment, so they come before this clear, which also drops
    // arc fields that a line would not overwrite.
    ClearJoinState(state);
    state.SegmentKind = 1;
    state.Length = block.Values[1];
    state.Direction = block.Values[10];
    state.StartX = block.Points[1].X;
    state.StartY = block.Points[1].Y;
    state.EndX = block.Points[3].X;
    state.EndY = block.Points[3].Y;
    state.Side = block.Side;
}

void BlendArc(JoinState& state, const BlockRecord& block, bool& joined, const BlendSettings& settings)
{
    const float sweep = block.Values[11];
    const float a = Normalised(block.Values[10]);
    // The tangent at the start in the direction of travel.
    const float d = Normalised(sweep < 0 ? a - 90.0f : a + 90.0f);
    joined = JoinTest(state, d, settings);
    // A small radius only refuses the join into this arc. The arc still becomes the previous
    // segment, and the next block can join to it.
    if (block.Values[1] < settings.BlendMinRadius)
        joined = false;
    if (block.Side != state.Side)
        joined = false;
    ClearJoinState(state);
    state.SegmentKind = sweep < 0 ? 3 : 2;
    state.StartX = block.Points[1].X;
    state.StartY = block.Points[1].Y;
    state.EndX = block.Points[3].X;
    state.EndY = block.Points[3].Y;
    state.CentreX = block.Points[4].X;
    state.CentreY = block.Points[4].Y;
    state.Radius = block.Values[1];
    state.StartAngle = block.Values[10];
    state.Sweep = sweep;
    state.Side = block.Side;
}

void BlendMove(JoinState& state, const BlockRecord& block, bool& joined)
{
    (void)block;
    ResetJoinState(state, joined);
}

void BlendReposition(JoinState& state, const BlockRecord& block, bool& joined)
{
    (void)block;
    ResetJoinState(state, joined);
}

BlendResult BlendProgram(std::string_view base) { return BlendProgram(base, BlendSettingsOfMachine()); }

BlendResult BlendProgram(std::string_view base, const BlendSettings& settings)
{
    BlendResult result;
    const std::string path = sys::Trim(base) + "krw";
    auto blocks = ReadBlockRecords(path);
    if (!blocks) {
        result.Error = blocks.error().Text();
        return result;
    }
    const BlockRecords before = *blocks;
    result = BlendProgram(*blocks, settings);
    // A file whose flags were right already stays as it is on disk.
    if (!result.Completed() || *blocks == before)
        return result;
    if (auto s = WriteBlockRecords(path, *blocks); !s)
        result.Error = s.error().Text();
    return result;
}

BlendResult BlendProgram(BlockRecords& blocks, const BlendSettings& settings)
{
    BlendResult result;
    if (result.Error = BlockRecordsIncomplete(blocks); !result.Error.empty())
        return result;
    // The check above keeps count within the records held, so index r - 1 stays in range; a count
    // below 2 visits nothing.
    const int32_t count = blocks.front().Ints[1];

    JoinState state;
    for (int32_t r = 2; r <= count; ++r) {
        BlendBlock(state, blocks[static_cast<std::size_t>(r - 1)], settings);
        ++result.BlocksVisited;
    }
    return result;
}

void BlendBlock(JoinState& state, BlockRecord& block, const BlendSettings& settings)
{
    // Codes without a case keep this false while the state stays, so a line can still join the
    // line before a Settings block.
    bool joined = false;
    switch (block.Code) {
    case BlockCode::LineProfile: BlendLine(state, block, joined, settings); break;
    case BlockCode::ArcProfile: BlendArc(state, block, joined, settings); break;
    case BlockCode::Move: BlendMove(state, block, joined); break;
    case BlockCode::Reposition: BlendReposition(state, block, joined); break;
    case BlockCode::Dwell:
    case BlockCode::ProgramStop:
    case BlockCode::FlipRotate:
    case BlockCode::LoadPosition:
    case BlockCode::OpenClamps: ResetJoinState(state, joined); break;
    default: break;  // Cancel Offsets, Settings: the chain goes on past them
    }
    // Written for blocks that are not profiles too, which removes a flag left by an earlier pass.
    block.Joined = joined;
}

} // namespace cordalis::processing
