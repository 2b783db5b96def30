// The kerf pass. Golden cases (golden/kerf_*/) are shapes whose compensated form is known
// exactly: blocks.txt gives the settings and the blocks of base "drw", expected.txt the pass's
// result and the blocks of base "krw" to 4 decimals.
#include "processing/kerf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "processing/block_builder.h"
#include "processing/interpreter_fixture.h"

namespace cordalis::test {
namespace {

namespace fs = std::filesystem;
using processing::ApplyKerf;
using processing::KerfResult;
using processing::KerfSettings;
using processing::PointXY;

std::string F4(double v) { return sys::FormatNumber(v, 4); }

// One block of base "krw" as expected.txt gives it.
std::string Describe(const BlockRecord& b)
{
    std::string s;
    switch (b.Code) {
    case BlockCode::LineProfile:
        s = "L " + F4(b.Points[1].X) + " " + F4(b.Points[1].Y) + " " + F4(b.Points[3].X) + " " + F4(b.Points[3].Y) +
            " " + F4(b.Feed);
        break;
    case BlockCode::ArcProfile:
        s = "A " + F4(b.Points[4].X) + " " + F4(b.Points[4].Y) + " " + F4(b.Values[1]) + " " + F4(b.Values[10]) + " " +
            F4(b.Values[11]) + " " + F4(b.Points[1].X) + " " + F4(b.Points[1].Y) + " " + F4(b.Points[3].X) + " " +
            F4(b.Points[3].Y) + " " + F4(b.Feed);
        if (b.Ints[12] == processing::StoredTrue)
            s += " corner";
        break;
    case BlockCode::Move:
        s = "M " + F4(b.Points[1].X) + " " + F4(b.Points[1].Y) + " " + F4(b.Points[3].X) + " " + F4(b.Points[3].Y);
        break;
    default: s = "B " + std::to_string(b.Code);
    }
    return s;
}

struct KerfCase {
    float Kerf = 1;
    KerfSettings Settings;
    std::vector<BlockRecord> Blocks;
};

KerfCase ReadCase(const std::string& path)
{
    KerfCase c;
    c.Settings.YAxisUp = 1;
    for (const auto& line : SplitLines(ReadBytes(path))) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        std::vector<float> v;
        float x = 0;
        while (in >> x)
            v.push_back(x);
        auto at = [&](size_t i) { return i < v.size() ? v[i] : 0.0f; };
        auto side = [&](size_t i) { return static_cast<int16_t>(at(i)); };
        if (kind == "kerf")
            c.Kerf = at(0);
        else if (kind == "corner")
            c.Settings.CornerFeedPercent = at(0);
        else if (kind == "gap")
            c.Settings.KerfGapFactor = at(0);
        else if (kind == "yup")
            c.Settings.YAxisUp = side(0);
        else if (kind == "L")
            c.Blocks.push_back(LineBlock(at(0), at(1), at(2), at(3), side(4), at(5)));
        else if (kind == "A")
            c.Blocks.push_back(ArcBlock(at(0), at(1), at(2), at(3), at(4), side(5), at(6)));
        else if (kind == "M")
            c.Blocks.push_back(MoveBlock(at(0), at(1), at(2), at(3)));
        else if (kind == "D")
            c.Blocks.push_back(PointBlock(BlockCode::Dwell, at(0), at(1)));
    }
    return c;
}

class KerfTest : public BlockFileTest {
protected:
    KerfResult Run(const std::vector<BlockRecord>& blocks, float kerf, const KerfSettings& settings)
    {
        WriteBlockFile(Base() + "drw", blocks, kerf);
        return ApplyKerf(Base(), kerf, settings);
    }
    std::vector<BlockRecord> Krw() const { return ReadBlockFile(Base() + "krw"); }
    std::vector<BlockRecord> Drw() const { return ReadBlockFile(Base() + "drw"); }

    static KerfSettings YUp()
    {
        KerfSettings s;
        s.YAxisUp = 1;
        return s;
    }
};

TEST_F(KerfTest, GoldenShapes)
{
    const fs::path golden = fs::path(CORDALIS_TEST_DIR) / "golden";
    int cases = 0;
    for (const auto& entry : fs::directory_iterator(golden)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("kerf_", 0) != 0)
            continue;
        ++cases;
        SCOPED_TRACE(name);
        const KerfCase c = ReadCase((entry.path() / "blocks.txt").string());
        const KerfResult result = Run(c.Blocks, c.Kerf, c.Settings);
        ASSERT_TRUE(result.Completed()) << result.Error;

        const auto krw = Krw();
        std::vector<std::string> actual = {"status " + std::to_string(result.Status) + " records " +
                                           std::to_string(result.RecordCount)};
        for (size_t i = 1; i < krw.size(); ++i)
            actual.push_back(Describe(krw[i]));
        EXPECT_EQ(actual, SplitLines(ReadBytes((entry.path() / "expected.txt").string())));

        ASSERT_FALSE(krw.empty());
        EXPECT_EQ(krw[0].Ints[1], static_cast<int16_t>(krw.size()));
        for (const auto& b : krw) {
            const bool profile = b.Code == BlockCode::LineProfile || b.Code == BlockCode::ArcProfile;
            EXPECT_TRUE(!profile || b.Side == 0) << Describe(b);
        }
    }
    EXPECT_GT(cases, 0);
}

TEST_F(KerfTest, WithoutKerfSidesTheBlocksStayAsTheyAre)
{
    const std::vector<BlockRecord> blocks = {
        MoveBlock(0, 0, 10, 10), LineBlock(10, 10, 60, 10, 0, 900), ArcBlock(60, 30, 20, 270, 180, 0, 900),
        PointBlock(BlockCode::Dwell, 60, 50), LineBlock(60, 50, 10, 10, 0, 900)};
    const KerfResult result = Run(blocks, 1.5f, YUp());
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.RecordCount, 6);

    const auto drw = Drw();
    const auto krw = Krw();
    ASSERT_EQ(krw.size(), drw.size());
    for (size_t i = 1; i < krw.size(); ++i) {
        SCOPED_TRACE(i);
        BlockRecord copy = krw[i];
        copy.RecordNo = drw[i].RecordNo;
        copy.ElementB.Tag = drw[i].ElementB.Tag;
        BlockRecord original = blocks[i - 1];
        original.RecordNo = drw[i].RecordNo;
        original.ElementB.Tag = drw[i].ElementB.Tag;
        EXPECT_EQ(DumpRecord(copy), DumpRecord(original));
    }
}

TEST_F(KerfTest, RecordNumbersLinkTheTwoFiles)
{
    // The reversal gets a corner arc: krw holds 1 header, line, corner, line.
    const KerfResult result =
        Run({LineBlock(0, 0, 100, 0, 1, 1000), LineBlock(100, 0, 0, 0, 1, 1000)}, 1, YUp());
    ASSERT_TRUE(result.Completed());
    const auto drw = Drw();
    const auto krw = Krw();
    ASSERT_EQ(drw.size(), 3u);
    ASSERT_EQ(krw.size(), 4u);
    EXPECT_EQ(drw[1].RecordNo, 2);
    EXPECT_EQ(drw[2].RecordNo, 4);
    EXPECT_EQ(drw[0].RecordNo, 0);  // the header is not rewritten
    EXPECT_EQ(krw[1].RecordNo, 2);
    EXPECT_EQ(krw[1].ElementB.Tag, 2);
    EXPECT_EQ(krw[3].RecordNo, 3);
    EXPECT_EQ(krw[3].ElementB.Tag, 4);
    // The corner arc takes its source fields from the element before it.
    EXPECT_EQ(krw[2].RecordNo, 2);
    EXPECT_EQ(krw[2].ElementB.Tag, 2);
    EXPECT_EQ(krw[2].TableRow, 0);
    EXPECT_FALSE(krw[2].Joined);
}

TEST_F(KerfTest, CornerArcCopiesTheSourceFieldsOfTheElementBefore)
{
    BlockRecord first = LineBlock(0, 0, 100, 0, 1, 1000);
    first.MainLine = 7;
    first.SubNumber = 100;
    first.SubLine = 3;
    first.SkipLevel = 1;
    first.Settings[1] = 2500;
    first.ElementA.Code = -1;
    first.ElementA.Name = processing::FixedText("LASER", processing::ElementNameWidth);
    first.ElementB.Sizes[1] = -1;
    Run({first, LineBlock(100, 0, 0, 0, 1, 1000)}, 1, YUp());
    const BlockRecord corner = Krw().at(2);
    EXPECT_EQ(corner.MainLine, 7);
    EXPECT_EQ(corner.SubNumber, 100);
    EXPECT_EQ(corner.SubLine, 3);
    EXPECT_EQ(corner.SkipLevel, 1);
    EXPECT_EQ(corner.Settings[1], 2500);
    EXPECT_EQ(corner.ElementA.Code, -1);
    EXPECT_EQ(corner.ElementA.Name, first.ElementA.Name);
    EXPECT_EQ(corner.ElementB.Sizes[1], -1);
    EXPECT_EQ(sys::Trim(corner.Name), "Arc Profile");
    EXPECT_EQ(corner.Ints[6], 0);
    EXPECT_EQ(corner.Ints[10], 0);
}

TEST_F(KerfTest, YAxisDownMirrorsTheSides)
{
    KerfSettings down;
    down.YAxisUp = 0;
    Run({LineBlock(0, 0, 100, 0, 1, 1000), ArcBlock(50, 25, 10, 270, 360, 1, 500)}, 1, down);
    const auto krw = Krw();
    // Left of +X is -Y when the Y axis points down; a counter-clockwise arc's left is outside.
    EXPECT_FLOAT_EQ(krw[1].Points[1].Y, -1);
    EXPECT_FLOAT_EQ(krw[2].Values[1], 11);
}

TEST_F(KerfTest, TwoArcsAreCutBackToTheirCrossing)
{
    // Two clockwise arcs meeting at (0, 10) in a left turn of 90 degrees, cut on the left
    // (inside the turn, outside both arcs): the grown arcs cross near (-0.958, 10.958), and
    // both are cut back to one point on both offset circles.
    const BlockRecord first = ArcBlock(0, 0, 10, 180, -90, 1, 700);
    const BlockRecord second = ArcBlock(10, 10, 10, 180, -90, 1, 700);
    const KerfResult result = Run({first, second}, 1, YUp());
    ASSERT_TRUE(result.Completed());
    const auto krw = Krw();
    ASSERT_EQ(krw.size(), 3u);
    const BlockRecord& a = krw[1];
    const BlockRecord& b = krw[2];
    EXPECT_NEAR(a.Points[3].X, b.Points[1].X, 1e-3);
    EXPECT_NEAR(a.Points[3].Y, b.Points[1].Y, 1e-3);
    EXPECT_NEAR(std::hypot(a.Points[3].X - 0.0, a.Points[3].Y - 0.0), a.Values[1], 1e-3);
    EXPECT_NEAR(std::hypot(b.Points[1].X - 10.0, b.Points[1].Y - 10.0), b.Values[1], 1e-3);
    EXPECT_NEAR(a.Points[3].X, 5 - std::sqrt(71.0 / 2), 1e-3);
    EXPECT_NEAR(a.Points[3].Y, 5 + std::sqrt(71.0 / 2), 1e-3);
    EXPECT_LT(a.Values[11], 0);
    EXPECT_LT(b.Values[11], 0);
}

TEST_F(KerfTest, IntersectionRules)
{
    PointXY p;
    // Crossing segments.
    EXPECT_EQ(processing::IntersectLineLine(LineBlock(0, 0, 10, 0), LineBlock(5, -5, 5, 5), p), 2);
    EXPECT_FLOAT_EQ(p.X, 5);
    EXPECT_FLOAT_EQ(p.Y, 0);
    // Within one segment length before a start still counts as crossing.
    EXPECT_EQ(processing::IntersectLineLine(LineBlock(0, 0, 10, 0), LineBlock(-5, -5, -5, 5), p), 2);
    EXPECT_FLOAT_EQ(p.X, -5);
    // Farther away only the extensions meet.
    EXPECT_EQ(processing::IntersectLineLine(LineBlock(0, 0, 10, 0), LineBlock(25, -5, 25, 5), p), 1);
    EXPECT_FLOAT_EQ(p.X, 25);
    // Parallel lines never meet.
    EXPECT_EQ(processing::IntersectLineLine(LineBlock(0, 0, 10, 0), LineBlock(0, 1, 10, 1), p), 0);
    EXPECT_FLOAT_EQ(p.X, -999);
    EXPECT_FLOAT_EQ(p.Y, -999);
    // A crossing with an arc counts only inside the line's box; the arc (walked from its end)
    // is met at its first crossing in that order.
    const BlockRecord circle = ArcBlock(0, 0, 10, 0, 360);
    EXPECT_EQ(processing::IntersectLineArc(LineBlock(0, 0, 20, 0), circle, p, 10), 2);
    EXPECT_NEAR(p.X, 10, 1e-3);
    EXPECT_NEAR(p.Y, 0, 1e-3);
    EXPECT_EQ(processing::IntersectArcLine(circle, LineBlock(-20, 5, 0, 5), p, 10), 2);
    EXPECT_NEAR(p.X, -std::sqrt(75.0), 1e-3);
    EXPECT_NEAR(p.Y, 5, 1e-3);
}

TEST_F(KerfTest, DegenerateArcsAreSearchedAsTheNearestSoundCase)
{
    PointXY p;
    // Under one degree of sweep there is still one chord to try.
    const BlockRecord tiny = ArcBlock(0, 0, 10, 0, 0.5f);
    EXPECT_EQ(processing::IntersectLineArc(LineBlock(9, -1, 9, 1), tiny, p, 10), 1);
    // A chord count beyond the 16-bit range is held at it and the search ends promptly.
    const BlockRecord circle = ArcBlock(0, 0, 10, 0, 360);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(processing::IntersectArcArc(circle, ArcBlock(15, 0, 10, 0, 360), p, 32767), 2);
    EXPECT_NEAR(std::hypot(p.X, p.Y), 10, 1e-3);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    // A zero-radius arc gives zero-length chords: nothing to meet.
    EXPECT_EQ(processing::IntersectLineArc(LineBlock(0, 0, 10, 0), ArcBlock(5, 5, 0, 0, 90), p, 10), 0);
}

TEST_F(KerfTest, TrimmedArcsKeepTheirDirection)
{
    BlockRecord ccw = ArcBlock(0, 0, 10, 0, 90);
    processing::TrimArcToPoint(ccw, {0, -10}, 2);  // the end moved behind the start
    EXPECT_FLOAT_EQ(ccw.Values[10], 0);
    EXPECT_FLOAT_EQ(ccw.Values[11], 270);
    BlockRecord cw = ArcBlock(0, 0, 10, 90, -90);
    processing::TrimArcToPoint(cw, {-10, 0}, 1);  // start at 180, end at 0
    EXPECT_FLOAT_EQ(cw.Values[10], 180);
    EXPECT_FLOAT_EQ(cw.Values[11], -180);
    EXPECT_NEAR(cw.Points[3].X, 10, 1e-4);
}

TEST_F(KerfTest, AMissingBlockFileIsAnError)
{
    const KerfResult result = ApplyKerf(Base(), 1, YUp());
    EXPECT_FALSE(result.Completed());
    EXPECT_FALSE(result.Critical);
    EXPECT_NE(result.Error.find("Actvprg1.drw"), std::string::npos) << result.Error;
}

TEST_F(KerfTest, MoreRecordsThanABlockFileHoldsAreRefused)
{
    // 32,766 reversals fill base "drw" to its limit; their corner arcs cannot all fit.
    std::vector<BlockRecord> blocks;
    const BlockRecord forth = LineBlock(0, 0, 10, 0, 1, 1000);
    const BlockRecord back = LineBlock(10, 0, 0, 0, 1, 1000);
    for (int i = 0; i < processing::MaxBlockRecords - 1; ++i)
        blocks.push_back(i % 2 == 0 ? forth : back);
    const KerfResult result = Run(blocks, 1, YUp());
    EXPECT_FALSE(result.Completed());
    EXPECT_TRUE(result.Critical);
    EXPECT_NE(result.Error.find("32767"), std::string::npos) << result.Error;
}

// Block by block, each copy goes on once no later block can change it: the last profile
// element's copy waits for the next block (whose corner may trim it), a block that breaks the
// path lets every copy go; the copies are those of the pass on the whole file.
TEST_F(KerfTest, TheStreamPassesEachCopyOnOnceItIsFinal)
{
    BlockRecord settings = PointBlock(BlockCode::Settings, 0, 0);
    std::vector<BlockRecord> blocks = {MoveBlock(-10, 0, 0, 0), LineBlock(0, 0, 100, 0, 1, 1000), settings,
                                       LineBlock(100, 0, 0, 0, 1, 1000), LineBlock(0, 0, 0, 50, 1, 1000),
                                       MoveBlock(0, 50, 200, 200), PointBlock(BlockCode::Dwell, 200, 200)};
    std::vector<BlockRecord> drw = BlockFileRecords(blocks, 1);
    std::vector<BlockRecord> whole;
    std::vector<BlockRecord> copied = drw;
    ASSERT_TRUE(ApplyKerf(copied, whole, 1, YUp()).Completed());

    std::vector<BlockRecord> streamed = {whole.front()};
    processing::KerfStream stream(1, YUp(), [&](BlockRecord& copy) { streamed.push_back(copy); });
    // Copies passed on after each block of base "drw" (records 2 to 8): the move goes at once;
    // the first line waits, and the settings block after it, until the reversal, whose corner
    // arc goes at once; the reversed line goes when the square corner after it is trimmed; the
    // move breaks the path and lets all go, and the dwell goes at once.
    const std::vector<size_t> passedOn = {1, 1, 1, 4, 5, 7, 8};
    for (int32_t n = 2; n <= static_cast<int32_t>(drw.size()); ++n) {
        ASSERT_TRUE(stream.Step(n, drw[static_cast<size_t>(n - 1)]).empty());
        EXPECT_EQ(streamed.size() - 1, passedOn[static_cast<size_t>(n - 2)]) << n;
    }
    stream.Finish();
    EXPECT_EQ(stream.Records(), static_cast<int32_t>(whole.size()));
    ASSERT_EQ(streamed.size(), whole.size());
    for (size_t i = 1; i < whole.size(); ++i)
        EXPECT_EQ(DumpRecord(streamed[i]), DumpRecord(whole[i])) << i;
    for (size_t i = 1; i < drw.size(); ++i)
        EXPECT_EQ(drw[i].RecordNo, copied[i].RecordNo) << i;
}

} // namespace
} // namespace cordalis::test
