/*
 * Keeps the two blocks of a restart in one module-wide state and turns the split block into a line
 * of G-code. WriteRestartMove picks line or arc by the Code of RestartBlock, but reverses and
 * writes RestartSplitBlock. The reversal changes that block in place and has to come first,
 * because the text is composed from the points it has exchanged.
 */
#include "processing/restart_move.h"

#include <string>
#include <utility>

#include "processing/geometry.h"
#include "processing/library.h"
#include "system/machine_settings.h"
#include "system/utility.h"

namespace cordalis::processing {
namespace {

RestartMoveState g_restartMove;

std::string Number(float value) { return sys::FormatNumber(value, 2); }

void SwapXY(PointXYZ& a, PointXYZ& b)
{
    std::swap(a.X, b.X);
    std::swap(a.Y, b.Y);
}

// Start and end, and the kept copies of both, change places; Z stays with its point.
void SwapEnds(BlockRecord& block)
{
    SwapXY(block.Points[1], block.Points[3]);
    SwapXY(block.Points[5], block.Points[6]);
}

} // namespace

RestartMoveState& RestartMove() { return g_restartMove; }

void ResetRestartMove()
{
    ClearBlock(g_restartMove.RestartBlock);
    ClearBlock(g_restartMove.RestartSplitBlock);
}

std::string LineMoveText(const BlockRecord& block)
{
    return "G01 X" + Number(block.Points[3].X) + " Y" + Number(block.Points[3].Y);
}

std::string ArcMoveText(const BlockRecord& block)
{
    const bool negative = block.Values[11] < 0;
    const bool yAxisUp = sys::MachineState().Settings.YAxisUp == 1;
    // The direction depends on both the sweep's sign and the Y axis: a sweep of -90 gives G02 with
    // Y up and G03 with Y down. A sweep of 0 counts as positive.
    const char* direction = (negative == yAxisUp) ? "G02" : "G03";
    const float i = block.Points[4].X - block.Points[1].X;
    const float j = block.Points[4].Y - block.Points[1].Y;
    return std::string(direction) + " X" + Number(block.Points[3].X) + " Y" + Number(block.Points[3].Y) + " I"
        + Number(i) + " J" + Number(j);
}

void WriteLineText(platform::TextWriter& file, const BlockRecord& block)
{
    (void)file.WriteLine(LineMoveText(block));
}

void WriteArcText(platform::TextWriter& file, const BlockRecord& block)
{
    (void)file.WriteLine(ArcMoveText(block));
}

void WriteRestartMove(platform::TextWriter& file, int16_t /*unused*/)
{
    auto& s = RestartMove();
    if (s.RestartBlock.Code == BlockCode::LineProfile) {
        ReverseLineBlock(s.RestartSplitBlock);
        WriteLineText(file, s.RestartSplitBlock);
    } else if (s.RestartBlock.Code == BlockCode::ArcProfile) {
        ReverseArcBlock(s.RestartSplitBlock);
        WriteArcText(file, s.RestartSplitBlock);
    }
}

void ReverseLineBlock(BlockRecord& block)
{
    SwapEnds(block);
    block.Values[10] = static_cast<float>(sys::NormaliseAngle(block.Values[10] + 180.0));
    ComputeBlockGeometry(block);
}

void ReverseArcBlock(BlockRecord& block)
{
    SwapEnds(block);
    // The old end angle, start plus sweep, has to be taken before the sweep is negated below:
    // start 30 with sweep 90 becomes start 120 with sweep -90, the same arc run backwards.
    block.Values[10] = static_cast<float>(sys::NormaliseAngle(static_cast<double>(block.Values[10]) + block.Values[11]));
    block.Values[11] = -block.Values[11];
    ComputeBlockGeometry(block);
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{LibraryResets(), &ResetRestartMove};

} // namespace cordalis::processing
