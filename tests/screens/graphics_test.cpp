// The main window's graphics driven by keys and clicks: the graphics menu, zoom window by two
// clicks and by the cursor keys, zoom out, pan, redraw and their view windows for both Y axis
// directions on the plot box (wider than high), the cancel and exit roads, the busy guard, the
// cursor cross and zoom rectangle in the picture; and the visual restart on a program of lines
// and arcs: stepping, a pick by the mouse, a split on a line and on an arc, the gathered
// restart state and the restart move handed to the restart screen.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "files/program_form.h"
#include "main_window_fixture.h"
#include "platform/qt/picture_area.h"
#include "platform/text_file.h"
#include "plot/graphics_modes.h"
#include "plot/visual_restart.h"
#include "processing/block_file.h"
#include "processing/gather.h"
#include "processing/restart_move.h"
#include "system/numbers.h"
#include "system/utility.h"

namespace cordalis::screens {
namespace {

using plot::ColourName;
using plot::ViewWindow;
using processing::BlockRecord;

class GraphicsTest : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MakeInstallation("/dev/null");  // the link is never opened
        LoadSample(1, "Shapes", "Rectangle");
        sys::Slot(1).Loaded = true;
    }

    void Open(int16_t yAxisUp)
    {
        sys::MachineState().Settings.YAxisUp = yAxisUp;
        RegisterScreen("RestartForm", [] {
            auto* s = new Screen("RestartForm");
            s->resize(300, 200);
            return s;
        });
        ShowMainWindow();
        main = MainWindow();
        ASSERT_TRUE(test::WaitFor([this] { return main->Opened(); }));
        // The machine state stays as each test sets it.
        sys::StopPolling(true);
    }

    platform::PictureArea* Box() const { return main->PlotBox[1]; }
    static ViewWindow View() { return {plot::ViewCornerA(1), plot::ViewCornerB(1)}; }
    static const plot::GraphicsState& G() { return plot::Graphics(); }
    void Key(int key) { QTest::keyClick(main, static_cast<Qt::Key>(key)); }

    // A left click (or another button) at the pixel nearest the point; the point the press
    // stands for, rounded to hundredths.
    QPointF Click(double x, double y, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = {})
    {
        const QPoint pixel = Box()->ToPixel(x, y).toPoint();
        // Taken before the press, which may change the view.
        const QPointF user = Box()->ToUser(QPointF(pixel));
        QTest::mouseClick(Box(), button, modifiers, pixel);
        return {sys::Round(static_cast<float>(user.x()), 2), sys::Round(static_cast<float>(user.y()), 2)};
    }

    double Aspect() const { return std::abs(Box()->ScaleWidth() / Box()->ScaleHeight()); }

    // The zoom window the rule gives for two corners, worked out here on its own.
    ViewWindow ZoomOf(double x1, double y1, double x2, double y2, double aspect, bool up) const
    {
        const double left = static_cast<float>(std::min(x1, x2)), low = static_cast<float>(std::min(y1, y2));
        double w = static_cast<float>(std::max(x1, x2)) - left, h = static_cast<float>(std::max(y1, y2)) - low;
        if (w == 0) w = h;
        if (h == 0) h = w;
        double right = left + w, high = low + h;
        if (w / h >= aspect) high = low + w / aspect;
        else right = left + h * aspect;
        return Oriented(left, right, low, high, up);
    }

    static ViewWindow Oriented(double left, double right, double low, double high, bool up)
    {
        const auto f = [](double v) { return static_cast<float>(v); };
        return up ? ViewWindow{{f(left), f(high)}, {f(right), f(low)}} : ViewWindow{{f(left), f(low)}, {f(right), f(high)}};
    }

    static void ExpectView(const ViewWindow& want)
    {
        const ViewWindow got = View();
        EXPECT_FLOAT_EQ(got.A.X, want.A.X);
        EXPECT_FLOAT_EQ(got.A.Y, want.A.Y);
        EXPECT_FLOAT_EQ(got.B.X, want.B.X);
        EXPECT_FLOAT_EQ(got.B.Y, want.B.Y);
    }

    bool PixelIs(double x, double y, ColourName colour, int radius = 1)
    {
        return test::ColourNear(Box()->ComposedImage(), Box()->ToPixel(x, y), plot::SchemeColour(colour), radius);
    }

    std::string Caption(platform::Panel3D* panel) const { return panel->Caption(); }

    void ExpectMainMenu()
    {
        EXPECT_FALSE(G().GraphicsActive);
        EXPECT_EQ(G().GraphicsMode, 0);
        EXPECT_TRUE(main->MainButtonPanel->isVisible());
        EXPECT_FALSE(main->GraphicsButtonPanel->isVisible());
        EXPECT_FALSE(main->PathButtonPanel->isVisible());
        EXPECT_FALSE(main->TextPanel->isVisible());
        EXPECT_TRUE(main->PositionBox->isVisible());
        EXPECT_TRUE(main->ProgramButton[1]->isVisible());
        EXPECT_EQ(main->ShutdownButton->Caption(), " SHUTDOWN   F12");
        EXPECT_EQ(main->CancelButton(), nullptr);
        EXPECT_FALSE(FormsLocked());
    }

    void ExpectGraphicsMenu()
    {
        EXPECT_TRUE(G().GraphicsActive);
        EXPECT_EQ(G().GraphicsMode, 0);
        EXPECT_TRUE(main->GraphicsButtonPanel->isVisible());
        EXPECT_FALSE(main->PathButtonPanel->isVisible());
        EXPECT_EQ(Caption(main->TextPanel), "GRAPHICS");
        EXPECT_EQ(Caption(main->StatusPanel), "");
        EXPECT_EQ(main->ShutdownButton->Caption(), "E&XIT");
        EXPECT_EQ(main->CancelButton(), main->ShutdownButton);
        EXPECT_EQ(main->DefaultButton(), nullptr);
        EXPECT_TRUE(main->GraphicsButton[1]->isEnabled());
        EXPECT_TRUE(main->KerfButton->isEnabled());
        EXPECT_FALSE(main->ProgramButton[1]->isVisible());
        EXPECT_FALSE(main->PositionBox->isVisible());
        EXPECT_FALSE(Box()->FindLine("CrossLine1")->Visible());
        EXPECT_FALSE(FormsLocked());
    }
};

class GraphicsAxisTest : public GraphicsTest, public ::testing::WithParamInterface<int16_t> {};

TEST_P(GraphicsAxisTest, ZoomWindowByTwoClicksThenZoomOutPanAndRedraw)
{
    Open(GetParam());
    const bool up = GetParam() == 1;
    Key(Qt::Key_F7);
    ExpectGraphicsMenu();
    const ViewWindow full = View();
    ASSERT_TRUE(plot::SoundView(full));
    EXPECT_EQ(up, full.A.Y > full.B.Y);

    Key(Qt::Key_Z);
    EXPECT_EQ(G().GraphicsMode, 1);
    EXPECT_EQ(Caption(main->TextPanel), "GRAPHICS - ZOOM IN");
    EXPECT_EQ(Caption(main->StatusPanel), "SELECT FIRST CORNER");
    const char* captions[] = {"&LEFT", "&RIGHT", "&UP", "&DOWN", "", "&SELECT"};
    for (size_t i = 1; i <= 6; ++i) EXPECT_EQ(main->PathButton[i]->Caption(), captions[i - 1]);
    EXPECT_FALSE(main->PathButton[5]->isVisible());
    EXPECT_EQ(main->DefaultButton(), main->PathButton[6]);
    EXPECT_EQ(main->ShutdownButton->Caption(), "&CANCEL");
    EXPECT_TRUE(FormsLocked());
    EXPECT_FLOAT_EQ(G().CursorStep, std::abs(full.B.X - full.A.X) / 64);
    EXPECT_FLOAT_EQ(G().ZoomCorners.X1, full.A.X + (full.B.X - full.A.X) / 2);
    EXPECT_FLOAT_EQ(G().ZoomCorners.Y1, full.A.Y + (full.B.Y - full.A.Y) / 2);

    // The second corner below and to the left of the first: the corners are ordered first.
    const double aspect = Aspect();
    const QPointF p1 = Click(320, 180);
    EXPECT_EQ(G().GraphicsMode, 2);
    EXPECT_EQ(Caption(main->StatusPanel), "SELECT OPPOSITE CORNER");
    const QPointF p2 = Click(100, 60, Qt::RightButton, Qt::ShiftModifier);
    ExpectGraphicsMenu();
    ExpectView(ZoomOf(p1.x(), p1.y(), p2.x(), p2.y(), aspect, up));
    EXPECT_TRUE(plot::ViewZoomed(1));

    // Zoom out: half as large again about the same centre.
    const ViewWindow zoomed = View();
    Key(Qt::Key_O);
    const double cx = (zoomed.A.X + static_cast<double>(zoomed.B.X)) / 2, hw = std::abs(zoomed.B.X - zoomed.A.X) / 2.0;
    const double cy = (zoomed.A.Y + static_cast<double>(zoomed.B.Y)) / 2, hh = std::abs(zoomed.B.Y - zoomed.A.Y) / 2.0;
    ExpectView(Oriented(cx - 1.5 * hw, cx + 1.5 * hw, cy - 1.5 * hh, cy + 1.5 * hh, up));
    ExpectGraphicsMenu();

    // Pan by a click: the same size about the pressed point.
    const ViewWindow before = View();
    Key(Qt::Key_P);
    EXPECT_EQ(G().GraphicsMode, 4);
    EXPECT_EQ(Caption(main->TextPanel), "GRAPHICS - PAN");
    EXPECT_EQ(Caption(main->StatusPanel), "SELECT NEW CENTRE POSITION");
    const QPointF centre = Click(600, 400);
    const double pw = (before.B.X - static_cast<double>(before.A.X)) / 2, ph = (before.B.Y - static_cast<double>(before.A.Y)) / 2;
    ExpectView({{static_cast<float>(centre.x() - pw), static_cast<float>(centre.y() - ph)},
                {static_cast<float>(centre.x() + pw), static_cast<float>(centre.y() + ph)}});
    ExpectGraphicsMenu();

    // Pan by the keys: two steps right and one up, then SELECT.
    const ViewWindow panned = View();
    Key(Qt::Key_P);
    const float step = G().CursorStep;
    float x = G().ZoomCorners.X1, y = G().ZoomCorners.Y1;
    Key(Qt::Key_Right);
    Key(Qt::Key_R);
    Key(Qt::Key_Up);
    x = x + step + step;
    y = up ? y + step : y - step;
    Key(Qt::Key_S);
    const double qw = (panned.B.X - static_cast<double>(panned.A.X)) / 2, qh = (panned.B.Y - static_cast<double>(panned.A.Y)) / 2;
    ExpectView({{static_cast<float>(x - qw), static_cast<float>(y - qh)}, {static_cast<float>(x + qw), static_cast<float>(y + qh)}});

    // Redraw: back to the full view of sheet and limits.
    Key(Qt::Key_R);
    ExpectView(full);
    EXPECT_FALSE(plot::ViewZoomed(1));
    ExpectGraphicsMenu();
}

TEST_P(GraphicsAxisTest, ZoomWindowByTheCursorKeysWithTheCrossAndRectangleInThePicture)
{
    Open(GetParam());
    const bool up = GetParam() == 1;
    Key(Qt::Key_F7);
    const double aspect = Aspect();
    Key(Qt::Key_Z);
    const float step = G().CursorStep;
    float x1 = G().ZoomCorners.X1, y1 = G().ZoomCorners.Y1;
    EXPECT_TRUE(PixelIs(x1 + step / 4, y1, ColourName::PlotCursor));
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Left), x1 -= step;
    for (int i = 0; i < 2; ++i) Key(Qt::Key_U), y1 = up ? y1 + step : y1 - step;
    EXPECT_FLOAT_EQ(G().ZoomCorners.X1, x1);
    EXPECT_FLOAT_EQ(G().ZoomCorners.Y1, y1);
    EXPECT_TRUE(PixelIs(x1, y1 + step / 4, ColourName::PlotCursor));

    Key(Qt::Key_S);
    EXPECT_EQ(G().GraphicsMode, 2);
    EXPECT_EQ(Caption(main->StatusPanel), "SELECT OPPOSITE CORNER");
    float x2 = x1, y2 = y1;
    for (int i = 0; i < 10; ++i) Key(Qt::Key_Right), x2 += step;
    for (int i = 0; i < 5; ++i) Key(Qt::Key_Down), y2 = up ? y2 - step : y2 + step;
    EXPECT_FLOAT_EQ(G().ZoomCorners.X2, x2);
    EXPECT_FLOAT_EQ(G().ZoomCorners.Y2, y2);
    // The cross gives way to the rectangle between the corners.
    EXPECT_FALSE(Box()->FindLine("CrossLine1")->Visible());
    EXPECT_FALSE(PixelIs(x1 - step / 3, y1, ColourName::PlotCursor, 0));
    EXPECT_TRUE(PixelIs((x1 + x2) / 2, y1, ColourName::PlotCursor));
    EXPECT_TRUE(PixelIs((x1 + x2) / 2, y2, ColourName::PlotCursor));
    EXPECT_TRUE(PixelIs(x2, (y1 + y2) / 2, ColourName::PlotCursor));
    test::GrabToPng(main, up ? "graphics_zoom_rectangle_up" : "graphics_zoom_rectangle");

    // Enter presses SELECT.
    Key(Qt::Key_Return);
    ExpectView(ZoomOf(x1, y1, x2, y2, aspect, up));
    EXPECT_FALSE(Box()->FindRect("ZoomRect")->Visible());
}

INSTANTIATE_TEST_SUITE_P(YAxis, GraphicsAxisTest, ::testing::Values(int16_t{0}, int16_t{1}),
                         [](const auto& info) { return info.param == 1 ? std::string("Up") : std::string("Down"); });

TEST_F(GraphicsTest, CancelExitAndTheBusyGuard)
{
    Open(0);
    const ViewWindow full = View();
    Key(Qt::Key_F7);
    test::GrabToPng(main, "graphics_menu");
    // While a drawing is redrawn the graphics buttons cannot be pressed, and look it.
    plot::DisableGraphicsButtons();
    test::GrabToPng(main, "graphics_menu_redrawing");
    plot::GraphicsView().EnableGraphicsButtons(true);
    // F7 in the graphics menu does nothing; X leaves for the main menu.
    Key(Qt::Key_F7);
    ExpectGraphicsMenu();
    Key(Qt::Key_X);
    ExpectMainMenu();

    // Escape (CANCEL) and C leave zoom and pan with the view unchanged; a select twice
    // without moving finds no rectangle.
    Key(Qt::Key_F7);
    Key(Qt::Key_Z);
    test::GrabToPng(main, "graphics_zoom_first_corner");
    Key(Qt::Key_Left);
    Key(Qt::Key_Escape);
    ExpectGraphicsMenu();
    Key(Qt::Key_P);
    Key(Qt::Key_C);
    ExpectGraphicsMenu();
    Key(Qt::Key_Z);
    Key(Qt::Key_S);
    Key(Qt::Key_S);
    ExpectGraphicsMenu();
    ExpectView(full);

    // A double click in mode 1 is one press: the first corner only.
    Key(Qt::Key_Z);
    const QPoint at = Box()->ToPixel(300, 200).toPoint();
    // As the platform delivers one: press, release, press, double click, release, 20 ms apart.
    QTest::lastMouseTimestamp += 10000;
    const QEvent::Type sequence[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                                     QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease};
    for (QEvent::Type type : sequence) {
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent event(type, QPointF(at), Box()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        event.setTimestamp(static_cast<quint64>(QTest::lastMouseTimestamp += 20));
        QApplication::sendEvent(Box(), &event);
    }
    QTest::lastMouseTimestamp += 1000;
    EXPECT_EQ(G().GraphicsMode, 2);
    main->ShutdownButton->click();
    ExpectGraphicsMenu();

    // While a command draws, the graphics buttons are disabled and its title shows.
    struct RedrawWatch : plot::PlotHooks {
        FrontEnd* main = nullptr;
        std::vector<std::pair<bool, std::string>> duringRedraw;
        void ClearCycleTime() override
        {
            duringRedraw.emplace_back(main->GraphicsButton[1]->isEnabled() || main->LimitsButton->isEnabled(),
                                      main->TextPanel->Caption());
        }
    } watch;
    watch.main = main;
    sys::InstallHook<plot::PlotHooks>(&watch);
    const auto& duringRedraw = watch.duringRedraw;
    main->KerfButton->SetValue(1);
    QTest::mouseClick(main->GraphicsButton[3], Qt::LeftButton);
    ASSERT_EQ(duringRedraw.size(), 1u);
    EXPECT_EQ(duringRedraw[0], std::make_pair(false, std::string("GRAPHICS - ZOOM OUT")));
    EXPECT_EQ(main->KerfButton->Value(), 1) << "the check boxes keep their ticks";
    ExpectGraphicsMenu();

    // Enter has no default button in the graphics menu; Escape is EXIT and leaves graphics.
    Key(Qt::Key_Return);
    ExpectGraphicsMenu();
    Key(Qt::Key_Escape);
    ExpectMainMenu();
}

TEST_F(GraphicsTest, AViewNeverDrawnAndRepeatedZoomOutStaySound)
{
    Open(1);
    plot::ViewCornerA(1) = {};
    plot::ViewCornerB(1) = {};
    Key(Qt::Key_F7);
    Key(Qt::Key_P);
    Key(Qt::Key_S);  // nothing to move
    EXPECT_FALSE(plot::SoundView(View()));
    Key(Qt::Key_O);  // the full view instead
    EXPECT_TRUE(plot::SoundView(View()));
    for (int i = 0; i < 60; ++i) Key(Qt::Key_O);
    EXPECT_TRUE(plot::SoundView(View()));
    EXPECT_LE(View().B.X - View().A.X, plot::MaxViewSpan);
    ExpectGraphicsMenu();
}

// ---- Visual restart ----

class VisualRestartTest : public GraphicsTest {
protected:
    void StartVisualRestart()
    {
        platform::Form* form = ShowScreen("ProgramForm");
        ASSERT_TRUE(form);
        static_cast<files::ProgramForm*>(form)->RestartButton[2]->click();
    }

    static BlockRecord Record(int32_t r)
    {
        auto file = processing::BlockFile::Open(plot::BlockFilePath(1, "drw"), platform::RecordMode::Read);
        EXPECT_TRUE(file.ok());
        return file ? file->Read(r).value_or(BlockRecord{}) : BlockRecord{};
    }

    static processing::PointXY Middle(const BlockRecord& b) { return {b.Points[2].X, b.Points[2].Y}; }

    ColourName NormalColour(const BlockRecord& b) const
    {
        return *plot::BlockColour(plot::PlotBlockOf(b), plot::DrawNormal);
    }

    // The restart state the gather pass gives for the line after the picked block, with the
    // split point as its position.
    static processing::GatherState ExpectedState(const BlockRecord& next, float x, float y)
    {
        const sys::ProgramSlot& slot = sys::Slot(1);
        std::string text;
        if (auto rnd = platform::RecordFile::Open(sys::Paths().RootPath + "Actvprg1.rnd", 80, platform::RecordMode::Read))
            text = rnd->Read(next.MainLine).value_or("");
        processing::GatherState state;
        processing::GatherProgramState(slot.Directory, slot.Name, sys::Paths().RootPath + "Actvprg1.", text,
                                       next.MainLine, next.SubLine, next.SubNumber, state);
        state.X = x;
        state.Y = y;
        state.Gathered = processing::GatheredVisualRestart;
        return state;
    }

    // The first record after r of another main-program line.
    static BlockRecord NextLine(int32_t r)
    {
        const BlockRecord picked = Record(r);
        for (int32_t k = r + 1; k <= sys::Slot(1).PathRecordCount; ++k)
            if (BlockRecord b = Record(k); b.MainLine != picked.MainLine) return b;
        ADD_FAILURE() << "no later line";
        return picked;
    }

    static std::string RestartMoveLine()
    {
        const std::string path = sys::Paths().RootPath + "Restart.tbx";
        {
            auto out = platform::TextWriter::Open(path, platform::WriteMode::Create);
            EXPECT_TRUE(out.ok());
            processing::WriteRestartMove(*out, 1000);
        }
        auto lines = platform::ReadTextLines(path);
        return lines && !lines->empty() ? lines->front() : std::string();
    }
};

TEST_F(VisualRestartTest, StepPickAndSplitAnArcThenALine)
{
    Open(sys::MachineState().Settings.YAxisUp);
    StartVisualRestart();
    const plot::VisualRestartState& s = plot::VisualRestart();
    EXPECT_EQ(G().GraphicsMode, 5);
    EXPECT_EQ(Caption(main->TextPanel), "VISUAL RESTART");
    EXPECT_EQ(Caption(main->StatusPanel), "SELECT RESTART POSITION");
    const char* captions[] = {"&FIRST", "&PREVIOUS", "&NEXT", "&LAST", "SPLI&T", "&SELECT"};
    for (size_t i = 1; i <= 6; ++i) EXPECT_EQ(main->PathButton[i]->Caption(), captions[i - 1]);
    EXPECT_TRUE(main->PathButton[5]->isVisible());
    ASSERT_GE(s.RestartFirst, 2);
    EXPECT_EQ(s.RestartCurrent, s.RestartFirst);
    EXPECT_GT(s.RestartLast, s.RestartFirst);
    test::GrabToPng(main, "visual_restart");

    // The first block in view is highlighted; NEXT moves the highlight on and puts the first
    // back in its colours; PREVIOUS on the first wraps to the last.
    const BlockRecord first = Record(s.RestartFirst);
    EXPECT_TRUE(PixelIs(Middle(first).X, Middle(first).Y, ColourName::HighlightedDrawing));
    Key(Qt::Key_N);
    const BlockRecord second = Record(s.RestartCurrent);
    EXPECT_GT(s.RestartCurrent, s.RestartFirst);
    EXPECT_TRUE(PixelIs(Middle(second).X, Middle(second).Y, ColourName::HighlightedDrawing));
    EXPECT_TRUE(PixelIs(Middle(first).X, Middle(first).Y, NormalColour(first)));
    Key(Qt::Key_Left);
    EXPECT_EQ(s.RestartCurrent, s.RestartFirst);
    Key(Qt::Key_P);
    EXPECT_EQ(s.RestartCurrent, s.RestartLast);
    Key(Qt::Key_Home);
    EXPECT_EQ(s.RestartCurrent, s.RestartFirst);
    // NEXT visits the blocks in view in order, skipping the moves between them, and wraps.
    std::vector<int16_t> inView, visited;
    for (int16_t r = s.RestartFirst; r <= s.RestartLast; ++r)
        if (plot::IsBlockInView(Record(r))) inView.push_back(r);
    for (size_t i = 0; i < inView.size(); ++i) {
        visited.push_back(s.RestartCurrent);
        Key(Qt::Key_Right);
    }
    EXPECT_EQ(visited, inView);
    EXPECT_LT(inView.size(), static_cast<size_t>(s.RestartLast - s.RestartFirst + 1)) << "moves lie between";
    EXPECT_EQ(s.RestartCurrent, s.RestartFirst);
    Key(Qt::Key_End);
    EXPECT_EQ(s.RestartCurrent, s.RestartLast);

    // A press on the hole (a full circle about (150, 100), radius 15) picks the arc.
    Click(150, 115.2);
    const BlockRecord& picked = processing::RestartMove().RestartBlock;
    ASSERT_EQ(picked.Code, processing::BlockCode::ArcProfile);
    EXPECT_TRUE(main->PathButton[5]->isEnabled());
    const int16_t arcRecord = s.RestartCurrent;
    Key(Qt::Key_T);
    EXPECT_EQ(G().GraphicsMode, 8);
    EXPECT_FALSE(main->PathButton[5]->isEnabled());
    // Two steps on from the arc's start towards its end.
    const float sweep = picked.Values[11];
    const float step = plot::VisualRestart().RestartSplitStep;
    EXPECT_FLOAT_EQ(step, plot::ArcSplitStep(-sweep, std::abs(picked.Values[2])));
    Key(Qt::Key_N);
    Key(Qt::Key_Right);
    const double angle = (picked.Values[10] + 2.0 * std::abs(step) * (sweep < 0 ? -1 : 1)) * M_PI / 180.0;
    const float sx = static_cast<float>(picked.Points[4].X + picked.Values[1] * std::cos(angle));
    const float sy = static_cast<float>(picked.Points[4].Y + picked.Values[1] * std::sin(angle));
    const BlockRecord& split = processing::RestartMove().RestartSplitBlock;
    EXPECT_NEAR(split.Points[3].X, sx, 2e-3);
    EXPECT_NEAR(split.Points[3].Y, sy, 2e-3);
    const BlockRecord arcNext = NextLine(arcRecord);
    const BlockRecord arcBlock = picked;

    const processing::PointXY splitPoint{split.Points[3].X, split.Points[3].Y};
    Key(Qt::Key_S);
    ExpectMainMenu();
    EXPECT_EQ(Conventions().ActiveFormName, "RestartForm");
    EXPECT_TRUE(platform::IsFormVisible("RestartForm"));
    processing::GatherState expected = ExpectedState(arcNext, splitPoint.X, splitPoint.Y);
    EXPECT_EQ(processing::RestartState(), expected);
    expected.X = processing::RestartNextState().X;
    expected.Y = processing::RestartNextState().Y;
    expected.Gathered = processing::GatheredByPass;
    EXPECT_EQ(processing::RestartNextState(), expected);
    // The move from the split point to the arc's end, about its centre.
    const bool yUp = sys::MachineState().Settings.YAxisUp == 1;
    const char* word = (sweep < 0) == yUp ? "G02" : "G03";
    EXPECT_EQ(RestartMoveLine(), std::string(word) + " X" + sys::FormatNumber(arcBlock.Points[3].X, 2) + " Y" +
                                     sys::FormatNumber(arcBlock.Points[3].Y, 2) + " I" +
                                     sys::FormatNumber(arcBlock.Points[4].X - splitPoint.X, 2) + " J" +
                                     sys::FormatNumber(arcBlock.Points[4].Y - splitPoint.Y, 2));

    // The restart screen closes and clears the pick; a second restart splits the top edge of
    // the outline, from (50, 150) to (250, 150), three steps before its end.
    platform::FindLoadedForm("RestartForm")->Unload();
    plot::ClearVisualRestart();
    StartVisualRestart();
    Click(150, 150.3);
    ASSERT_EQ(picked.Code, processing::BlockCode::LineProfile);
    ASSERT_FLOAT_EQ(picked.Points[1].X, 50);
    ASSERT_FLOAT_EQ(picked.Points[3].X, 250);
    const int16_t lineRecord = s.RestartCurrent;
    main->PathButton[5]->click();
    EXPECT_EQ(G().GraphicsMode, 7);
    EXPECT_FLOAT_EQ(s.RestartSplitStep, 200.0f / 30);
    Key(Qt::Key_L);
    Key(Qt::Key_P);
    Key(Qt::Key_P);
    EXPECT_NEAR(split.Points[3].X, 250 - 3 * 200.0 / 30, 1e-3);
    EXPECT_NEAR(split.Points[3].Y, 150, 1e-3);
    // The highlight runs from the split point to the block's end.
    EXPECT_TRUE(PixelIs(240, 150, ColourName::HighlightedDrawing));
    EXPECT_TRUE(PixelIs(150, 150, NormalColour(picked)));
    test::GrabToPng(main, "visual_restart_split");
    const BlockRecord lineNext = NextLine(lineRecord);
    const float px = split.Points[3].X, py = split.Points[3].Y;
    main->PathButton[6]->click();
    EXPECT_EQ(processing::RestartState(), ExpectedState(lineNext, px, py));
    EXPECT_EQ(RestartMoveLine(), "G01 X250.00 Y150.00");
}

TEST_F(VisualRestartTest, RefusedWithoutBlocksInViewAndWhileTheMachineRuns)
{
    Open(0);
    std::vector<std::string> boxes;
    const auto answer = [&] {
        test::AnswerModal([&](platform::Form* box) {
            boxes.push_back(Warning().WarningText);
            test::Control<platform::CommandButton>(box, "WarningButton(1)")->click();
        });
    };

    // A view far from the drawing holds no block.
    plot::ViewCornerA(1) = {5000, 5000};
    plot::ViewCornerB(1) = {5600, 5400};
    answer();
    StartVisualRestart();
    ASSERT_EQ(boxes, std::vector<std::string>{"\nCan Not Visually Restart\n\nIf No Punches Are On View !"});
    ExpectMainMenu();
    EXPECT_EQ(plot::VisualRestart().RestartCurrent, -1);

    // SELECT while the machine runs, in the pick as after a split.
    plot::ViewZoomed(1) = false;
    plot::RedrawPlot(1);
    for (bool split : {false, true}) {
        StartVisualRestart();
        if (split) Key(Qt::Key_Insert);
        sys::Poll().MachineRunning = true;
        answer();
        Key(Qt::Key_S);
        sys::Poll().MachineRunning = false;
        EXPECT_EQ(boxes.back(), "\nCan Not Restart\n\nWhile Machine Is Running or In Error !");
        ExpectMainMenu();
        EXPECT_EQ(processing::RestartMove().RestartBlock.Code, 0);
    }
    EXPECT_EQ(boxes.size(), 3u);

    // SELECT before SPLIT does nothing; C cancels to the main menu and clears the pick.
    StartVisualRestart();
    Key(Qt::Key_S);
    EXPECT_EQ(G().GraphicsMode, 5);
    Key(Qt::Key_C);
    ExpectMainMenu();
    EXPECT_EQ(plot::VisualRestart().RestartCurrent, -1);
}

} // namespace
} // namespace cordalis::screens
