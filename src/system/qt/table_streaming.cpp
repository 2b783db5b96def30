#include "system/qt/table_streaming.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/record_file.h"
#include "platform/text.h"
#include "system/link_settings.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "system/qt/controller_link.h"
#include "system/qt/library.h"
#include "system/qt/slot_word.h"
#include "system/screen_services.h"
#include "system/slot_files.h"
#include "system/utility.h"

namespace cordalis::sys {

namespace {

TableStreamingState g_streaming;

// The table streaming's part in emptying a slot.
class StreamingSlotService : public SlotTableService {
public:
    void SlotEmptied(int16_t n) override { sys::SlotEmptied(n); }
};
StreamingSlotService g_slotService;

// Screens that work on the active slot: while one is open the slot stays as it is.
constexpr std::array<const char*, 9> kSlotScreens = {
    "ProgramForm", "EditProgForm", "BlockStartForm", "RestartForm", "ProgListForm",
    "SearchForm",  "ViewProgForm", "SetupForm",      "BatchForm"};

// Commands that must reach the controller without a screen or a poll tick in between.
void SendLocked(const std::vector<std::string>& commands)
{
    if (!Link().LinkEnabled) return;
    FormLocks().LockForms(true, "LockAllForms");
    PausePolling();
    for (const std::string& command : commands) Download(command);
    FormLocks().LockForms(false, "LockAllForms");
    ResumePolling();
}

// The slot button of the active slot pressed from code; its handler sees the guard.
void PressActiveSlotButton(int16_t activeSlot)
{
    TableStreamingState& streaming = TableStreaming();
    streaming.SlotButtonGuard = true;
    MainWindowView().PressProgramButton(activeSlot);
    streaming.SlotButtonGuard = false;
}

// A slot's table from its start: the rows the controller holds are the slot's first ones.
void SendFirstRows(int16_t slot, bool busy)
{
    StartTableAgain(slot);
    (void)SendFirstRowsDue(slot, busy);
}

int16_t SlotIndex(int16_t n) { return n == 2 ? 2 : 1; }

// The indices of a slot's ring of table memory (500-707, 750-957): a row starts at the limit
// (700, 950) at most and may run up to seven values past it.
SlotTableMap::Span SlotRing(int16_t n) { return {static_cast<int16_t>(n == 2 ? 750 : 500), 208}; }

// "TABLE(" index "," values ")": where the row writes; Count 0 for any other text.
SlotTableMap::Span RowSpan(const std::string& row)
{
    SlotTableMap::Span span;
    const std::string head = "TABLE(";
    if (row.compare(0, head.size(), head) != 0 || row.back() != ')') return span;
    const size_t comma = row.find(',', head.size());
    if (comma == std::string::npos || comma == head.size()) return span;
    int32_t index = 0;
    for (size_t i = head.size(); i < comma; ++i) {
        if (row[i] < '0' || row[i] > '9' || index > 99999) return span;
        index = index * 10 + (row[i] - '0');
    }
    if (index > INT16_MAX) return span;
    span.Index = static_cast<int16_t>(index);
    span.Count = static_cast<int16_t>(std::count(row.begin(), row.end(), ','));
    return span;
}

bool SpansMeet(const SlotTableMap::Span& a, const SlotTableMap::Span& b)
{
    return a.Index < b.Index + b.Count && b.Index < a.Index + a.Count;
}

// The first row of `block` (from 1) in a map of `known` rows; a block past the map's last is
// the end row, the last.
int32_t BlockFirstRow(const SlotTableMap& map, int16_t block, int32_t known)
{
    const auto blocks = static_cast<int32_t>(map.BlockLastRow.size());
    if (block > blocks) return known;
    return block > 1 ? map.BlockLastRow[static_cast<size_t>(block - 2)] + 1 : 1;
}

// Slot n's table file, opened for reading, named as the breadcrumb first.
platform::Result<platform::RecordFile> OpenTableFile(int16_t n)
{
    const std::string path = SlotFilePath(n, "tbl");
    RecordLastFile(path);
    return platform::RecordFile::Open(path, TableRecordLength, platform::RecordMode::Read);
}

// Row `row` of slot n's table file, trimmed. Only a TABLE line is a row: anything else (an
// empty command would be taken and the row lost) comes back as an error.
platform::Result<std::string> ReadTableRow(platform::RecordFile& file, int16_t n, int32_t row)
{
    auto record = file.Read(row);
    if (!record) return record.error();
    std::string text = platform::Trim(*record);
    if (RowSpan(text).Count == 0)
        return platform::MakeFileError(platform::FileErrorCode::BadRecord, SlotFilePath(n, "tbl"),
                                       "not a TABLE line: \"" + text + "\"");
    return text;
}

// A row that cannot be sent is reported once, until it can be read again.
void ReportUnreadableRow(int16_t n, int32_t row, const std::string& why)
{
    TableStreamingState& streaming = TableStreaming();
    if (streaming.ReportedSlot == n && streaming.ReportedRow == row) return;
    streaming.ReportedSlot = n;
    streaming.ReportedRow = row;
    ReportCommsError("Table Row Unreadable : row " + std::to_string(row) + " of " + SlotFilePath(n, "tbl") + " : " +
                     why);
}

// The end rows of emptied slots that the controller has not yet taken.
void SendDueEndRows()
{
    TableStreamingState& streaming = TableStreaming();
    if (!Link().LinkEnabled || ExchangeInProgress()) return;
    for (int16_t n = 1; n <= 2; ++n) {
        bool& due = streaming.EndRowDue[static_cast<size_t>(n)];
        if (due && Download(n == 2 ? "TABLE(750,-999)" : "TABLE(500,-999)")) due = false;
    }
}

bool SwitchRefused()
{
    if (FormLocks().FormsLocked() || MainWindowView().GraphicsActive() || MainWindowView().GraphicsMode() >= 1) return true;
    return std::any_of(kSlotScreens.begin(), kSlotScreens.end(),
                       [](const char* name) { return FormLocks().IsFormVisible(name); });
}

void SwitchTo(int16_t slot)
{
    ProgramSlotsState& slots = ProgramSlots();
    LinkHooks& hooks = LinkHook();
    hooks.RefreshBatchCounters();
    (void)SaveBatchCounters(slots.ActiveSlot, Slot(slots.ActiveSlot).Counters);

    slots.ActiveSlot = slot == 2 ? 2 : 1;
    const ProgramSlot& active = Slot(slots.ActiveSlot);
    if (!active.Directory.empty()) {
        Paths().DataSubDir = active.Directory;
        Paths().DataDir = DirectoryPrefix(active.Directory);
    }
    (void)RewriteControlCfg();
    MainWindowView().ShowPlotBox(slots.ActiveSlot);
    SendFirstRows(slots.ActiveSlot, true);
    hooks.RefreshRunningView();
    // Once the new slot's first rows are in; it takes the place of a slot word an ended
    // restart left due.
    (void)SendSlotWord(slots.ActiveSlot);
    Download("VR(87)=" + FormatNumber(active.LoadPointY, 2));
    if (MachineState().Settings.MachineTypeDigit > 0) SendStationOffsets(slots.ActiveSlot);
    SendBatchCounters(active.Counters);
}

} // namespace

TableStreamingState& TableStreaming() { return g_streaming; }

void ResetTableStreaming() { g_streaming = TableStreamingState{}; }

void InstallTableStreaming() { InstallHook<SlotTableService>(&g_slotService); }

platform::Status LoadTableMap(int16_t n)
{
    SlotTableMap& map = TableStreaming().Maps[static_cast<size_t>(SlotIndex(n))];
    map = SlotTableMap{};
    map.Loaded = true;

    auto lastRows = ReadBlockTableRows(SlotFilePath(n, "krw"));
    if (!lastRows) return lastRows.error();

    auto table = OpenTableFile(n);
    if (!table) return table.error();
    const int32_t rows = std::min<int32_t>(table->Count(), Slot(n).TableRowCount);
    std::vector<SlotTableMap::Span> spans;
    spans.reserve(static_cast<size_t>(std::max(rows, 0)));
    for (int32_t r = 1; r <= rows; ++r) {
        auto row = table->Read(r);
        if (!row) return row.error();
        spans.push_back(RowSpan(platform::Trim(*row)));
    }
    map.BlockLastRow = std::move(*lastRows);
    map.Rows = std::move(spans);
    map.Good = true;
    return {};
}

int16_t TableRowsDue(const SlotTableMap& map, int16_t block, int16_t last, int16_t lookAhead, int16_t rowCount)
{
    // The executing block's rows: its first is still to be run (or running), so it and every
    // row after it must stay where they are in the ring. Counted wide: a block or look-ahead
    // near the top of the 16-bit range must not wrap round.
    const auto blocks = static_cast<int32_t>(map.BlockLastRow.size());
    int32_t firstPending = 1;
    int32_t executingLast = 0;
    if (block > 0 && blocks == 0) {
        // No map: a block has at least one row, so the block number is the least it can be.
        firstPending = block;
        executingLast = block;
    } else if (block > blocks) {
        firstPending = executingLast = rowCount;
    } else if (block > 0) {
        executingLast = map.BlockLastRow[static_cast<size_t>(block - 1)];
        firstPending = block > 1 ? map.BlockLastRow[static_cast<size_t>(block - 2)] + 1 : 1;
    }
    const int32_t wanted = std::min<int32_t>(executingLast + int32_t{lookAhead}, rowCount);
    int32_t upTo = last;
    const auto known = static_cast<int32_t>(map.Rows.size());
    while (upTo < wanted) {
        const int32_t next = upTo + 1;
        if (next <= known) {
            const SlotTableMap::Span& span = map.Rows[static_cast<size_t>(next - 1)];
            // A row whose place is not known is sent only when nothing waits in the ring.
            if (span.Count == 0 && next > firstPending) break;
            bool meets = false;
            for (int32_t q = next - 1; q >= std::max<int32_t>(firstPending, 1) && !meets; --q)
                meets = SpansMeet(span, map.Rows[static_cast<size_t>(q - 1)]) ||
                        map.Rows[static_cast<size_t>(q - 1)].Count == 0;
            if (meets) break;
        }
        upTo = next;
    }
    return static_cast<int16_t>(std::max<int32_t>(upTo, last));
}

void StartSlotTable(int16_t n, bool busy)
{
    TableStreamingState& streaming = TableStreaming();
    streaming.ReportedSlot = 0;
    streaming.ReportedRow = 0;
    if (platform::Status read = LoadTableMap(n); !read)
        ReportCommsError("Table Map Unreadable : " + read.error().Text());
    SendFirstRows(n, busy);
}

void SlotEmptied(int16_t n)
{
    TableStreamingState& streaming = TableStreaming();
    const size_t slot = static_cast<size_t>(SlotIndex(n));
    streaming.Maps[slot] = SlotTableMap{};
    if (!streaming.RowsSent[slot]) return;
    streaming.RowsSent[slot] = false;
    streaming.EndRowDue[slot] = true;
    SendDueEndRows();
}

void SelectActiveSlot(int16_t& slot)
{
    if (TableStreaming().SlotButtonGuard) return;
    if (!SwitchRefused()) {
        if (LinkHook().MachineRunning())
            (void)MessageBox().ShowWarning("\nCan Not Change Program\nWhile Machine Is Running !", ButtonsOk,
                                        IconWarning);
        else
            SwitchTo(slot);
    }
    PressActiveSlotButton(ProgramSlots().ActiveSlot);
}

platform::Status DownloadTable(int16_t n, int16_t& last, int16_t upTo, bool busy)
{
    if (!Link().LinkEnabled) return {};
    n = SlotIndex(n);
    upTo = std::min(upTo, Slot(n).TableRowCount);
    if (last >= upTo) return {};
    // A row sent now would wait behind the exchange under way, and go again at the next call.
    if (ExchangeInProgress()) return {};
    if (busy) PausePolling();

    TableStreamingState& streaming = TableStreaming();
    platform::Status status;
    auto file = OpenTableFile(n);
    if (!file) {
        status = file.error();
        ReportUnreadableRow(n, last + 1, status.error().Text());
    }
    for (int32_t row = last + 1; file && row <= upTo; ++row) {
        auto text = ReadTableRow(*file, n, row);
        if (!text) {
            status = text.error();
            const platform::FileError& why = text.error();
            ReportUnreadableRow(n, row, why.code == platform::FileErrorCode::BadRecord ? why.message : why.Text());
            break;
        }
        if (streaming.ReportedSlot == n && streaming.ReportedRow == row) streaming.ReportedRow = 0;
        streaming.RowsSent[static_cast<size_t>(n)] = true;
        if (!Download(*text)) break;
        last = static_cast<int16_t>(row);
    }
    if (file) (void)file->Close();

    if (busy) ResumePolling();
    return status;
}

namespace {

// Slot n's map, read from its files the first time a loaded slot needs it since its rows
// were started; a map that cannot be read is reported and stays empty.
const SlotTableMap& LoadedTableMap(int16_t n)
{
    SlotTableMap& map = TableStreaming().Maps[static_cast<size_t>(SlotIndex(n))];
    if (!map.Loaded && Slot(n).Loaded) {
        if (platform::Status read = LoadTableMap(n); !read)
            ReportCommsError("Table Map Unreadable : " + read.error().Text());
    }
    return map;
}

} // namespace

void KeepTableAhead(int16_t& block, int16_t& last)
{
    // No row goes before the controller has its slot back.
    if (!SendDueSlotWord()) return;
    SendDueEndRows();
    if (block < 0) return;
    const int16_t active = ProgramSlots().ActiveSlot;
    const ProgramSlot& slot = Slot(active);
    if (slot.TableRowCount <= last) return;
    const SlotTableMap& map = LoadedTableMap(active);
    const int16_t upTo = TableRowsDue(map, block, last, Link().TableLookAhead, slot.TableRowCount);
    if (upTo > last) (void)DownloadTable(active, last, upTo, true);
}

int16_t LookAheadBlock(int16_t currentBlock, bool readGood, bool running)
{
    RunStart& run = TableStreaming().Run;
    if (!running || run.RestartWaiting) {
        if (readGood) run.HeldBlock = currentBlock;
        // A run that stopped without its table being started again has no first block yet:
        // nothing is due until one is prepared.
        if (!run.Anchored) {
            run.Anchored = true;
            run.FirstBlock = 0;
        }
    } else if (run.Anchored && readGood && run.HeldBlock != currentBlock) {
        // VR(81) has moved since the machine stood: from here on it is the executing block.
        run.Anchored = false;
    }
    if (!run.Anchored) return currentBlock;
    return run.FirstBlock > 0 ? run.FirstBlock : int16_t{-1};
}

void StartTableAgain(int16_t n)
{
    TableStreamingState& streaming = TableStreaming();
    streaming.LastTableRow = 0;
    // The first rows take the place of an end row that was still due.
    streaming.EndRowDue[static_cast<size_t>(SlotIndex(n))] = false;
    // The next run starts from block 1, whatever VR(81) says until that run has begun.
    streaming.Run.Anchored = true;
    streaming.Run.FirstBlock = 1;
}

bool SendFirstRowsDue(int16_t n, bool busy)
{
    int16_t& last = TableStreaming().LastTableRow;
    const int16_t first = std::min(Link().InitialTableRows, Slot(n).TableRowCount);
    (void)DownloadTable(n, last, first, busy);
    return !Link().LinkEnabled || last >= first;
}

void RewindTable()
{
    const int16_t active = ProgramSlots().ActiveSlot;
    if (Slot(active).Loaded) SendFirstRows(active, true);
}

int16_t RestartStreamFrom(const SlotTableMap& map, int16_t block, int16_t last)
{
    const auto known = static_cast<int32_t>(map.Rows.size());
    const auto blocks = static_cast<int32_t>(map.BlockLastRow.size());
    if (!map.Loaded || known == 0 || last > known) return 0;
    // The block's rows: a block past the last is the end row.
    const int16_t b = std::max<int16_t>(block, 1);
    const int32_t first = BlockFirstRow(map, b, known);
    const int32_t own = b <= blocks ? map.BlockLastRow[static_cast<size_t>(b - 1)] : known;
    if (first > last) return last;
    // Rows go round the ring in order, so a row sent after the block's own rows takes their
    // place only by meeting one of them; a row whose place is not known may have.
    for (int32_t q = first + 1; q <= last; ++q) {
        const SlotTableMap::Span& later = map.Rows[static_cast<size_t>(q - 1)];
        for (int32_t p = first; p <= std::min(own, q - 1); ++p) {
            const SlotTableMap::Span& mine = map.Rows[static_cast<size_t>(p - 1)];
            if (later.Count == 0 || mine.Count == 0 || SpansMeet(later, mine)) return 0;
        }
    }
    return last;
}

RestartRowPlan PlanRestartRows(int16_t block)
{
    RestartRowPlan plan;
    const int16_t active = ProgramSlots().ActiveSlot;
    plan.Slot = active;
    plan.Block = block;
    TableStreamingState& streaming = TableStreaming();
    plan.From = streaming.LastTableRow;
    SlotTableMap& map = streaming.Maps[static_cast<size_t>(SlotIndex(active))];
    // Counted one row a block, the rows sent could be any block's: the map is read again, and
    // a restart without one goes no further.
    if (!map.Good) {
        if (platform::Status read = LoadTableMap(active); !read) {
            plan.Error = read.error().Text();
            return plan;
        }
    }
    if (!Link().LinkEnabled) return plan;
    plan.From = RestartStreamFrom(map, block, streaming.LastTableRow);
    const int16_t rowCount = Slot(active).TableRowCount;
    const int16_t upTo = TableRowsDue(map, block, plan.From, Link().TableLookAhead, rowCount);

    // Every row from the restart's first to the program's last is read now, also when the
    // controller holds every row due already: the file may have been cut or changed since the
    // map was made, and a row found missing half way through the rows, or later while the
    // program runs, would stop the sheet part cut.
    auto file = OpenTableFile(active);
    if (!file) {
        plan.Error = file.error().Text();
        return plan;
    }
    const std::string path = SlotFilePath(active, "tbl");
    plan.Rows.reserve(static_cast<size_t>(std::max(upTo - plan.From, 0)));
    const int32_t checkFrom =
        std::max<int32_t>(std::min<int32_t>(plan.From + 1, BlockFirstRow(map, std::max<int16_t>(block, 1), rowCount)), 1);
    for (int32_t row = checkFrom; row <= rowCount; ++row) {
        if (row > file->Count()) {
            plan.Error = "Row " + std::to_string(row) + " is not in " + path + " (" + std::to_string(file->Count()) +
                         " rows)";
            break;
        }
        auto text = ReadTableRow(*file, active, row);
        if (!text) {
            plan.Error = text.error().code == platform::FileErrorCode::BadRecord
                             ? "Row " + std::to_string(row) + " of " + path + " is not a table row"
                             : text.error().Text();
            break;
        }
        if (row > plan.From && row <= upTo) plan.Rows.push_back(std::move(*text));
    }
    (void)file->Close();
    if (!plan.Error.empty()) plan.Rows.clear();
    return plan;
}

bool BeginRestartRows(const RestartRowPlan& plan)
{
    TableStreamingState& streaming = TableStreaming();
    RunStart& run = streaming.Run;
    run.SavedAnchored = run.Anchored;
    run.SavedFirstBlock = run.FirstBlock;
    run.Anchored = true;
    run.FirstBlock = plan.Block;
    run.RestartWaiting = true;
    streaming.RestartRowsGoing = plan.Next < plan.Rows.size();
    const bool restreamed = plan.From != streaming.LastTableRow;
    streaming.LastTableRow = plan.From;
    // The restart's stream takes the place of first rows still due from an earlier one.
    SlotWord().FirstRowsDue = false;
    streaming.RestartRowsWent = restreamed;
    return restreamed;
}

RestartRowResult SendNextRestartRow(RestartRowPlan& plan)
{
    TableStreamingState& streaming = TableStreaming();
    if (plan.Next >= plan.Rows.size()) {
        EndRestartRows();
        return RestartRowResult::AllSent;
    }
    // A row sent now would wait behind the exchange under way, taken for refused.
    if (ExchangeInProgress()) return RestartRowResult::Busy;
    streaming.RowsSent[static_cast<size_t>(SlotIndex(plan.Slot))] = true;
    // Refused, or left unanswered, the row may be in the ring all the same.
    streaming.RestartRowsWent = true;
    // A refused row leaves the poll held back: with a reply delay it would otherwise tick
    // while the restart says why, and send the rest of the rows itself.
    if (!Download(plan.Rows[plan.Next])) return RestartRowResult::Refused;
    ++plan.Next;
    streaming.LastTableRow = static_cast<int16_t>(plan.From + static_cast<int32_t>(plan.Next));
    if (plan.Next >= plan.Rows.size()) EndRestartRows();
    return RestartRowResult::Sent;
}

void EndRestartRows()
{
    TableStreaming().RestartRowsGoing = false;
}

void HoldPollUntilRestartEnds()
{
    TableStreaming().RestartRowsGoing = true;
}

RestartRows SendRestartRows(int16_t block)
{
    RestartRows result;
    RestartRowPlan plan = PlanRestartRows(block);
    if (!plan.Error.empty()) {
        result.Error = plan.Error;
        return result;
    }
    result.Sent = BeginRestartRows(plan);
    RestartRowResult sent = RestartRowResult::Sent;
    while (sent == RestartRowResult::Sent) sent = SendNextRestartRow(plan);
    // A row still waiting (an exchange under way) must not keep the poll back.
    EndRestartRows();
    result.Sent = result.Sent || plan.Next > 0;
    result.Complete = sent == RestartRowResult::AllSent;
    return result;
}

void RestartStarted()
{
    // The value VR(81) held while the machine stood stays untaken until it changes.
    TableStreaming().Run.RestartWaiting = false;
    TableStreaming().RestartRowsWent = false;
    // The controller has its start command: it waits no more.
    SlotWord().RestartWaitSent = false;
}

void RestartDropped()
{
    EndRestartRows();
    RunStart& run = TableStreaming().Run;
    if (!run.RestartWaiting) return;
    run.RestartWaiting = false;
    run.Anchored = run.SavedAnchored;
    run.FirstBlock = run.SavedFirstBlock;
}

bool WritesIntoTableRing(const std::string& command)
{
    std::string packed = command;
    packed.erase(std::remove(packed.begin(), packed.end(), ' '), packed.end());
    // A line whose place cannot be told may write anywhere.
    const SlotTableMap::Span span = RowSpan(packed);
    return span.Count == 0 || SpansMeet(span, SlotRing(1)) || SpansMeet(span, SlotRing(2));
}

void SendBatchCounters(const BatchCounters& counters)
{
    SendLocked({"VR(82)=" + LongToText(counters.PartsPerSheet), "VR(83)=" + LongToText(counters.PartsRequired),
                "VR(84)=" + LongToText(counters.SheetsRequired), "VR(85)=" + LongToText(counters.CompletedSheets)});
}

void SendStationOffsets(int16_t& slot)
{
    (void)slot;
    const StationRecord& station = MachineState().ActiveStation;
    SendLocked({"M848=" + FormatNumber(station.A, -1), "M849=" + FormatNumber(station.B, -1),
                "M850=" + FormatNumber(station.C, -1)});
}

void LinkSlotRestore::Download(const std::string& command) { sys::Download(command); }

void LinkSlotRestore::SendFirstTableRows(int16_t slot)
{
    StartSlotTable(slot, false);
}

void LinkSlotRestore::SendStationOffsets(int16_t slot) { sys::SendStationOffsets(slot); }

void LinkSlotRestore::SendBatchCounters(const BatchCounters& counters) { sys::SendBatchCounters(counters); }

void LinkSlotRestore::SlotsRestored(int16_t activeSlot)
{
    LinkHook().RefreshRunningView();
    PressActiveSlotButton(activeSlot);
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{QtLibraryResets(), &ResetTableStreaming};

} // namespace cordalis::sys
