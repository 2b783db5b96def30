/*
 * Saves, loads and cross-checks the working files of a program slot. The small text files are
 * written through one helper that adds the closing line, and are loaded into a copy that replaces
 * the caller's record only when every field was read. The binary files are read as fixed-length
 * records, with fields picked out by byte offset. The agreement check needs a slot whose
 * description has already been loaded, because it compares the counts in it with file lengths, and
 * it needs the machine limits to be in MachineState by then.
 */
#include "system/slot_files.h"

#include <bit>
#include <optional>

#include "platform/file_system.h"
#include "platform/record_file.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "system/machine_settings.h"
#include "system/numbers.h"
#include "system/paths.h"
#include "system/settings_lines.h"
#include "system/utility.h"

namespace cordalis::sys {

using platform::FileErrorCode;
using platform::MakeFileError;
using platform::PrintLine;
using platform::Result;
using platform::Status;
using platform::TextReader;

namespace {

const std::string EndLine = "******";

// Fields of the block record that the slots read, by their byte offsets in the record.
constexpr size_t OffsetText = 20;       // material, 72 characters
// The text ends at 20 + 72 = 92, where the main line number begins.
constexpr size_t TextWidth = 72;
constexpr size_t OffsetMainLine = 92;
constexpr size_t OffsetSubNumber = 94;
constexpr size_t OffsetSubLine = 96;
constexpr size_t OffsetTableRow = 100;  // rows of the table up to and including the block
constexpr size_t OffsetValues = 176;    // Values(1..18), singles
// The 18 singles end at 176 + 18 * 4 = 248, so the integers follow without a gap.
constexpr size_t OffsetInts = 248;      // Ints(1..12), 16-bit

// Reads two bytes, low byte first, whatever the byte order of the machine: 2C 01 gives 300 and FF
// FF gives -1. The record must reach at least to `offset` + 1, as the index is not checked.
int16_t Int16At(const std::string& record, size_t offset)
{
    // The cast to an unsigned byte comes first: where char is signed, a byte such as FF would
    // otherwise widen to a negative number and set all the higher bits.
    auto lo = static_cast<uint8_t>(record[offset]);
    auto hi = static_cast<uint8_t>(record[offset + 1]);
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

// Builds the 32 bits low byte first and reinterprets them as a float without converting the
// number: 00 00 80 3F becomes 3F800000, which is 1.0.
float SingleAt(const std::string& record, size_t offset)
{
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(static_cast<uint8_t>(record[offset + i])) << (8 * i);
    return std::bit_cast<float>(bits);
}

// Values(k) and Ints(k) of a record, k from 1.
float ValueOf(const std::string& record, size_t k) { return SingleAt(record, OffsetValues + 4 * (k - 1)); }
// The k - 1 turns the 1-based index into an offset: Ints(2) stands at 248 + 2 = 250. An index of 0
// would read the bytes before the array.
int16_t IntOf(const std::string& record, size_t k) { return Int16At(record, OffsetInts + 2 * (k - 1)); }

// Record `number` of a block file, read whole.
Result<std::string> ReadBlockRecord(const std::string& path, int32_t number)
{
    // Noted before the open, so the path is on record even when the open fails.
    RecordLastFile(path);
    auto file = platform::RecordFile::Open(path, BlockRecordLength, platform::RecordMode::Read);
    if (!file) return file.error();
    // A failed read is not tested here: the result carries its error to the caller, after the file
    // is closed.
    auto record = file->Read(number);
    (void)file->Close();
    return record;
}

// Replaces a text file with the lines and the closing "******".
Status SaveTextFile(const std::string& path, std::vector<std::string> lines)
{
    // `lines` is taken by value, so adding the closing line does not touch the caller's list.
    lines.push_back(EndLine);
    return platform::ReplaceTextLines(path, lines);
}

// Opens an existing slot file for reading, with the breadcrumb first.
Result<TextReader> OpenForReading(const std::string& path)
{
    RecordLastFile(path);
    return TextReader::Open(path);
}


// Reads an optional slot file: nothing happens when it is missing; otherwise `readFields`
// fills a copy of the record from the file, and the record takes the copy only when every
// field was read. The first failure comes back.
template <class Record, class ReadFields>
Status LoadIfExists(const std::string& path, Record& record, ReadFields readFields)
{
    if (!platform::FileExists(path)) return {};
    auto reader = OpenForReading(path);
    if (!reader) return reader.error();
    // The copy starts from the present record, so a member that `readFields` does not set keeps
    // its value.
    Record read = record;
    Status status;
    // When `readFields` gives false it must also have put the error in `status`; otherwise the
    // caller would see success with an unchanged record.
    if (readFields(*reader, read, status)) record = read;
    return status;
}

} // namespace

// No separator is added, so RootPath must already end with one. Slot 3 gives RootPath followed by
// "Actvprg3.".
std::string SlotBase(int16_t n) { return Paths().RootPath + "Actvprg" + IntToText(n) + "."; }

std::string SlotFilePath(int16_t n, std::string_view extension) { return SlotBase(n) + std::string(extension); }

// ---- Batch counters ----------------------------------------------------------------------

Status SaveBatchCounters(int16_t n, const BatchCounters& c)
{
    std::vector<std::string> lines;
    // The order of this list is the file format: LoadBatchCounters reads the values back by
    // position alone.
    for (int32_t v : {c.PartsPerSheet, c.PartsRequired, c.SheetsRequired, c.CompletedSheets, c.SheetsToGo})
        lines.push_back(PrintLine().Integer(v).str());
    return SaveTextFile(SlotFilePath(n, "btc"), std::move(lines));
}

namespace {

// A batch counter of the file: a whole number that fits 32 bits, and not negative when the
// controller is given it (only the sheets to go, kept on this side, may fall below 0).
Result<int32_t> CounterField(TextReader& r, bool mayBeNegative)
{
    // Kept before the read, so a value refused below is reported on the line where its field was
    // looked for.
    const int32_t line = r.LineNumber();
    auto field = NumberField(r);
    if (!field) return field.error();
    const double value = *field;
    const std::optional<int32_t> counter = ToInt32(value);
    // ToInt32 rounds, so comparing the result with the value is what refuses fractions: 2.5
    // becomes 2, which differs from 2.5. A value too large for 32 bits, such as 3000000000, gives
    // no counter and is refused by the first test.
    if (!counter || value != static_cast<double>(*counter) || (value < 0 && !mayBeNegative))
        return ValueOutOfRange(r.path(), line, FormatNumber(value, -1));
    return *counter;
}

} // namespace

Status LoadBatchCounters(int16_t n, BatchCounters& counters)
{
    // Cleared before the load, because LoadIfExists leaves the record alone when the file is
    // missing or a field fails; the old counters would otherwise stay.
    ClearBatchCounters(counters);
    return LoadIfExists(SlotFilePath(n, "btc"), counters, [](TextReader& r, BatchCounters& c, Status& status) {
        // && runs from left to right and stops at the first failure, so the fields are taken in
        // file order and `status` keeps the first error.
        return TakeField(CounterField(r, false), c.PartsPerSheet, status) &&
               TakeField(CounterField(r, false), c.PartsRequired, status) &&
               TakeField(CounterField(r, false), c.SheetsRequired, status) &&
               TakeField(CounterField(r, false), c.CompletedSheets, status) &&
               TakeField(CounterField(r, true), c.SheetsToGo, status);
    });
}

// ---- Job statistics ----------------------------------------------------------------------

Status SaveJobStatistics(int16_t n, const JobStatistics& s)
{
    return SaveTextFile(SlotFilePath(n, "sts"), {PrintLine().Integer(s.Unused).str(),
                                                  PrintLine().Single(s.RapidLength).str(),
                                                  PrintLine().Single(s.ProfileLength).str()});
}

Status LoadJobStatistics(int16_t n, JobStatistics& statistics)
{
    // As with the batch counters, clearing first makes zeros the result of a missing or unreadable
    // file.
    ClearThreeValues(statistics);
    return LoadIfExists(SlotFilePath(n, "sts"), statistics, [](TextReader& r, JobStatistics& s, Status& status) {
        // Unlike a batch counter, a fraction is rounded here, not refused: 2.5 is stored as 2.
        return TakeField(Int32Field(r), s.Unused, status) && TakeField(SingleField(r), s.RapidLength, status) &&
               TakeField(SingleField(r), s.ProfileLength, status);
    });
}

// ---- Program laser file ------------------------------------------------------------------

Status LoadProgramLaserSettings(const std::string& path, LaserSettings& settings)
{
    return LoadIfExists(path, settings, [](TextReader& r, LaserSettings& l, Status& status) {
        // The title is read only to get past it to the first value; its text is not kept.
        if (auto title = r.ReadLine(); !title) {
            status = title.error();
            return false;
        }
        // The mix of 16-bit and single reads follows the order of the file. Swapping two reads
        // would put values in the wrong fields, often without an error.
        bool ok = TakeField(Int16Field(r), l.Value1, status) && TakeField(Int16Field(r), l.Value2, status) &&
                  TakeField(Int16Field(r), l.Value3, status) && TakeField(Int16Field(r), l.Value4, status) &&
                  TakeField(SingleField(r), l.Value5, status) && TakeField(SingleField(r), l.Value6, status) &&
                  TakeField(Int16Field(r), l.Value7, status) && TakeField(SingleField(r), l.Value8, status) &&
                  TakeField(SingleField(r), l.Value9, status) && TakeField(Int16Field(r), l.LaserIndex, status);
        if (!ok) return false;
        // The index must name an entry of the laser list (0 to its upper bound).
        const auto upper = static_cast<int32_t>(MachineState().LaserNames.size()) - 1;
        // The two tests must run in this order. With four names `upper` is 3 and an index of 7
        // becomes 1, which stands. With one name `upper` is 0, so 7 becomes 1 here and the next
        // test turns it into 0. The laser names must therefore be loaded before this runs.
        if (l.LaserIndex < 1 || l.LaserIndex > upper) l.LaserIndex = 1;
        if (l.LaserIndex > upper) l.LaserIndex = 0;
        return true;
    });
}

// ---- Slot description --------------------------------------------------------------------

Status SaveSlotDescription(int16_t n, const ProgramSlot& slot)
{
    return SaveTextFile(SlotFilePath(n, "cfg"), {slot.Name, slot.Directory, slot.SourcePath,
                                                  PrintLine().Integer(slot.LineCount).str(),
                                                  PrintLine().Integer(slot.TableRowCount).str(),
                                                  PrintLine().Single(slot.LoadPointY).str()});
}

// A missing file is an error here, unlike in the loaders built on LoadIfExists. The slot is
// assigned only after all six values were read, so a failure leaves it as it was.
Status LoadSlotDescription(int16_t n, ProgramSlot& slot)
{
    auto reader = OpenForReading(SlotFilePath(n, "cfg"));
    if (!reader) return reader.error();
    TextReader& r = *reader;
    std::array<std::string, 3> text;
    for (int32_t i = 0; i < 3; ++i) {
        // The 7 counts the closing "******" as well and appears only in the error text.
        auto line = ReadNumberedLine(r, i + 1, 7);
        if (!line) return line.error();
        text[static_cast<size_t>(i)] = platform::Trim(*line);
    }
    // Copies the whole slot, so members that the description does not hold survive the assignment
    // at the end.
    ProgramSlot read = slot;
    Status status;
    bool ok = TakeField(Int16Field(r), read.LineCount, status) && TakeField(Int16Field(r), read.TableRowCount, status) &&
              TakeField(SingleField(r), read.LoadPointY, status);
    if (!ok) return status;
    read.Name = text[0];
    read.Directory = platform::SlashPath(text[1]);
    read.SourcePath = platform::SlashPath(text[2]);
    slot = read;
    return {};
}

// ---- Agreement of the files --------------------------------------------------------------

namespace {

platform::FileError Disagreement(const std::string& path, const std::string& what)
{
    return MakeFileError(FileErrorCode::BadRecord, path, what);
}

// The file holds exactly `count` records of `length` bytes.
Status HoldsRecords(const std::string& path, int64_t count, int32_t length, const char* counted)
{
    auto bytes = platform::FileLength(path);
    if (!bytes) return bytes.error();
    // The product is worked out in 64 bits, because `count` is an int64_t.
    if (count < 0 || *bytes != count * length) {
        return Disagreement(path, std::string(counted) + " " + std::to_string(count) + " records but the file holds " +
                                      std::to_string(*bytes) + " bytes");
    }
    return {};
}

// A block file holds its header and the records the header counts.
Status BlockFileAgrees(const std::string& path)
{
    auto header = ReadBlockFileHeader(path);
    if (!header) return header.error();
    // The count includes the header record itself, so 1 is the least it can be. A count of 5 then
    // needs 5 * 516 = 2580 bytes.
    if (header->RecordCount < 1) return Disagreement(path, "header counts " + std::to_string(header->RecordCount) + " records");
    return HoldsRecords(path, header->RecordCount, BlockRecordLength, "header counts");
}

} // namespace

Status SlotFilesPresent(int16_t n)
{
    // The order of the extension list decides which file is named when several are missing: the
    // description comes first.
    for (std::string_view ext : RestoreFileExtensions) {
        if (const std::string path = SlotFilePath(n, ext); !platform::FileExists(path))
            return MakeFileError(FileErrorCode::NotFound, path);
    }
    return {};
}

Status CheckSlotFilesAgree(int16_t n, const ProgramSlot& slot)
{
    const std::string cfg = SlotFilePath(n, "cfg");
    // Presence is tested first, so that a missing file is reported as not found before its length
    // or header is asked for.
    if (Status s = SlotFilesPresent(n); !s) return s;
    if (slot.TableRowCount < 1) return ValueOutOfRange(cfg, 5, std::to_string(slot.TableRowCount));
    // The controller is sent the load point: one beyond the travel would drive the axis off it.
    const MachineSettings& machine = MachineState().Settings;
    // Written as a negated "within" test so that a NaN is refused too: each comparison with it is
    // false, whereas testing for "below or above" would let it through.
    if (!(slot.LoadPointY >= machine.LimitYMin && slot.LoadPointY <= machine.LimitYMax))
        return ValueOutOfRange(cfg, 6, FormatNumber(slot.LoadPointY, -1));
    if (Status s = HoldsRecords(SlotFilePath(n, "rnd"), slot.LineCount, LineRecordLength, "description counts"); !s)
        return s;
    if (Status s = HoldsRecords(SlotFilePath(n, "tbl"), slot.TableRowCount, TableRecordLength, "description counts"); !s)
        return s;
    if (Status s = BlockFileAgrees(SlotFilePath(n, "drw")); !s) return s;
    return BlockFileAgrees(SlotFilePath(n, "krw"));
}

// ---- Line records ------------------------------------------------------------------------

Result<int16_t> WriteLineRecords(int16_t n)
{
    const std::string rndPath = SlotFilePath(n, "rnd");
    const std::string bdyPath = SlotFilePath(n, "bdy");
    RecordLastFile(bdyPath);
    auto bdy = TextReader::Open(bdyPath);
    if (!bdy) return bdy.error();
    int32_t count = 0;
    bool tooMany = false;
    std::string records;
    platform::ForEachFilledLine(bdy->Text(), [&](std::string_view line) {
        if (count == INT16_MAX) {
            tooMany = true;
            return;
        }
        ++count;
        constexpr size_t width = LineRecordLength;
        records.append(line.substr(0, width));
        // A line of 5 characters gets 75 blanks and one of 100, already cut to 80, gets none.
        // Without std::min the unsigned subtraction would wrap round to a huge number for a long
        // line.
        records.append(width - std::min(line.size(), width), ' ');
    });
    if (tooMany) {
        return MakeFileError(FileErrorCode::BadRecord, bdyPath,
                             "Program has more than 32767 lines (line records are numbered in 16 bits)");
    }
    // The records follow one another from the first: they are written as one run, whole.
    RecordLastFile(rndPath);
    if (const Status written = platform::WriteFileBytes(rndPath, records); !written) return written.error();
    // The cast cannot lose anything, as the count stops at 32767.
    return static_cast<int16_t>(count);
}

// ---- Table rows --------------------------------------------------------------------------

Result<std::vector<std::string>> ReadTableRows(int16_t n, int32_t first, int32_t last)
{
    const std::string path = SlotFilePath(n, "tbl");
    RecordLastFile(path);
    auto file = platform::RecordFile::Open(path, TableRecordLength, platform::RecordMode::Read);
    if (!file) return file.error();
    std::vector<std::string> rows;
    for (int32_t row = first; row <= last; ++row) {
        auto record = file->Read(row);
        if (!record) return record.error();
        rows.push_back(platform::Trim(*record));
    }
    (void)file->Close();
    return rows;
}

// ---- Block files -------------------------------------------------------------------------

Result<BlockFileHeader> ReadBlockFileHeader(const std::string& path)
{
    auto record = ReadBlockRecord(path, 1);
    if (!record) return record.error();
    return BlockFileHeaderOf(*record);
}

// Opens the file once for all its records, where ReadBlockRecord would open it anew for each.
Result<std::vector<int16_t>> ReadBlockTableRows(const std::string& path)
{
    RecordLastFile(path);
    auto file = platform::RecordFile::Open(path, BlockRecordLength, platform::RecordMode::Read);
    if (!file) return file.error();
    auto header = file->Read(1);
    if (!header) return header.error();
    const int32_t records = BlockFileHeaderOf(*header).RecordCount;
    std::vector<int16_t> rows;
    // A header count of 0 would give -1, which turns into a huge size when cast; the lower bound
    // of 0 prevents that.
    rows.reserve(static_cast<size_t>(std::max(records - 1, 0)));
    // Record 1 is the header, so the blocks start at 2. A count of 4 reads records 2 to 4 and
    // gives three rows.
    for (int32_t r = 2; r <= records; ++r) {
        auto record = file->Read(r);
        if (!record) return record.error();
        rows.push_back(Int16At(*record, OffsetTableRow));
    }
    (void)file->Close();
    return rows;
}

// Decodes the fields by position, without judging their values. The record must reach at least
// byte 252, the end of Ints(2).
BlockFileHeader BlockFileHeaderOf(const std::string& r)
{
    BlockFileHeader h;
    h.Material = platform::Trim(r.substr(OffsetText, TextWidth));
    h.SheetX = ValueOf(r, 1);
    h.SheetY = ValueOf(r, 2);
    // The clamps are Values(7) to Values(10).
    for (size_t i = 0; i < 4; ++i) h.Clamps[i] = ValueOf(r, 7 + i);
    h.KerfWidth = ValueOf(r, 15);
    h.RecordCount = IntOf(r, 1);
    h.Inch = IntOf(r, 2) != 0;
    return h;
}

// Overwrites only these members; the name, paths and line counts of the slot stay. PathRecordCount
// takes the header's count unchanged, so it is one more than the number of blocks.
void ApplyDrawingHeader(const BlockFileHeader& header, ProgramSlot& slot)
{
    slot.Material = header.Material;
    slot.SheetX = header.SheetX;
    slot.SheetY = header.SheetY;
    slot.Clamps = header.Clamps;
    slot.KerfWidth = header.KerfWidth;
    slot.PathRecordCount = header.RecordCount;
    slot.InchProgram = header.Inch;
}

Status ReadBlockSourceLine(int16_t n, int16_t block, BlockSourceLine& line)
{
    line = BlockSourceLine{};
    // Set before the read, so it still tells which record was wanted when the read fails, while
    // the other three stay 0. It is 32 bits wide because block 32767 stands in record 32768.
    line.RecordNumber = int32_t{block} + 1;
    auto record = ReadBlockRecord(SlotFilePath(n, "drw"), line.RecordNumber);
    if (!record) return record.error();
    line.MainLine = Int16At(*record, OffsetMainLine);
    line.SubNumber = Int16At(*record, OffsetSubNumber);
    line.SubLine = Int16At(*record, OffsetSubLine);
    return {};
}

} // namespace cordalis::sys
