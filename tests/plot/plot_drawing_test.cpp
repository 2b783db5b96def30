// The plot of a program slot: the view window, the sheet and datum, the limit rectangle, the
// programmed and kerf paths in their colours, the head icon, the cursor and zoom figures, the
// live trail, and Plot.cfg. Drawings are checked pixel by pixel in the box's image.
#include "plot/plot_drawing.h"

#include <QDir>

#include <cmath>
#include <filesystem>

#include "platform/qt/controls.h"
#include "platform/qt/picture_area.h"
#include "plot/colour_scheme.h"
#include "plot/plot_settings.h"
#include "processing/block_file.h"
#include "screens/gui_test_support.h"
#include "system/install_root_fixture.h"
#include "system/utility.h"

namespace cordalis::plot {
namespace {

using processing::BlockCode;
using processing::BlockRecord;

// Colours of the test scheme, all different so that each pixel tells what drew it.
constexpr int32_t Background = 0x400000;
// Overlapping figures can share a pixel, so the tests recognise what was drawn last purely by its
// colour. A new constant here has to differ from all the others, or a check for one figure could
// be met by another.
constexpr int32_t Fill = 0x808080;
constexpr int32_t Boundary = 0x101010;
constexpr int32_t Datum = 0x0080FF;
constexpr int32_t Limits = 0x00C000;
constexpr int32_t Skip1 = 0x800080;
constexpr int32_t Skip2 = 0x008080;
constexpr int32_t G40 = 0xFFFF00;
constexpr int32_t G41 = 0x00FF00;
constexpr int32_t G42 = 0xFF00FF;
constexpr int32_t Blended = 0xFFFFFF;
constexpr int32_t Icon = 0x0000FF;
constexpr int32_t Profiling = 0x00FFFF;
constexpr int32_t Movement = 0x000000;
constexpr int32_t Highlight = 0x4080FF;
constexpr int32_t Cursor = 0x2040C0;

// Writes straight into the shared scheme table, indexed by the enum value. It has to run after
// ResetColourScheme, which would otherwise put its own colours back over these.
void SetTestColours()
{
    auto& c = ColourScheme().colours;
    const std::pair<ColourName, int32_t> table[] = {
        {ColourName::PlotBackground, Background}, {ColourName::SheetFill, Fill},
        {ColourName::SheetBoundry, Boundary},     {ColourName::DatumMarker, Datum},
        {ColourName::PunchingZones, Limits},      {ColourName::BlockSkip1, Skip1},
        {ColourName::BlockSkip2, Skip2},          {ColourName::BackgroundProfilingG40, G40},
        {ColourName::BackgroundProfilingG41, G41}, {ColourName::BackgroundProfilingG42, G42},
        {ColourName::BackgroundProfilingBlended, Blended}, {ColourName::ProfilerMovementIcon, Icon},
        {ColourName::RealTimeProfiling, Profiling}, {ColourName::RealTimeMovement, Movement},
        {ColourName::HighlightedDrawing, Highlight}, {ColourName::PlotCursor, Cursor},
    };
    for (const auto& [name, value] : table) c[static_cast<size_t>(name)] = value;
}

using test::ColourNear;
using test::PixelAt;
using test::Rgb;

// A line that cuts: the start goes in Points[1] and the end in Points[3], with Points[2] left at
// its default. ElementA.Code must not be zero or the block is not drawn. Side 0, 1 or 2 leads to
// the G40, G41 or G42 colour.
BlockRecord LineBlock(float x1, float y1, float x2, float y2, int16_t side = 0)
{
    BlockRecord b;
    processing::SetBlockCode(b, BlockCode::LineProfile);
    b.Points[1] = {x1, y1, 0};
    b.Points[3] = {x2, y2, 0};
    b.Side = side;
    b.ElementA.Code = 1;
    return b;
}

// Angles are in degrees and a positive sweep runs counter-clockwise. The end points are worked out
// from centre, radius and angles, so both descriptions of the arc agree. For centre (700, 250),
// radius 100, start 0 and sweep 90, the arc runs from (800, 250) to (700, 350).
BlockRecord ArcBlock(float cx, float cy, float radius, float start, float sweep, int16_t side = 0)
{
    BlockRecord b;
    processing::SetBlockCode(b, BlockCode::ArcProfile);
    float dx = 0, dy = 0;
    sys::PolarToXY(radius, start, dx, dy);
    // The first offset must be stored before the next PolarToXY call, because dx and dy are reused
    // for the end point.
    b.Points[1] = {cx + dx, cy + dy, 0};
    sys::PolarToXY(radius, start + sweep, dx, dy);
    b.Points[3] = {cx + dx, cy + dy, 0};
    b.Points[4] = {cx, cy, 0};
    b.Values[1] = radius;
    b.Values[10] = start;
    b.Values[11] = sweep;
    b.Side = side;
    b.ElementA.Code = 1;
    return b;
}

class PlotDrawingTest : public test::InstallRootTest {
protected:
    // The order matters: the base class comes first because it prepares the directory the files
    // are written to, then the shared state is reset, and only then are the test colours and
    // machine limits laid over it. The limits give a rectangle of 1100 by 600, from -50 on both
    // axes.
    void SetUp() override
    {
        InstallRootTest::SetUp();
        ResetPlot();
        ResetPlotSettings();
        ResetColourScheme();
        SetTestColours();
        sys::MachineSettings& m = sys::MachineState().Settings;
        m.LimitXMin = -50;
        m.LimitXMax = 1050;
        m.LimitYMin = -50;
        m.LimitYMax = 550;
        m.ClampCount = 0;
        m.YAxisUp = 0;
        area.resize(1500, 1000);  // ratio 1.5, as the box of the worked example
        AttachPlotBox(1, &area);
    }

    // Plot state, settings and colours are reached through free functions and outlive the fixture
    // object, so they are reset here too and the next test does not inherit a zoom, a visible kerf
    // or these colours.
    void TearDown() override
    {
        ResetPlot();
        ResetPlotSettings();
        ResetColourScheme();
        InstallRootTest::TearDown();
    }

    // Slot 1 loaded with a sheet of 1000 x 500 and these blocks in its .drw (and .krw).
    void LoadSlot(const std::vector<BlockRecord>& blocks, const std::vector<BlockRecord>& kerf = {})
    {
        sys::ProgramSlot& slot = sys::Slot(1);
        slot.Loaded = true;
        slot.SheetX = 1000;
        slot.SheetY = 500;
        // The stored counts include the header record, so a slot with one block has a count of 2.
        // Without a kerf argument the .krw file is still written and holds just its header, with a
        // count of 1.
        slot.PathRecordCount = WriteBlocks("Actvprg1.drw", blocks);
        slot.KerfRecordCount = WriteBlocks("Actvprg1.krw", kerf);
    }

    // Writes a block file in the layout the drawing reads: the sheet header as record 1, then the
    // blocks from record 2 on. Returns the record count with the header included, so two blocks
    // give 3. It uses EXPECT rather than ASSERT because a gtest ASSERT cannot stand in a function
    // that returns a value.
    int16_t WriteBlocks(const std::string& name, const std::vector<BlockRecord>& blocks)
    {
        auto file = processing::BlockFile::Open(dir.file(name), platform::RecordMode::Create);
        EXPECT_TRUE(file.ok());
        processing::SheetHeader sheet;
        sheet.SheetX = 1000;
        sheet.SheetY = 500;
        sheet.RecordCount = static_cast<int16_t>(blocks.size() + 1);
        EXPECT_TRUE(file->Write(1, processing::MakeHeaderRecord(sheet)).ok());
        // Records are numbered from 1 and the header has taken the first, so block index 0 goes to
        // record 2.
        for (size_t i = 0; i < blocks.size(); ++i)
            EXPECT_TRUE(file->Write(static_cast<int32_t>(i + 2), blocks[i]).ok());
        EXPECT_TRUE(file->Close().ok());
        return sheet.RecordCount;
    }

    // Converts plot coordinates to a pixel with the scale the area has at this moment. Call it
    // after DrawProgram has set the view: the same point lands on another pixel once the box is
    // resized, zoomed or flipped in Y.
    QPointF At(double x, double y) const { return area.ToPixel(x, y); }

    platform::PictureArea area;
};

// ---- The view window -----------------------------------------------------------------------

TEST_F(PlotDrawingTest, TheFullViewWindowIsWidenedToTheBoxRatioFromItsLowCorner)
{
    // Box 300 x 200, limits from -50, sheet 1000 x 500: W / H = 1120 / 620 is above 1.5,
    // so X runs -60 to 1060 and Y from -60 for 1120 / 1.5.
    ViewWindow down = FullViewWindow(1.5, -50, -50, 1000, 500, false);
    // The numbers follow from a margin of 10 beyond the limits: the low corner is -50 - 10 = -60
    // and the far X is 1000 + 50 + 10 = 1060, a width of 1120. The height becomes 1120 / 1.5 =
    // 746.667, which from -60 ends at 686.667.
    EXPECT_FLOAT_EQ(down.A.X, -60);
    EXPECT_FLOAT_EQ(down.A.Y, -60);
    EXPECT_FLOAT_EQ(down.B.X, 1060);
    EXPECT_NEAR(down.B.Y, 686.667, 1e-3);

    // Corner A is the top left of the box and B the bottom right in either orientation. With Y
    // upwards the two Y values therefore change places while X stays the same.
    ViewWindow up = FullViewWindow(1.5, -50, -50, 1000, 500, true);
    EXPECT_FLOAT_EQ(up.A.X, -60);
    EXPECT_NEAR(up.A.Y, 686.667, 1e-3);
    EXPECT_FLOAT_EQ(up.B.X, 1060);
    EXPECT_FLOAT_EQ(up.B.Y, -60);

    // A wider box: the height decides and X is lengthened (620 x 2 from -60).
    ViewWindow wide = FullViewWindow(2.0, -50, -50, 1000, 500, false);
    EXPECT_FLOAT_EQ(wide.B.X, 1180);
    EXPECT_FLOAT_EQ(wide.B.Y, 560);

    // Positive lower limits count by their size on the far side too.
    ViewWindow positive = FullViewWindow(1.0, 20, 30, 100, 100, false);
    // The near edge is the limit less 10, so 20 gives 10 and 30 gives 20. The far edge adds the
    // limit to the sheet: 100 + 20 + 10 = 130 and 100 + 30 + 10 = 140. Both spans are 120, so a
    // ratio of 1 lengthens neither.
    EXPECT_FLOAT_EQ(positive.A.X, 10);
    EXPECT_FLOAT_EQ(positive.A.Y, 20);
    EXPECT_FLOAT_EQ(positive.B.X, 130);
    EXPECT_FLOAT_EQ(positive.B.Y, 140);

    // A box without a usable ratio is taken as square rather than dividing by zero.
    ViewWindow square = FullViewWindow(0.0, -50, -50, 1000, 500, false);
    EXPECT_FLOAT_EQ(square.B.X - square.A.X, square.B.Y - square.A.Y);
}

// Follows one box through three draws: Y downwards, Y upwards and zoomed. The resize to 300 by 200
// keeps the ratio of 1.5, so the window is the one worked out for FullViewWindow above.
TEST_F(PlotDrawingTest, DrawProgramSetsTheViewScaleAndPlotUnit)
{
    LoadSlot({LineBlock(100, 100, 400, 100, 1)});
    area.resize(300, 200);
    DrawProgram(1);
    EXPECT_FLOAT_EQ(ViewCornerA(1).X, -60);
    EXPECT_FLOAT_EQ(ViewCornerA(1).Y, -60);
    EXPECT_FLOAT_EQ(ViewCornerB(1).X, 1060);
    EXPECT_NEAR(ViewCornerB(1).Y, 686.667, 1e-3);
    // The plot unit is the view width divided by 64, here 1120 / 64 = 17.5. It depends on the
    // width in plot coordinates and not on the pixels of the box.
    EXPECT_FLOAT_EQ(PlotUnit(1), 17.5f);
    EXPECT_DOUBLE_EQ(area.ScaleLeft(), -60);
    EXPECT_GT(area.ScaleHeight(), 0);

    sys::MachineState().Settings.YAxisUp = 1;
    DrawProgram(1);
    EXPECT_NEAR(ViewCornerA(1).Y, 686.667, 1e-3);
    EXPECT_FLOAT_EQ(ViewCornerB(1).Y, -60);
    EXPECT_LT(area.ScaleHeight(), 0);
    // The datum lies near the bottom left.
    EXPECT_LT(At(0, 0).x(), 30);
    // With Y upwards the datum is 686.667 below the top edge, and 686.667 * 200 / 746.667 is about
    // pixel 184. Across, 60 * 300 / 1120 gives about pixel 16.
    EXPECT_GT(At(0, 0).y(), 170);

    // A zoomed box keeps its window.
    ViewZoomed(1) = true;
    // Y is still upwards here, so corner A takes the larger Y. The window of 300 by 200 already
    // has the box's ratio.
    ViewCornerA(1) = {200, 400};
    ViewCornerB(1) = {500, 200};
    DrawProgram(1);
    EXPECT_FLOAT_EQ(ViewCornerA(1).X, 200);
    EXPECT_FLOAT_EQ(ViewCornerB(1).Y, 200);
    EXPECT_DOUBLE_EQ(area.ScaleWidth(), 300);
    EXPECT_FLOAT_EQ(PlotUnit(1), 300.0f / 64);
}

// ---- The picture ---------------------------------------------------------------------------

TEST_F(PlotDrawingTest, SheetDatumAndPathInTheirColours)
{
    // The element code stays at 1 when the block code is changed, so the block code alone must
    // keep this one from being drawn. The next block is the opposite case: a line profile whose
    // element code is 0.
    BlockRecord move = LineBlock(100, 400, 400, 400, 1);
    processing::SetBlockCode(move, BlockCode::Move);
    BlockRecord idle = LineBlock(100, 300, 400, 300, 1);
    idle.ElementA.Code = 0;  // does not cut
    BlockRecord skipped = LineBlock(100, 200, 400, 200, 1);
    skipped.SkipLevel = 2;
    // Side 2 would give the G42 colour. The Blended colour expected below shows that the joined
    // flag takes precedence over the side.
    BlockRecord joined = LineBlock(500, 450, 900, 450, 2);
    joined.Joined = true;
    LoadSlot({LineBlock(100, 100, 400, 100, 1), ArcBlock(700, 250, 100, 0, 90, 2), move, idle, skipped, joined,
              LineBlock(500, 50, 900, 50, 0)});
    DrawProgram(1);
    const QImage& image = area.Image();

    EXPECT_EQ(PixelAt(image, At(1040, 600)), Rgb(Background));  // outside the sheet
    EXPECT_EQ(PixelAt(image, At(250, 350)), Rgb(Fill));
    EXPECT_TRUE(ColourNear(image, At(1000, 250), Boundary));
    EXPECT_TRUE(ColourNear(image, At(-4, 0), Datum));            // the datum cross, left of the sheet
    // A point on the diagonal of a circle of radius 5 about the datum: 5 / sqrt(2) is about 3.54
    // in each axis.
    EXPECT_TRUE(ColourNear(image, At(-3.54, -3.54), Datum));     // its circle

    EXPECT_TRUE(ColourNear(image, At(250, 100), G41));
    // The middle of the sweep lies at 45 degrees, where both offsets are 100 * 0.7071 = 70.71. The
    // next check takes the mirrored point, which would be coloured if the arc had been swept the
    // other way.
    EXPECT_TRUE(ColourNear(image, At(700 + 70.71, 250 + 70.71), G42));  // the arc, counter-clockwise
    EXPECT_FALSE(ColourNear(image, At(700 + 70.71, 250 - 70.71), G42, 3));
    EXPECT_TRUE(ColourNear(image, At(250, 200), Skip2));
    EXPECT_TRUE(ColourNear(image, At(700, 450), Blended));
    EXPECT_TRUE(ColourNear(image, At(700, 50), G40));
    EXPECT_EQ(PixelAt(image, At(250, 400)), Rgb(Fill));  // a move is not drawn
    EXPECT_EQ(PixelAt(image, At(250, 300)), Rgb(Fill));  // nor a block that does not cut

    // With clamps the datum marker is left out.
    sys::MachineState().Settings.ClampCount = 2;
    DrawProgram(1);
    EXPECT_FALSE(ColourNear(area.Image(), At(-4, 0), Datum, 2));
}

// Path and kerf hold the same line and differ just in their side, so the colour at one pixel tells
// which file was drawn last. The LastFile record tells in addition which file was opened last.
TEST_F(PlotDrawingTest, TheKerfPathIsDrawnOverThePathOnlyWithShowKerf)
{
    LoadSlot({LineBlock(100, 100, 400, 100, 1)}, {LineBlock(100, 100, 400, 100, 0)});
    DrawProgram(1);
    EXPECT_TRUE(ColourNear(area.Image(), At(250, 100), G41));
    EXPECT_FALSE(ColourNear(area.Image(), At(250, 100), G40, 2));
    // The kerf file is not even opened: the last file recorded is the path file.
    EXPECT_NE(Read("Service/LastFile.txt").find("Actvprg1.drw"), std::string::npos);

    // The flag takes effect at the next DrawProgram. The kerf is drawn after the path, so its G40
    // line covers the G41 line at the same pixels.
    Plot().KerfVisible = true;
    DrawProgram(1);
    EXPECT_TRUE(ColourNear(area.Image(), At(250, 100), G40));
    EXPECT_FALSE(ColourNear(area.Image(), At(250, 100), G41, 2));
    EXPECT_NE(Read("Service/LastFile.txt").find("Actvprg1.krw"), std::string::npos);
}

// Covers the ways the file under a slot can change between two draws. The first rewrite goes from
// two records to three. The second keeps three records, so the size gives no sign of a change and
// ReleaseBlockFiles is called before the file is written again.
TEST_F(PlotDrawingTest, ARewrittenBlockFileIsReadAgain)
{
    LoadSlot({LineBlock(100, 100, 400, 100, 1)});
    DrawProgram(1);
    EXPECT_TRUE(ColourNear(area.Image(), At(250, 100), G41));

    // Another program (another size): drawn without further ado.
    LoadSlot({LineBlock(100, 300, 400, 300, 2), LineBlock(500, 300, 900, 300, 2)});
    DrawProgram(1);
    EXPECT_TRUE(ColourNear(area.Image(), At(250, 300), G42));
    EXPECT_FALSE(ColourNear(area.Image(), At(250, 100), G41, 2));

    // A program of the same size, rewritten in place at once: the slot lets go of its files
    // before a program is loaded, and the drawing reads them afresh.
    ReleaseBlockFiles(1);
    LoadSlot({LineBlock(100, 200, 400, 200, 0), LineBlock(500, 200, 900, 200, 0)});
    DrawProgram(1);
    EXPECT_TRUE(ColourNear(area.Image(), At(250, 200), G40));
    EXPECT_FALSE(ColourNear(area.Image(), At(250, 300), G42, 2));

    // Fewer blocks counted than the file holds: only those are drawn.
    sys::Slot(1).PathRecordCount = 2;
    // The count of 2 includes the header, so just record 2 is drawn, the line from 100 to 400. The
    // line from 500 to 900 in record 3 is left out although it is still in the file.
    DrawProgram(1);
    EXPECT_TRUE(ColourNear(area.Image(), At(250, 200), G40));
    EXPECT_FALSE(ColourNear(area.Image(), At(700, 200), G40, 2));
}

// The slot stays marked as loaded and keeps its record count; it is the missing .drw file that
// makes it empty. A full picture with visible limits is drawn first, so that the cleared box and
// the hidden rectangle are real changes.
TEST_F(PlotDrawingTest, AnEmptySlotLeavesTheBoxClearedWithoutLimits)
{
    LoadSlot({LineBlock(100, 100, 400, 100, 1)});
    Plot().LimitsVisible = true;
    DrawProgram(1);
    ASSERT_TRUE(PlotBox(1).LimitRect->Visible());
    const ViewWindow before{ViewCornerA(1), ViewCornerB(1)};

    std::filesystem::remove(dir.file("Actvprg1.drw"));
    DrawProgram(1);
    const QImage& image = area.Image();
    // The first three points had something drawn on them before. The last two are raw pixels close
    // to opposite corners, which shows that the whole box was cleared and not just the sheet.
    for (QPointF p : {At(250, 100), At(500, 250), At(0, 0), QPointF(5, 5), QPointF(1495, 995)})
        EXPECT_EQ(PixelAt(image, p), Rgb(Background));
    EXPECT_FALSE(PlotBox(1).LimitRect->Visible());
    EXPECT_FLOAT_EQ(ViewCornerB(1).X, before.B.X);

    // RedrawPlot is the same drawing and clears the cycle time.
    struct CycleTimeHooks : PlotHooks {
        bool cleared = false;
        void ClearCycleTime() override { cleared = true; }
    } hooks;
    sys::InstallHook<PlotHooks>(&hooks);
    const bool& cleared = hooks.cleared;
    RedrawPlot(1);
    EXPECT_TRUE(cleared);
}

TEST_F(PlotDrawingTest, TheLimitRectangleFollowsShowLimitsAndTheAxisDirection)
{
    // An empty list still writes a file with its header record, so the slot counts as a program
    // with a sheet and no blocks.
    LoadSlot({});
    for (int16_t yUp : {int16_t{0}, int16_t{1}}) {
        sys::MachineState().Settings.YAxisUp = yUp;
        Plot().LimitsVisible = true;
        DrawProgram(1);
        const platform::OverlayRect& limit = *PlotBox(1).LimitRect;
        ASSERT_TRUE(limit.Visible()) << "YAxisUp " << yUp;
        EXPECT_EQ(limit.Left(), -50);
        // Top is the edge drawn uppermost: the high limit of 550 with Y upwards and the low limit
        // of -50 with Y downwards. Width and height stay positive in both cases, 1050 + 50 and 550
        // + 50.
        EXPECT_EQ(limit.Top(), yUp ? 550 : -50);
        EXPECT_EQ(limit.Width(), 1100);
        EXPECT_EQ(limit.Height(), 600);
        // ComposedImage holds the drawing together with the overlay figures, while Image holds the
        // drawing alone. Checking both tells an overlay from something painted into the picture.
        const QImage composed = area.ComposedImage();
        EXPECT_TRUE(ColourNear(composed, At(-50, 250), Limits));
        EXPECT_TRUE(ColourNear(composed, At(500, 550), Limits));
        EXPECT_TRUE(ColourNear(composed, At(1050, 0), Limits));
        EXPECT_FALSE(ColourNear(area.Image(), At(-50, 250), Limits, 2));  // an overlay, not drawn

        Plot().LimitsVisible = false;
        // Asking for the limits is not enough: the rectangle also needs LimitsVisible, a loaded
        // slot and a sheet with a size. The checks after the loop take away one of these at a
        // time, and Loaded is set back before SheetY is cleared so that each acts alone.
        ShowLimits(1, true);
        EXPECT_FALSE(PlotBox(1).LimitRect->Visible());
    }

    // Not for a slot without a program, nor without a sheet.
    Plot().LimitsVisible = true;
    sys::Slot(1).Loaded = false;
    ShowLimits(1, true);
    EXPECT_FALSE(PlotBox(1).LimitRect->Visible());
    sys::Slot(1).Loaded = true;
    sys::Slot(1).SheetY = 0;
    ShowLimits(1, true);
    EXPECT_FALSE(PlotBox(1).LimitRect->Visible());
}

TEST_F(PlotDrawingTest, DrawBlockHighlightsAndRestoresABlock)
{
    LoadSlot({});
    DrawProgram(1);
    // Starting at 90 and sweeping 180, the arc passes through 180 degrees at (350, 250) and never
    // reaches 0 degrees at (650, 250). The first point must be coloured and the second must not.
    const BlockRecord arc = ArcBlock(500, 250, 150, 90, 180, 1);
    DrawBlock(1, arc, DrawHighlight);
    EXPECT_TRUE(ColourNear(area.Image(), At(350, 250), Highlight));
    DrawBlock(1, arc, DrawNormal);
    EXPECT_TRUE(ColourNear(area.Image(), At(350, 250), G41));
    EXPECT_FALSE(ColourNear(area.Image(), At(650, 250), G41, 3));

    // The ends of an arc whose stored points differ from its geometry are joined by lines.
    BlockRecord shifted = ArcBlock(500, 250, 100, 0, 90, 0);
    // The geometry still starts at (600, 250) while the stored point is now (640, 250). The pixel
    // checked at (620, 250) lies on neither of them but halfway along the joining line.
    shifted.Points[1].X += 40;  // start point 40 beyond the arc's start
    DrawArcBlock(1, shifted, Datum);
    EXPECT_TRUE(ColourNear(area.Image(), At(620, 250), Datum));
    DrawLineBlock(1, LineBlock(100, 450, 300, 450), Datum);
    EXPECT_TRUE(ColourNear(area.Image(), At(200, 450), Datum));

    // A zero sweep and a sweep of many turns still end.
    DrawBlock(1, ArcBlock(500, 250, 100, 30, 0, 0), DrawNormal);
    // Near 1e30 neighbouring float values are so far apart that adding a few degrees changes
    // nothing, so a loop stepping an angle towards that end would not finish. There is no pixel to
    // check: returning at all is the result.
    DrawBlock(1, ArcBlock(500, 250, 100, 30, 1e30f, 0), DrawNormal);
}

// Tests the choice of colour without drawing. A block that is not a cutting line or arc has no
// colour in either mode. After that, highlighting comes before the skip level, the skip level
// before the joined flag, and the joined flag before the side.
TEST_F(PlotDrawingTest, BlockColoursByModeSkipLevelBlendAndSide)
{
    PlotBlock b;
    b.Code = BlockCode::LineProfile;
    b.ElementCode = 1;
    struct Case {
        int16_t skip;
        bool joined;
        int16_t side;
        ColourName colour;
    };
    // The rows with more than one property set fix the precedence: skip 1 with joined gives
    // BlockSkip1, and joined with side 1 gives Blended. An unknown side such as 7 falls back to
    // G40.
    const Case cases[] = {
        {0, false, 0, ColourName::BackgroundProfilingG40}, {0, false, 1, ColourName::BackgroundProfilingG41},
        {0, false, 2, ColourName::BackgroundProfilingG42}, {0, false, 7, ColourName::BackgroundProfilingG40},
        {0, true, 1, ColourName::BackgroundProfilingBlended}, {1, true, 1, ColourName::BlockSkip1},
        {2, false, 2, ColourName::BlockSkip2},
    };
    for (const Case& c : cases) {
        b.SkipLevel = c.skip;
        b.Joined = c.joined;
        b.Side = c.side;
        EXPECT_EQ(BlockColour(b, DrawNormal), c.colour) << c.skip << " " << c.joined << " " << c.side;
        EXPECT_EQ(BlockColour(b, DrawHighlight), ColourName::HighlightedDrawing);
        // A mode that is neither normal nor highlight yields no colour, so nothing would be drawn
        // for it.
        EXPECT_EQ(BlockColour(b, 2), std::nullopt);
    }
    b.Code = BlockCode::ArcProfile;
    EXPECT_TRUE(BlockColour(b, DrawNormal).has_value());
    for (int16_t code : {BlockCode::Move, BlockCode::Dwell, BlockCode::Sheet, int16_t{0}}) {
        b.Code = code;
        EXPECT_EQ(BlockColour(b, DrawNormal), std::nullopt) << code;
        EXPECT_EQ(BlockColour(b, DrawHighlight), std::nullopt) << code;
    }
    b.Code = BlockCode::LineProfile;
    b.ElementCode = 0;
    EXPECT_EQ(BlockColour(b, DrawNormal), std::nullopt);
}

// Blocks can be read straight from their encoded bytes or through a decoded record, and both
// routes must agree. A change in the encoding that PlotBlockFromBytes does not follow shows up
// here.
TEST_F(PlotDrawingTest, TheDrawnFieldsReadFromTheFileFormMatchTheRecord)
{
    // The numbers given are exact in binary, so radius and angles can be compared with plain
    // equality after encoding. The end points come from PolarToXY and are compared with the
    // decoded record instead of with constants.
    BlockRecord arc = ArcBlock(-12.5f, 640.25f, 33.0f, 271.5f, -123.25f, 2);
    arc.SkipLevel = 1;
    arc.Joined = true;
    arc.ElementA.Code = -1;
    // These two fields are not among those drawn but sit between ones that are. Distinct values in
    // them make a read from the wrong place visible.
    arc.Points[2] = {9, 9, 9};
    arc.Values[2] = 77;
    const processing::BlockRecordBytes bytes = processing::EncodeBlock(arc);
    const PlotBlock fromBytes = PlotBlockFromBytes(bytes.data());
    const PlotBlock fromRecord = PlotBlockOf(processing::DecodeBlock(bytes));
    EXPECT_EQ(fromBytes.Code, BlockCode::ArcProfile);
    EXPECT_EQ(fromBytes.SkipLevel, 1);
    EXPECT_EQ(fromBytes.Side, 2);
    EXPECT_EQ(fromBytes.ElementCode, -1);
    EXPECT_TRUE(fromBytes.Joined);
    EXPECT_EQ(fromBytes.Centre, fromRecord.Centre);
    EXPECT_EQ(fromBytes.Start, fromRecord.Start);
    EXPECT_EQ(fromBytes.End, fromRecord.End);
    EXPECT_EQ(fromBytes.Radius, 33.0f);
    EXPECT_EQ(fromBytes.StartAngle, 271.5f);
    EXPECT_EQ(fromBytes.Sweep, -123.25f);
}

// ---- Overlay figures -----------------------------------------------------------------------

TEST_F(PlotDrawingTest, TheHeadIconIsAPlotUnitWideAndCentredOnTheHead)
{
    LoadSlot({});
    area.resize(300, 200);
    for (int16_t yUp : {int16_t{0}, int16_t{1}}) {
        sys::MachineState().Settings.YAxisUp = yUp;
        DrawProgram(1);
        ASSERT_FLOAT_EQ(PlotUnit(1), 17.5f);
        ShowHeadIcon(1, 500, 250, true);
        const platform::OverlayRect& shape = *PlotBox(1).IconShape;
        // With a unit of 17.5 the side is 15.75 and half of it 7.875. Around (500, 250) the left
        // edge is then 492.125, and the top edge 242.125 with Y downwards or 257.875 with Y
        // upwards.
        const double s = 17.5 * 0.9;  // a rounded square
        EXPECT_TRUE(shape.Visible());
        EXPECT_EQ(shape.Kind(), platform::FigureKind::RoundedSquare);
        EXPECT_NEAR(shape.Left(), 500 - s / 2, 1e-4);
        EXPECT_NEAR(shape.Top(), yUp ? 250 + s / 2 : 250 - s / 2, 1e-4);
        EXPECT_NEAR(shape.Width(), s, 1e-4);
        EXPECT_NEAR(PlotBox(1).IconLine1->X1(), 500 - s / 2, 1e-4);
        EXPECT_NEAR(PlotBox(1).IconLine2->Y1(), 250 + s / 2, 1e-4);
        EXPECT_TRUE(HeadIconVisible(1));
        const QImage composed = area.ComposedImage();
        EXPECT_TRUE(ColourNear(composed, At(500, 250), Icon));
        EXPECT_TRUE(ColourNear(composed, At(500 - s / 2, 250), Icon));
        EXPECT_FALSE(ColourNear(area.Image(), At(500, 250), Icon, 3));

        ShowHeadIcon(1, 500, 250, false);
        EXPECT_FALSE(HeadIconVisible(1));
        EXPECT_FALSE(ColourNear(area.ComposedImage(), At(500, 250), Icon, 3));
    }

    // A square icon is 0.8 of a plot unit; a box without a view uses 10 for the unit.
    PlotBox(1).IconShape->SetKind(platform::FigureKind::Square);
    // The size is worked out from the kind when the icon is shown, so SetKind has to come first.
    // The square is 17.5 * 0.8 = 14 wide; the circle further down takes the full unit, which falls
    // back to 10 when PlotUnit is 0.
    ShowHeadIcon(1, 0, 0, true);
    EXPECT_NEAR(PlotBox(1).IconShape->Width(), 17.5 * 0.8, 1e-4);
    PlotBox(1).PlotUnit = 0;
    PlotBox(1).IconShape->SetKind(platform::FigureKind::Circle);
    ShowHeadIcon(1, 0, 0, true);
    EXPECT_NEAR(PlotBox(1).IconShape->Width(), 10, 1e-6);
}

TEST_F(PlotDrawingTest, CursorCrossAndZoomRectangle)
{
    LoadSlot({});
    DrawProgram(1);

    // The step is passed by reference and comes back corrected: a negative one loses its sign and
    // zero becomes 10, even when the cursor is being hidden. The cross reaches half a step to each
    // side, so 20 about X 300 runs from 290 to 310.
    float step = -20;
    MovePlotCursor(1, 300, 200, true, step);
    EXPECT_EQ(step, 20);
    const platform::OverlayLine& across = *PlotBox(1).CrossLine1;
    const platform::OverlayLine& down = *PlotBox(1).CrossLine2;
    EXPECT_TRUE(across.Visible());
    EXPECT_EQ(across.X1(), 290);
    EXPECT_EQ(across.X2(), 310);
    EXPECT_EQ(across.Y1(), 200);
    EXPECT_EQ(down.Y1(), 190);
    EXPECT_EQ(down.Y2(), 210);
    EXPECT_TRUE(ColourNear(area.ComposedImage(), At(305, 200), Cursor));
    step = 0;
    MovePlotCursor(1, 300, 200, false, step);
    EXPECT_EQ(step, 10);
    EXPECT_FALSE(across.Visible());
    EXPECT_FALSE(down.Visible());

    const platform::OverlayRect& zoom = *PlotBox(1).ZoomRect;
    ShowZoomRect(1, 600, 400, 100, 50, true);
    // The values are copied because zoom refers to the live figure, which the next call changes.
    // That call gives the same two corners in the opposite order and must lead to the same
    // rectangle.
    const double left = zoom.Left(), top = zoom.Top(), width = zoom.Width(), height = zoom.Height();
    ShowZoomRect(1, 100, 50, 600, 400, true);
    EXPECT_EQ(zoom.Left(), left);
    EXPECT_EQ(zoom.Top(), top);
    EXPECT_EQ(zoom.Width(), width);
    EXPECT_EQ(zoom.Height(), height);
    EXPECT_EQ(left, 100);
    EXPECT_EQ(top, 50);  // Y grows downwards: the top edge is the smaller Y
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 350);
    EXPECT_TRUE(ColourNear(area.ComposedImage(), At(100, 200), Cursor));
    ShowZoomRect(1, 100, 50, 600, 400, false);
    EXPECT_FALSE(zoom.Visible());
}

// ---- The live trail ------------------------------------------------------------------------

TEST_F(PlotDrawingTest, TrailSegmentsTakeTheirStyleAndLeaveTheBoxSolid)
{
    LoadSlot({});
    DrawProgram(1);

    // The style -999 draws nothing at all, even with a valid colour and width.
    DrawRealTimeLine(1, 100, 100, 900, 100, Profiling, -999, 1);
    EXPECT_FALSE(ColourNear(area.Image(), At(500, 100), Profiling, 3));

    DrawRealTimeLine(1, 100, 150, 900, 150, Profiling, 0, 5);
    const QPointF mid = At(500, 150);
    EXPECT_EQ(area.Image().pixel(static_cast<int>(mid.x()), static_cast<int>(mid.y()) + 2), Rgb(Profiling));
    EXPECT_EQ(area.DrawWidth(), 1);
    EXPECT_EQ(area.DrawStyle(), 0);

    DrawRealTimeLine(1, 100, 300, 900, 300, Movement, 2, 1);
    int lit = 0;
    int gaps = 0;
    // The view is 1120 wide on 1500 pixels, about 1.34 pixels to a unit, so this step samples
    // roughly once per pixel. Counting both hits and gaps tells a broken line from a solid or a
    // missing one without relying on the exact pattern.
    for (double x = 200; x < 800; x += 1.0 / 1.34) {
        ColourNear(area.Image(), At(x, 300), Movement, 0) ? ++lit : ++gaps;
    }
    EXPECT_GT(lit, 50);
    EXPECT_GT(gaps, 50);
    EXPECT_EQ(area.DrawStyle(), 0);
}

TEST_F(PlotDrawingTest, TheTrailStaysUntilTheNextRedrawWhileTheIconFloatsOverIt)
{
    LoadSlot({});
    DrawProgram(1);
    // One poll tick of a running cut: the icon moves to the head and a segment is drawn.
    ShowHeadIcon(1, 400, 250, true);
    // The trail is painted into the image itself, while the icon is an overlay that can move or
    // vanish without touching it. The trail is sampled at X 300, well away from the icon at 400.
    DrawRealTimeLine(1, 200, 250, 400, 250, Profiling, 0, 3);
    EXPECT_TRUE(ColourNear(area.Image(), At(300, 250), Profiling));
    EXPECT_TRUE(ColourNear(area.ComposedImage(), At(400, 250), Icon));
    // The cycle ends: the icon goes, the trail stays until the drawing is made again.
    ShowHeadIcon(1, 0, 0, false);
    EXPECT_FALSE(ColourNear(area.ComposedImage(), At(400, 250), Icon, 2));
    EXPECT_TRUE(ColourNear(area.Image(), At(300, 250), Profiling));
    RedrawPlot(1);
    EXPECT_FALSE(ColourNear(area.Image(), At(300, 250), Profiling, 2));
}

// ---- Plot.cfg ------------------------------------------------------------------------------

TEST_F(PlotDrawingTest, PlotCfgDefaultsWhenMissingAndValuesWhenPresent)
{
    // A value that is not the default, so the later check shows that loading resets the settings
    // even when there is no file.
    PlotSettings().TrailWidth = 50;
    // One object serves both hook interfaces and is installed once for each. It counts the calls,
    // so the test can tell a single reset of each button from a repeated one.
    struct ButtonHooks : PlotHooks, PlotGraphicsHooks {
        int limitsUnticked = 0;
        int kerfUnticked = 0;
        int graphicsReset = 0;
        bool busyWhileUnticking = false;
        void SetLimitsButton(bool ticked) override
        {
            if (!ticked) ++limitsUnticked;
            // The busy flag has to be sampled inside the callback: LoadPlotSettings sets it around
            // the unticking and has cleared it again by the time it returns.
            busyWhileUnticking = Plot().GraphicsButtonsBusy;
        }
        void SetKerfButton(bool ticked) override
        {
            if (!ticked) ++kerfUnticked;
        }
        void ResetGraphicsState() override { ++graphicsReset; }
    } hooks;
    sys::InstallHook<PlotHooks>(&hooks);
    sys::InstallHook<PlotGraphicsHooks>(&hooks);
    const int& limitsUnticked = hooks.limitsUnticked;
    const int& kerfUnticked = hooks.kerfUnticked;
    const int& graphicsReset = hooks.graphicsReset;
    const bool& busyWhileUnticking = hooks.busyWhileUnticking;
    Plot().LimitsVisible = Plot().KerfVisible = true;

    EXPECT_EQ(LoadPlotSettings(), "");
    EXPECT_EQ(PlotSettings().TrailWidth, 1.0f);
    EXPECT_FALSE(PlotSettings().HeadIconOn);
    EXPECT_EQ(PlotSettings().MoveTrailStyle, NoMoveTrail);
    EXPECT_FALSE(Plot().LimitsVisible);
    EXPECT_FALSE(Plot().KerfVisible);
    EXPECT_FALSE(Plot().GraphicsButtonsBusy);
    EXPECT_TRUE(busyWhileUnticking);
    EXPECT_EQ(limitsUnticked, 1);
    EXPECT_EQ(kerfUnticked, 1);
    EXPECT_EQ(graphicsReset, 1);

    // The sample installation's file, with its CR LF line ends.
    std::filesystem::copy_file(std::string(CORDALIS_SOURCE_DIR) + "/examples/root/Plot.cfg", dir.file("plot.CFG"));
    // The file was copied under the name plot.CFG, so finding it shows that the letter case of the
    // name does not matter. LastFile still records it as Plot.cfg.
    EXPECT_EQ(LoadPlotSettings(), "");
    EXPECT_EQ(PlotSettings().TrailWidth, 2.0f);
    EXPECT_TRUE(PlotSettings().HeadIconOn);
    EXPECT_EQ(PlotSettings().MoveTrailStyle, TrailDotted);
    EXPECT_NE(Read("Service/LastFile.txt").find("Plot.cfg"), std::string::npos);
}

TEST_F(PlotDrawingTest, PlotCfgLinesAreReadByTheirRules)
{
    struct Case {
        std::vector<std::string> lines;
        float width;
        bool icon;
        int16_t style;
    };
    // The value is the text after the first colon and ends at a second one, so "3 : 4" reads as 3.
    // Widths are held between 1 and 100, which turns 0.25 into 1 and 250 into 100, and text after
    // the number is ignored. The other two lines go by their first letter in either case.
    const Case cases[] = {
        {{"Width : 0.25", "Icon : no", "Trail : solid"}, 1.0f, false, TrailSolid},
        {{"Width : 250", "Icon : y", "Trail : Dots"}, 100.0f, true, TrailDotted},
        {{"Width : 12.5 mm", "Icon : YES PLEASE", "Trail : none"}, 12.5f, true, NoMoveTrail},
        {{"7", "N", "S"}, 7.0f, false, TrailSolid},  // no colon: the whole line
        {{"Width : 3 : 4", "Icon : N", "Trail : D:"}, 3.0f, false, TrailDotted},
    };
    for (const Case& c : cases) {
        PlotSettingsState s;
        EXPECT_EQ(ReadPlotSettings(c.lines, s), "") << c.lines[0];
        EXPECT_EQ(s.TrailWidth, c.width) << c.lines[0];
        EXPECT_EQ(s.HeadIconOn, c.icon) << c.lines[1];
        EXPECT_EQ(s.MoveTrailStyle, c.style) << c.lines[2];
    }
}

// Each line is judged by itself: a bad or missing one falls back to its default and is named in
// the message, while the others still take effect.
TEST_F(PlotDrawingTest, AMalformedPlotCfgLineGivesItsDefaultAndAMessage)
{
    PlotSettingsState s;
    std::string message = ReadPlotSettings({"Cutting Trail Width : wide", "Head Icon : YES", "Movement : SOLID"}, s);
    EXPECT_NE(message.find("Plot.cfg"), std::string::npos);
    EXPECT_NE(message.find("Line 1 (Trail Width) : Not A Number"), std::string::npos);
    EXPECT_EQ(message.find("Line 2"), std::string::npos);
    EXPECT_EQ(s.TrailWidth, 1.0f);
    EXPECT_TRUE(s.HeadIconOn);  // the good lines still count
    EXPECT_EQ(s.MoveTrailStyle, TrailSolid);

    // The same state is used again on purpose. It still holds an icon switched on and a solid
    // trail from the call before, so the checks below show that a bad line sets the default
    // instead of keeping the old value.
    message = ReadPlotSettings({"Width : 4", "Head Icon : perhaps", "Movement : wavy"}, s);
    EXPECT_NE(message.find("Line 2 (Head Icon)"), std::string::npos);
    EXPECT_NE(message.find("Line 3 (Movement Trail)"), std::string::npos);
    EXPECT_EQ(s.TrailWidth, 4.0f);
    EXPECT_FALSE(s.HeadIconOn);
    EXPECT_EQ(s.MoveTrailStyle, NoMoveTrail);

    // A short file: the missing lines keep their defaults.
    WriteLines("Plot.cfg", {"Cutting Trail Width : 9"});
    message = LoadPlotSettings();
    EXPECT_NE(message.find("Line 2 (Head Icon) : Missing"), std::string::npos);
    EXPECT_NE(message.find("Line 3 (Movement Trail) : Missing"), std::string::npos);
    EXPECT_EQ(PlotSettings().TrailWidth, 9.0f);
    EXPECT_FALSE(PlotSettings().HeadIconOn);

    // An unreadable file: all defaults and a message naming it.
    std::filesystem::remove(dir.file("Plot.cfg"));
    // A directory under the file's name cannot be read as text. The check accepts an empty message
    // as well as one naming the file; what must hold is that the width of 9 from before has gone
    // back to 1.
    std::filesystem::create_directory(dir.file("Plot.cfg"));
    message = LoadPlotSettings();
    EXPECT_EQ(PlotSettings().TrailWidth, 1.0f);
    EXPECT_TRUE(message.empty() || message.find("Plot.cfg") != std::string::npos);
}

// ---- A picture to look at ------------------------------------------------------------------

TEST_F(PlotDrawingTest, RendersAProgramToAPicture)
{
    std::vector<BlockRecord> path;
    // A plate with rounded corners, cut with left compensation, and a row of holes.
    path.push_back(LineBlock(150, 100, 750, 100, 1));
    // Start 270 about (750, 150) with radius 50 is (750, 100), where the line before ends, and the
    // sweep of 90 leads to (800, 150), where the next line starts. The other corners follow the
    // same way, and the last one ends at (150, 100), which closes the outline.
    path.push_back(ArcBlock(750, 150, 50, 270, 90, 1));
    path.push_back(LineBlock(800, 150, 800, 350, 1));
    path.push_back(ArcBlock(750, 350, 50, 0, 90, 1));
    path.push_back(LineBlock(750, 400, 150, 400, 1));
    path.push_back(ArcBlock(150, 350, 50, 90, 90, 1));
    path.push_back(LineBlock(100, 350, 100, 150, 1));
    BlockRecord corner = ArcBlock(150, 150, 50, 180, 90, 1);
    corner.Joined = true;
    path.push_back(corner);
    // A full turn makes a closed circle whose start and end coincide. The five holes have their
    // centres at X 250 to 650 in steps of 100.
    for (int i = 0; i < 5; ++i) path.push_back(ArcBlock(250 + 100 * i, 250, 30, 0, 360, 2));
    BlockRecord skipped = LineBlock(850, 50, 950, 450, 0);
    skipped.SkipLevel = 1;
    path.push_back(skipped);
    std::vector<BlockRecord> kerf;
    kerf.push_back(LineBlock(145, 95, 755, 95, 0));
    LoadSlot(path, kerf);
    Plot().KerfVisible = true;
    Plot().LimitsVisible = true;
    sys::MachineState().Settings.YAxisUp = 1;
    area.resize(900, 600);
    DrawProgram(1);
    // The trail and the icon come after DrawProgram, which would wipe a trail painted earlier. The
    // cutting trail ends at (450, 100), where the icon is then placed.
    DrawRealTimeLine(1, 150, 100, 450, 100, Profiling, 0, 3);
    DrawRealTimeLine(1, 0, 0, 150, 100, Movement, 2, 1);
    ShowHeadIcon(1, 450, 100, true);

    const QString dirPath = QString::fromLatin1(CORDALIS_BINARY_DIR) + "/plot-png";
    // Saving an image does not create missing directories, so the output directory is made first.
    // The picture is left in the build tree to be looked at; the test itself checks just that it
    // was saved and that the icon shows.
    QDir().mkpath(dirPath);
    const QString file = dirPath + "/plot_drawing.png";
    ASSERT_TRUE(area.ComposedImage().save(file));
    EXPECT_TRUE(ColourNear(area.ComposedImage(), At(450, 100), Icon));
}

} // namespace
} // namespace cordalis::plot
