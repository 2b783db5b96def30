#pragma once
// Where the interpreter's walk puts its blocks: the slot's block file, a vector in memory, or
// nowhere at all while the walk only runs up to a line to learn the modal state there. The
// walk numbers the records itself (record 1 the sheet header, then one record per block) and
// asks its sink, before each line it interprets, whether to go on.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_result.h"
#include "processing/block_file.h"
#include "processing/block_record.h"
#include "processing/block_window.h"

namespace cordalis::processing {

// The line the walk is about to interpret, by the line counters of the sub-program stack.
struct WalkPlace {
    int16_t Level = 0;      // 0 in the main program
    int16_t MainLine = 0;   // lines read from the main program
    int16_t SubNumber = 0;  // the sub-program of the current level (0 at level 0)
    int16_t SubLine = 0;    // lines read from the current level's file (0 at level 0)
};

class BlockSink {
public:
    virtual ~BlockSink() = default;

    // Record n: the sheet header (n 1) first and again whenever it changes, the blocks from
    // record 2 on, one after the other.
    virtual platform::Status Put(int32_t n, const BlockRecord& block) = 0;
    // The walk has ended: whatever the sink holds back reaches its place.
    virtual platform::Status Finish() { return {}; }
    // Asked before each line is interpreted, and once before the first line is read: false
    // ends the walk there, with the state that the lines before it built up.
    virtual bool Continue(const WalkPlace& /*place*/) { return true; }
};

// The block file of a slot (base "drw"), created empty when the header is first put (its path
// recorded as the breadcrumb then) and written through a window of records.
class BlockFileSink : public BlockSink {
public:
    explicit BlockFileSink(std::string path) : path_(std::move(path)) {}

    platform::Status Put(int32_t n, const BlockRecord& block) override;
    platform::Status Finish() override;

private:
    std::string path_;
    std::optional<BlockWindow> window_;
    bool failed_ = false;
};

// The slot's block file made the road's way (see BlockRunFile): created when the header is
// first put, its records written in runs as they come, the header put again in place. The
// file stays open for the passes after the walk.
class BlockRunSink : public BlockSink {
public:
    explicit BlockRunSink(std::string path) : path_(std::move(path)) {}

    platform::Status Put(int32_t n, const BlockRecord& block) override;
    platform::Status Finish() override;

    // The file, once the header has been put; the header as last put.
    std::optional<BlockRunFile>& File() { return file_; }
    const BlockRecord& Header() const { return header_; }

private:
    std::string path_;
    std::optional<BlockRunFile> file_;
    BlockRecord header_;
    bool failed_ = false;
};

// The records in memory, in record order: Records[0] is the sheet header. A sink made for a
// whole load holds room for as many records as a block file can (address space only: memory
// is taken as records arrive), so that they are never moved while the walk puts them.
class MemoryBlockSink : public BlockSink {
public:
    MemoryBlockSink() = default;
    explicit MemoryBlockSink(std::size_t room) { Records.reserve(room); }

    platform::Status Put(int32_t n, const BlockRecord& block) override;

    std::vector<BlockRecord> Records;
};

// A line of the walk: line `MainLine` of the main program (0: before its first line) or, inside
// a sub-program called from it, line `SubLine` of the level running sub-program `SubNumber`
// (0: any). Line numbers alone can name two lines when one sub-program calls another from the
// same main line; the sub-program number tells them apart.
struct WalkLine {
    int16_t MainLine = 0;
    int16_t SubLine = 0;
    int16_t SubNumber = 0;

    // Whether the walk is about to interpret this line.
    bool IsAt(const WalkPlace& place) const;
};

// Keeps no block and ends the walk at one line.
class StopAtLineSink : public BlockSink {
public:
    StopAtLineSink(int16_t mainLine, int16_t subLine, int16_t subNumber = 0) : line_{mainLine, subLine, subNumber} {}

    platform::Status Put(int32_t /*n*/, const BlockRecord& /*block*/) override { return {}; }
    bool Continue(const WalkPlace& place) override { return !line_.IsAt(place); }

private:
    WalkLine line_;
};

// Keeps no block and notes the first block put after the walk first reaches a line: a walk that
// runs the line again after a jump back still goes on from its first time there. The walk ends
// before the line after that block. A header put again (record 1) is no block.
class FirstBlockAfterLineSink : public BlockSink {
public:
    explicit FirstBlockAfterLineSink(WalkLine line) : line_(line) {}

    platform::Status Put(int32_t n, const BlockRecord& block) override;
    bool Continue(const WalkPlace& place) override;

    // Whether the walk has reached the line.
    bool Reached() const { return reached_; }
    // The record number of that block; 0 while there is none.
    int32_t Record() const { return record_; }

private:
    WalkLine line_;
    bool reached_ = false;
    int32_t record_ = 0;
};

} // namespace cordalis::processing
