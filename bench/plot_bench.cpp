// The plot's time budgets: a full redraw of a large program must fit well inside one poll
// interval (50 ms; the goal is a fifth of it, 10 ms), one poll tick's live trace (a trail
// segment and the moved head icon) must stay under 1 ms, and a press on the plot of a visual
// restart (the block under the pointer found and the highlight moved to it) under 10 ms.
//
// The program is 30,000 cutting blocks (lines and arcs, all compensation colours) on a
// 3000 x 1500 sheet, written to Actvprg1.drw and .krw with the block record codec.
#include <QApplication>
#include <QImage>
#include <QPointF>

#include <benchmark/benchmark.h>

#include "checked_work.h"
#include "qt_bench_main.h"
#include "short_run.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/qt/controls.h"
#include "platform/qt/picture_area.h"
#include "plot/colour_scheme.h"
#include "plot/graphics_modes.h"
#include "plot/plot_drawing.h"
#include "plot/plot_mouse.h"
#include "plot/visual_restart.h"
#include "processing/block_file.h"
#include "processing/geometry.h"
#include "support/test_dir.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "system/program_slots.h"
#include "system/utility.h"

namespace {

using namespace cordalis;
using processing::BlockCode;
using processing::BlockRecord;

constexpr int Blocks = 30000;

// The block file of one slot.
int16_t WriteProgram(const std::string& path, float offset)
{
    auto file = processing::BlockFile::Open(path, platform::RecordMode::Create);
    if (!file) throw std::runtime_error("cannot create " + path);
    processing::SheetHeader sheet;
    sheet.SheetX = 3000;
    sheet.SheetY = 1500;
    sheet.RecordCount = static_cast<int16_t>(Blocks + 1);
    (void)file->Write(1, processing::MakeHeaderRecord(sheet));

    // A head that wanders over the sheet as a dense nest would take it: lines of 5 to 40 mm,
    // arcs of 5 to 50 mm radius, turning back at the sheet's edges.
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    float x = 100, y = 100, heading = 30;
    for (int i = 0; i < Blocks; ++i) {
        BlockRecord b;
        b.ElementA.Code = 1;
        b.Side = static_cast<int16_t>((i / 40) % 3);  // contour by contour
        b.Joined = i % 7 == 0;
        b.SkipLevel = static_cast<int16_t>(i % 501 == 0 ? 1 : 0);
        b.Points[1] = {x + offset, y + offset, 0};
        float dx = 0, dy = 0;
        if (i % 3 == 2) {
            processing::SetBlockCode(b, BlockCode::ArcProfile);
            const float radius = 5 + 45 * unit(random);
            const float start = 360 * unit(random);
            const float sweep = (unit(random) < 0.5f ? -1 : 1) * (30 + 300 * unit(random));
            sys::PolarToXY(radius, start + 180, dx, dy);
            const float cx = x + dx, cy = y + dy;
            sys::PolarToXY(radius, start + sweep, dx, dy);
            x = cx + dx;
            y = cy + dy;
            b.Points[4] = {cx + offset, cy + offset, 0};
            b.Values[1] = radius;
            b.Values[10] = start;
            b.Values[11] = sweep;
        } else {
            processing::SetBlockCode(b, BlockCode::LineProfile);
            heading += 90 * (unit(random) - 0.5f);
            if (x < 50) heading = 0;
            if (x > 2950) heading = 180;
            if (y < 50) heading = 90;
            if (y > 1450) heading = 270;
            sys::PolarToXY(5 + 35 * unit(random), heading, dx, dy);
            x += dx;
            y += dy;
        }
        b.Points[3] = {x + offset, y + offset, 0};
        // The extents that the visual restart's pick searches by.
        processing::ComputeBlockGeometry(b);
        (void)file->Write(i + 2, b);
    }
    if (!file->Close().ok()) throw std::runtime_error("cannot write " + path);
    return sheet.RecordCount;
}

// The installation with the program in slot 1 and its plot box, for the whole run.
struct Installation;
Installation* g_installation = nullptr;

struct Installation {
    Installation()
    {
        std::filesystem::create_directories(dir.file("Service"));
        sys::SetInstallRoot(dir.path());
        sys::MachineSettings& m = sys::MachineState().Settings;
        m.LimitXMin = -50;
        m.LimitXMax = 3050;
        m.LimitYMin = -50;
        m.LimitYMax = 1550;
        m.YAxisUp = 1;
        sys::ProgramSlot& slot = sys::Slot(1);
        slot.Loaded = true;
        slot.SheetX = 3000;
        slot.SheetY = 1500;
        slot.PathRecordCount = WriteProgram(sys::Paths().RootPath + "Actvprg1.drw", 0);
        slot.KerfRecordCount = WriteProgram(sys::Paths().RootPath + "Actvprg1.krw", 1.5f);
        // A plot box of the main window's size.
        area.resize(860, 600);
        plot::AttachPlotBox(1, &area);
        plot::Plot().LimitsVisible = true;
        // A picture of the program drawn, for a maintainer to look at.
        if (const char* png = std::getenv("CORDALIS_PLOT_BENCH_PNG")) {
            plot::Plot().KerfVisible = true;
            plot::RedrawPlot(1);
            if (!area.ComposedImage().save(QString::fromLocal8Bit(png)))
                throw std::runtime_error("cannot write the picture " + std::string(png));
        }
        g_installation = this;
    }
    ~Installation()
    {
        g_installation = nullptr;
        plot::ResetPlot();
    }
    test::TempDir dir;
    platform::PictureArea area;
};

// The pixels of the picture in the colours the program's blocks are drawn in (compensation
// off, left and right). A redraw that drew nothing leaves none.
int ProgramPixels(const QImage& image)
{
    const QRgb colours[] = {platform::ColourOf(plot::SchemeColour(plot::ColourName::BackgroundProfilingG40)).rgb(),
                            platform::ColourOf(plot::SchemeColour(plot::ColourName::BackgroundProfilingG41)).rgb(),
                            platform::ColourOf(plot::SchemeColour(plot::ColourName::BackgroundProfilingG42)).rgb()};
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += std::find(std::begin(colours), std::end(colours), image.pixel(x, y)) != std::end(colours);
    return count;
}

// Whether the colour lies within `radius` pixels of the point.
bool ColourNear(const QImage& image, QPointF at, int32_t colour, int radius)
{
    const QRgb rgb = platform::ColourOf(colour).rgb();
    const int cx = static_cast<int>(std::floor(at.x())), cy = static_cast<int>(std::floor(at.y()));
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if (image.valid(x, y) && image.pixel(x, y) == rgb) return true;
    return false;
}

// A redraw of the loaded program: `reading` drops what the plot kept of the block files, so
// that they are read again as after loading a program; otherwise the redraw is the one of a
// zoom, a pan or a cycle start, with the files unchanged.
void FullRedraw(benchmark::State& state, bool kerf, bool reading)
{
    plot::Plot().KerfVisible = kerf;
    plot::RedrawPlot(1);
    for (auto _ : state) {
        if (reading) plot::ReleaseBlockFiles(1);
        plot::RedrawPlot(1);
        // Everything drawn into the image, nothing left pending.
        benchmark::DoNotOptimize(g_installation->area.Image().constBits());
    }
    // Thousands of blocks of a few millimetres each leave far more than a few thousand pixels.
    const int drawn = ProgramPixels(g_installation->area.Image());
    bench::Succeeded(state, drawn > 5000, "the redraw left " + std::to_string(drawn) + " pixels of the program");
    state.counters["blocks"] = kerf ? 2 * Blocks : Blocks;
}

BENCHMARK_CAPTURE(FullRedraw, Unchanged, false, false)->Unit(benchmark::kMillisecond)->Apply(bench::MinSeconds<2>);
BENCHMARK_CAPTURE(FullRedraw, UnchangedWithKerf, true, false)->Unit(benchmark::kMillisecond)->Apply(bench::MinSeconds<2>);
BENCHMARK_CAPTURE(FullRedraw, FirstAfterLoading, false, true)->Unit(benchmark::kMillisecond)->Apply(bench::MinSeconds<2>);
BENCHMARK_CAPTURE(FullRedraw, FirstAfterLoadingWithKerf, true, true)->Unit(benchmark::kMillisecond)->Apply(bench::MinSeconds<2>);

// One tick of a running cut as the poll cycle draws it: the head icon moves to the head and
// one trail segment joins the previous position to the new one.
void TraceTicks(benchmark::State& state, bool painted)
{
    plot::Plot().KerfVisible = false;
    plot::RedrawPlot(1);
    platform::PictureArea& area = g_installation->area;
    if (painted) {
        area.show();
        QApplication::processEvents();
    }
    const int32_t trail = plot::SchemeColour(plot::ColourName::RealTimeProfiling);
    float x = 2500, y = 750, t = 0;
    for (auto _ : state) {
        const float previousX = x, previousY = y;
        t += 0.01f;
        x = 1500 + 1000 * std::cos(t);
        y = 750 + 500 * std::sin(t);
        plot::ShowHeadIcon(1, x, y, true);
        plot::DrawRealTimeLine(1, previousX, previousY, x, y, trail, 0, 2);
        // Painted: the queued repaint of the segment's and the icon's pixels runs as well.
        if (painted) QApplication::processEvents();
        else benchmark::DoNotOptimize(area.Image().constBits());
    }
    // The last segment's end in the trail's colour and the icon shown at the head.
    bench::Succeeded(state, ColourNear(area.Image(), area.ToPixel(x, y), trail, 2) && plot::HeadIconVisible(1),
                     "the last tick drew no trail at the head or showed no head icon");
    if (painted) area.hide();
}

BENCHMARK_CAPTURE(TraceTicks, DrawnOnly, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TraceTicks, Painted, true)->Unit(benchmark::kMicrosecond);

// A press in the visual restart's pick: the block under the pointer is found among all the
// program's blocks and highlighted, the one picked before drawn back in its colours.
// `reading` drops what was kept of the block file, so that the press reads the whole file
// again; the start of a visual restart takes that cost, before the first press.
void PickUnderThePointer(benchmark::State& state, bool reading)
{
    plot::Plot().KerfVisible = false;
    plot::RedrawPlot(1);
    plot::Graphics().GraphicsMode = plot::ModeRestartPick;
    // Presses on the middle points of blocks spread over the program.
    std::vector<processing::PointXY> presses;
    const std::vector<plot::PickEntry>& entries = plot::PickEntries(1);
    for (size_t i = 0; i < entries.size(); i += 997) presses.push_back(entries[i].Points[1]);
    size_t next = 0;
    for (auto _ : state) {
        if (reading) plot::VisualRestart().Index = {};
        const size_t press = next++ % presses.size();
        const processing::PointXY at = presses[press];
        plot::PlotBoxMouseDown(1, 1, 0, at.X, at.Y);
        benchmark::DoNotOptimize(g_installation->area.Image().constBits());
        // The press was on the start of entry 997 * press (record 997 * press + 2), which is
        // also the end of the record before it.
        const int picked = plot::VisualRestart().RestartCurrent;
        const int record = static_cast<int>(997 * press + 2);
        if (!bench::Succeeded(state, picked == record || picked == record - 1,
                              "a press on record " + std::to_string(record) + " picked " + std::to_string(picked)))
            break;
    }
    plot::Graphics().GraphicsMode = plot::ModeMenu;
    plot::ClearVisualRestart();
    state.counters["blocks"] = Blocks;
}

BENCHMARK_CAPTURE(PickUnderThePointer, Unchanged, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PickUnderThePointer, ReadingTheFile, true)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return cordalis::bench::RunQtBenchmarks<QApplication, Installation>(argc, argv);
}
