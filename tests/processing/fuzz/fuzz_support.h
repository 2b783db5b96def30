#pragma once
// What the fuzz targets of the processing passes share: an installation root on a memory
// file system made once per run, the sample machine, a failed invariant as an abort that
// libFuzzer reports, the invariants of the table and block files, and block records decoded
// from the fuzzer's bytes.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/text_file.h"
#include "processing/block_file.h"
#include "processing/block_shapes.h"
#include "processing/interpreter_state.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "system/program_slots.h"
#include "system/slot_files.h"

namespace cordalis::fuzz {

// The installation root that every input is loaded in, made once.
struct FuzzState {
    std::string Root;
};
inline FuzzState& Fuzz()
{
    static FuzzState state;
    return state;
}

[[noreturn]] inline void Fail(const std::string& what)
{
    std::fprintf(stderr, "road invariant broken: %s\n", what.c_str());
    std::abort();
}

inline void Check(bool ok, const std::string& what)
{
    if (!ok)
        Fail(what);
}

inline std::string MakeRoot()
{
    std::string pattern = (platform::IsDirectory("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/cordalis-road-fuzz-XXXXXX");
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
        Fail("no temporary directory");
    std::string root = std::string(buffer.data()) + "/";
    for (const char* dir : {"Service", "Subs", "Subs/One", "Subs/Two", "Settings", "programs", "programs/Fuzz"})
        mkdir((root + dir).c_str(), 0700);
    return root;
}

inline void SetUpMachine()
{
    sys::ResetMachineState();
    auto& m = sys::MachineState();
    m.Settings.YAxisUp = 1;
    m.Settings.LoadPointX = 2950;
    m.Settings.LoadPointY = 1450;
    m.Settings.LimitXMin = -10;
    m.Settings.LimitXMax = 3050;
    m.Settings.LimitYMin = -10;
    m.Settings.LimitYMax = 1550;
    m.Settings.ClampCount = 3;
    m.Settings.CornerFeedPercent = 80;
    m.Settings.BlendAngle = 15;
    m.Settings.BlendMinRadius = 2;
    m.ActiveStation.Name = "Laser Head";
    m.ActiveStation.Kind = 1;
    m.ActiveStationNumber = 1;
    m.LaserNames = {"Laser Head", "Mild Steel"};
}

// The invariants of a table's two texts: whole 80-byte TABLE rows, the same rows as lines,
// ending in the end row.
inline void CheckTableTexts(std::string_view tbl, std::string_view tbx, int16_t rows)
{
    Check(rows >= 1 && tbl.size() == static_cast<size_t>(rows) * 80, "tbl is not rows x 80 bytes");
    std::string_view lastLine;
    size_t at = 0;
    for (int16_t r = 0; r < rows; ++r) {
        const size_t end = tbx.find("\r\n", at);
        Check(end != std::string_view::npos, "tbx has not one line per row");
        const std::string_view line = tbx.substr(at, end - at);
        at = end + 2;
        const std::string_view record = tbl.substr(static_cast<size_t>(r) * 80, 80);
        Check(record.rfind("TABLE(", 0) == 0 && !line.empty() && line.back() == ')', "row is not a TABLE command");
        Check(record.substr(0, line.size()) == line, "tbl and tbx differ");
        Check(record.find_first_not_of(' ', line.size()) == std::string_view::npos, "row not padded with blanks");
        lastLine = line;
    }
    Check(at == tbx.size(), "tbx has not one line per row");
    Check(lastLine.find(",-999)") != std::string_view::npos, "no end row");
}

inline void CheckTable(const std::string& base, int16_t rows)
{
    const auto tbl = platform::ReadFileBytes(base + "tbl");
    const auto tbx = platform::ReadFileBytes(base + "tbx");
    Check(tbl.ok() && tbx.ok(), "table files missing");
    CheckTableTexts(*tbl, *tbx, rows);
}

inline void CheckBlockFiles(const std::string& base, int16_t rows)
{
    auto drw = processing::BlockFile::Open(base + "drw", platform::RecordMode::Read);
    auto krw = processing::BlockFile::Open(base + "krw", platform::RecordMode::Read);
    Check(drw.ok() && krw.ok(), "block files missing");
    const int32_t drwCount = drw->RecordCount();
    const int32_t krwCount = krw->RecordCount();
    Check(drwCount == drw->RecordsInFile() && krwCount == krw->RecordsInFile(), "header count is not the file's");
    Check(krwCount >= drwCount, "kerf file lost blocks");
    int16_t lastRow = 0;
    for (int32_t k = 2; k <= krwCount; ++k) {
        const auto b = krw->Read(k);
        Check(b.ok(), "krw record unreadable");
        Check(b->TableRow >= lastRow && b->TableRow < rows, "TableRow out of order");
        lastRow = b->TableRow;
        const bool profile = b->Code == processing::BlockCode::LineProfile || b->Code == processing::BlockCode::ArcProfile;
        Check(!profile || b->Side == 0, "a compensated block keeps its side");
    }
    for (int32_t n = 2; n <= drwCount; ++n) {
        const auto source = drw->Read(n);
        Check(source.ok(), "drw record unreadable");
        const int32_t copy = source->RecordNo;
        Check(copy >= 2 && copy <= krwCount, "drw names no krw record");
        Check(krw->Read(copy)->RecordNo == n, "krw copy names another source");
    }
}

inline void RemoveRoot()
{
    std::error_code ignored;
    std::filesystem::remove_all(Fuzz().Root, ignored);
}

// The root, its paths and the machine, once per run.
inline void SetUpInstallation()
{
    Fuzz().Root = MakeRoot();
    std::atexit(RemoveRoot);
    sys::ResetPaths();
    sys::SetInstallRoot(Fuzz().Root);
    sys::Paths().DataRoot = Fuzz().Root + "programs/";
    SetUpMachine();
}

// Reads the fuzzer's bytes in order; past the end every read gives 0.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return pos_ >= size_; }
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    int16_t Int16()
    {
        const uint16_t lo = Byte();
        const uint16_t hi = Byte();
        return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
    }
    // A coordinate of the sheet in tenths of a millimetre, within a few metres either way.
    float Coordinate() { return static_cast<float>(Int16()) / 10.0f; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// A path of blocks as the interpreter leaves it: moves, lines and arcs that each start where
// the last ended (with a side of compensation), and the blocks that stand at a point, at most
// `maxBlocks` of them.
inline std::vector<test::BlockRecord> DecodeBlocks(ByteReader& in, size_t maxBlocks)
{
    using test::BlockCode;
    constexpr int16_t PointCodes[] = {BlockCode::Dwell,       BlockCode::ProgramStop, BlockCode::Reposition,
                                      BlockCode::FlipRotate,  BlockCode::LoadPosition, BlockCode::OpenClamps,
                                      BlockCode::CancelOffsets, BlockCode::Settings};
    std::vector<test::BlockRecord> blocks;
    float x = 0, y = 0;
    while (!in.AtEnd() && blocks.size() < maxBlocks) {
        const uint8_t op = in.Byte();
        const auto side = static_cast<int16_t>((op >> 4) % 3);
        const float feed = static_cast<float>(in.Byte()) * 20.0f;
        switch (op % 4) {
        case 0: {
            const float tx = in.Coordinate(), ty = in.Coordinate();
            blocks.push_back(test::MoveBlock(x, y, tx, ty, feed));
            x = tx;
            y = ty;
            break;
        }
        case 1: {
            const float tx = in.Coordinate(), ty = in.Coordinate();
            blocks.push_back(test::LineBlock(x, y, tx, ty, side, feed));
            x = tx;
            y = ty;
            break;
        }
        case 2: {
            const float r = std::fabs(in.Coordinate()) + 0.01f;
            const float start = static_cast<float>(in.Int16() % 360 + 360) - 360.0f * (in.Byte() & 1);
            float sweep = static_cast<float>(in.Int16() % 3600) / 10.0f;
            if (sweep == 0) sweep = 90;
            const double a = sys::DegToRad(start);
            const float cx = static_cast<float>(x - r * std::cos(a));
            const float cy = static_cast<float>(y - r * std::sin(a));
            blocks.push_back(test::ArcBlock(cx, cy, r, start, sweep, side, feed));
            const double b = sys::DegToRad(static_cast<double>(start) + sweep);
            x = static_cast<float>(cx + r * std::cos(b));
            y = static_cast<float>(cy + r * std::sin(b));
            break;
        }
        default: {
            test::BlockRecord b = test::PointBlock(PointCodes[in.Byte() % std::size(PointCodes)], x, y, feed);
            for (size_t k = 1; k <= 24; ++k) b.Settings[k] = static_cast<float>(in.Int16()) / 8.0f;
            b.Values[1] = static_cast<float>(in.Int16()) / 100.0f;
            blocks.push_back(b);
            break;
        }
        }
    }
    return blocks;
}

} // namespace cordalis::fuzz
