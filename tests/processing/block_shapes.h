#pragma once
// Block records built the way the interpreter builds them (lines, moves, arcs and blocks that
// stand at a point), and block files written from them: for the tests and the fuzz targets of
// the passes that read block files.
#include <string>
#include <vector>

#include "processing/block_file.h"
#include "processing/block_record.h"
#include "processing/geometry.h"
#include "system/utility.h"

namespace cordalis::test {

using processing::BlockCode;
using processing::BlockRecord;

inline BlockRecord LineBlock(float x1, float y1, float x2, float y2, int16_t side = 0, float feed = 0)
{
    BlockRecord b;
    processing::SetBlockCode(b, BlockCode::LineProfile);
    b.Points[1] = {x1, y1, 0};
    b.Points[3] = {x2, y2, 0};
    float length = 0;
    float direction = 0;
    sys::XYToPolar(static_cast<double>(x2) - x1, static_cast<double>(y2) - y1, length, direction);
    b.Values[1] = length;
    b.Values[10] = direction;
    b.Ints[10] = 1;
    b.Side = side;
    b.Feed = feed;
    processing::ComputeBlockGeometry(b);
    return b;
}

inline BlockRecord MoveBlock(float x1, float y1, float x2, float y2, float feed = 0)
{
    BlockRecord b = LineBlock(x1, y1, x2, y2, 0, feed);
    processing::SetBlockCode(b, BlockCode::Move);
    b.Ints[10] = 0;
    processing::ComputeBlockGeometry(b);
    return b;
}

inline BlockRecord ArcBlock(float cx, float cy, float r, float start, float sweep, int16_t side = 0, float feed = 0)
{
    BlockRecord b;
    processing::SetBlockCode(b, BlockCode::ArcProfile);
    b.Points[4] = {cx, cy, 0};
    b.Values[1] = r;
    b.Values[10] = start;
    b.Values[11] = sweep;
    b.Ints[6] = 2;
    b.Ints[10] = sweep < 0 ? 2 : 3;
    b.Side = side;
    b.Feed = feed;
    processing::ComputeBlockGeometry(b);
    return b;
}

// A block of a code that stands at a point (Dwell, Program Stop, Load Position, ...).
inline BlockRecord PointBlock(int16_t code, float x, float y, float feed = 0)
{
    BlockRecord b;
    processing::SetBlockCode(b, code);
    b.Points[4] = {x, y, 0};
    b.Feed = feed;
    processing::ComputeBlockGeometry(b);
    return b;
}

// A dwell at (n, 0) that carries n as its record number: blocks told apart at a glance.
inline BlockRecord Numbered(int n)
{
    BlockRecord b = PointBlock(BlockCode::Dwell, static_cast<float>(n), 0);
    b.RecordNo = static_cast<int16_t>(n);
    return b;
}

// The records of a block file: a header counting the blocks, then the blocks with their own
// record numbers (as the interpreter puts them).
inline std::vector<BlockRecord> BlockFileRecords(std::vector<BlockRecord> blocks, float kerfWidth = 0)
{
    processing::SheetHeader sheet;
    sheet.Material = "TEST";
    sheet.SheetX = 1000;
    sheet.SheetY = 500;
    sheet.KerfWidth = kerfWidth;
    sheet.RecordCount = static_cast<int16_t>(blocks.size() + 1);
    std::vector<BlockRecord> records;
    records.reserve(blocks.size() + 1);
    records.push_back(processing::MakeHeaderRecord(sheet));
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto n = static_cast<int16_t>(i + 2);
        blocks[i].RecordNo = n;
        blocks[i].ElementB.Tag = n;
        records.push_back(blocks[i]);
    }
    return records;
}

// Writes those records as a block file.
inline platform::Status WriteBlockRecords(const std::string& path, std::vector<BlockRecord> blocks, float kerfWidth = 0)
{
    const std::vector<BlockRecord> records = BlockFileRecords(std::move(blocks), kerfWidth);
    auto file = processing::BlockFile::Open(path, platform::RecordMode::Create);
    if (!file) return file.error();
    for (size_t i = 0; i < records.size(); ++i)
        if (auto s = file->Write(static_cast<int32_t>(i + 1), records[i]); !s) return s;
    return file->Close();
}

} // namespace cordalis::test
