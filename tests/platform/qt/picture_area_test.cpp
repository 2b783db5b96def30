// The picture area: user coordinates, the drawing primitives (checked pixel by pixel in the
// cached image), overlay figures over the picture, partial repaints and mouse presses.
#include "platform/qt/picture_area.h"

#include <QPaintEvent>
#include <QTest>

#include <cmath>
#include <limits>

#include "platform/qt/controls.h"
#include "screens/gui_test_support.h"

namespace cordalis::platform {
namespace {

constexpr int32_t Back = 0x400000;
constexpr int32_t Red = 0x0000FF;
constexpr int32_t Green = 0x00FF00;
constexpr int32_t Blue = 0xFF0000;

using test::ColourNear;
using test::PixelAt;
using test::Rgb;

class PictureAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        area.resize(300, 200);
        area.SetBackColour(Back);
        area.Clear();
    }
    PictureArea area;
};

TEST_F(PictureAreaTest, ScaleByTwoCornersMapsTheFirstToTheTopLeftAndMayReverseAnAxis)
{
    EXPECT_EQ(area.ScaleWidth(), 300);  // pixels until a scale is set
    EXPECT_EQ(area.ScaleHeight(), 200);

    ASSERT_TRUE(area.SetScale(-60, 686.0, 1060, -60));
    EXPECT_DOUBLE_EQ(area.ScaleLeft(), -60);
    EXPECT_DOUBLE_EQ(area.ScaleTop(), 686);
    EXPECT_DOUBLE_EQ(area.ScaleWidth(), 1120);
    EXPECT_DOUBLE_EQ(area.ScaleHeight(), -746);  // Y grows upwards
    EXPECT_NEAR(area.ToPixel(-60, 686).x(), 0, 1e-9);
    EXPECT_NEAR(area.ToPixel(-60, 686).y(), 0, 1e-9);
    EXPECT_NEAR(area.ToPixel(1060, -60).x(), 300, 1e-9);
    EXPECT_NEAR(area.ToPixel(1060, -60).y(), 200, 1e-9);
    const QPointF back = area.ToUser(area.ToPixel(123.5, 456.25));
    EXPECT_NEAR(back.x(), 123.5, 1e-9);
    EXPECT_NEAR(back.y(), 456.25, 1e-9);

    // A window without width or height, or not a number, is refused and the scale stays.
    EXPECT_FALSE(area.SetScale(5, 5, 5, 10));
    EXPECT_FALSE(area.SetScale(0, 0, 10, 0));
    EXPECT_FALSE(area.SetScale(0, 0, std::numeric_limits<double>::quiet_NaN(), 10));
    EXPECT_FALSE(area.SetScale(0, 0, std::numeric_limits<double>::infinity(), 10));
    EXPECT_DOUBLE_EQ(area.ScaleWidth(), 1120);

    area.SetPixelScale();
    EXPECT_EQ(area.ScaleWidth(), 300);
}

TEST_F(PictureAreaTest, ClearLineBoxesAndCircleDrawInTheirColours)
{
    area.SetScale(0, 0, 150, 100);  // two pixels a unit
    area.Line(10, 10, 140, 10, Red);
    area.FilledBox(20, 30, 60, 60, Green);
    area.Box(80, 30, 120, 60, Blue);
    area.Circle(100, 80, 10, Red);
    const QImage& image = area.Image();

    EXPECT_EQ(image.pixel(5, 5), Rgb(Back));
    EXPECT_TRUE(ColourNear(image, area.ToPixel(75, 10), Red));
    EXPECT_EQ(PixelAt(image, area.ToPixel(40, 45)), Rgb(Green));        // inside the filled box
    EXPECT_TRUE(ColourNear(image, area.ToPixel(80, 45), Blue));         // on the outline
    EXPECT_EQ(PixelAt(image, area.ToPixel(100, 45)), Rgb(Back));        // inside the outline
    EXPECT_TRUE(ColourNear(image, area.ToPixel(110, 80), Red));         // on the circle
    EXPECT_TRUE(ColourNear(image, area.ToPixel(100, 70), Red));
    EXPECT_EQ(PixelAt(image, area.ToPixel(100, 80)), Rgb(Back));        // its centre

    area.Clear();
    EXPECT_EQ(PixelAt(area.Image(), area.ToPixel(40, 45)), Rgb(Back));
}

TEST_F(PictureAreaTest, ArcsRunFromPlusXTowardsPlusYWhicheverWayTheAxisRuns)
{
    // Y down: a quarter arc from 0 to +90 degrees lies below its centre on the screen.
    area.SetScale(0, 0, 300, 200);
    area.Arc(150, 100, 60, 0, 90, Red);
    const double d = 60 / std::sqrt(2.0);
    EXPECT_TRUE(ColourNear(area.Image(), area.ToPixel(150 + d, 100 + d), Red));
    EXPECT_FALSE(ColourNear(area.Image(), area.ToPixel(150 + d, 100 - d), Red, 3));

    // Y up: the same arc lies above its centre on the screen.
    area.Clear();
    area.SetScale(0, 200, 300, 0);
    area.Arc(150, 100, 60, 0, 90, Red);
    const QPointF upper = area.ToPixel(150 + d, 100 + d);
    EXPECT_LT(upper.y(), 100);
    EXPECT_TRUE(ColourNear(area.Image(), upper, Red));
    EXPECT_FALSE(ColourNear(area.Image(), area.ToPixel(150 + d, 100 - d), Red, 3));

    // Clockwise (negative sweep) from 0 to -90 degrees: the other quarter.
    area.Clear();
    area.Arc(150, 100, 60, 0, -90, Blue);
    EXPECT_TRUE(ColourNear(area.Image(), area.ToPixel(150 + d, 100 - d), Blue));
    EXPECT_FALSE(ColourNear(area.Image(), area.ToPixel(150 + d, 100 + d), Blue, 3));

    // The arc is round, not a handful of chords: the point at 10 degrees lies on it.
    area.Clear();
    area.Arc(150, 100, 90, 0, 45, Green);
    const double a = 10 * 3.14159265358979 / 180;
    EXPECT_TRUE(ColourNear(area.Image(), area.ToPixel(150 + 90 * std::cos(a), 100 + 90 * std::sin(a)), Green));
}

TEST_F(PictureAreaTest, DegenerateArcsAndFarAwayLinesEndCleanly)
{
    area.SetScale(0, 0, 300, 200);
    area.Arc(150, 100, 50, 30, 0, Red);                          // no sweep: nothing
    area.Arc(150, 100, 50, 0, 1e30, Red);                        // more than a turn: the circle
    area.Arc(150, 100, 1e12, 0, 90, Red);                        // enormous and out of view
    area.Arc(150, 100, std::numeric_limits<double>::quiet_NaN(), 0, 90, Red);
    area.Line(-1e15, 20, 1e15, 20, Blue);                        // crosses the whole area
    area.Line(0, std::numeric_limits<double>::infinity(), 10, 10, Blue);
    const QImage& image = area.Image();
    EXPECT_TRUE(ColourNear(image, area.ToPixel(150, 50), Red));  // top of the full circle
    EXPECT_TRUE(ColourNear(image, area.ToPixel(5, 20), Blue));
    EXPECT_TRUE(ColourNear(image, area.ToPixel(295, 20), Blue));
}

TEST_F(PictureAreaTest, LineStyleAndWidthApplyUntilChanged)
{
    area.SetScale(0, 0, 300, 200);

    area.SetDrawWidth(7);
    area.Line(20, 50, 280, 50, Red);
    area.SetDrawWidth(1);
    area.Line(20, 100, 280, 100, Red);
    const QImage& image = area.Image();
    EXPECT_EQ(image.pixel(150, 52), Rgb(Red));   // 2 pixels off a line 7 wide
    EXPECT_EQ(image.pixel(150, 103), Rgb(Back));  // 3 pixels off a line 1 wide

    area.SetDrawStyle(StyleDot);
    area.Line(20, 150, 280, 150, Green);
    int lit = 0;
    int gaps = 0;
    const QImage& dotted = area.Image();
    for (int x = 40; x < 260; ++x) {
        const bool on = ColourNear(dotted, QPointF(x + 0.5, 150.5), Green, 0) ||
                        dotted.pixel(x, 149) == Rgb(Green) || dotted.pixel(x, 151) == Rgb(Green);
        on ? ++lit : ++gaps;
    }
    EXPECT_GT(lit, 40);
    EXPECT_GT(gaps, 40);

    area.SetDrawStyle(StyleTransparent);
    area.Line(20, 180, 280, 180, Blue);
    EXPECT_FALSE(ColourNear(area.Image(), QPointF(150, 180), Blue, 2));
}

TEST_F(PictureAreaTest, OverlayFiguresFloatOverThePictureInUserCoordinates)
{
    area.SetScale(0, 100, 150, 0);  // Y up, two pixels a unit
    OverlayRect& rect = area.AddRect("LimitRect");
    OverlayLine& line = area.AddLine("CrossLine1");
    EXPECT_EQ(area.FindRect("LimitRect"), &rect);
    EXPECT_EQ(area.FindLine("CrossLine1"), &line);
    EXPECT_EQ(area.FindRect("CrossLine1"), nullptr);
    EXPECT_FALSE(rect.Visible());  // a new figure waits to be placed

    // Top edge at Y 80; the figure reaches down the screen (to Y 40) and right (to X 70).
    rect.Place(30, 80, 40, 40);
    rect.SetBorderColour(Green);
    rect.SetVisible(true);
    line.Place(100, 10, 140, 10);
    line.SetBorderColour(Red);
    line.SetVisible(true);

    const QImage composed = area.ComposedImage();
    EXPECT_TRUE(ColourNear(composed, area.ToPixel(30, 60), Green));   // left edge
    EXPECT_TRUE(ColourNear(composed, area.ToPixel(50, 40), Green));   // bottom edge
    EXPECT_EQ(PixelAt(composed, area.ToPixel(50, 60)), Rgb(Back));    // inside: not filled
    EXPECT_FALSE(ColourNear(composed, area.ToPixel(50, 90), Green, 2));
    EXPECT_TRUE(ColourNear(composed, area.ToPixel(120, 10), Red));
    // The picture itself is untouched.
    EXPECT_FALSE(ColourNear(area.Image(), area.ToPixel(30, 60), Green, 2));

    rect.SetVisible(false);
    EXPECT_FALSE(ColourNear(area.ComposedImage(), area.ToPixel(30, 60), Green, 2));

    // A circle is the largest one that fits its bounds, centred.
    rect.Place(10, 90, 40, 20);
    rect.SetKind(FigureKind::Circle);
    rect.SetVisible(true);
    const QImage circle = area.ComposedImage();
    EXPECT_TRUE(ColourNear(circle, area.ToPixel(20, 80), Green));      // leftmost point
    EXPECT_FALSE(ColourNear(circle, area.ToPixel(10, 80), Green, 2));  // the bounds' edge
}

TEST_F(PictureAreaTest, ResizeKeepsThePictureAndFollowsTheWidget)
{
    area.SetScale(0, 0, 300, 200);
    area.FilledBox(10, 10, 50, 50, Red);
    area.resize(400, 300);
    const QImage& image = area.Image();
    EXPECT_EQ(image.size(), QSize(400, 300));
    EXPECT_EQ(image.pixel(15, 15), Rgb(Red));
    EXPECT_EQ(image.pixel(350, 250), Rgb(Back));
}

// Records the regions of the paint events an area receives.
class PaintRecorder : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) painted |= static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion painted;
};

TEST_F(PictureAreaTest, ASegmentAndAMovedFigureRepaintOnlyTheirPixels)
{
    area.SetScale(0, 0, 300, 200);
    area.FilledBox(0, 0, 300, 200, Blue);  // a full picture
    OverlayRect& icon = area.AddRect("IconShape");
    icon.Place(100, 100, 10, 10);
    icon.SetVisible(true);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QTest::qWait(20);

    PaintRecorder recorder;
    area.installEventFilter(&recorder);
    area.Line(100, 100, 104, 103, Red);
    icon.Place(104, 103, 10, 10);
    ASSERT_TRUE(cordalis::test::WaitFor([&] { return !recorder.painted.isEmpty(); }));
    QTest::qWait(20);
    area.removeEventFilter(&recorder);

    const QRect painted = recorder.painted.boundingRect();
    EXPECT_TRUE(painted.contains(QRect(100, 100, 14, 13)));
    EXPECT_LT(painted.width() * painted.height(), 40 * 40);  // never the whole 300 x 200
    EXPECT_TRUE(ColourNear(area.Image(), QPointF(102, 101.5), Red));
    area.hide();
}

TEST_F(PictureAreaTest, AMousePressGivesButtonShiftAndTheUserPoint)
{
    area.SetScale(-60, 686, 1060, -60);
    int16_t button = 0;
    int16_t shift = 0;
    double x = 0;
    double y = 0;
    QObject::connect(&area, &PictureArea::MouseDown, [&](int16_t b, int16_t s, double px, double py) {
        button = b;
        shift = s;
        x = px;
        y = py;
    });
    QTest::mousePress(&area, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(150, 100));
    EXPECT_EQ(button, 2);
    EXPECT_EQ(shift, 3);
    EXPECT_NEAR(x, -60 + 150 * 1120.0 / 300, 1e-6);
    EXPECT_NEAR(y, 686 - 100 * 746.0 / 200, 1e-6);
}

} // namespace
} // namespace cordalis::platform
