/*
 * Draws lines, boxes and arcs into an image kept at the widget's size and paints that image to the
 * screen with the overlay figures over it. Drawing calls turn user coordinates into pixels, clip
 * them and queue segments that share one pen. The queue goes into the image when the pen changes,
 * or before anything that needs the pixels, such as a fill, a scale change or a paint. Changed
 * places gather in one dirty rectangle, which a queued call turns into a single update. The
 * figures never enter the kept image, so they can change without the drawing below being made
 * again.
 */
#include "platform/qt/picture_area.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "platform/qt/controls.h"

namespace cordalis::platform {

namespace {

constexpr double DegreesToRadians = 3.14159265358979323846 / 180.0;
// Largest distance, in pixels, between an arc and the chords that draw it: within the rounding
// of any line to whole pixels, so the chords cannot be told from the true arc.
constexpr double ArcTolerance = 0.5;
// An arc never needs more chords than this, however large it is on the screen.
constexpr int MaxArcChords = 4096;

bool Finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Cuts the segment a-b to the rectangle (Liang-Barsky). False when nothing of it lies inside,
// so that points far outside the picture never reach the rasteriser.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& r)
{
    // Comparisons with NaN are false, so such an end would slip through every test below; the
    // segment is dropped whole instead.
    if (!Finite(a) || !Finite(b)) return false;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    double t0 = 0.0;
    double t1 = 1.0;
    // Each pair p, q stands for one edge, in the order left, right, top, bottom: the point at
    // parameter t is inside that edge while p * t <= q. A negative p means the segment enters
    // across the edge, a positive one that it leaves.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: there is no crossing to divide for, and the whole segment is on
        // one side of it.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        // From (-10, 5) to (10, 5) with a left edge at 0, p is -20 and q is -10, so t is 0.5: t0
        // rises to 0.5 and a moves to (0, 5).
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    const QPointF start = a;
    // An end moves only when it was cut, so one that was inside keeps its exact coordinates.
    if (t1 < 1.0) b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    if (t0 > 0.0) a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    return true;
}

Qt::PenStyle QtStyle(int16_t style)
{
    switch (style) {
    case StyleDash: return Qt::DashLine;
    case StyleDot: return Qt::DotLine;
    case StyleDashDot: return Qt::DashDotLine;
    case StyleDashDotDot: return Qt::DashDotDotLine;
    case StyleTransparent: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

QPen MakePen(int32_t colour, int16_t style, int width)
{
    QPen pen(ColourOf(colour));
    pen.setWidth(std::max(1, width));
    pen.setStyle(QtStyle(style));
    // Thick lines end round, as a drawn trail of several segments should look continuous.
    pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Solid lines one pixel wide straight into the image (Bresenham, both ends included): far
// quicker than a painter call per line for the many short lines and chords of a program.
// Each line steps along its longer axis; only a line with an end outside the image tests
// every pixel against the image's bounds.
void DrawThinSegments(QImage& image, const std::vector<QLineF>& segments, QRgb colour)
{
    const int w = image.width();
    const int h = image.height();
    // The cast needs 32-bit pixels, which EnsureImage() provides with Format_RGB32. bits()
    // detaches a shared image first, so copies held elsewhere do not change. The stride is counted
    // in pixels because the pointer steps in QRgb.
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    auto inside = [w, h](int x, int y) {
        // As unsigned, a negative coordinate becomes a huge value, so one comparison for each axis
        // rejects both sides.
        return static_cast<unsigned>(x) < static_cast<unsigned>(w) && static_cast<unsigned>(y) < static_cast<unsigned>(h);
    };
    for (const QLineF& line : segments) {
        // floor() and not a plain cast, which would pull -0.5 into column 0 instead of -1. The
        // ends were clipped near the picture by AddSegment(), so they fit an int.
        const int x0 = static_cast<int>(std::floor(line.x1()));
        const int y0 = static_cast<int>(std::floor(line.y1()));
        const int x1 = static_cast<int>(std::floor(line.x2()));
        const int y1 = static_cast<int>(std::floor(line.y2()));
        const int dx = std::abs(x1 - x0);
        const int dy = std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1;
        const int sy = y0 < y1 ? 1 : -1;
        // Along the longer axis (major) every step; along the shorter (minor) when due.
        const bool xMajor = dx >= dy;
        const int major = xMajor ? dx : dy;
        const int minor = xMajor ? dy : dx;
        // The pixels of a line stay within the box spanned by its ends, so with both ends inside
        // the pointer cannot leave the image while it writes.
        if (inside(x0, y0) && inside(x1, y1)) {
            QRgb* p = bits + y0 * stride + x0;
            const qsizetype majorStep = xMajor ? sx : sy * stride;
            const qsizetype minorStep = xMajor ? sy * stride : sx;
            // A minor step is due when err falls below 0. With major 4 and minor 2, err starts at
            // 2 and the five pixels get minor offsets 0, 0, 1, 1, 2. With major 0 the loop still
            // runs once, so a line of no length sets one pixel.
            int err = major / 2;
            for (int i = 0; i <= major; ++i) {
                *p = colour;
                p += majorStep;
                err -= minor;
                if (err < 0) {
                    p += minorStep;
                    err += major;
                }
            }
        } else {
            int x = x0;
            int y = y0;
            int err = major / 2;
            for (int i = 0; i <= major; ++i) {
                if (inside(x, y)) bits[y * stride + x] = colour;
                (xMajor ? x : y) += xMajor ? sx : sy;
                err -= minor;
                if (err < 0) {
                    (xMajor ? y : x) += xMajor ? sy : sx;
                    err += major;
                }
            }
        }
    }
}

// Pixel rectangle around a pixel-space rectangle, widened by a pen width, kept inside
// `limit` (so that enormous coordinates never overflow the integer rectangle).
QRect Covering(QRectF r, int penWidth, const QRectF& limit)
{
    // Coordinates that are not finite give an empty rectangle, which MarkDirty() ignores.
    if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.width()) ||
        !std::isfinite(r.height()))
        return {};
    const double m = penWidth + 1.0;
    // A line drawn leftwards or upwards arrives with a negative size, hence normalized(). The
    // margin also gives a horizontal or vertical line an area: from (10, 20) to (30, 20) with
    // width 1 it becomes (8, 18) to (32, 22), where without it the result would be empty and
    // nothing would be repainted.
    r = r.normalized().adjusted(-m, -m, m, m) & limit;
    return r.isEmpty() ? QRect() : r.toAlignedRect();
}

} // namespace

// ---- Overlay figures ----------------------------------------------------------------------

void OverlayFigure::SetVisible(bool visible)
{
    Modify([&] { visible_ = visible; });
}

void OverlayFigure::SetBorderColour(int32_t colour)
{
    Modify([&] { colour_ = colour; });
}

void OverlayFigure::SetBorderWidth(int pixels)
{
    Modify([&] { width_ = std::max(1, pixels); });
}

void OverlayRect::Place(double left, double top, double width, double height)
{
    Modify([&] {
        left_ = left;
        top_ = top;
        width_ = width;
        height_ = height;
    });
}

void OverlayRect::SetKind(FigureKind kind)
{
    Modify([&] { kind_ = kind; });
}

QRectF OverlayRect::PixelRect() const
{
    const QPointF topLeft = area_.ToPixel(left_, top_);
    // The scale's origin falls on pixel 0, 0, so the point one unit further gives the pixels per
    // unit on each axis. With 200 units across 400 pixels a width of 30 becomes 60 pixels. A
    // reversed axis makes the factor negative; abs() keeps the figure extending right and down
    // from its placed corner.
    const QPointF unit = area_.ToPixel(area_.ScaleLeft() + 1.0, area_.ScaleTop() + 1.0);
    return QRectF(topLeft.x(), topLeft.y(), std::abs(width_ * unit.x()), std::abs(height_ * unit.y()));
}

QRect OverlayRect::PixelBounds() const
{
    if (!Visible()) return {};
    // The full rectangle serves for squares and circles too, since Paint() fits them inside it.
    return Covering(PixelRect(), BorderWidth(), QRectF(area_.rect()));
}

void OverlayRect::Paint(QPainter& painter) const
{
    QRectF r = PixelRect();
    if (!Finite(r.topLeft()) || !Finite(r.bottomRight())) return;
    // Figures far larger than the area would only strain the rasteriser.
    const QRectF limit = QRectF(area_.rect()).adjusted(-1e5, -1e5, 1e5, 1e5);
    if (!limit.contains(r)) {
        r = r & limit;
        if (r.isEmpty()) return;
    }
    const bool square = Kind() == FigureKind::Square || Kind() == FigureKind::Circle ||
                        Kind() == FigureKind::RoundedSquare;
    if (square) {
        // The shorter side decides and the figure stays centred: 60 by 40 pixels at (0, 0) becomes
        // 40 by 40 at (10, 0).
        const double side = std::min(r.width(), r.height());
        r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    }
    painter.setPen(MakePen(BorderColour(), StyleSolid, BorderWidth()));
    painter.setBrush(Qt::NoBrush);
    const double corner = std::min(r.width(), r.height()) * 0.2;
    switch (Kind()) {
    case FigureKind::Oval:
    case FigureKind::Circle:
        painter.drawEllipse(r);
        break;
    case FigureKind::RoundedRectangle:
    case FigureKind::RoundedSquare:
        painter.drawRoundedRect(r, corner, corner);
        break;
    default:
        painter.drawRect(r);
        break;
    }
}

void OverlayLine::Place(double x1, double y1, double x2, double y2)
{
    Modify([&] {
        x1_ = x1;
        y1_ = y1;
        x2_ = x2;
        y2_ = y2;
    });
}

QRect OverlayLine::PixelBounds() const
{
    if (!Visible()) return {};
    QPointF a = area_.ToPixel(x1_, y1_);
    QPointF b = area_.ToPixel(x2_, y2_);
    // The same margin as in Paint(), so that the bounds reported for repainting and the line drawn
    // are cut at the same place.
    const QRectF limit = QRectF(area_.rect()).adjusted(-4, -4, 4, 4);
    if (!ClipSegment(a, b, limit)) return {};
    return Covering(QRectF(a, b), BorderWidth(), limit);
}

void OverlayLine::Paint(QPainter& painter) const
{
    QPointF a = area_.ToPixel(x1_, y1_);
    QPointF b = area_.ToPixel(x2_, y2_);
    if (!ClipSegment(a, b, QRectF(area_.rect()).adjusted(-4, -4, 4, 4))) return;
    painter.setPen(MakePen(BorderColour(), StyleSolid, BorderWidth()));
    painter.drawLine(a, b);
}

// ---- The area ---------------------------------------------------------------------------

PictureArea::PictureArea(QWidget* parent) : QWidget(parent)
{
    // Every pixel is painted from the image, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::ClickFocus);
}

PictureArea::~PictureArea()
{
    // A QPainter must end before the image it draws on is destroyed; doing it here makes that
    // independent of the order of the members.
    EndImagePainter();
}

void PictureArea::EnsureImage()
{
    if (image_.size() == size()) return;
    // Waiting segments were computed for the old size and belong in the old image. FlushSegments()
    // would not do here: it calls this method again while the sizes still differ.
    if (!image_.isNull()) DrawPending();
    // The painter is bound to the image about to be replaced.
    EndImagePainter();
    // An area without width or height has no image at all, so drawing methods must test for a null
    // image before they use the painter.
    if (width() <= 0 || height() <= 0) {
        segments_.clear();
        image_ = QImage();
        return;
    }
    QImage next(size(), QImage::Format_RGB32);
    next.fill(ColourOf(backColour_));
    // The old picture stays at the top left, unscaled: growing shows background to the right and
    // below, shrinking cuts it off. The block ends the temporary painter before the image is
    // moved.
    if (!image_.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, image_);
    }
    image_ = std::move(next);
}

QPainter& PictureArea::ImagePainter()
{
    // The painter stays open between calls, so callers must have a non-null image first. A new
    // painter starts with Qt's default pen, hence the reset of the remembered one.
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&image_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painterPen_.reset();
    }
    return *painter_;
}

void PictureArea::EndImagePainter()
{
    painter_.reset();
    painterPen_.reset();
}

void PictureArea::SetImagePen(const PenKey& pen)
{
    // Skips building a pen the painter already has. EndImagePainter() forgets the remembered pen,
    // so a new painter cannot pass this test before it has been given one.
    if (painterPen_ == pen) return;
    ImagePainter().setPen(MakePen(pen.colour, pen.style, pen.width));
    painterPen_ = pen;
}

void PictureArea::Clear()
{
    // Dropped first, as EnsureImage() might otherwise draw them only for the fill to cover them.
    segments_.clear();
    EnsureImage();
    if (image_.isNull()) return;
    ImagePainter().fillRect(image_.rect(), ColourOf(backColour_));
    MarkDirty(rect());
}

bool PictureArea::SetScale(double x1, double y1, double x2, double y2)
{
    const double w = x2 - x1;
    const double h = y2 - y1;
    // A zero extent would make ToPixel() divide by zero. On refusal the scale in force stays as it
    // is.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(w) || !std::isfinite(h) || w == 0.0 ||
        h == 0.0)
        return false;
    FlushSegments();
    // The extents keep their sign, which is how an axis is reversed: SetScale(0, 100, 200, 0)
    // stores a height of -100, so y 100 falls on the top edge and y 0 on the bottom.
    scale_ = {x1, y1, w, h, true};
    return true;
}

void PictureArea::SetPixelScale()
{
    FlushSegments();
    scale_ = {};
}

double PictureArea::ScaleLeft() const
{
    return scale_.user ? scale_.left : 0.0;
}

double PictureArea::ScaleTop() const
{
    return scale_.user ? scale_.top : 0.0;
}

double PictureArea::ScaleWidth() const
{
    return scale_.user ? scale_.width : static_cast<double>(width());
}

double PictureArea::ScaleHeight() const
{
    return scale_.user ? scale_.height : static_cast<double>(height());
}

QPointF PictureArea::ToPixel(double x, double y) const
{
    if (!scale_.user) return {x, y};
    // The present widget size enters here, so after a resize the same user point falls on another
    // pixel while what the image already holds stays in place.
    return {(x - scale_.left) * width() / scale_.width, (y - scale_.top) * height() / scale_.height};
}

QPointF PictureArea::ToUser(QPointF pixel) const
{
    // An empty area has nothing to divide by; the pixel is returned unchanged.
    if (!scale_.user || width() <= 0 || height() <= 0) return pixel;
    return {scale_.left + pixel.x() * scale_.width / width(), scale_.top + pixel.y() * scale_.height / height()};
}

void PictureArea::AddSegment(QPointF a, QPointF b, const PenKey& pen)
{
    if (pen.style == StyleTransparent) return;
    // Widened by the pen, since a thick line whose centre runs just outside the picture still
    // shows its edge.
    const QRectF limit = QRectF(rect()).adjusted(-pen.width - 1, -pen.width - 1, pen.width + 1, pen.width + 1);
    auto inside = [&limit](QPointF p) {
        return p.x() >= limit.left() && p.x() <= limit.right() && p.y() >= limit.top() && p.y() <= limit.bottom();
    };
    // Points inside skip the clipping. A NaN coordinate fails the test as well and is then
    // rejected by ClipSegment().
    if (!inside(a) || !inside(b))
        if (!ClipSegment(a, b, limit)) return;
    // The queue has a single pen for all its segments. Drawing the old ones before the pen changes
    // also keeps later lines on top of earlier ones.
    if (!segments_.empty() && !(pen == segmentPen_)) DrawPending();
    segmentPen_ = pen;
    segments_.emplace_back(a, b);
    // While the whole area waits for a repaint anyway (a full redraw), one more segment adds
    // nothing to it.
    if (isVisible() && dirty_ != rect()) MarkDirty(Covering(QRectF(a, b), pen.width, limit));
}

void PictureArea::DrawPending()
{
    if (segments_.empty() || image_.isNull()) {
        segments_.clear();
        return;
    }
    // Only plain lines one pixel wide take the direct route; dashes and thicker lines need the
    // painter's pen.
    const bool thin = segmentPen_.width == 1 &&
                      (segmentPen_.style == StyleSolid || segmentPen_.style == StyleInsideSolid);
    if (thin) {
        // The painter must keep drawing into the same pixels: a shared image would be copied
        // by the direct write, so the painter is ended first in that case.
        if (!image_.isDetached()) EndImagePainter();
        DrawThinSegments(image_, segments_, ColourOf(segmentPen_.colour).rgb());
    } else {
        SetImagePen(segmentPen_);
        ImagePainter().drawLines(segments_.data(), static_cast<int>(segments_.size()));
    }
    segments_.clear();
}

void PictureArea::FlushSegments()
{
    EnsureImage();
    DrawPending();
}

void PictureArea::Line(double x1, double y1, double x2, double y2, int32_t colour)
{
    // Must come before ToPixel(): after a resize it draws the waiting segments into the old image,
    // so that the queue never mixes pixels computed for two sizes.
    EnsureImage();
    AddSegment(ToPixel(x1, y1), ToPixel(x2, y2), CurrentPen(colour));
}

void PictureArea::Box(double x1, double y1, double x2, double y2, int32_t colour)
{
    EnsureImage();
    const PenKey pen = CurrentPen(colour);
    const QPointF a = ToPixel(x1, y1);
    const QPointF b = ToPixel(x2, y1);
    const QPointF c = ToPixel(x2, y2);
    const QPointF d = ToPixel(x1, y2);
    // Each edge is clipped by itself, so a box partly outside the picture still shows the parts of
    // its edges that cross it.
    AddSegment(a, b, pen);
    AddSegment(b, c, pen);
    AddSegment(c, d, pen);
    AddSegment(d, a, pen);
}

void PictureArea::FilledBox(double x1, double y1, double x2, double y2, int32_t colour)
{
    // Lines drawn earlier must be in the image before the fill, or they would later appear on top
    // of it.
    FlushSegments();
    if (image_.isNull()) return;
    const QRectF limit = QRectF(rect()).adjusted(-2, -2, 2, 2);
    // The corners may come in any order, and a reversed axis swaps them too. A box with no width
    // or height is empty and draws nothing.
    const QRectF r = QRectF(ToPixel(x1, y1), ToPixel(x2, y2)).normalized();
    if (!Finite(r.topLeft()) || !Finite(r.bottomRight())) return;
    const QRectF inside = r & limit;
    if (inside.isEmpty()) return;
    ImagePainter().fillRect(inside, ColourOf(colour));
    MarkDirty(Covering(inside, 1, limit));
}

void PictureArea::Circle(double x, double y, double radius, int32_t colour)
{
    Arc(x, y, radius, 0.0, 360.0, colour);
}

// Angles turn from the x axis towards the y axis of the scale. With x to the right and y growing
// downwards a positive sweep runs clockwise on the screen; with y growing upwards it runs the
// other way.
void PictureArea::Arc(double cx, double cy, double radius, double startDegrees, double sweepDegrees,
                      int32_t colour)
{
    EnsureImage();
    if (image_.isNull() || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius) ||
        !std::isfinite(startDegrees) || !std::isfinite(sweepDegrees) || sweepDegrees == 0.0)
        return;
    radius = std::abs(radius);
    // More than a full turn would only retrace the circle.
    sweepDegrees = std::clamp(sweepDegrees, -360.0, 360.0);
    const PenKey pen = CurrentPen(colour);

    // Nothing to do when the whole circle lies outside the picture.
    const QPointF centre = ToPixel(cx, cy);
    const QPointF corner = ToPixel(cx + radius, cy + radius);
    // The axes can have different scales, so a circle may be an ellipse in pixels and needs a
    // radius for each.
    const double rx = std::abs(corner.x() - centre.x());
    const double ry = std::abs(corner.y() - centre.y());
    const QRectF circle(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry);
    // This is a test of the surrounding box only: a circle that encloses the whole picture passes
    // it, and AddSegment() then discards its chords one by one.
    if (!Finite(centre) || !circle.adjusted(-pen.width - 1, -pen.width - 1, pen.width + 1, pen.width + 1)
                              .intersects(QRectF(rect())))
        return;

    // Chords short enough that none strays from the true arc by more than the tolerance.
    const double pixelRadius = std::max(rx, ry);
    const double sweep = sweepDegrees * DegreesToRadians;
    int chords = 1;
    // Up to this radius one chord will do, and the division below is kept away from a radius of 0.
    if (pixelRadius > ArcTolerance) {
        // A chord spanning this angle strays from the arc by exactly the tolerance at its middle.
        // For a radius of 100 pixels the step is about 0.2 radians, so a full circle takes 32
        // chords. The clamp comes before the cast because an enormous radius can bring the step to
        // 0 and the quotient to infinity.
        const double step = 2.0 * std::acos(1.0 - ArcTolerance / pixelRadius);
        chords = static_cast<int>(std::clamp(std::ceil(std::abs(sweep) / step), 1.0, double(MaxArcChords)));
    }
    // Each chord end is the previous one turned by the chord's angle.
    const double start = startDegrees * DegreesToRadians;
    const double stepCos = std::cos(sweep / chords);
    const double stepSin = std::sin(sweep / chords);
    double c = std::cos(start);
    double s = std::sin(start);
    QPointF previous = ToPixel(cx + radius * c, cy + radius * s);
    for (int k = 1; k <= chords; ++k) {
        // The angle addition formulas spare a sine and cosine for each chord. The new cosine waits
        // in nc because the sine still needs the old one.
        const double nc = c * stepCos - s * stepSin;
        s = s * stepCos + c * stepSin;
        c = nc;
        const QPointF next = ToPixel(cx + radius * c, cy + radius * s);
        AddSegment(previous, next, pen);
        previous = next;
    }
}

const QImage& PictureArea::Image()
{
    FlushSegments();
    // Whoever keeps a copy of the picture must not see later drawing in it.
    EndImagePainter();
    return image_;
}

QImage PictureArea::ComposedImage()
{
    // The figures go into a deep copy, so the kept image stays free of them. An area without an
    // image returns a null one.
    QImage composed = Image().copy();
    if (!composed.isNull()) {
        QPainter p(&composed);
        PaintFigures(p);
    }
    return composed;
}

void PictureArea::Refresh()
{
    FlushSegments();
    // repaint() paints before it returns, unlike the update() in PostUpdate(). A call of
    // PostUpdate() still queued then finds nothing dirty and only clears its flag.
    if (!dirty_.isEmpty()) repaint(dirty_);
    dirty_ = QRect();
}

void PictureArea::MarkDirty(const QRect& pixels)
{
    // A hidden area is painted whole when it is shown; nothing to track meanwhile.
    if (pixels.isEmpty() || !isVisible()) return;
    dirty_ |= pixels;
    // One queued call serves all changes made before the event loop runs again. Its context is
    // this object, so Qt drops the call if the area is destroyed first.
    if (updateQueued_) return;
    updateQueued_ = true;
    QMetaObject::invokeMethod(this, [this] { PostUpdate(); }, Qt::QueuedConnection);
}

void PictureArea::PostUpdate()
{
    // Cleared first, so that a change from here on queues a call of its own.
    updateQueued_ = false;
    FlushSegments();
    if (!dirty_.isEmpty()) update(dirty_);
    dirty_ = QRect();
}

void PictureArea::FigureChanged(const QRect& before, const QRect& after)
{
    // Both places are needed: the old one to uncover the picture, the new one to show the figure.
    // Hidden figures report empty bounds and add nothing.
    MarkDirty(before | after);
}

OverlayRect& PictureArea::AddRect(const std::string& name)
{
    auto* figure = new OverlayRect(*this, name);
    // The area owns the figure. The list holds pointers, so the returned reference stays valid as
    // more figures are added.
    figures_.emplace_back(figure);
    return *figure;
}

OverlayLine& PictureArea::AddLine(const std::string& name)
{
    auto* figure = new OverlayLine(*this, name);
    figures_.emplace_back(figure);
    return *figure;
}

OverlayRect* PictureArea::FindRect(const std::string& name) const
{
    // Names may repeat: the first rectangle added under the name wins, and a line of the same name
    // is passed over by the cast.
    for (const auto& f : figures_)
        if (f->Name() == name)
            if (auto* r = dynamic_cast<OverlayRect*>(f.get())) return r;
    return nullptr;
}

OverlayLine* PictureArea::FindLine(const std::string& name) const
{
    for (const auto& f : figures_)
        if (f->Name() == name)
            if (auto* l = dynamic_cast<OverlayLine*>(f.get())) return l;
    return nullptr;
}

void PictureArea::PaintFigures(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Figures are painted in the order they were added, so later ones cover earlier ones.
    for (const auto& f : figures_)
        if (f->Visible()) f->Paint(painter);
}

void PictureArea::paintEvent(QPaintEvent* event)
{
    FlushSegments();
    if (image_.isNull()) return;
    QPainter p(this);
    const QRect r = event->rect();
    // Image and widget match pixel for pixel, so only the exposed part is copied. The figures are
    // painted whole, and Qt clips them to the region being painted.
    p.drawImage(r.topLeft(), image_, r);
    PaintFigures(p);
}

void PictureArea::resizeEvent(QResizeEvent* event)
{
    EnsureImage();
    QWidget::resizeEvent(event);
}

void PictureArea::mousePressEvent(QMouseEvent* event)
{
    // Any other button is reported as 0.
    int16_t button = 0;
    switch (event->button()) {
    case Qt::LeftButton: button = 1; break;
    case Qt::RightButton: button = 2; break;
    case Qt::MiddleButton: button = 4; break;
    default: break;
    }
    const Qt::KeyboardModifiers m = event->modifiers();
    // The modifiers add up as bits: Shift with Alt gives 5.
    const int16_t shift = static_cast<int16_t>((m & Qt::ShiftModifier ? 1 : 0) + (m & Qt::ControlModifier ? 2 : 0) +
                                               (m & Qt::AltModifier ? 4 : 0));
    const QPointF user = ToUser(event->position());
    emit MouseDown(button, shift, user.x(), user.y());
    QWidget::mousePressEvent(event);
}

} // namespace cordalis::platform
