#include "processing/road.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/file_system.h"
#include "platform/run_file.h"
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

// A table file written as its rows are made: the rows gathered in its text go out whenever
// they fill a run.
class TableFileRun {
public:
    static constexpr std::size_t RunBytes = 256 * 1024;

    explicit TableFileRun(const std::string& path)
    {
        auto created = platform::RunFile::Create(path);
        if (created)
            file_ = std::move(*created);
        else
            status_ = created.error();
    }

    // The rows of `text` go out once they fill a run, or all of them (`all`).
    void Write(std::string& text, bool all)
    {
        if ((text.size() < RunBytes && !all) || text.empty())
            return;
        if (status_)
            status_ = file_.WriteAt(written_, text);
        written_ += static_cast<int64_t>(text.size());
        text.clear();
    }
    platform::Status Close(std::string& text)
    {
        Write(text, true);
        if (auto closed = file_.Close(); status_ && !closed)
            status_ = closed;
        return status_;
    }
    void Discard()
    {
        (void)file_.Close();
        platform::DeleteIfExists(file_.path());
    }

private:
    platform::RunFile file_;
    platform::Status status_;
    int64_t written_ = 0;
};

// The header as the slot takes it from its block file.
sys::BlockFileHeader DrawingHeaderOf(const BlockRecord& record)
{
    const BlockRecordBytes bytes = EncodeBlock(record);
    return sys::BlockFileHeaderOf(std::string(bytes.begin(), bytes.end()));
}

} // namespace

// The blocks of the load are handed from pass to pass and never held all at once. The
// interpreter writes base "drw" in runs of records as it makes them; kerf then reads it back
// a run at a time, writes each run again with the numbers of the copies, and hands each copy,
// as soon as no later block can change it, through blending and the table builder into base
// "krw", also written in runs. Where the road stops early, the block files hold what the
// passes up to that point made of them, as when each pass wrote its files whole.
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
    BlockRunSink interpreted(base + "drw");
    const ReverseResult reversed = ReverseProgram(directory, program, base, slot, interpreted);
    r.CriticalErrors = reversed.CriticalErrors;
    r.MaterialReport = reversed.MaterialReport;
    r.SheetReport = reversed.SheetReport;
    r.ClampReport = reversed.ClampReport;
    r.LoadPointY = reversed.LoadPointY;
    r.Statistics = reversed.Statistics;
    std::optional<BlockRunFile>& drw = interpreted.File();
    // A working file that could not be written is the file's fault, not the program's, and
    // what the operator must free or mend.
    if (const std::string& failure = Interpreter().FileFailure; !failure.empty()) {
        Refuse(r, RoadStep::Interpretation, program, FileFailure, failure);
        return r;
    }
    if (r.CriticalErrors > 0) {
        // The blocks interpreted up to the end of the pass stay for the record, as ever.
        if (drw) {
            (void)drw->Close();
            sys::RecordLastFile(base + "drw");
        }
        Refuse(r, RoadStep::Interpretation, program, ErrorsInCode);
        return r;
    }
    if (!drw) {
        RefuseFailedPass(r, RoadStep::Interpretation, program, "The interpreter gave no sheet header", false);
        return r;
    }
    BlockRecord header = interpreted.Header();
    r.Drawing = DrawingHeaderOf(header);

    r.Reached = RoadStep::Kerf;
    sys::RecordLastFile(base + "drw");
    auto krw = BlockRunFile::Create(base + "krw");
    if (!krw) {
        (void)drw->Close();
        RefuseFailedPass(r, RoadStep::Kerf, program, krw.error());
        return r;
    }
    platform::Status krwWritten = krw->Put(1, header);

    // Each copy of kerf, once final, is blended, given its table rows and written; the table
    // files take the rows as they come.
    const BlendSettings blendSettings = BlendSettingsOfMachine();
    JoinState join;
    const int32_t count = header.Ints[1];
    TableFileRun tbl(base + "tbl");
    TableFileRun tbx(base + "tbx");
    TableTexts texts;
    TableStream table(slot, texts, TableFileRun::RunBytes / TableRecordLength);
    std::string tableError;
    int32_t copies = 1;
    KerfStream kerf(r.Drawing.KerfWidth, KerfSettingsOfMachine(), [&](BlockRecord& copy) {
        ++copies;
        BlendBlock(join, copy, blendSettings);
        if (tableError.empty()) {
            tableError = table.Block(copies, copy);
            tbl.Write(texts.Records, false);
            tbx.Write(texts.Lines, false);
        }
        if (krwWritten)
            krwWritten = krw->Put(copies, copy);
    });
    std::string kerfError;
    platform::Status drwWritten = drw->RenumberRecords(2, count, [&](int32_t n, BlockRecord& source) {
        kerfError = kerf.Step(n, source);
        return kerfError.empty();
    });
    kerf.Finish();
    if (auto closed = drw->Close(); drwWritten && !closed)
        drwWritten = closed;
    r.Kerf = kerf.Result(kerfError);
    if (!drwWritten || !r.Kerf.Completed() || r.Kerf.Status != 0) {
        // The table is made only of a program that kerf passed.
        tbl.Discard();
        tbx.Discard();
    }
    if (!drwWritten || !r.Kerf.Completed()) {
        // A pass that cannot complete leaves base "krw" missing.
        (void)krw->Close();
        platform::DeleteIfExists(base + "krw");
        sys::RecordLastFile(base + "drw");
        if (!drwWritten)
            RefuseFailedPass(r, RoadStep::Kerf, program, drwWritten.error());
        else
            RefuseFailedPass(r, RoadStep::Kerf, program, r.Kerf.Error, r.Kerf.Critical);
        return r;
    }
    if (r.Kerf.Status != 0) {
        // The compensated program is complete all the same and stays for the operator to see,
        // as kerf alone made it: made again from base "drw", without blending or table.
        (void)krw->Close();
        std::string error;
        auto drawn = ReadBlockRecords(base + "drw");
        if (!drawn) {
            error = drawn.error().Text();
        } else {
            BlockRecords copied;
            (void)ApplyKerf(*drawn, copied, r.Drawing.KerfWidth, KerfSettingsOfMachine());
            if (auto s = WriteBlockRecords(base + "krw", copied); !s)
                error = s.error().Text();
        }
        if (!error.empty())
            RefuseFailedPass(r, RoadStep::Kerf, program, error, false);
        else
            Refuse(r, RoadStep::Kerf, program, IllegalKerfWidth);
        return r;
    }

    r.Reached = RoadStep::Blending;
    r.Blend.BlocksVisited = copies - 1;
    header.Ints[1] = static_cast<int16_t>(copies);
    r.KerfRecordCount = header.Ints[1];

    r.Reached = RoadStep::Table;
    if (tableError.empty())
        tableError = table.End();
    r.Table.Error = tableError;
    r.Table.Critical = table.Critical();
    r.Table.Rows = table.Rows();
    for (const auto& [file, text] : {std::pair{&tbl, &texts.Records}, std::pair{&tbx, &texts.Lines}}) {
        if (auto closed = file->Close(*text); !closed && r.Table.Error.empty()) {
            r.Table.Error = closed.error().Text();
            r.Table.Critical = false;
        }
    }
    if (krwWritten)
        krwWritten = krw->Put(1, header);
    if (auto closed = krw->Close(); krwWritten && !closed)
        krwWritten = closed;
    if (!r.Table.Completed()) {
        RefuseFailedPass(r, RoadStep::Table, program, r.Table.Error, r.Table.Critical);
        return r;
    }
    if (!krwWritten) {
        RefuseFailedPass(r, RoadStep::Table, program, krwWritten.error());
        return r;
    }
    r.Reached = RoadStep::Done;
    return r;
}

platform::Status CopyProgramToSlot(const std::string& source, const std::string& base)
{
    sys::RecordLastFile(source + ".prg");
    const auto text = platform::ReadFileBytes(source + ".prg");
    if (!text)
        return text.error();
    // Every line trimmed of its blanks, empty lines left out, each ended by CR LF: composed in
    // one text in a single scan. As empty lines go, a run of line-end characters of any kind
    // is one line end.
    std::string kept;
    kept.reserve(text->size() + text->size() / 16 + 2);
    const std::size_t size = text->size();
    for (std::size_t pos = 0; pos < size;) {
        std::size_t end = pos;
        while (end < size && (*text)[end] != '\r' && (*text)[end] != '\n')
            ++end;
        std::size_t first = pos;
        std::size_t last = end;
        while (first < last && (*text)[first] == ' ')
            ++first;
        while (last > first && (*text)[last - 1] == ' ')
            --last;
        if (first < last) {
            kept.append(*text, first, last - first);
            kept += "\r\n";
        }
        pos = end + 1;
    }
    auto written = platform::TextWriter::Open(base + "prg", platform::WriteMode::Create);
    if (!written)
        return written.error();
    if (auto s = written->Write(kept); !s) {
        (void)written->Close();
        return s;
    }
    if (auto s = written->Close(); !s)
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
    for (const platform::Status& s :
         {sys::SaveSlotDescription(n, slot), sys::LoadProgramLaserSettings(base + "lsr", slot.Laser),
          sys::SaveJobStatistics(n, slot.Statistics), sys::SaveBatchCounters(n, slot.Counters)}) {
        if (!s) {
            RefuseFailedPass(r, RoadStep::SlotFiles, name, s.error());
            return refuse(r);
        }
    }
    r.Reached = RoadStep::Done;
    return r;
}

} // namespace cordalis::processing
