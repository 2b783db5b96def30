#pragma once
// Visual restart: the operator restarts the active program at a point picked on its drawing.
// The highlight steps through the cut line and arc blocks in the present view (or a press on
// the plot picks a block); SPLIT turns the picked block round into a split block whose end,
// the split point, the same buttons step along the block; SELECT gathers the program's modal
// state at the line after the picked block, makes the split point the restart position and
// hands over to the restart screen, which writes the restart move from the split block.
//
// The picked block and the split block are the restart move's (processing::RestartMove()):
// they stay set until the restart screen closes and clears the pick.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "plot/plot_drawing.h"
#include "processing/block_record.h"

namespace cordalis::plot {

// What the pick and the stepping read of each block record, kept while the block file is
// unchanged so that a pick on a long program does not read the whole file again.
struct PickEntry {
    int16_t Code = 0;
    int16_t ElementCode = 0;                      // ElementA's code: 0 for a block not cut
    std::array<processing::PointXY, 2> Extent;    // Extent(1), Extent(2)
    std::array<processing::PointXY, 2> Outer;     // OuterExtent(1), OuterExtent(2)
    std::array<processing::PointXY, 6> Points;    // Points(1) to Points(6)
};

struct PickIndex {
    std::string Path;
    FileStamp Stamp;
    std::vector<PickEntry> Entries;  // record r is Entries[r - 2]
};

struct VisualRestartState {
    int16_t RestartFirst = -1;     // first block in view
    int16_t RestartLast = -1;      // last block in view
    int16_t RestartPrevious = -1;  // the pick before the current one
    int16_t RestartCurrent = -1;   // the picked block's record
    float RestartSplitStep = 0;    // mm along a line, degrees of sweep along an arc
    processing::BlockRecord RestartNextBlock;
    int16_t RestartNextRecord = 0;
    PickIndex Index;
};

VisualRestartState& VisualRestart();
// Everything cleared, the restart move's blocks included (tests).
void ResetVisualRestart();

// ---- Rules (no window needed) ---------------------------------------------------------------

// Whether the point lies strictly inside the view window (an edge is outside).
bool InsideView(processing::PointXY point, const ViewWindow& view, bool yAxisUp);
// A cut Line or Arc Profile with its extent corners, start or end strictly inside the view.
bool BlockInView(const PickEntry& entry, const ViewWindow& view, bool yAxisUp);
PickEntry PickEntryOf(const processing::BlockRecord& block);
PickEntry PickEntryFromBytes(const uint8_t* record);

// The step of the split point: along a line of length `length`, and along an arc of reversed
// sweep `sweep` and arc length `arcLength` (degrees, signed as the sweep).
float LineSplitStep(float length);
float ArcSplitStep(float sweep, float arcLength);

// The candidate nearest to the point among the entries whose outer extent holds it (edges
// included): the index in `entries`, or -1. `first` and `count` bound the search.
int32_t NearestCandidate(const std::vector<PickEntry>& entries, size_t count, float x, float y);

// ---- Operations on the active slot -----------------------------------------------------

// The slot's block file (base "drw"), the pick entries of records 2 to its path record count.
const std::vector<PickEntry>& PickEntries(int16_t slot);

// Whether a block lies in the view window of the active slot's box.
bool IsBlockInView(const processing::BlockRecord& block);
// Starts the pick on the blocks in view; without one, the warning and back to the main menu.
void BeginVisualRestart();
// 1 FIRST, 2 PREVIOUS, 3 NEXT, 4 LAST, 5 SPLIT, 6 SELECT.
void RestartNavigate(int16_t action);
// The pick cleared (SplitCyc.drw deleted); the split block is kept.
void ClearVisualRestart();
// The press of the pick (mode 5): the block of the slot under the point, highlighted.
void PickBlockAt(int16_t slot, float x, float y);

} // namespace cordalis::plot
