#pragma once
// Block records and block files made in a test: an installation root in a temporary directory
// (so the breadcrumb has its service directory), blocks built the way the interpreter builds
// them, block files written and read back whole, and a dump of every field of a record for
// golden files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "processing/block_file.h"
#include "processing/block_shapes.h"
#include "processing/block_record.h"
#include "processing/geometry.h"
#include "support/test_dir.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "system/utility.h"

namespace cordalis::test {

using processing::BlockCode;
using processing::BlockRecord;

class BlockFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys::ResetPaths();
        sys::ResetMachineState();
        sys::SetInstallRoot(root_.path());
        std::filesystem::create_directories(root_.path() + "Service");
    }
    void TearDown() override
    {
        sys::ResetMachineState();
        sys::ResetPaths();
    }

    std::string Base(int slot = 1) const { return root_.path() + "Actvprg" + std::to_string(slot) + "."; }

    TempDir root_;
};

// Writes a block file: a header counting the blocks, then the blocks with their own record
// numbers (as the interpreter writes them).
inline void WriteBlockFile(const std::string& path, std::vector<BlockRecord> blocks, float kerfWidth = 0)
{
    const platform::Status written = WriteBlockRecords(path, std::move(blocks), kerfWidth);
    ASSERT_TRUE(written.ok()) << written.error().Text();
}

// Every record of a block file, the header first.
inline std::vector<BlockRecord> ReadBlockFile(const std::string& path)
{
    std::vector<BlockRecord> records;
    auto file = processing::BlockFile::Open(path, platform::RecordMode::Read);
    if (!file)
        return records;
    for (int32_t n = 1; n <= file->RecordsInFile(); ++n)
        records.push_back(*file->Read(n));
    return records;
}

// A value as the shortest text that reads back as the same single.
inline std::string Exact(float v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// Every field of a record on one line, so that two records dump alike exactly when their
// file forms are equal.
inline std::string DumpRecord(const BlockRecord& b)
{
    std::string s = "code=" + std::to_string(b.Code) + " name=\"" + b.Name.str() + "\"";
    if (sys::Trim(b.Text).size())
        s += " text=\"" + b.Text.str() + "\"";
    s += " main=" + std::to_string(b.MainLine) + " sub=" + std::to_string(b.SubNumber) + "," +
         std::to_string(b.SubLine) + " rec=" + std::to_string(b.RecordNo) + " row=" + std::to_string(b.TableRow) +
         " skip=" + std::to_string(b.SkipLevel) + " side=" + std::to_string(b.Side) + " spare=" +
         std::to_string(b.Spare) + " feed=" + Exact(b.Feed) + " joined=" + std::to_string(b.Joined ? -1 : 0);
    for (size_t k = 1; k <= 6; ++k)
        s += " P" + std::to_string(k) + "=" + Exact(b.Points[k].X) + "," + Exact(b.Points[k].Y) + "," +
             Exact(b.Points[k].Z);
    s += " V=";
    for (size_t k = 1; k <= 18; ++k)
        s += (k > 1 ? "," : "") + Exact(b.Values[k]);
    s += " I=";
    for (size_t k = 1; k <= 12; ++k)
        s += (k > 1 ? "," : "") + std::to_string(b.Ints[k]);
    s += " E=" + Exact(b.Extent[1].X) + "," + Exact(b.Extent[1].Y) + "," + Exact(b.Extent[2].X) + "," +
         Exact(b.Extent[2].Y);
    s += " O=" + Exact(b.OuterExtent[1].X) + "," + Exact(b.OuterExtent[1].Y) + "," + Exact(b.OuterExtent[2].X) +
         "," + Exact(b.OuterExtent[2].Y);
    s += " T=";
    for (size_t k = 1; k <= 24; ++k)
        s += (k > 1 ? "," : "") + Exact(b.Settings[k]);
    for (const auto* e : {&b.ElementA, &b.ElementB}) {
        s += (e == &b.ElementA ? " A=" : " B=") + std::to_string(e->Code) + ",\"" + e->Kind.str() + "\",\"" + e->Name.str() +
             "\"," + Exact(e->Sizes[1]) + "," + Exact(e->Sizes[2]) + "," + Exact(e->Sizes[3]) + "," +
             Exact(e->Sizes[4]) + "," + std::to_string(e->StationNumber) + "," + std::to_string(e->StationKind) +
             "," + Exact(e->AngleA) + "," + Exact(e->AngleB) + "," + std::to_string(e->Tag);
    }
    return s;
}

// A whole block file as text, one record a line (the golden form of .drw and .krw).
inline std::string DumpBlockFile(const std::string& path)
{
    std::string text;
    for (const auto& b : ReadBlockFile(path))
        text += DumpRecord(b) + "\r\n";
    return text;
}

} // namespace cordalis::test
