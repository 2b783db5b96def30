#pragma once
// A drawing area in user coordinates whose picture is kept in an image, with overlay figures
// (rectangles and lines) that float above the picture.
//
// The picture persists: drawing goes into the image, and painting the widget copies the part
// that needs it and then paints the visible figures on top. Moving a figure or drawing one
// more line therefore repaints only the pixels they touch, never the whole drawing.
//
// User coordinates are set by two corners: the first is shown at the top left, the second at
// the bottom right, so an axis runs backwards (Y up, for instance) when its second value is
// the smaller. Without a scale the units are pixels. Colours are the system's colour values
// (&HBBGGRR, red in the lowest byte).
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace cordalis::platform {

class PictureArea;

// The kinds of figure an overlay rectangle can show inside its bounds. A square or circle is
// the largest one that fits, centred in the bounds.
enum class FigureKind : int16_t {
    Rectangle = 0,
    Square = 1,
    Oval = 2,
    Circle = 3,
    RoundedRectangle = 4,
    RoundedSquare = 5,
};

// Line styles: solid, dash, dot, dash-dot, dash-dot-dot, transparent (draws nothing) and
// inside solid (drawn as solid).
enum : int16_t {
    StyleSolid = 0,
    StyleDash = 1,
    StyleDot = 2,
    StyleDashDot = 3,
    StyleDashDotDot = 4,
    StyleTransparent = 5,
    StyleInsideSolid = 6,
};

// What an overlay figure shares: a name, visibility, a border colour and width (pixels).
// Every change repaints the pixels the figure covered and covers.
class OverlayFigure {
public:
    virtual ~OverlayFigure() = default;
    OverlayFigure(const OverlayFigure&) = delete;
    OverlayFigure& operator=(const OverlayFigure&) = delete;

    const std::string& Name() const { return name_; }
    bool Visible() const { return visible_; }
    int32_t BorderColour() const { return colour_; }
    int BorderWidth() const { return width_; }

    void SetVisible(bool visible);
    void SetBorderColour(int32_t colour);
    void SetBorderWidth(int pixels);

protected:
    OverlayFigure(PictureArea& area, std::string name) : area_(area), name_(std::move(name)) {}
    // Runs a change between two repaints of the figure's pixels.
    template <class Change>
    void Modify(Change&& change);

private:
    friend class PictureArea;
    // The figure's pixels (empty while hidden) and how to paint it.
    virtual QRect PixelBounds() const = 0;
    virtual void Paint(QPainter& painter) const = 0;

protected:
    PictureArea& area_;

private:
    std::string name_;
    bool visible_ = false;   // a new figure is hidden until it is placed and shown
    int32_t colour_ = 0;
    int width_ = 1;
};

// A rectangle figure: its left and top edges in user coordinates and its width and height as
// lengths in user units (the figure reaches right and down on the screen from its top left,
// whichever way the axes run). A negative length counts as its size.
class OverlayRect : public OverlayFigure {
public:
    double Left() const { return left_; }
    double Top() const { return top_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    FigureKind Kind() const { return kind_; }

    void Place(double left, double top, double width, double height);
    void SetKind(FigureKind kind);

private:
    friend class PictureArea;
    OverlayRect(PictureArea& area, std::string name) : OverlayFigure(area, std::move(name)) {}
    QRect PixelBounds() const override;
    void Paint(QPainter& painter) const override;
    QRectF PixelRect() const;

    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    FigureKind kind_ = FigureKind::Rectangle;
};

// A line figure between two points in user coordinates.
class OverlayLine : public OverlayFigure {
public:
    double X1() const { return x1_; }
    double Y1() const { return y1_; }
    double X2() const { return x2_; }
    double Y2() const { return y2_; }

    void Place(double x1, double y1, double x2, double y2);

private:
    friend class PictureArea;
    OverlayLine(PictureArea& area, std::string name) : OverlayFigure(area, std::move(name)) {}
    QRect PixelBounds() const override;
    void Paint(QPainter& painter) const override;

    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};

class PictureArea : public QWidget {
    Q_OBJECT
public:
    explicit PictureArea(QWidget* parent = nullptr);
    ~PictureArea() override;

    // ---- The picture ----

    void SetBackColour(int32_t colour) { backColour_ = colour; }
    int32_t BackColour() const { return backColour_; }
    // The whole picture in the back colour.
    void Clear();

    // The coordinate system: (x1, y1) at the top left, (x2, y2) at the bottom right. Corners
    // that coincide on an axis, or values that are not finite, are refused (false) and the
    // scale in force stays.
    bool SetScale(double x1, double y1, double x2, double y2);
    // Back to pixels.
    void SetPixelScale();
    double ScaleLeft() const;
    double ScaleTop() const;
    // The width and height of the area in user units; negative along a reversed axis.
    double ScaleWidth() const;
    double ScaleHeight() const;

    // Line style (Style... values; others draw solid) and width in pixels (1 or more), used
    // by Line, Box, Circle and Arc.
    void SetDrawStyle(int16_t style) { drawStyle_ = style; }
    int16_t DrawStyle() const { return drawStyle_; }
    void SetDrawWidth(int16_t pixels) { drawWidth_ = pixels < 1 ? int16_t{1} : pixels; }
    int16_t DrawWidth() const { return drawWidth_; }

    void Line(double x1, double y1, double x2, double y2, int32_t colour);
    // The outline of the rectangle between two corners.
    void Box(double x1, double y1, double x2, double y2, int32_t colour);
    // The rectangle between two corners filled with the colour.
    void FilledBox(double x1, double y1, double x2, double y2, int32_t colour);
    // A circle about (x, y) with a radius in user units.
    void Circle(double x, double y, double radius, int32_t colour);
    // An arc about (cx, cy): from the start angle through the sweep (degrees, measured from
    // +X towards +Y in user coordinates, so a positive sweep runs from +X towards +Y whichever
    // way the axes run on the screen). A sweep beyond a full turn draws the full circle; a
    // zero sweep draws nothing.
    void Arc(double cx, double cy, double radius, double startDegrees, double sweepDegrees,
             int32_t colour);

    // The picture (without the figures), everything drawn so far included.
    const QImage& Image();
    // The picture with the visible figures painted over it, as the screen shows it.
    QImage ComposedImage();
    // Paints what is pending at once (an immediate refresh of the area).
    void Refresh();

    // ---- Coordinates ----

    QPointF ToPixel(double x, double y) const;
    QPointF ToUser(QPointF pixel) const;

    // ---- Overlay figures (painted in the order they were added) ----

    OverlayRect& AddRect(const std::string& name);
    OverlayLine& AddLine(const std::string& name);
    // nullptr when the area has no figure of that name and kind.
    OverlayRect* FindRect(const std::string& name) const;
    OverlayLine* FindLine(const std::string& name) const;

signals:
    // A press of a mouse button: button 1 left, 2 right, 4 middle; shift state 1 Shift,
    // 2 Ctrl, 4 Alt added together; the point in user coordinates.
    void MouseDown(int16_t button, int16_t shift, double x, double y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class OverlayFigure;
    friend class OverlayRect;
    friend class OverlayLine;

    struct Scale {
        double left = 0, top = 0, width = 0, height = 0;  // user window (when `user`)
        bool user = false;
    };

    // The image follows the widget's size; earlier content stays at the top left.
    void EnsureImage();
    // The pen of the current style and width.
    struct PenKey {
        int32_t colour = 0;
        int16_t style = StyleSolid;
        int16_t width = 1;
        bool operator==(const PenKey&) const = default;
    };
    PenKey CurrentPen(int32_t colour) const { return {colour, drawStyle_, drawWidth_}; }
    // A pixel-space segment into the pending batch, clipped to the image.
    void AddSegment(QPointF a, QPointF b, const PenKey& pen);
    // Draws the pending segments into the image.
    void FlushSegments();
    void DrawPending();
    // One painter stays open on the image between drawings (opening one costs more than
    // drawing a line); it is ended before the image is replaced.
    QPainter& ImagePainter();
    void EndImagePainter();
    void SetImagePen(const PenKey& pen);
    void MarkDirty(const QRect& pixels);
    void PostUpdate();
    void FigureChanged(const QRect& before, const QRect& after);
    void PaintFigures(QPainter& painter) const;

    QImage image_;
    int32_t backColour_ = 0xFFFFFF;
    Scale scale_;
    int16_t drawStyle_ = StyleSolid;
    int16_t drawWidth_ = 1;

    // Segments wait here until the pen changes, something else is drawn or the picture is
    // read, so that long runs of one colour are drawn in one call.
    std::vector<QLineF> segments_;
    PenKey segmentPen_;
    std::unique_ptr<QPainter> painter_;
    std::optional<PenKey> painterPen_;
    QRect dirty_;
    bool updateQueued_ = false;

    std::vector<std::unique_ptr<OverlayFigure>> figures_;
};

template <class Change>
void OverlayFigure::Modify(Change&& change)
{
    const QRect before = PixelBounds();
    change();
    area_.FigureChanged(before, PixelBounds());
}

} // namespace cordalis::platform
