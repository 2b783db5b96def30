#include "processing/kerf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/file_system.h"
#include "processing/block_file.h"
#include "processing/geometry.h"
#include "system/machine_settings.h"
#include "system/numbers.h"
#include "system/utility.h"

namespace cordalis::processing {
namespace {

constexpr float NoPoint = -999.0f;
// Two programmed points closer than this on both axes are one point of a continuous path,
// and two compensated ends this close already meet.
constexpr float JoinTolerance = 0.1f;
// Largest chord count of an arc search (the count is a 16-bit number).
constexpr double MaxChords = 32767;
// Chords taken together when a search skips the parts of an arc that cannot hold a crossing.
constexpr int32_t ChordsPerGroup = 64;
// The points of a circle at 0, 90, 180 and 270 degrees, about its centre, per unit radius.
constexpr std::array<double, 4> QuarterCos = {1, 0, -1, 0};
constexpr std::array<double, 4> QuarterSin = {0, 1, 0, -1};
// A corner arc leaves in the direction of travel when it lies within this of it.
constexpr double ParallelLeeway = 45.0;

bool IsProfile(int16_t code) { return code == BlockCode::LineProfile || code == BlockCode::ArcProfile; }

bool BreaksPath(int16_t code)
{
    return code == BlockCode::Move || code == BlockCode::FlipRotate || code == BlockCode::LoadPosition ||
           code == BlockCode::OpenClamps;
}

float ToSingle(double v)
{
    constexpr double most = std::numeric_limits<float>::max();
    if (std::isnan(v))
        return 0.0f;
    return static_cast<float>(std::clamp(v, -most, most));
}

double AngleOf(double dx, double dy)
{
    double length = 0;
    double angle = 0;
    sys::XYToPolar(dx, dy, length, angle);
    return angle;
}

// ---- Segments and boxes --------------------------------------------------------------------

struct Segment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

Segment SegmentOf(const BlockRecord& line)
{
    return {line.Points[1].X, line.Points[1].Y, line.Points[3].X, line.Points[3].Y};
}

// The two segments as lines: 0 when they are parallel (P not computed), else P on the first
// line where they meet; 2 when P is no farther than one segment length from the start of
// each segment (on either side), 1 otherwise.
int16_t SegmentRule(const Segment& a, const Segment& b, double& px, double& py)
{
    const double d = (a.x2 - a.x1) * (b.y2 - b.y1) - (a.y2 - a.y1) * (b.x2 - b.x1);
    if (d == 0 || !std::isfinite(d)) {
        px = NoPoint;
        py = NoPoint;
        return 0;
    }
    const double ua = ((b.x2 - b.x1) * (a.y1 - b.y1) - (b.y2 - b.y1) * (a.x1 - b.x1)) / d;
    const double ub = ((a.x2 - a.x1) * (a.y1 - b.y1) - (a.y2 - a.y1) * (a.x1 - b.x1)) / d;
    px = a.x1 + ua * (a.x2 - a.x1);
    py = a.y1 + ua * (a.y2 - a.y1);
    return (std::fabs(ua) > 1 || std::fabs(ub) > 1) ? 1 : 2;
}

bool InsideSegmentBox(const Segment& s, double px, double py)
{
    return sys::InsideBox(ToSingle(s.x1), ToSingle(s.y1), ToSingle(s.x2), ToSingle(s.y2), px, py);
}

struct Box {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    static Box Of(const Segment& s)
    {
        Box b;
        b.Include(s.x1, s.y1);
        b.Include(s.x2, s.y2);
        return b;
    }
    void Include(double x, double y)
    {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    Box Grown(double m) const { return {minX - m, minY - m, maxX + m, maxY + m}; }
    // True unless the two boxes are clearly apart. (Points that are not numbers leave a box
    // empty; their chords could not cross anything either.)
    bool Meets(const Box& o) const
    {
        return !(o.minX > maxX || minX > o.maxX || o.minY > maxY || minY > o.maxY);
    }
};

// Room for rounding in the tests that decide which parts of a search can be skipped.
double Slack(double scale) { return 1e-6 * (1.0 + std::fabs(scale)); }

// The walk of an arc in a search: point k (0 to Chords()) lies at the angle from + k x step
// about the centre; chord k joins point k to point k + 1.
class ArcWalk {
public:
    ArcWalk(const BlockRecord& arc, bool fromEnd, int16_t intersectionStep)
        : cx_(arc.Points[4].X), cy_(arc.Points[4].Y), r_(arc.Values[1])
    {
        double sweep = arc.Values[11];
        double start = arc.Values[10];
        if (!std::isfinite(sweep))
            sweep = 0;
        if (!std::isfinite(start))
            start = 0;
        // An arc under one degree still gets one chord, and a count beyond the 16-bit range is
        // held at its limit, so that no search is empty or endless.
        const double n = std::clamp(static_cast<double>(intersectionStep) * std::floor(std::fabs(sweep)), 1.0, MaxChords);
        chords_ = static_cast<int32_t>(n);
        step_ = sweep / chords_;
        from_ = start;
        if (fromEnd) {
            from_ = start + sweep;
            step_ = -step_;
        }
        // No chord is longer than the arc it spans.
        reach_ = std::fabs(r_) * std::fabs(step_) * sys::Pi / 180.0 + Slack(std::fabs(cx_) + std::fabs(cy_) + std::fabs(r_));
    }

    int32_t Chords() const { return chords_; }
    int32_t Groups() const { return (chords_ + ChordsPerGroup - 1) / ChordsPerGroup; }
    int32_t GroupFirst(int32_t g) const { return g * ChordsPerGroup; }
    int32_t GroupEnd(int32_t g) const { return std::min(chords_, (g + 1) * ChordsPerGroup); }

    void Point(int32_t k, double& x, double& y) const
    {
        double dx = 0;
        double dy = 0;
        sys::PolarToXY(r_, from_ + k * step_, dx, dy);
        x = cx_ + dx;
        y = cy_ + dy;
    }

    Segment Chord(int32_t k) const
    {
        Segment s;
        Point(k, s.x1, s.y1);
        Point(k + 1, s.x2, s.y2);
        return s;
    }

    // A box holding every point of the chords of group g. A crossing found on one of them
    // with its parameter within one chord length lies within Reach() of that box.
    Box GroupBox(int32_t g) const { return RangeBox(GroupFirst(g), GroupEnd(g)); }
    Box WholeBox() const { return RangeBox(0, chords_); }
    double Reach() const { return reach_; }

private:
    // The box of the arc from point k0 to point k1: its two ends and every quarter point of
    // the circle that lies between them.
    Box RangeBox(int32_t k0, int32_t k1) const
    {
        Box b;
        double x = 0;
        double y = 0;
        Point(k0, x, y);
        b.Include(x, y);
        Point(k1, x, y);
        b.Include(x, y);
        const double a0 = from_ + k0 * step_;
        const double a1 = from_ + k1 * step_;
        const double lo = std::min(a0, a1);
        const double hi = std::max(a0, a1);
        const double r = std::fabs(r_);
        if (!(hi - lo < 360.0)) {
            b.Include(cx_ - r, cy_ - r);
            b.Include(cx_ + r, cy_ + r);
        } else {
            // At most five quarter points lie within less than a full turn.
            const double first = std::ceil(lo / 90.0);
            for (int i = 0; i < 5 && (first + i) * 90.0 <= hi; ++i) {
                const auto quarter = static_cast<std::size_t>(std::fmod(std::fmod(first + i, 4.0) + 4.0, 4.0));
                b.Include(cx_ + r * QuarterCos[quarter], cy_ + r * QuarterSin[quarter]);
            }
        }
        return b.Grown(Slack(std::fabs(cx_) + std::fabs(cy_) + r));
    }

    double cx_ = 0, cy_ = 0, r_ = 0;
    double from_ = 0, step_ = 0;
    int32_t chords_ = 1;
    double reach_ = 0;
};

void StorePoint(double x, double y, PointXY& p)
{
    p.X = ToSingle(x);
    p.Y = ToSingle(y);
}

// A line against the chords of an arc, in walk order. `lineFirst` says which of the two is
// the first segment of the rule. A crossing counts only when it lies in the line's box.
int16_t LineAgainstArc(const Segment& line, const ArcWalk& walk, bool lineFirst, PointXY& p)
{
    const Box lineBox = Box::Of(line).Grown(Slack(std::fabs(line.x1) + std::fabs(line.y1) + std::fabs(line.x2) + std::fabs(line.y2)));
    double px = 0;
    double py = 0;
    auto test = [&](const Segment& chord) {
        const int16_t r = lineFirst ? SegmentRule(line, chord, px, py) : SegmentRule(chord, line, px, py);
        if (r == 2 && !InsideSegmentBox(line, px, py))
            return int16_t{1};
        return r;
    };
    for (int32_t g = 0; g < walk.Groups(); ++g) {
        // Only the last chord's answer matters when no crossing is found, so the chords of a
        // group that cannot reach the line's box need not be tried.
        if (!walk.GroupBox(g).Grown(walk.Reach()).Meets(lineBox))
            continue;
        // Each chord starts where the one before it ends: every point is worked out once.
        Segment chord;
        walk.Point(walk.GroupFirst(g), chord.x2, chord.y2);
        for (int32_t k = walk.GroupFirst(g); k < walk.GroupEnd(g); ++k) {
            chord.x1 = chord.x2;
            chord.y1 = chord.y2;
            walk.Point(k + 1, chord.x2, chord.y2);
            if (test(chord) == 2) {
                StorePoint(px, py, p);
                return 2;
            }
        }
    }
    const int16_t last = test(walk.Chord(walk.Chords() - 1));
    StorePoint(px, py, p);
    return last;
}

// ---- Corner arc directions -----------------------------------------------------------------

// The direction in which an element arrives at its end.
double ArrivalDirection(const BlockRecord& element)
{
    if (element.Code == BlockCode::LineProfile)
        return sys::NormaliseAngle(element.Values[10]);
    const double q = sys::NormaliseAngle(static_cast<double>(element.Values[10]) + element.Values[11]);
    return sys::NormaliseAngle(element.Values[11] >= 0 ? q + 90 : q - 90);
}

bool WithinOf(double t, double p, double leeway)
{
    for (double x : {t, t - 360, t + 360})
        if (p - leeway <= x && x <= p + leeway)
            return true;
    return false;
}

// ---- The pass ------------------------------------------------------------------------------

bool Continuous(const BlockRecord& before, const BlockRecord& after)
{
    return std::fabs(after.Points[1].X - before.Points[3].X) < JoinTolerance &&
           std::fabs(after.Points[1].Y - before.Points[3].Y) < JoinTolerance;
}

bool AlreadyMeet(const BlockRecord& before, const BlockRecord& after)
{
    return std::fabs(after.Points[1].X - before.Points[3].X) <= JoinTolerance &&
           std::fabs(after.Points[1].Y - before.Points[3].Y) <= JoinTolerance;
}

void TrimToPoint(BlockRecord& element, const PointXY& p, int16_t end)
{
    if (element.Code == BlockCode::LineProfile)
        TrimLineToPoint(element, p, end);
    else
        TrimArcToPoint(element, p, end);
}

std::string TooManyRecordsText()
{
    return "The kerf-compensated program needs more than " + std::to_string(MaxBlockRecords) +
           " records, the limit of a block file";
}

} // namespace

KerfStream::KerfStream(float kerfWidth, const KerfSettings& settings, Emit emit)
    : kerf_(kerfWidth), settings_(settings), emit_(std::move(emit))
{
}

std::string KerfStream::Step(int32_t n, BlockRecord& source)
{
    BlockRecord output = source;

    if (BreaksPath(source.Code)) {
        previousNumber_ = 0;
    } else if (source.Code == BlockCode::LineProfile) {
        OffsetLine(output, kerf_, settings_.YAxisUp);
    } else if (source.Code == BlockCode::ArcProfile) {
        OffsetArc(output, kerf_, failed_, settings_.YAxisUp);
    }

    if (previousNumber_ != 0 && IsProfile(source.Code)) {
        if (std::string error = Corner(source, output); !error.empty())
            return error;
    }

    if (k_ >= MaxBlockRecords)
        return TooManyRecords();
    ++k_;
    output.RecordNo = static_cast<int16_t>(n);
    output.ElementB.Tag = k_;
    pending_.push_back(output);
    source.RecordNo = static_cast<int16_t>(k_);

    if (IsProfile(output.Code)) {
        previousSource_ = source;
        previousNumber_ = k_;
    }
    // Only the last profile element can still change (a later corner trims it): every copy
    // before it, or every copy at all once the path is broken, goes on.
    Release(previousNumber_ != 0 ? previousNumber_ : k_ + 1);
    return {};
}

void KerfStream::Finish() { Release(k_ + 1); }

void KerfStream::Release(int32_t before)
{
    while (head_ < pending_.size() && first_ < before) {
        emit_(pending_[head_]);
        ++head_;
        ++first_;
    }
    // The copies passed on give their room back: at once when none is left, else once a few
    // have gone (the last profile's copy may stay for a long path).
    if (head_ == pending_.size() || head_ >= 16) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
}

// Joins the previous output element and this one where the compensation parted them. The
// previous element's copy is still held back: a trim of it is made there.
std::string KerfStream::Corner(const BlockRecord& source, BlockRecord& output)
{
    BlockRecord& previousOutput = pending_[head_ + static_cast<std::size_t>(previousNumber_ - first_)];
    if (!Continuous(previousSource_, source) || AlreadyMeet(previousOutput, output))
        return {};
    PointXY p;
    const int16_t r = IntersectElements(previousOutput, output, p, settings_.IntersectionStep);
    bool insertArc = r == 0;
    if (r == 1) {
        double d = 0;
        double angle = 0;
        sys::XYToPolar(static_cast<double>(p.X) - source.Points[1].X, static_cast<double>(p.Y) - source.Points[1].Y, d,
                       angle);
        insertArc = d > static_cast<double>(settings_.KerfGapFactor) * kerf_;
    }
    if (!insertArc) {
        TrimToPoint(previousOutput, p, 2);
        TrimToPoint(output, p, 1);
        return {};
    }
    BlockRecord corner;
    ClearCornerBlock(previousOutput, corner);
    MakeCornerBlock(previousOutput, output, source.Points[1], kerf_, settings_.CornerFeedPercent, corner);
    if (k_ >= MaxBlockRecords)
        return TooManyRecords();
    ++k_;
    pending_.push_back(corner);
    return {};
}

std::string KerfStream::TooManyRecords()
{
    tooMany_ = true;
    return TooManyRecordsText();
}

KerfResult KerfStream::Result(std::string error) const
{
    KerfResult r;
    r.Critical = !error.empty() && tooMany_;
    r.Status = failed_ ? StoredTrue : StoredFalse;
    r.RecordCount = static_cast<int16_t>(std::min<int32_t>(k_, MaxBlockRecords));
    r.Error = std::move(error);
    return r;
}

KerfSettings KerfSettingsOfMachine()
{
    const auto& m = sys::MachineState().Settings;
    KerfSettings s;
    s.IntersectionStep = m.IntersectionStep;
    s.KerfGapFactor = m.KerfGapFactor;
    s.CornerFeedPercent = m.CornerFeedPercent;
    s.YAxisUp = m.YAxisUp;
    return s;
}

KerfResult ApplyKerf(std::string_view base, float kerfWidth)
{
    return ApplyKerf(base, kerfWidth, KerfSettingsOfMachine());
}

KerfResult ApplyKerf(std::string_view base, float kerfWidth, const KerfSettings& settings)
{
    const std::string trimmed = sys::Trim(base);
    platform::DeleteIfExists(trimmed + "krw");
    auto drw = ReadBlockRecords(trimmed + "drw");
    if (!drw) {
        KerfResult failed;
        failed.Error = drw.error().Text();
        return failed;
    }
    BlockRecords krw;
    KerfResult result = ApplyKerf(*drw, krw, kerfWidth, settings);
    if (result.Completed())
        result.Error = WriteKerfFiles(trimmed, *drw, krw);
    return result;
}

KerfResult ApplyKerf(BlockRecords& drw, BlockRecords& krw, float kerfWidth, const KerfSettings& settings)
{
    krw.clear();
    KerfResult unread;
    if (unread.Error = BlockRecordsIncomplete(drw); !unread.Error.empty())
        return unread;
    const int32_t count = drw.front().Ints[1];
    KerfStream pass(kerfWidth, settings, [&krw](const BlockRecord& copy) { krw.push_back(copy); });
    krw.reserve(drw.size() + drw.size() / 8);
    krw.push_back(drw.front());
    for (int32_t n = 2; n <= count; ++n) {
        if (std::string error = pass.Step(n, drw[static_cast<std::size_t>(n - 1)]); !error.empty()) {
            pass.Finish();
            return pass.Result(std::move(error));
        }
    }
    pass.Finish();
    krw.front().Ints[1] = static_cast<int16_t>(pass.Records());
    return pass.Result();
}

std::string WriteKerfFiles(const std::string& base, const BlockRecords& drw, const BlockRecords& krw)
{
    if (auto s = WriteBlockRecords(base + "drw", drw); !s)
        return s.error().Text();
    if (auto s = WriteBlockRecords(base + "krw", krw); !s)
        return s.error().Text();
    return {};
}

void OffsetLine(BlockRecord& block, float kerfWidth, int16_t yAxisUp)
{
    if (block.Side != 1 && block.Side != 2)
        return;
    // Left of the direction of travel is +90 degrees when the Y axis points up.
    const bool left = block.Side == 1;
    const bool up = yAxisUp == 1;
    const double direction = sys::NormaliseAngle(static_cast<double>(block.Values[10]) + (left == up ? 90.0 : -90.0));
    double dx = 0;
    double dy = 0;
    sys::PolarToXY(kerfWidth, direction, dx, dy);
    for (std::size_t k : {1, 3}) {
        block.Points[k].X = ToSingle(block.Points[k].X + dx);
        block.Points[k].Y = ToSingle(block.Points[k].Y + dy);
    }
    block.Points[5] = block.Points[1];
    block.Points[6] = block.Points[3];
    SetBlockCode(block, BlockCode::LineProfile);
    block.Side = 0;
    ComputeBlockGeometry(block);
}

void OffsetArc(BlockRecord& block, float kerfWidth, bool& failed, int16_t yAxisUp)
{
    if (block.Side == 0)
        return;
    const int16_t s = ArcSideSign(block.Side, block.Values[11], yAxisUp);
    double radius = block.Values[1];
    if (s < 0) {
        radius -= kerfWidth;
        if (!(radius > 0))
            failed = true;
    } else if (s > 0) {
        radius += kerfWidth;
    }
    if (radius > 0)
        block.Values[1] = ToSingle(radius);
    SetBlockCode(block, BlockCode::ArcProfile);
    block.Side = 0;
    ComputeBlockGeometry(block);
}

void ClearCornerBlock(const BlockRecord& before, BlockRecord& corner)
{
    ClearBlock(corner);
    SetBlockCode(corner, BlockCode::ArcProfile);
    corner.MainLine = before.MainLine;
    corner.SubNumber = before.SubNumber;
    corner.SubLine = before.SubLine;
    corner.RecordNo = before.RecordNo;
    corner.SkipLevel = before.SkipLevel;
    CopyElement(before.ElementA, corner.ElementA);
    CopyElement(before.ElementB, corner.ElementB);
    corner.Settings = before.Settings;
}

void MakeCornerBlock(const BlockRecord& before, const BlockRecord& after, const PointXYZ& corner,
                     float kerfWidth, float cornerFeedPercent, BlockRecord& out)
{
    const PointXYZ& s = before.Points[3];
    const PointXYZ& e = after.Points[1];
    const double a0 = AngleOf(static_cast<double>(s.X) - corner.X, static_cast<double>(s.Y) - corner.Y);
    const double a1 = AngleOf(static_cast<double>(e.X) - corner.X, static_cast<double>(e.Y) - corner.Y);
    const double start = sys::Round(a0, 4);
    double sweep = sys::Round(a1 - a0, 4);

    if (std::fabs(sweep) == 180.0) {
        // Parallel at the corner: a half circle, leaving the way the element before travels.
        const double t = sys::NormaliseAngle(sys::NormaliseAngle(start) + (sweep >= 0 ? 90.0 : -90.0));
        if (!WithinOf(t, ArrivalDirection(before), ParallelLeeway))
            sweep = -sweep;
    } else if (std::fabs(sweep) > 180.0) {
        sweep += sweep < 0 ? 360.0 : -360.0;
    }

    SetBlockCode(out, BlockCode::ArcProfile);
    out.TableRow = 0;
    out.Points[1] = s;
    out.Points[5] = s;
    out.Points[3] = e;
    out.Points[6] = e;
    out.Points[4] = corner;
    out.Values[1] = kerfWidth;
    out.Values[10] = ToSingle(start);
    out.Values[11] = ToSingle(sweep);
    out.Feed = ToSingle(static_cast<double>(before.Feed) * cornerFeedPercent / 100.0);
    out.Side = 0;
    out.Ints[12] = StoredTrue;
    out.Joined = false;
    ComputeBlockGeometry(out);
}

int16_t IntersectElements(const BlockRecord& first, const BlockRecord& second, PointXY& p, int16_t intersectionStep)
{
    const bool firstLine = first.Code == BlockCode::LineProfile;
    const bool secondLine = second.Code == BlockCode::LineProfile;
    if (firstLine && secondLine)
        return IntersectLineLine(first, second, p);
    if (firstLine)
        return IntersectLineArc(first, second, p, intersectionStep);
    if (secondLine)
        return IntersectArcLine(first, second, p, intersectionStep);
    return IntersectArcArc(first, second, p, intersectionStep);
}

int16_t IntersectLineLine(const BlockRecord& first, const BlockRecord& second, PointXY& p)
{
    double px = 0;
    double py = 0;
    const int16_t r = SegmentRule(SegmentOf(first), SegmentOf(second), px, py);
    StorePoint(px, py, p);
    return r;
}

int16_t IntersectLineArc(const BlockRecord& line, const BlockRecord& arc, PointXY& p, int16_t intersectionStep)
{
    return LineAgainstArc(SegmentOf(line), ArcWalk(arc, true, intersectionStep), true, p);
}

int16_t IntersectArcLine(const BlockRecord& arc, const BlockRecord& line, PointXY& p, int16_t intersectionStep)
{
    return LineAgainstArc(SegmentOf(line), ArcWalk(arc, false, intersectionStep), false, p);
}

int16_t IntersectArcArc(const BlockRecord& first, const BlockRecord& second, PointXY& p, int16_t intersectionStep)
{
    const ArcWalk walk1(first, false, intersectionStep);
    const ArcWalk walk2(second, true, intersectionStep);

    // The second arc is walked once for every chord of the first: its points are worked out
    // once, and its groups that cannot reach a chord are passed over.
    std::vector<double> xs(static_cast<std::size_t>(walk2.Chords()) + 1);
    std::vector<double> ys(xs.size());
    for (int32_t k = 0; k <= walk2.Chords(); ++k)
        walk2.Point(k, xs[static_cast<std::size_t>(k)], ys[static_cast<std::size_t>(k)]);
    std::vector<Box> reach2;
    for (int32_t g = 0; g < walk2.Groups(); ++g)
        reach2.push_back(walk2.GroupBox(g).Grown(walk2.Reach()));
    const Box whole2 = walk2.WholeBox().Grown(walk2.Reach());
    auto chord2 = [&](int32_t k) {
        const auto i = static_cast<std::size_t>(k);
        return Segment{xs[i], ys[i], xs[i + 1], ys[i + 1]};
    };

    double px = 0;
    double py = 0;
    auto test = [&](const Segment& c1, const Segment& c2) {
        const int16_t r = SegmentRule(c1, c2, px, py);
        if (r == 2 && !InsideSegmentBox(c1, px, py))
            return int16_t{1};
        return r;
    };
    for (int32_t g1 = 0; g1 < walk1.Groups(); ++g1) {
        if (!walk1.GroupBox(g1).Meets(whole2))
            continue;
        Segment c1;
        walk1.Point(walk1.GroupFirst(g1), c1.x2, c1.y2);
        for (int32_t k1 = walk1.GroupFirst(g1); k1 < walk1.GroupEnd(g1); ++k1) {
            c1.x1 = c1.x2;
            c1.y1 = c1.y2;
            walk1.Point(k1 + 1, c1.x2, c1.y2);
            const Box box1 = Box::Of(c1).Grown(Slack(std::fabs(c1.x1) + std::fabs(c1.y1)));
            for (int32_t g2 = 0; g2 < walk2.Groups(); ++g2) {
                if (!reach2[static_cast<std::size_t>(g2)].Meets(box1))
                    continue;
                for (int32_t k2 = walk2.GroupFirst(g2); k2 < walk2.GroupEnd(g2); ++k2) {
                    if (test(c1, chord2(k2)) == 2) {
                        StorePoint(px, py, p);
                        return 2;
                    }
                }
            }
        }
    }
    const int16_t last = test(walk1.Chord(walk1.Chords() - 1), chord2(walk2.Chords() - 1));
    StorePoint(px, py, p);
    return last;
}

void TrimLineToPoint(BlockRecord& line, const PointXY& p, int16_t end)
{
    PointXYZ& moved = line.Points[end == 1 ? 1 : 3];
    moved.X = p.X;
    moved.Y = p.Y;
    double length = 0;
    double direction = 0;
    sys::XYToPolar(static_cast<double>(line.Points[3].X) - line.Points[1].X,
                   static_cast<double>(line.Points[3].Y) - line.Points[1].Y, length, direction);
    line.Values[1] = ToSingle(length);
    line.Values[10] = ToSingle(direction);
    line.Points[5] = line.Points[1];
    line.Points[6] = line.Points[3];
    SetBlockCode(line, BlockCode::LineProfile);
    line.Side = 0;
    ComputeBlockGeometry(line);
}

void TrimArcToPoint(BlockRecord& arc, const PointXY& p, int16_t end)
{
    const double oldSweep = arc.Values[11];
    const double pointAngle = AngleOf(static_cast<double>(p.X) - arc.Points[4].X, static_cast<double>(p.Y) - arc.Points[4].Y);
    double e = sys::NormaliseAngle(static_cast<double>(arc.Values[10]) + arc.Values[11]);
    double a = arc.Values[10];
    if (end == 1) {
        arc.Points[1].X = p.X;
        arc.Points[1].Y = p.Y;
        a = pointAngle;
    } else {
        arc.Points[3].X = p.X;
        arc.Points[3].Y = p.Y;
        e = pointAngle;
    }
    double sweep = e - a;
    // The arc keeps its direction of travel.
    if (oldSweep < 0 && sweep > 0)
        sweep -= 360;
    else if (oldSweep >= 0 && sweep < 0)
        sweep += 360;
    arc.Values[10] = ToSingle(a);
    arc.Values[11] = ToSingle(sweep);
    SetBlockCode(arc, BlockCode::ArcProfile);
    arc.Side = 0;
    ComputeBlockGeometry(arc);
}

} // namespace cordalis::processing
