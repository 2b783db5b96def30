#include "processing/road.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <vector>

#include "platform/file_system.h"
#include "platform/run_file.h"
#include "platform/text.h"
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

// Kerf, blending and the table builder as one chain: each block of base "drw" goes to kerf,
// and each copy of kerf, once final, is blended, given its table rows and written to base
// "krw"; the table files take the rows as they come.
class CopyChain {
public:
    CopyChain(const std::string& base, int16_t slot, float kerfWidth)
        : width_(kerfWidth), tbl_(base + "tbl"), tbx_(base + "tbx"),
          table_(slot, texts_, TableFileRun::RunBytes / TableRecordLength),
          kerf_(kerfWidth, KerfSettingsOfMachine(), [this](BlockRecord& copy) { Pass(copy); })
    {
        auto krw = BlockRunFile::Create(base + "krw");
        if (krw) {
            krw_ = std::move(*krw);
            // Room for the header, which is known at the end.
            krwWritten_ = krw_->Put(1, BlockRecord{});
        } else {
            krwWritten_ = krw.error();
        }
    }

    float Width() const { return width_; }
    bool Going() const { return kerfError_.empty(); }
    // Block record n of base "drw" (from 2 on, in order): its copy made and its RecordNo set.
    void Step(int32_t n, BlockRecord& source)
    {
        if (Going())
            kerfError_ = kerf_.Step(n, source);
    }

    // The copies still held back go on; the result of kerf.
    KerfResult FinishKerf()
    {
        kerf_.Finish();
        return kerf_.Result(kerfError_);
    }
    // Nothing of the chain stays: base "krw" and the table files are deleted.
    void Discard()
    {
        if (krw_) {
            (void)krw_->Close();
            platform::DeleteIfExists(krw_->path());
        }
        tbl_.Discard();
        tbx_.Discard();
    }
    // The table files alone are deleted: the table is made only of a program kerf passed.
    void DiscardTable()
    {
        tbl_.Discard();
        tbx_.Discard();
    }
    // Base "krw" closed as it stands.
    void CloseKerfFile()
    {
        if (krw_)
            (void)krw_->Close();
    }

    int32_t Copies() const { return copies_; }

    // The end row, the table files and base "krw" with its header (that of base "drw" with
    // the count of copies) closed: the table's result, and whether base "krw" is whole.
    TableResult FinishTable(BlockRecord header, platform::Status& krwWritten)
    {
        if (tableError_.empty())
            tableError_ = table_.End();
        TableResult t;
        t.Error = tableError_;
        t.Critical = table_.Critical();
        t.Rows = table_.Rows();
        for (const auto& [file, text] : {std::pair{&tbl_, &texts_.Records}, std::pair{&tbx_, &texts_.Lines}}) {
            if (auto closed = file->Close(*text); !closed && t.Error.empty()) {
                t.Error = closed.error().Text();
                t.Critical = false;
            }
        }
        header.Ints[1] = static_cast<int16_t>(copies_);
        if (krwWritten_)
            krwWritten_ = krw_->Put(1, header);
        if (krw_) {
            if (auto closed = krw_->Close(); krwWritten_ && !closed)
                krwWritten_ = closed;
        }
        krwWritten = krwWritten_;
        return t;
    }

private:
    void Pass(BlockRecord& copy)
    {
        ++copies_;
        BlendBlock(join_, copy, blendSettings_);
        if (tableError_.empty()) {
            tableError_ = table_.Block(copies_, copy);
            tbl_.Write(texts_.Records, false);
            tbx_.Write(texts_.Lines, false);
        }
        if (krwWritten_)
            krwWritten_ = krw_->Put(copies_, copy);
    }

    float width_;
    std::optional<BlockRunFile> krw_;
    platform::Status krwWritten_;
    TableFileRun tbl_;
    TableFileRun tbx_;
    TableTexts texts_;
    TableStream table_;
    std::string tableError_;
    const BlendSettings blendSettings_ = BlendSettingsOfMachine();
    JoinState join_;
    int32_t copies_ = 1;
    std::string kerfError_;
    KerfStream kerf_;
};

// Where the interpreter puts its blocks on the road: base "drw", written in runs, and, from
// the first block on, the chain of kerf, blending and table with the kerf width in force
// then. The width that counts is the one the program has at its end: most programs give it
// before their first block, and the chain's work stands; otherwise the road starts the chain
// again from base "drw".
class RoadSink : public BlockSink {
public:
    RoadSink(const std::string& base, int16_t slot) : base_(base), slot_(slot), drw_(base + "drw") {}

    platform::Status Put(int32_t n, const BlockRecord& block) override
    {
        if (n == 1)
            return drw_.Put(n, block);
        // Only a new block goes down the chain; a block put again would have to go twice.
        if (!drw_.File() || n != drw_.File()->Records() + 1)
            spoiled_ = true;
        BlockRecord copy = block;
        if (!spoiled_) {
            if (!chain_)
                chain_.emplace(base_, slot_, Interpreter().KerfWidth);
            chain_->Step(n, copy);
        }
        return drw_.Put(n, copy);
    }
    platform::Status Finish() override { return drw_.Finish(); }

    std::optional<BlockRunFile>& File() { return drw_.File(); }
    const BlockRecord& Header() const { return drw_.Header(); }
    // The chain, when its work stands for the kerf width `width`.
    CopyChain* ChainFor(float width)
    {
        if (!chain_ || spoiled_ || std::bit_cast<uint32_t>(chain_->Width()) != std::bit_cast<uint32_t>(width))
            return nullptr;
        return &*chain_;
    }
    // Whether kerf has numbered blocks of base "drw" (the chain's work, or some of it).
    bool Started() const { return chain_.has_value(); }
    void Discard()
    {
        if (chain_)
            chain_->Discard();
    }

private:
    std::string base_;
    int16_t slot_;
    BlockRunSink drw_;
    std::optional<CopyChain> chain_;
    bool spoiled_ = false;
};

} // namespace

// The blocks of the load are handed from pass to pass and never held all at once. The
// interpreter writes base "drw" in runs of records as it makes them, and hands each block as
// it comes through kerf (which gives the block the number of its copy), blending and the
// table builder into base "krw" and the table files, also written in runs. Should the kerf
// width at the end of the program not be the one the chain began with, kerf reads base "drw"
// back a run at a time and the chain runs again. Where the road stops early, the block files
// hold what the passes up to that point made of them, as when each pass wrote its files whole.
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
    RoadSink interpreted(base, slot);
    const ReverseResult reversed = ReverseProgram(directory, program, base, slot, interpreted);
    r.CriticalErrors = reversed.CriticalErrors;
    r.MaterialReport = reversed.MaterialReport;
    r.SheetReport = reversed.SheetReport;
    r.ClampReport = reversed.ClampReport;
    r.LoadPointY = reversed.LoadPointY;
    r.Statistics = reversed.Statistics;
    std::optional<BlockRunFile>& drw = interpreted.File();
    // Base "drw" numbered as the interpreter numbered its blocks (each its own record number),
    // where kerf has renumbered them for a chain whose work does not stand.
    auto numberAsInterpreted = [&]() -> platform::Status {
        if (!drw || !interpreted.Started())
            return {};
        return drw->RenumberRecords(2, drw->Records(), [](int32_t n, BlockRecord& b) {
            b.RecordNo = static_cast<int16_t>(n);
            return true;
        });
    };
    // A working file that could not be written is the file's fault, not the program's, and
    // what the operator must free or mend.
    if (const std::string& failure = Interpreter().FileFailure; !failure.empty()) {
        interpreted.Discard();
        Refuse(r, RoadStep::Interpretation, program, FileFailure, failure);
        return r;
    }
    if (r.CriticalErrors > 0) {
        // The blocks interpreted up to the end of the pass stay for the record, as ever.
        interpreted.Discard();
        if (drw) {
            (void)numberAsInterpreted();
            (void)drw->Close();
            sys::RecordLastFile(base + "drw");
        }
        Refuse(r, RoadStep::Interpretation, program, ErrorsInCode);
        return r;
    }
    if (!drw) {
        interpreted.Discard();
        RefuseFailedPass(r, RoadStep::Interpretation, program, "The interpreter gave no sheet header", false);
        return r;
    }
    const BlockRecord header = interpreted.Header();
    r.Drawing = DrawingHeaderOf(header);

    r.Reached = RoadStep::Kerf;
    sys::RecordLastFile(base + "drw");
    const int32_t count = header.Ints[1];
    CopyChain* chain = interpreted.ChainFor(r.Drawing.KerfWidth);
    std::optional<CopyChain> again;
    platform::Status drwWritten;
    if (chain == nullptr) {
        // Kerf again with the program's own width, from base "drw" read back; a block past
        // the end of kerf keeps the interpreter's number.
        interpreted.Discard();
        chain = &again.emplace(base, slot, r.Drawing.KerfWidth);
        drwWritten = drw->RenumberRecords(2, count, [&](int32_t n, BlockRecord& source) {
            if (chain->Going())
                chain->Step(n, source);
            else
                source.RecordNo = static_cast<int16_t>(n);
            return true;
        });
    }
    r.Kerf = chain->FinishKerf();
    if (auto closed = drw->Close(); drwWritten && !closed)
        drwWritten = closed;
    if (!drwWritten || !r.Kerf.Completed()) {
        // A pass that cannot complete leaves base "krw" missing.
        chain->Discard();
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
        chain->DiscardTable();
        chain->CloseKerfFile();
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
    r.Blend.BlocksVisited = chain->Copies() - 1;
    r.KerfRecordCount = static_cast<int16_t>(chain->Copies());

    r.Reached = RoadStep::Table;
    platform::Status krwWritten;
    r.Table = chain->FinishTable(header, krwWritten);
    sys::RecordLastFile(base + "krw");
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
    const auto text = platform::ReadFileBytes(path);
    if (!text)
        return text.error();
    if (const std::string problem = NotEightBitText(*text); !problem.empty())
        return platform::MakeFileError(platform::FileErrorCode::ReadFailed, path, problem);
    // Every line trimmed of its blanks, empty lines left out, each ended by CR LF: composed in
    // one text in a single scan, then put in place whole.
    std::string kept;
    kept.reserve(text->size() + text->size() / 16 + 2);
    platform::ForEachFilledLine(*text, [&kept](std::string_view line) {
        kept += line;
        kept += "\r\n";
    });
    if (auto s = platform::WriteFileBytes(base + "prg", kept); !s)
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
