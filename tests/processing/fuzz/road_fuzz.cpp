// libFuzzer target: the whole processing road of the program screen (working copy, conversion,
// interpretation, kerf, blending, table, slot files) on arbitrary program text. Besides the
// sanitizers' findings it checks what every later reader of the working files relies on: a
// refused program leaves the slot empty; a loaded one has a table of whole 80-byte TABLE rows
// ending in the end row, the same rows as text, and block files whose record numbers link up.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/text_file.h"
#include "processing/block_file.h"
#include "processing/interpreter_state.h"
#include "processing/road.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "system/program_slots.h"

namespace {

using namespace cordalis;

// The installation root that every input is loaded in, made once.
struct FuzzState {
    std::string Root;
};
FuzzState g_fuzz;

FuzzState& Fuzz() { return g_fuzz; }

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "road invariant broken: %s\n", what.c_str());
    std::abort();
}

void Check(bool ok, const std::string& what)
{
    if (!ok)
        Fail(what);
}

std::string MakeRoot()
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

void SetUpMachine()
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

void CheckTable(const std::string& base, int16_t rows)
{
    const auto tbl = platform::ReadFileBytes(base + "tbl");
    const auto tbx = platform::ReadTextLines(base + "tbx");
    Check(tbl.ok() && tbx.ok(), "table files missing");
    Check(rows >= 1 && tbl->size() == static_cast<size_t>(rows) * 80, "tbl is not rows x 80 bytes");
    Check(tbx->size() == static_cast<size_t>(rows), "tbx has not one line per row");
    for (int16_t r = 0; r < rows; ++r) {
        const std::string record = tbl->substr(static_cast<size_t>(r) * 80, 80);
        const std::string& line = (*tbx)[static_cast<size_t>(r)];
        Check(record.rfind("TABLE(", 0) == 0 && !line.empty() && line.back() == ')', "row is not a TABLE command");
        Check(record.substr(0, line.size()) == line, "tbl and tbx differ");
        Check(record.find_first_not_of(' ', line.size()) == std::string::npos, "row not padded with blanks");
    }
    Check(tbx->back().find(",-999)") != std::string::npos, "no end row");
}

void CheckBlockFiles(const std::string& base, int16_t rows)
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

} // namespace

static void RemoveRoot()
{
    std::error_code ignored;
    std::filesystem::remove_all(Fuzz().Root, ignored);
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz().Root = MakeRoot();
    std::atexit(RemoveRoot);
    sys::ResetPaths();
    sys::SetInstallRoot(Fuzz().Root);
    sys::Paths().DataRoot = Fuzz().Root + "programs/";
    SetUpMachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    processing::ResetInterpreter();
    sys::ResetProgramSlots();
    const std::string program(reinterpret_cast<const char*>(data), size);
    if (!platform::WriteFileBytes(Fuzz().Root + "programs/Fuzz/P.prg", program))
        Fail("cannot write the program");

    const processing::RoadResult r = processing::LoadProgramIntoSlot(1, "Fuzz", "P");
    const std::string base = sys::SlotBase(1);
    if (r.Refused) {
        Check(!r.RefusalText.empty(), "refused without a text");
        const auto left = platform::ListDirectory(Fuzz().Root, "Actvprg1.*");
        Check(left && left->empty(), "a refused program left slot files");
        return 0;
    }
    Check(r.Reached == processing::RoadStep::Done, "not refused, not done");
    Check(sys::Slot(1).TableRowCount == r.Table.Rows, "slot row count differs");
    CheckTable(base, r.Table.Rows);
    CheckBlockFiles(base, r.Table.Rows);
    return 0;
}
