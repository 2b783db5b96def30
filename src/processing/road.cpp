#include "processing/road.h"

#include <vector>

#include "platform/file_system.h"
#include "platform/text_file.h"
#include "processing/block_file.h"
#include "processing/block_sink.h"
#include "processing/conversion.h"
#include "processing/interpreter.h"
#include "processing/interpreter_state.h"
#include "system/paths.h"
#include "system/utility.h"

namespace cordalis::processing {
namespace {

const std::string ErrorsInCode = "Can Not Be Selected Due To Errors in Code !";
const std::string IllegalKerfWidth = "Can Not Be Selected Due To Illegal Kerf Width !";
const std::string FileFailure = "Can Not Be Selected Due To A File Error !";

void Refuse(RoadResult& r, RoadStep step, const std::string& program, const std::string& reason,
            const std::string& detail = {})
{
    r.Reached = step;
    r.Refused = true;
    r.RefusalText = "\n" + sys::Trim(program) + "\n" + reason;
    if (!detail.empty())
        r.RefusalText += "\n" + detail;
}

// A pass that could not complete: a critical error of the program (a limit of the working
// files that it does not fit) or a failure of a file.
void RefuseFailedPass(RoadResult& r, RoadStep step, const std::string& program, const std::string& error,
                      bool critical)
{
    Refuse(r, step, program, critical ? ErrorsInCode : FileFailure, error);
}

void RefuseFailedPass(RoadResult& r, RoadStep step, const std::string& program, const platform::FileError& error)
{
    // A record number beyond its 16-bit range is the program's size, not the file's fault.
    RefuseFailedPass(r, step, program, error.Text(), error.code == platform::FileErrorCode::BadRecord);
}

platform::Status CopyIfExists(const std::string& from, const std::string& to)
{
    sys::RecordLastFile(from);
    return platform::CopyFile(from, to);
}

// Gives a program without a laser file the settings directory's default one.
platform::Status AttachLaserFile(const std::string& source)
{
    const std::string laser = source + ".lsr";
    if (platform::FileExists(laser))
        return {};
    const std::string settings = sys::Paths().SettingsPath;
    if (platform::FileExists(settings + "Default.lsr"))
        return CopyIfExists(settings + "Default.lsr", laser);
    const auto listed = platform::ListDirectory(settings, "*.lsr", platform::EntryKind::File);
    if (listed && !listed->empty())
        return CopyIfExists(settings + listed->front().name, laser);
    return {};
}

} // namespace

const char* RoadStepName(RoadStep step)
{
    switch (step) {
    case RoadStep::Copy: return "copy";
    case RoadStep::Conversion: return "conversion";
    case RoadStep::Interpretation: return "interpretation";
    case RoadStep::Kerf: return "kerf";
    case RoadStep::Blending: return "blending";
    case RoadStep::Table: return "table";
    case RoadStep::SlotFiles: return "slot files";
    case RoadStep::Done: return "done";
    }
    return "";
}

namespace {

// The header as the slot takes it from its block file.
sys::BlockFileHeader DrawingHeaderOf(const BlockRecord& record)
{
    const BlockRecordBytes bytes = EncodeBlock(record);
    return sys::BlockFileHeaderOf(std::string(bytes.begin(), bytes.end()));
}

} // namespace

// The blocks of the load stay in memory from the interpreter to the table: each pass works on
// them there, and each block file is written once, whole, by the last pass that changes it
// (base "drw" by kerf, base "krw" by the table builder). Where the road stops early, the block
// files hold what the passes up to that point made of them.
RoadResult RunProcessingRoad(const std::string& directory, const std::string& program, const std::string& base,
                             int16_t slot)
{
    RoadResult r;
    r.Conversion = PrepareActiveProgram(base, slot);
    if (!r.Conversion) {
        RefuseFailedPass(r, RoadStep::Conversion, program, r.Conversion.error());
        return r;
    }

    r.Reached = RoadStep::Interpretation;
    MemoryBlockSink interpreted(MaxBlockRecords);
    const ReverseResult reversed = ReverseProgram(directory, program, base, slot, interpreted);
    r.CriticalErrors = reversed.CriticalErrors;
    r.MaterialReport = reversed.MaterialReport;
    r.SheetReport = reversed.SheetReport;
    r.ClampReport = reversed.ClampReport;
    r.LoadPointY = reversed.LoadPointY;
    r.Statistics = reversed.Statistics;
    // A working file that could not be written is the file's fault, not the program's, and
    // what the operator must free or mend.
    if (const std::string& failure = Interpreter().FileFailure; !failure.empty()) {
        Refuse(r, RoadStep::Interpretation, program, FileFailure, failure);
        return r;
    }
    BlockRecords& drw = interpreted.Records;
    if (r.CriticalErrors > 0) {
        // The blocks interpreted up to the end of the pass, for the record, as ever.
        if (!drw.empty())
            (void)WriteBlockRecords(base + "drw", drw);
        Refuse(r, RoadStep::Interpretation, program, ErrorsInCode);
        return r;
    }
    if (drw.empty()) {
        RefuseFailedPass(r, RoadStep::Interpretation, program, "The interpreter gave no sheet header", false);
        return r;
    }
    r.Drawing = DrawingHeaderOf(drw.front());

    r.Reached = RoadStep::Kerf;
    sys::RecordLastFile(base + "drw");
    platform::DeleteIfExists(base + "krw");
    BlockRecords krw;
    r.Kerf = ApplyKerf(drw, krw, r.Drawing.KerfWidth, KerfSettingsOfMachine());
    if (!r.Kerf.Completed()) {
        (void)WriteBlockRecords(base + "drw", drw);
        RefuseFailedPass(r, RoadStep::Kerf, program, r.Kerf.Error, r.Kerf.Critical);
        return r;
    }
    if (r.Kerf.Status != 0) {
        // The compensated program is complete all the same; it stays for the operator to see.
        if (std::string error = WriteKerfFiles(base, drw, krw); !error.empty())
            RefuseFailedPass(r, RoadStep::Kerf, program, error, false);
        else
            Refuse(r, RoadStep::Kerf, program, IllegalKerfWidth);
        return r;
    }
    // Every block of the drawing now names its copy: base "drw" is final.
    if (auto s = WriteBlockRecords(base + "drw", drw); !s) {
        RefuseFailedPass(r, RoadStep::Kerf, program, s.error());
        return r;
    }

    r.Reached = RoadStep::Blending;
    sys::RecordLastFile(base + "krw");
    r.Blend = BlendProgram(krw, BlendSettingsOfMachine());
    if (!r.Blend.Completed()) {
        RefuseFailedPass(r, RoadStep::Blending, program, r.Blend.Error, false);
        return r;
    }
    r.KerfRecordCount = krw.front().Ints[1];

    r.Reached = RoadStep::Table;
    r.Table = BuildTable(slot, base, krw);
    const auto written = WriteBlockRecords(base + "krw", krw);
    if (!r.Table.Completed()) {
        RefuseFailedPass(r, RoadStep::Table, program, r.Table.Error, r.Table.Critical);
        return r;
    }
    if (!written) {
        RefuseFailedPass(r, RoadStep::Table, program, written.error());
        return r;
    }
    r.Reached = RoadStep::Done;
    return r;
}

namespace {

// Why the bytes of a program are not 8-bit text (empty when they are): a text of another
// encoding would be read as lines of other characters, or as no lines at all.
std::string NotEightBitText(std::string_view bytes)
{
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return "The program is not 8-bit text (it begins with a UTF-16 byte-order mark)";
    if (bytes.find('\0') != std::string_view::npos)
        return "The program is not 8-bit text (it holds NUL bytes)";
    return {};
}

} // namespace

platform::Status CopyProgramToSlot(const std::string& source, const std::string& base)
{
    const std::string path = source + ".prg";
    sys::RecordLastFile(path);
    auto bytes = platform::ReadFileBytes(path);
    if (!bytes)
        return bytes.error();
    if (const std::string problem = NotEightBitText(*bytes); !problem.empty())
        return platform::MakeFileError(platform::FileErrorCode::ReadFailed, path, problem);
    platform::TextReader text = platform::TextReader::FromText(std::move(*bytes), path);
    std::vector<std::string> kept;
    while (!text.AtEnd()) {
        std::string trimmed = sys::Trim(text.ReadLine().value());
        if (!trimmed.empty())
            kept.push_back(std::move(trimmed));
    }
    if (auto s = platform::ReplaceTextLines(base + "prg", kept); !s)
        return s;

    if (auto s = AttachLaserFile(source); !s)
        return s;
    if (platform::FileExists(source + ".lsr"))
        return CopyIfExists(source + ".lsr", base + "lsr");
    return {};
}

RoadResult LoadProgramIntoSlot(int16_t n, const std::string& directory, const std::string& program)
{
    const std::string dir = sys::Trim(directory);
    const std::string name = sys::Trim(program);
    const std::string base = sys::SlotBase(n);

    sys::ClearProgramSlot(n);
    sys::ProgramSlot& slot = sys::Slot(n);
    slot.Loaded = false;
    slot.Name = name;
    slot.Directory = dir;
    slot.SourcePath = sys::Paths().DataRoot + dir + "/" + name;

    auto refuse = [&](RoadResult r) {
        sys::ClearProgramSlot(n);
        return r;
    };

    if (auto s = CopyProgramToSlot(slot.SourcePath, base); !s) {
        RoadResult r;
        RefuseFailedPass(r, RoadStep::Copy, name, s.error());
        return refuse(r);
    }

    RoadResult r = RunProcessingRoad(dir, name, base, n);
    if (r.Refused)
        return refuse(r);
    slot.LoadPointY = r.LoadPointY;
    slot.Statistics = r.Statistics;
    sys::ApplyDrawingHeader(r.Drawing, slot);
    slot.KerfRecordCount = r.KerfRecordCount;
    slot.TableRowCount = r.Table.Rows;

    r.Reached = RoadStep::SlotFiles;
    const auto lineCount = sys::WriteLineRecords(n);
    if (!lineCount) {
        RefuseFailedPass(r, RoadStep::SlotFiles, name, lineCount.error());
        return refuse(r);
    }
    slot.LineCount = *lineCount;
    // The description is written last: it is what makes the slot's files a program that
    // start-up restores, so a load that stops before it leaves the slot empty.
    platform::Status s = sys::LoadProgramLaserSettings(base + "lsr", slot.Laser);
    if (s)
        s = sys::SaveJobStatistics(n, slot.Statistics);
    if (s)
        s = sys::SaveBatchCounters(n, slot.Counters);
    if (s)
        s = sys::SaveSlotDescription(n, slot);
    if (!s) {
        RefuseFailedPass(r, RoadStep::SlotFiles, name, s.error());
        return refuse(r);
    }
    r.Reached = RoadStep::Done;
    return r;
}

} // namespace cordalis::processing
