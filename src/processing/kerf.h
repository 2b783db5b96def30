#pragma once
// The kerf pass: the slot's block file (base "drw") becomes its kerf-compensated block file
// (base "krw"). Every Line Profile and Arc Profile block that carries a kerf side (1 left,
// 2 right of the direction of travel) is moved sideways by the kerf width; where two
// consecutive elements of a continuous path no longer meet after the move they are cut back
// or extended to their common point, or joined by a corner arc about the programmed corner.
// Every block of base "drw" is written back with the number of its copy in base "krw".
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "processing/block_file.h"
#include "processing/block_record.h"

namespace cordalis::processing {

// The profiler settings the pass works with (the machine settings read at start-up).
struct KerfSettings {
    int16_t IntersectionStep = 10;     // chords per whole degree of an arc in a search
    float KerfGapFactor = 10.0f;       // extensions that meet farther than this x kerf width
                                       // from the corner get a corner arc instead
    float CornerFeedPercent = 100.0f;  // feed of a corner arc, % of the element before it
    int16_t YAxisUp = 0;               // 1: the Y axis points up, which decides left and right
};

KerfSettings KerfSettingsOfMachine();

struct KerfResult {
    // 0 when every arc could be compensated; -1 when an arc would have shrunk to a radius of
    // 0 or less (the kerf width is illegal for the program). base "krw" is complete either way.
    int16_t Status = 0;
    // Records of base "krw", header included.
    int16_t RecordCount = 0;
    // Not empty when the pass could not complete: a block file failed, or the compensated
    // program would need more records than a block file holds.
    std::string Error;
    // The error is the program's: it needs more records than a block file holds.
    bool Critical = false;

    bool Completed() const { return Error.empty(); }
};

// Runs the pass on base & "drw" (base is trimmed first) with the machine's settings: the file
// is read whole, and base "drw" (with the new record numbers) and base "krw" are each written
// whole once the pass is through. A pass that cannot complete leaves base "krw" missing.
KerfResult ApplyKerf(std::string_view base, float kerfWidth);
KerfResult ApplyKerf(std::string_view base, float kerfWidth, const KerfSettings& settings);
// The pass on blocks held in memory: `drw` (record 1 the header) gets the RecordNo of every
// block's copy, `krw` is filled with the compensated program. No file is touched.
KerfResult ApplyKerf(BlockRecords& drw, BlockRecords& krw, float kerfWidth, const KerfSettings& settings);
// The pass block by block, as the road runs it: each block of base "drw" in turn (from record
// 2 on) gets the number of its copy, and the copies (with any corner arcs) go on to `emit` in
// the order of base "krw", from record 2 on, each as soon as no later block can change it.
// The header of base "krw" is the caller's: that of base "drw" with Records() as its count.
class KerfStream {
public:
    using Emit = std::function<void(BlockRecord& copy)>;

    KerfStream(float kerfWidth, const KerfSettings& settings, Emit emit);

    // Record n of base "drw": its copy made, and its RecordNo set to the copy's number. An
    // error text when the pass cannot go on (too many records).
    std::string Step(int32_t n, BlockRecord& source);
    // Every copy still held back goes on: the end of the blocks, or of the pass on an error.
    void Finish();
    // Records of base "krw" so far, the header included.
    int32_t Records() const { return k_; }
    // The pass's result, with the error that ended it (none: it completed).
    KerfResult Result(std::string error = {}) const;

private:
    std::string Corner(const BlockRecord& source, BlockRecord& output);
    std::string TooManyRecords();
    void Release(int32_t before);

    float kerf_;
    KerfSettings settings_;
    Emit emit_;
    bool tooMany_ = false;
    int32_t k_ = 1;
    bool failed_ = false;
    // The previous profile element: its block of base "drw" and the number of its copy in base
    // "krw" (0: none, the path is broken).
    BlockRecord previousSource_;
    int32_t previousNumber_ = 0;
    // Copies not yet passed on, pending_[head_] on, the first being record first_ of base
    // "krw" (seldom more than three: a list whose room is used again once it is emptied).
    std::vector<BlockRecord> pending_;
    std::size_t head_ = 0;
    int32_t first_ = 2;
};

// base "drw" and base "krw" written whole from the pass's records; the error text, or empty.
std::string WriteKerfFiles(const std::string& base, const BlockRecords& drw, const BlockRecords& krw);

// Moves a Line Profile block by the kerf width to its side; a block without a side (0) is
// left as it is.
void OffsetLine(BlockRecord& block, float kerfWidth, int16_t yAxisUp);
// Changes an Arc Profile block's radius by the kerf width: smaller when the arc lies on the
// side it is offset to, larger otherwise. A radius that would be 0 or less is not stored and
// sets `failed`. A block without a side is left as it is.
void OffsetArc(BlockRecord& block, float kerfWidth, bool& failed, int16_t yAxisUp);

// The corner record cleared, with the source fields of the element before it copied in.
void ClearCornerBlock(const BlockRecord& before, BlockRecord& corner);
// The corner arc of radius kerf width about the programmed corner, from the end of `before`
// to the start of `after`, the short way round (the way `before` travels when the two are
// parallel).
void MakeCornerBlock(const BlockRecord& before, const BlockRecord& after, const PointXYZ& corner,
                     float kerfWidth, float cornerFeedPercent, BlockRecord& out);

// Where two consecutive elements meet: 2 when they cross (P on both), 1 when only their
// extensions meet (P where), 0 when no point was found (P is (-999, -999)). An arc is searched
// chord by chord, `intersectionStep` chords per whole degree of its sweep, always from its end
// away from the corner, so the first crossing in that order wins.
int16_t IntersectElements(const BlockRecord& first, const BlockRecord& second, PointXY& p,
                          int16_t intersectionStep);
int16_t IntersectLineLine(const BlockRecord& first, const BlockRecord& second, PointXY& p);
int16_t IntersectLineArc(const BlockRecord& line, const BlockRecord& arc, PointXY& p, int16_t intersectionStep);
int16_t IntersectArcLine(const BlockRecord& arc, const BlockRecord& line, PointXY& p, int16_t intersectionStep);
int16_t IntersectArcArc(const BlockRecord& first, const BlockRecord& second, PointXY& p, int16_t intersectionStep);

// Moves the start (end 1) or the end (end 2) of an element to the point. A line keeps its
// other end; an arc keeps its centre, radius and direction of travel.
void TrimLineToPoint(BlockRecord& line, const PointXY& p, int16_t end);
void TrimArcToPoint(BlockRecord& arc, const PointXY& p, int16_t end);

} // namespace cordalis::processing
