/*
 * Parses command lines against a store of variables, TABLE values, outputs and parameters, and
 * runs TABLE rows as a machining cycle in simulated time. Commands, cycle start and stops first
 * bring the machine up to the present through RunUntil, so they act on the state of that moment.
 * RunUntil then turns elapsed time into rows: StartRow reads one, PlaceAlongRow moves the axes and
 * FinishRow closes it. Table writes feed two records. The freshness flags decide whether a row can
 * run, while the per-slot stream layouts decide which restarts are accepted and which rows are
 * noted as foreign.
 */
#include "controller.h"

#include "text_util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <regex>

namespace cordalis::sim {

namespace {

constexpr int kStatusVr = 19;
constexpr int kCurrentBlockVr = 81;

// The index named by a value, when it is a whole number in [0, size).
bool IndexOf(double v, int size, int& index)
{
    // The range test must come before the cast, because converting NaN, an infinity or a value too
    // large for int is undefined in C++.
    if (!std::isfinite(v) || v < 0 || v >= size)
        return false;
    index = static_cast<int>(v);
    return true;
}

bool IsAxisValue(const std::string& name)
{
    return name == "MPOS" || name == "DPOS" || name == "ENDMOVE" || name == "FE";
}

std::string Number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The written form under which an assigned parameter is kept.
std::string ParameterKey(const Reference& ref)
{
    // Assign and Read must build the same key, or an assigned value would not be found again. A
    // name X with arguments 1 and 2 on axis 0 gives "X(1,2) AXIS(0)"; a negative axis means none
    // was written and adds nothing.
    std::string key = ref.name;
    if (ref.hasArgs) {
        key += "(";
        for (std::size_t i = 0; i < ref.args.size(); ++i)
            key += (i ? "," : "") + Number(ref.args[i]);
        key += ")";
    }
    if (ref.axis >= 0)
        key += " AXIS(" + std::to_string(ref.axis) + ")";
    return key;
}

Controller::Result Failure(const std::string& error)
{
    Controller::Result r;
    r.ok = false;
    r.error = error;
    return r;
}

// Number of TABLE values of a row with the given code; 0 for an unknown code.
int RowLength(int code)
{
    // The length counts the code itself. For code 5 it covers the first row alone: the second has
    // no code of its own, so StartRow gives it its length of 6.
    switch (code) {
    case 0: case 1: case 5: case 9: return 7;
    case 2: case 3: return 8;
    case 4: return 2;
    case -999: return 1;
    default: return 0;
    }
}

} // namespace

Controller::Controller(ControllerOptions options)
    : options_(options), table_(kTableSize, 0.0), fresh_(kTableSize, false), written_(kTableSize, false),
      lineAt_(kTableSize)
{
    // A row must take at least 1 ms, so that each finished row uses up some of the time RunUntil
    // has to spend and the division by rowMs stays valid.
    options_.rowMs = std::max<int64_t>(options_.rowMs, 1);
    options_.pressMs = std::max<int64_t>(options_.pressMs, 1);
    vr_[68] = 100;
    vr_[98] = 100;
    // Read reports a name missing from params_ as unknown, so these three are entered here to read
    // as 0 before anything assigns them.
    params_["M848"] = 0;
    params_["M849"] = 0;
    params_["M850"] = 0;
    for (int slot = 1; slot <= 2; ++slot) {
        Layout& t = layouts_[static_cast<std::size_t>(slot - 1)];
        t.base = t.cursor = slot == 2 ? 750 : 500;
        t.limit = slot == 2 ? 950 : 700;
        // One entry per index a row can reach, including a row of 8 that starts at the limit: slot
        // 1 covers 500 to 707, which is 208 entries.
        t.writer.assign(static_cast<std::size_t>(t.RingEnd() - t.base), 0);
    }
}

void Controller::Note(const std::string& text) const
{
    if (notify_)
        notify_(text);
}

int64_t Controller::Status() const
{
    const double v = vr_[kStatusVr];
    // VR(19) can be assigned like any other variable, so it may hold a value that is not finite;
    // that counts as no bits set.
    return std::isfinite(v) ? static_cast<int64_t>(v) : 0;
}

void Controller::SetStatusBits(int64_t bits, bool on)
{
    const int64_t s = Status();
    vr_[kStatusVr] = static_cast<double>(on ? (s | bits) : (s & ~bits));
}

double Controller::Scale(int axis) const
{
    if (axis == 0 || axis == 1)
        return vr_[59] != 0 ? vr_[59] : 1.0;
    return 1.0;
}

bool Controller::Read(const Reference& ref, double& value, std::string& error) const
{
    int index = 0;
    if (ref.name == "VR" || ref.name == "TABLE") {
        const int size = ref.name == "VR" ? kVrCount : kTableSize;
        if (!ref.hasArgs || ref.args.size() != 1 || ref.axis >= 0) {
            error = "Syntax error";
            return false;
        }
        if (!IndexOf(ref.args[0], size, index)) {
            error = "Index out of range";
            return false;
        }
        value = ref.name == "VR" ? vr_[static_cast<std::size_t>(index)] : table_[static_cast<std::size_t>(index)];
        return true;
    }
    if (IsAxisValue(ref.name) && !ref.hasArgs) {
        // No axis given means axis 0.
        const std::size_t axis = static_cast<std::size_t>(ref.axis < 0 ? 0 : ref.axis);
        const double scale = Scale(static_cast<int>(axis));
        if (ref.name == "FE")
            value = 0;
        else if (ref.name == "ENDMOVE")
            value = target_[axis] * scale;
        else
            value = pos_[axis] * scale;
        return true;
    }
    if ((ref.name == "OP" || ref.name == "IN") && ref.hasArgs && ref.args.size() == 1) {
        // An output that was never set reads 0, and so does every input, since nothing here stores
        // inputs.
        const auto it = outputs_.find(static_cast<int64_t>(ref.args[0]));
        value = ref.name == "OP" && it != outputs_.end() ? it->second : 0;
        return true;
    }
    const auto it = params_.find(ParameterKey(ref));
    if (it == params_.end()) {
        error = "Unknown parameter " + ParameterKey(ref);
        return false;
    }
    value = it->second;
    return true;
}

Controller::Result Controller::Run(const std::string& line, int64_t now)
{
    // With a stepped clock the caller's time is replaced by the machine's own, which LineReceived
    // has already run up to, so the next call finds no time to spend.
    now = Time(now);
    RunUntil(now);
    const std::string text = Trim(line);
    if (text.empty())
        return {};

    // The start command of a restart: B, the slot, an optional fraction holding the block, R.
    static const std::regex restart(R"(^B([12])(\.[0-9]{1,5})?R$)");
    std::smatch m;
    const std::string packed = Upper(text);
    // B2.00012R gives slot 2 and 0.00012 * 100000 = 12, so block 12. Rounding is needed because
    // the product may fall just short of the whole number. Without a fraction the block stays 0,
    // which StartRestart raises to 1.
    if (std::regex_match(packed, m, restart)) {
        const int slot = m[1].str()[0] - '0';
        int block = 0;
        if (m[2].matched)
            block = static_cast<int>(std::lround(std::stod("0" + m[2].str()) * 100000.0));
        StartRestart(slot, block, now);
        return {};
    }

    std::vector<Token> tokens;
    std::string error;
    if (!Tokenize(text, tokens, error))
        return Failure(error);
    // References inside expressions, such as a VR used as an index, are resolved through Read
    // against the present state of this controller.
    ExpressionParser p(tokens, [this](const Reference& ref, double& v, std::string& e) { return Read(ref, v, e); });

    if (p.Accept("?") || p.AcceptName("PRINT")) {
        Result r;
        // An empty error here means the expression itself was read but tokens were left over.
        if (!p.Expression(r.value, error) || !p.AtEnd())
            return Failure(error.empty() ? "Syntax error" : error);
        r.hasValue = true;
        return r;
    }

    Reference ref;
    if (!p.ReadReference(ref, error))
        return Failure(error);
    if (p.Accept("=")) {
        double value = 0;
        if (!p.Expression(value, error))
            return Failure(error);
        if (!p.AtEnd())
            return Failure("Syntax error");
        return Assign(ref, value, now);
    }
    if (!p.AtEnd())
        return Failure("Syntax error");

    Result r;
    // The trimmed line goes along with the values, because FollowStream later compares rows by
    // their text to recognise the start of a stream.
    if (ref.name == "TABLE") {
        TableWrite(ref.args, text, r);
    } else if (ref.name == "OP" && ref.args.size() == 2) {
        outputs_[static_cast<int64_t>(ref.args[0])] = ref.args[1];
    } else if (ref.name == "VR") {
        r = Failure("Syntax error");
    }
    // Any other command (BASE(0,1), SERVO=ON style set-up lines, RUN) is taken without effect.
    return r;
}

void Controller::TableWrite(const std::vector<double>& args, const std::string& line, Result& result)
{
    int index = 0;
    // A write needs an index and at least one value.
    if (args.size() < 2) {
        result = Failure("Syntax error");
        return;
    }
    // The last value must still fall inside the table: six values from 15994 end at 15999 and
    // pass, seven are refused. Nothing is stored on failure.
    if (!IndexOf(args[0], kTableSize, index) || index + static_cast<int>(args.size()) - 1 > kTableSize) {
        result = Failure("Index out of range");
        return;
    }
    // The stream is followed first: a row sent again is told by what the table holds already.
    FollowStream(index, args.data() + 1, static_cast<int>(args.size()) - 1, line);
    // Clearing the line at each index covered drops the text of any older row that began there;
    // the new row's text is then kept at its first index alone.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::size_t at = static_cast<std::size_t>(index) + i - 1;
        table_[at] = args[i];
        fresh_[at] = true;
        written_[at] = true;
        lineAt_[at].clear();
    }
    lineAt_[static_cast<std::size_t>(index)] = line;
}

bool Controller::RowAgain(const Layout& t, int index, const double* values, int count) const
{
    // Writers are block numbers from 1, with 0 for none. The row must begin where one of that
    // block's two rows begins and have its length, and its values must equal those in table_,
    // which TableWrite has not yet overwritten.
    const int writer = t.writer[static_cast<std::size_t>(index - t.base)];
    if (writer == 0)
        return false;
    const StreamBlock& b = t.blocks[static_cast<std::size_t>(writer - 1)];
    const bool starts = (b.index == index && b.length == count) || (b.tailIndex == index && b.tailLength == count);
    if (!starts)
        return false;
    for (int i = 0; i < count; ++i)
        if (table_[static_cast<std::size_t>(index + i)] != values[i])
            return false;
    return true;
}

void Controller::FollowStream(int index, const double* values, int count, const std::string& line)
{
    // The two rings do not overlap, so at most one slot takes the row; a write outside both falls
    // through and changes no layout.
    for (std::size_t s = 0; s < layouts_.size(); ++s) {
        Layout& t = layouts_[s];
        if (index < t.base || index >= t.RingEnd())
            continue;
        // The stream started again at the ring's wrap (see below) only if its next rows are
        // its first ones again; otherwise those rows were the wrap after all.
        if (pending_[s]) {
            PendingWrap& p = *pending_[s];
            // The wrapped row is already in p.rows, so the next row is tested as the stream's row
            // 2, then row 3. A mismatch brings back the layout from before the wrap and places the
            // held rows again as its continuation; the row in hand is then handled below against
            // that restored layout. A third match settles it as a new stream.
            const int k = static_cast<int>(p.rows.size()) + 1;
            if (line != RowLine(p.before, k)) {
                t = std::move(p.before);
                for (const PendingRow& row : p.rows)
                    PlaceRow(t, row.index, row.values.data(), static_cast<int>(row.values.size()), row.line);
                pending_[s].reset();
            } else {
                p.rows.push_back({index, std::vector<double>(values, values + count), line});
                if (k >= kRowsToTellARewind)
                    pending_[s].reset();
            }
        }
        // Placing a first row always moves the cursor off the base, so a known stream with its
        // cursor there has gone round the ring.
        const bool atWrap = t.known && t.endBlock == 0 && t.cursor == t.base;
        if (index == t.base && (!atWrap || line == t.firstLine)) {
            // A new stream: a load, a slot switch, a rewind. At the wrap only the row that began
            // the stream can begin it again, and the rows after it decide.
            if (atWrap)
                pending_[s] = PendingWrap{t, {{index, std::vector<double>(values, values + count), line}}};
            // The old layout has been copied into pending_ by now if it may be needed again. The
            // cursor is not reset here because PlaceRow derives it from the index.
            t.known = true;
            t.firstLine = line;
            t.tailNext = false;
            t.endBlock = 0;
            t.x = t.y = 0;
            t.blocks.clear();
            std::fill(t.writer.begin(), t.writer.end(), 0);
            PlaceRow(t, index, values, count, line);
            return;
        }
        if (!t.known)
            return;
        // This test must come before RowAgain. After a wrap the cursor can point at an older row
        // with identical values, and the new one must still count as the next block.
        if (index == t.cursor) {
            PlaceRow(t, index, values, count, line);
            return;
        }
        // A row of the stream sent again where it stands (a reply lost on the way, rows the front
        // end was not sure it had sent): nothing moves on.
        if (RowAgain(t, index, values, count))
            return;
        Note("row out of order at TABLE(" + std::to_string(index) + "): expected TABLE(" + std::to_string(t.cursor) +
             ")");
        // Until a row at the slot's first index starts a new stream, restarts in this slot are
        // refused and foreign rows go unnoted.
        t.known = false;
        return;
    }
}

std::string Controller::RowLine(const Layout& t, int k)
{
    // Counts rows, not blocks: if block 1 is a settings block with both its rows, k = 2 gives its
    // second row and k = 3 the first row of block 2.
    for (const StreamBlock& b : t.blocks) {
        if (--k == 0)
            return b.line;
        if (b.tailIndex >= 0 && --k == 0)
            return b.tailLine;
    }
    return {};
}

void Controller::PlaceRow(Layout& t, int index, const double* values, int count, const std::string& line)
{
    // The second row of a settings block has no row code, so its first value must not be read as
    // one; it joins the last block instead of adding a new one.
    if (t.tailNext) {
        t.blocks.back().tailIndex = index;
        t.blocks.back().tailLength = count;
        t.blocks.back().tailLine = line;
        t.tailNext = false;
    } else {
        // The point is stored before the row's own move is applied, so it is where the block
        // starts. After a move to (10, 20), block 2 starts at (10, 20); if that is an arc ending
        // at (5, 5) relative, block 3 starts at (15, 25).
        t.blocks.push_back({index, count, -1, 0, t.x, t.y, line, {}});
        const double code = values[0];
        if (code == 5)
            t.tailNext = true;
        else if (code == -999 && t.endBlock == 0)
            t.endBlock = static_cast<int>(t.blocks.size());
        else if ((code == 0 || code == 1 || code == 9) && count >= 3) {
            t.x = values[1];
            t.y = values[2];
        } else if ((code == 2 || code == 3) && count >= 3) {
            t.x += values[1];
            t.y += values[2];
        }
    }
    const int block = static_cast<int>(t.blocks.size());
    for (int i = index; i < index + count && i < t.RingEnd(); ++i)
        t.writer[static_cast<std::size_t>(i - t.base)] = block;
    // The same rule as in StartRow, so writer and reader wrap at the same row. In slot 1, 7 values
    // from 693 leave the cursor at 700, which is still allowed; 7 from 700 reach 707 and send it
    // back to 500.
    t.cursor = index + count > t.limit ? t.base : index + count;
}

Controller::Result Controller::Assign(const Reference& ref, double value, int64_t now)
{
    if (ref.name == "VR") {
        int n = 0;
        if (!ref.hasArgs || ref.args.size() != 1 || ref.axis >= 0)
            return Failure("Syntax error");
        if (!IndexOf(ref.args[0], kVrCount, n))
            return Failure("Index out of range");
        vr_[static_cast<std::size_t>(n)] = value;
        // The value must be stored first, since the follow-up actions read it from vr_.
        AfterVrWrite(n, now);
        return {};
    }
    if (ref.name == "TABLE")
        return Failure("Syntax error");
    if (IsAxisValue(ref.name))
        return Failure("Parameter is read only");
    params_[ParameterKey(ref)] = value;
    return {};
}

void Controller::AfterVrWrite(int n, int64_t now)
{
    (void)now;
    if (n == 68)
        vr_[98] = vr_[68];
    else if (n == 48 && std::isfinite(vr_[48]))
        CommandWord(static_cast<int64_t>(vr_[48]));
}

void Controller::CommandWord(int64_t command)
{
    // A command word written during a cycle starts no move here, though the value itself stays in
    // VR(48).
    if (cycle_ != Cycle::Idle)
        return;
    switch (command) {
    case 10: pos_[0] = pos_[1] = pos_[4] = 0; break;
    case 11: pos_[0] = 0; break;
    case 12: pos_[1] = 0; break;
    case 13: pos_[4] = 0; break;
    case 15: pos_[0] = vr_[22]; pos_[1] = vr_[23]; pos_[4] = vr_[95]; break;
    case 17: pos_[0] = vr_[86]; pos_[1] = vr_[87]; break;
    case 18: pos_[0] = vr_[88]; pos_[1] = vr_[89]; break;
    case 19: case 20: case 21: case 22:
        // Just the single step is made here. Otherwise the jog is continuous, and RunUntil moves
        // the axis for as long as VR(48) keeps the command.
        if (vr_[11] == 1) {
            const double step = (command == 19 || command == 21) ? vr_[12] : -vr_[12];
            pos_[command <= 20 ? 0 : 1] += step;
        }
        break;
    default: break;
    }
    // These moves take no time, so the target is the position itself and ENDMOVE agrees with MPOS.
    target_ = pos_;
}

void Controller::PressCycleStart(int64_t now, int64_t holdMs)
{
    now = Time(now);
    RunUntil(now);
    // The bit and the release time are set before any of the returns below, so the button shows as
    // held even when the press has no other effect. A hold of 0 ms becomes 1.
    SetStatusBits(kCycleStart, true);
    pressEnd_ = now + (holdMs < 0 ? options_.pressMs : std::max<int64_t>(holdMs, 1));
    if (Status() & kError) {
        Note("cycle start ignored: error bit set");
        return;
    }
    // The row state is left alone: a row interrupted by feed hold goes on from its elapsed time,
    // while after a stop row inRow_ is already false and the next row is read.
    if (cycle_ == Cycle::Held || (cycle_ == Cycle::Running && (Status() & kFeedHold))) {
        SetStatusBits(kFeedHold, false);
        cycle_ = Cycle::Running;
        Note("cycle resumed");
        return;
    }
    if (cycle_ != Cycle::Idle)
        return;
    const double slotWord = vr_[91];
    if (slotWord == 3) {
        cycle_ = Cycle::AwaitStart;
        SetStatusBits(kRunning, true);
        cycleStart_ = now;
        Note("cycle start: waiting for the restart command");
        return;
    }
    // Any value of VR(91) other than 2 or 3 runs slot 1, including the 0 it starts with.
    const int slot = slotWord == 2 ? 2 : 1;
    const int base = slot == 2 ? 750 : 500;
    // The program runs whatever the ring holds at the slot's first index, as block 1: a row the
    // stream has overwritten there since is run all the same, and a row read before stalls
    // the cycle, running, until something is written there.
    const Layout& t = layouts_[static_cast<std::size_t>(slot - 1)];
    const int writer = t.known ? t.writer[0] : 0;
    std::string note = "cycle start: slot " + std::to_string(slot) + " from block 1";
    if (fresh_[static_cast<std::size_t>(base)] && writer > 1)
        note += " at TABLE(" + std::to_string(base) + "), which holds block " + std::to_string(writer) + "'s row";
    Note(note);
    // StartCycle only sets the state; calling StartRow at once begins the first row, or notes the
    // stall, at the moment of the press.
    StartCycle(slot, base, 1, now);
    StartRow();
}

std::string Controller::RestartRefusal(int slot, int block, bool& complete) const
{
    const Layout& t = layouts_[static_cast<std::size_t>(slot - 1)];
    const std::string b = std::to_string(block);
    complete = false;
    if (!t.known)
        return "restart block " + b + ": the table of slot " + std::to_string(slot) + " is not known";
    // Tested before the number of written blocks, because a block past the end row usually fails
    // both tests and only this one makes the cycle end as complete.
    if (t.endBlock > 0 && block > t.endBlock) {
        complete = true;
        return "restart block " + b + " past the end: the table ends at block " + std::to_string(t.endBlock);
    }
    if (block > static_cast<int>(t.blocks.size()))
        return "restart block " + b + " not in the table: rows written up to block " +
               std::to_string(t.blocks.size());
    // The block must be at least 1, which StartRestart sees to. Both rows of a settings block are
    // checked; with no second row its index is -1 and the inner loop does not run.
    const StreamBlock& at = t.blocks[static_cast<std::size_t>(block - 1)];
    for (const auto& [index, length] : {std::pair{at.index, at.length}, std::pair{at.tailIndex, at.tailLength}})
        for (int i = index; index >= 0 && i < index + length && i < t.RingEnd(); ++i) {
            const int writer = t.writer[static_cast<std::size_t>(i - t.base)];
            if (writer != block)
                return "stale row of block " + b + " at TABLE(" + std::to_string(index) + "): overwritten by block " +
                       std::to_string(writer);
        }
    return {};
}

void Controller::StartRestart(int slot, int block, int64_t now)
{
    // A restart is taken when idle as well as when waiting for one, but not during a running or
    // held cycle.
    if (cycle_ == Cycle::Running || cycle_ == Cycle::Held)
        return;
    block = std::max(block, 1);
    bool complete = false;
    const std::string refusal = RestartRefusal(slot, block, complete);
    if (!refusal.empty()) {
        Note(refusal);
        // Ending the cycle also takes the program out of its wait for the restart command. A
        // restart past the end row counts one more completed sheet.
        EndCycle(complete, complete ? "end row" : "no restart");
        return;
    }
    const StreamBlock& at = layouts_[static_cast<std::size_t>(slot - 1)].blocks[static_cast<std::size_t>(block - 1)];
    Note("restart: slot " + std::to_string(slot) + " from block " + std::to_string(block) + " at TABLE(" +
         std::to_string(at.index) + ")");
    StartCycle(slot, at.index, block, now);
    constexpr double kThere = 1e-6;
    // VR(81) keeps whatever it held until block B itself runs: the move is not a block.
    if (block > 1 && std::hypot(at.x - pos_[0], at.y - pos_[1]) > kThere) {
        StartMoveTo(at.x, at.y);
        if (options_.traceRows)
            Note("restart move to " + Number(at.x) + "," + Number(at.y));
        return;
    }
    StartRow();
}

void Controller::StartMoveTo(double x, double y)
{
    // Fills in the state of a row in hand without reading TABLE. index_, nextBlock_ and VR(81)
    // stay untouched, so the block after the move is counted correctly.
    fromX_ = pos_[0];
    fromY_ = pos_[1];
    toX_ = target_[0] = x;
    toY_ = target_[1] = y;
    arc_ = false;
    stopAfterRow_ = false;
    vr_[25] = 0;
    SetStatusBits(kProfiling, false);
    rowElapsed_ = 0;
    inRow_ = true;
}

void Controller::StartCycle(int slot, int index, int block, int64_t now)
{
    base_ = slot == 2 ? 750 : 500;
    limit_ = slot == 2 ? 950 : 700;
    index_ = index;
    nextBlock_ = block;
    inRow_ = false;
    tailNext_ = false;
    stopAfterRow_ = false;
    stalled_ = false;
    rowElapsed_ = 0;
    // Coming from the wait for a restart, the cycle time goes on counting from the press that
    // began the wait.
    if (cycle_ == Cycle::Idle)
        cycleStart_ = now;
    cycle_ = Cycle::Running;
    vr_[52] = 0;
    SetStatusBits(kRunning, true);
}

bool Controller::StartRow()
{
    // Returns true with a row in motion, false when the program is stalled or the cycle has ended;
    // RunUntil stops on false. The wrap is made here, before reading, so index_ may stand past the
    // limit between rows.
    if (index_ > limit_)
        index_ = base_;
    const auto at = static_cast<std::size_t>(index_);
    // The flag of the first index speaks for the whole row. stalled_ keeps the note to one per
    // wait, however often RunUntil tries again.
    if (!fresh_[at]) {
        if (!stalled_)
            NoteMissingRow(index_, "waiting");
        stalled_ = true;
        return false;
    }
    if (stalled_)
        Note("block " + std::to_string(BlockOfNextRow()) + " arrived at TABLE(" + std::to_string(index_) + ")");
    stalled_ = false;
    NoteForeignRow();

    // These values hold for the second row of a settings block, which has no code; -1 matches none
    // of the cases below.
    int length = 6;
    int code = -1;
    if (!tailNext_) {
        const double v = table_[at];
        // Comparing the rounded code with the value rejects fractions: 1.5 rounds to 2, which is
        // not 1.5, so the length becomes 0 and the cycle ends in error.
        code = static_cast<int>(std::lround(v));
        length = static_cast<double>(code) == v ? RowLength(code) : 0;
        if (length == 0) {
            SetStatusBits(kError, true);
            EndCycle(false, "unknown row code " + Number(v) + " at TABLE(" + std::to_string(index_) + ")");
            return false;
        }
        if (code == -999) {
            // The end row counts as read too, so a later cycle that reaches this index stalls
            // until it is written again.
            fresh_[at] = false;
            EndCycle(true, "end row");
            return false;
        }
    }
    if (index_ + length > kTableSize) {
        SetStatusBits(kError, true);
        EndCycle(false, "row runs past the end of TABLE");
        return false;
    }
    // The row is given up as it starts. Its end point and arc are copied into members below, so
    // the front end may overwrite these indices while it runs.
    for (int i = 0; i < length; ++i)
        fresh_[at + static_cast<std::size_t>(i)] = false;

    // With start and end equal, a row that sets no end point takes its row time without moving the
    // axes.
    fromX_ = toX_ = pos_[0];
    fromY_ = toY_ = pos_[1];
    arc_ = false;
    stopAfterRow_ = false;
    bool profiling = false;
    if (!tailNext_) {
        const double a = table_[at + 1], b = table_[at + 2];
        switch (code) {
        case 0:
            toX_ = a;
            toY_ = b;
            stopAfterRow_ = table_[at + 4] == -1;
            break;
        case 1:
            toX_ = a;
            toY_ = b;
            profiling = true;
            break;
        case 2: case 3:
            toX_ = fromX_ + a;
            toY_ = fromY_ + b;
            StartArc(code == 3, fromX_ + table_[at + 3], fromY_ + table_[at + 4]);
            profiling = true;
            break;
        default: break;
        }
        if (code != 4 && code != 5)
            vr_[25] = table_[at + (code == 2 || code == 3 ? 6 : 5)];  // the feed, second to last
    }
    if (options_.traceRows)
        Note("run block " + std::to_string(BlockOfNextRow()) + ": " + lineAt_[at]);
    // The second row of a settings block belongs to the block of the first.
    if (!tailNext_) {
        vr_[kCurrentBlockVr] = nextBlock_;
        ++nextBlock_;
    }
    // Must come after the uses above, which still ask about the present row. In a second row code
    // is -1, so this also clears the flag.
    tailNext_ = code == 5;
    SetStatusBits(kProfiling, profiling);
    index_ += length;
    target_[0] = toX_;
    target_[1] = toY_;
    rowElapsed_ = 0;
    inRow_ = true;
    return true;
}

void Controller::StartArc(bool counterClockwise, double centreX, double centreY)
{
    constexpr double kFullTurn = 360.0;
    const auto angle = [&](double x, double y) {
        return std::atan2(y - centreY, x - centreX) * 180.0 / std::numbers::pi;
    };
    // The start and end points must be set before the call, since radii and angles are taken from
    // them.
    arc_ = true;
    centreX_ = centreX;
    centreY_ = centreY;
    fromRadius_ = std::hypot(fromX_ - centreX, fromY_ - centreY);
    toRadius_ = std::hypot(toX_ - centreX, toY_ - centreY);
    fromAngle_ = angle(fromX_, fromY_);
    // The way round from the start angle to the end angle in the arc's direction, above 0 and
    // at most a full turn: an arc that ends where it starts is a whole circle.
    double turn = counterClockwise ? angle(toX_, toY_) - fromAngle_ : fromAngle_ - angle(toX_, toY_);
    // atan2 gives angles from -180 to 180, so the difference can come out negative.
    // Counter-clockwise from 170 to -170 gives -340, and adding 360 leaves the true 20 degrees;
    // clockwise between the same angles gives 340, stored as -340.
    turn = std::fmod(turn, kFullTurn);
    if (turn <= 1e-9)
        turn += kFullTurn;
    sweep_ = counterClockwise ? turn : -turn;
}

void Controller::PlaceAlongRow(double f)
{
    // RunUntil passes a fraction below 1; the end point itself is set by FinishRow.
    if (!arc_) {
        pos_[0] = fromX_ + (toX_ - fromX_) * f;
        pos_[1] = fromY_ + (toY_ - fromY_) * f;
        return;
    }
    // About the centre, the radius going over from the start's to the end's (the two differ by
    // the rounding of the row's values).
    const double a = (fromAngle_ + sweep_ * f) * std::numbers::pi / 180.0;
    const double r = fromRadius_ + (toRadius_ - fromRadius_) * f;
    pos_[0] = centreX_ + r * std::cos(a);
    pos_[1] = centreY_ + r * std::sin(a);
}

int Controller::BlockOfNextRow() const
{
    // nextBlock_ is advanced when a block's first row starts. After the first row of settings
    // block 7 it is 8, so the second row has to take one off.
    return tailNext_ ? nextBlock_ - 1 : nextBlock_;
}

void Controller::NoteForeignRow() const
{
    const std::size_t s = base_ == layouts_[1].base ? 1 : 0;
    const Layout& t = layouts_[s];
    // Only a stream that is known can tell; while a row at the wrap is being told from a new
    // stream, the blocks of its rows are not settled yet.
    if (!t.known || pending_[s] || index_ < t.base || index_ >= t.RingEnd())
        return;
    const int block = BlockOfNextRow();
    const int writer = t.writer[static_cast<std::size_t>(index_ - t.base)];
    // A matching block number is not enough, as both rows of a settings block carry it: the index
    // must also be that of the row due now.
    if (writer == block && writer <= static_cast<int>(t.blocks.size())) {
        const StreamBlock& own = t.blocks[static_cast<std::size_t>(writer - 1)];
        if ((tailNext_ ? own.tailIndex : own.index) == index_)
            return;
    }
    Note("foreign row of block " + std::to_string(block) + " at TABLE(" + std::to_string(index_) + "): " +
         (writer > 0 ? "the stream put block " + std::to_string(writer) + "'s row there"
                     : "left in the ring before the stream began") +
         ": " + lineAt_[static_cast<std::size_t>(index_)]);
}

void Controller::NoteMissingRow(int index, const std::string& what)
{
    // written_ is never cleared, so it tells an index left over from an earlier pass from one that
    // has had no value at all.
    const bool stale = written_[static_cast<std::size_t>(index)];
    Note(std::string(stale ? "stale" : "starved") + " row of block " + std::to_string(BlockOfNextRow()) +
         " at TABLE(" + std::to_string(index) + "): " + what);
}

void Controller::FinishRow()
{
    // Set exactly, so that rounding from the interpolation does not build up in arcs, whose points
    // are relative to the last position.
    pos_[0] = toX_;
    pos_[1] = toY_;
    inRow_ = false;
    if (stopAfterRow_) {
        cycle_ = Cycle::Held;
        Note("program stop: waiting for cycle start");
    }
}

void Controller::EndCycle(bool completed, const std::string& why)
{
    inRow_ = false;
    stalled_ = false;
    tailNext_ = false;
    cycle_ = Cycle::Idle;
    // The error and feed hold bits are left as they are, so a fault stays visible after the cycle
    // has ended.
    SetStatusBits(kRunning | kProfiling, false);
    // Only the end row clears the executing block, and only when asked to: a stop, a refused
    // restart or a fault leaves it where it stood.
    if (completed && !options_.keepBlockAtEnd)
        vr_[kCurrentBlockVr] = 0;
    vr_[25] = 0;
    if (completed)
        vr_[85] += 1;
    // A cycle cut short in mid-row leaves the axes where they stand, so the target has to come
    // back to them.
    target_ = pos_;
    Note(std::string(completed ? "cycle complete: " : "cycle ended: ") + why);
}

void Controller::Abort(int64_t now)
{
    now = Time(now);
    RunUntil(now);
    // When idle there is nothing to end, and no note is sent.
    if (cycle_ != Cycle::Idle)
        EndCycle(false, "stopped");
}

void Controller::LineReceived()
{
    if (!Stepped())
        return;
    // The step is run before the call returns, so a command executed afterwards sees the machine
    // already moved on.
    clock_ += options_.stepMs;
    RunUntil(clock_);
}

void Controller::Advance(int64_t now)
{
    if (!Stepped())
        RunUntil(now);
}

void Controller::RunUntil(int64_t now)
{
    // A repeated or earlier time changes nothing; last_ never goes back.
    int64_t dt = now - last_;
    if (dt <= 0)
        return;
    last_ = now;

    // Handled before the return for an idle machine, so the button is released whether or not a
    // cycle runs.
    if (pressEnd_ >= 0 && now >= pressEnd_) {
        SetStatusBits(kCycleStart, false);
        pressEnd_ = -1;
    }

    const int64_t command = std::isfinite(vr_[48]) ? static_cast<int64_t>(vr_[48]) : 0;
    if (cycle_ == Cycle::Idle && command >= 19 && command <= 22 && vr_[11] != 1) {
        // At 1200 units a minute, 50 ms move the axis 1200 / 60000 * 50 = 1 unit. A speed of 0 or
        // less falls back to 1000.
        const double perMinute = vr_[10] > 0 ? vr_[10] : 1000.0;
        const double step = perMinute / 60000.0 * static_cast<double>(dt);
        pos_[command <= 20 ? 0 : 1] += (command == 19 || command == 21) ? step : -step;
        target_ = pos_;
    }

    if (cycle_ == Cycle::Idle)
        return;
    vr_[52] = static_cast<double>(now - cycleStart_) / 1000.0;
    // last_ has already moved on, so time spent on hold counts in VR(52) but is never credited to
    // the row.
    if (cycle_ != Cycle::Running || (Status() & kFeedHold))
        return;

    // One call may span several rows. With 200 ms rows, 150 ms already run and dt = 500, the first
    // takes 50, the next 200 and another 200, and the last 50 put the following row at 0.25. When
    // StartRow returns false or a stop row holds the cycle, the remaining time is dropped, not
    // saved up.
    while (cycle_ == Cycle::Running) {
        if (!inRow_ && !StartRow())
            return;
        const int64_t need = options_.rowMs - rowElapsed_;
        if (dt < need) {
            rowElapsed_ += dt;
            PlaceAlongRow(static_cast<double>(rowElapsed_) / static_cast<double>(options_.rowMs));
            return;
        }
        dt -= need;
        FinishRow();
    }
}

bool Controller::Busy() const
{
    // With a stepped clock nothing changes until a line arrives, so there is no reason to wake up
    // by the wall clock.
    if (Stepped())
        return false;
    // A held or waiting cycle only changes when a command or cycle start comes.
    if (pressEnd_ >= 0 || cycle_ == Cycle::Running)
        return true;
    const double command = vr_[48];
    // The same jog condition as in RunUntil, where a single-step jog is excluded because it is
    // finished as soon as it is commanded.
    return command >= 19 && command <= 22 && vr_[11] != 1;
}

} // namespace cordalis::sim
