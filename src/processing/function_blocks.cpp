/*
 * Turns the line codes that cut nothing into block records or into changes of the interpreter
 * state that later lines build on. An emitting function reads its words, starts a block with
 * PointBlock, fills its numbered slots and hands it to FinishBlock. PointBlock copies the current
 * position, so state that a block must carry has to be changed before the block is filled. The
 * three setters at the end write no block and act only through the shared offsets, kerf side and
 * kerf width.
 */
#include "processing/function_blocks.h"

#include <cmath>
#include <string>

#include "processing/interpreter_state.h"
#include "processing/motion_blocks.h"
#include "system/machine_settings.h"
#include "system/utility.h"

namespace cordalis::processing {
namespace {

// Warnings of a reposition whose backoff or return is longer than this (mm).
constexpr double RepositionWarnDistance = 5;

// A cleared block of the code at the current position.
BlockRecord PointBlock(int16_t code)
{
    BlockRecord block;
    BeginBlock(block, code);
    // The position is read at this moment, so a caller that moves the head must do so first, as
    // EmitLoadPosition does.
    block.Points[4] = Interpreter().CurrentPosition;
    return block;
}

size_t Position1(std::string_view code, std::string_view text)
{
    const size_t p = code.find(text);
    return p == std::string_view::npos ? 0 : p + 1;
}

int16_t FlagOf(const WordInteger& w)
{
    // An absent word is a nonzero marker value, so testing for nonzero alone would turn a missing
    // word into a set flag.
    return (w.Value != 0 && w.Value != AbsentInteger) ? StoredTrue : StoredFalse;
}

} // namespace

void EmitDwell(const LineCode& code)
{
    // A missing K reads as 0 and so writes no block, just like a K of 0 or below.
    const double k = WordOr(code, "K", 0);
    if (k <= 0)
        return;
    BlockRecord block = PointBlock(BlockCode::Dwell);
    block.Values[1] = static_cast<float>(k);
    FinishBlock(block, StatisticsKind::Point);
}

void EmitProgramStop(const LineCode& code)
{
    // Positions counted from 1, 0 for none: a stop inside brackets is a remark.
    const size_t open = Position1(code, "(");
    // The closing bracket counts only after an opening one was found; otherwise "M00)" would give
    // the range 0 to 4 and the stop at 1 would be dropped.
    const size_t close = open != 0 ? Position1(code, ")") : 0;
    const size_t stop = Position1(code, "M00");
    // "(M00)" gives open 1, stop 2, close 5 and is skipped; a plain "M00" gives 0, 1, 0 and goes
    // on to write the block.
    if (stop >= open && stop <= close)
        return;
    BlockRecord block = PointBlock(BlockCode::ProgramStop);
    block.Ints[1] = 0;
    FinishBlock(block, StatisticsKind::Point);
}

void EmitReposition(const LineCode& code)
{
    auto& st = Interpreter();
    double i = ScaledLength(WordOr(code, "I", 0));
    double j = ScaledLength(WordOr(code, "J", 0));
    double k = ScaledLength(WordOr(code, "K", 0));
    if (std::fabs(j) > RepositionWarnDistance)
        LogReverseError(code, reverse_message::RepositionBackoff, false);
    if (std::fabs(k) > RepositionWarnDistance)
        LogReverseError(code, reverse_message::RepositionReturn, false);
    // The signs change after the warnings, which look only at the size and do not hold back the
    // block.
    if (st.MirrorX)
        i = -i;
    if (st.MirrorY) {
        j = -j;
        k = -k;
    }
    // The shift lasts for the lines that follow and adds up over repeated repositions: with i at
    // 100, limits of 0 and 2000 become -100 and 1900. It comes before the block is filled because
    // Values 3 and 4 carry the new limits.
    auto& lim = st.WorkingLimits;
    lim.XMin = static_cast<float>(lim.XMin - i);
    lim.XMax = static_cast<float>(lim.XMax - i);

    BlockRecord block = PointBlock(BlockCode::Reposition);
    block.Values[1] = static_cast<float>(i);
    block.Values[2] = static_cast<float>(j);
    block.Values[6] = static_cast<float>(k);
    block.Values[3] = lim.XMin;
    block.Values[4] = lim.XMax;
    FinishBlock(block, StatisticsKind::Point);
}

void EmitFlipRotate(const LineCode& code)
{
    const WordInteger i = IntegerWord(code, "I");
    const WordInteger j = IntegerWord(code, "J");
    const double a = WordOr(code, "A", 0);
    BlockRecord block = PointBlock(BlockCode::FlipRotate);
    block.Ints[1] = FlagOf(i);
    block.Ints[2] = FlagOf(j);
    block.Values[10] = static_cast<float>(a);
    FinishBlock(block, StatisticsKind::None);
}

void EmitLoadPosition(const LineCode& code, float& loadPointY)
{
    auto& st = Interpreter();
    const auto& machine = sys::MachineState().Settings;
    // X always comes from the machine settings; only Y can be given on the line, and neither
    // mirror nor program offset is applied to it.
    st.CurrentPosition.X = machine.LoadPointX;
    const WordValue y = Word(code, "Y");
    st.CurrentPosition.Y = y.WordAbsent ? machine.LoadPointY : static_cast<float>(ScaledLength(y.Value));
    loadPointY = st.CurrentPosition.Y;
    SyncLocalPosition();

    BlockRecord block = PointBlock(BlockCode::LoadPosition);
    block.Values[1] = machine.LoadPointX;
    block.Values[2] = loadPointY;
    if (FinishBlock(block, StatisticsKind::None))
        TestLimitsEveryTime(st.CurrentPosition.X, st.CurrentPosition.Y, code);
}

void EmitOpenClamps(const LineCode& code)
{
    auto& st = Interpreter();
    BlockRecord block = PointBlock(BlockCode::OpenClamps);
    // Tells an M87 line from any other line that leads here.
    block.Ints[1] = Holds(code, "M87") ? StoredTrue : StoredFalse;
    if (FinishBlock(block, StatisticsKind::None))
        TestLimitsEveryTime(st.CurrentPosition.X, st.CurrentPosition.Y, code);
}

void EmitCancelOffsets(const LineCode& /*code*/)
{
    // PositionOffsets is not cleared, so the sum of the G92 values outlives the cancelling.
    Interpreter().ProgramOffset = {0, 0};
    Interpreter().LocalOffsets = {0, 0};
    BlockRecord block = PointBlock(BlockCode::CancelOffsets);
    FinishBlock(block, StatisticsKind::None);
}

void EmitSettings(const LineCode& code, int16_t group)
{
    auto& st = Interpreter();
    BlockRecord block = PointBlock(BlockCode::Settings);
    block.Ints[1] = group;
    int given = 0;
    for (size_t t = 1; t <= 24; ++t) {
        // The "=" belongs to the address; without it the search for T1 would also match T10 to
        // T19.
        const std::string address = "T" + sys::IntToText(static_cast<int16_t>(t)) + "=";
        const WordValue v = Word(code, address);
        if (v.WordAbsent) {
            // Marks the setting as not given, which keeps it distinct from a given 0; its modal
            // value stays as it was.
            block.Settings[t] = UnsetValue;
            continue;
        }
        block.Settings[t] = static_cast<float>(v.Value);
        st.ModalSettings[t] = static_cast<float>(v.Value);
        ++given;
    }
    // A line without a single T value leaves no block.
    if (given > 0)
        FinishBlock(block, StatisticsKind::None, true);
}

void SetLocalOffset(const LineCode& code)
{
    auto& st = Interpreter();
    const double x = (st.MirrorX ? -1.0 : 1.0) * ScaledLength(WordOr(code, "X", 0));
    const double y = (st.MirrorY ? -1.0 : 1.0) * ScaledLength(WordOr(code, "Y", 0));
    // Offsets accumulate: two shifts by a scaled X of 10 move the origin by 20, or by -20 under
    // MirrorX. LocalOffsets keeps this share apart, since SetPositionOffset also writes
    // ProgramOffset.
    st.ProgramOffset.X = static_cast<float>(st.ProgramOffset.X + x);
    st.ProgramOffset.Y = static_cast<float>(st.ProgramOffset.Y + y);
    st.LocalOffsets.X = static_cast<float>(st.LocalOffsets.X + x);
    st.LocalOffsets.Y = static_cast<float>(st.LocalOffsets.Y + y);
}

void SetPositionOffset(const LineCode& code)
{
    auto& st = Interpreter();
    const WordValue xw = Word(code, "X");
    const WordValue yw = Word(code, "Y");
    // Absence is tested instead of defaulting to 0, because X0 is a real request that puts the
    // origin at the present position, while a missing axis keeps its offset.
    if (!xw.WordAbsent) {
        const double x = (st.MirrorX ? -1.0 : 1.0) * ScaledLength(xw.Value);
        // Replaces the offset instead of adding to it: at position 300 a scaled X of 50 gives 250,
        // or 350 under MirrorX. PositionOffsets, in contrast, sums the values.
        st.ProgramOffset.X = static_cast<float>(st.CurrentPosition.X - x);
        st.PositionOffsets.X = static_cast<float>(st.PositionOffsets.X + x);
    }
    if (!yw.WordAbsent) {
        const double y = (st.MirrorY ? -1.0 : 1.0) * ScaledLength(yw.Value);
        st.ProgramOffset.Y = static_cast<float>(st.CurrentPosition.Y - y);
        st.PositionOffsets.Y = static_cast<float>(st.PositionOffsets.Y + y);
    }
}

void SetKerfSide(const LineCode& code, int16_t side)
{
    auto& st = Interpreter();
    // Any side other than 1 or 2 becomes 0. The width is left alone, so a later line without K
    // still uses the last one given.
    st.KerfSide = (side == 1 || side == 2) ? side : 0;
    if (!Holds(code, "K"))
        return;
    const WordValue k = Word(code, "K");
    if (!k.WordAbsent)
        st.KerfWidth = static_cast<float>(k.Value);
}

} // namespace cordalis::processing
