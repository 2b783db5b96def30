/*
 * Holds the state handed between callers and pads, and the editing rules as plain functions on a
 * PadEdit. The editing functions that depend on the caret first force it and the selection into
 * the text, so a position out of range cannot reach the string operations. EvaluatePadText and
 * PadNumber turn the finished text into a value.
 */
#include "screens/pad_editing.h"

#include <algorithm>

#include "platform/text.h"
#include "screens/library.h"
#include "system/utility.h"

namespace cordalis::screens {

namespace {

PadState g_pad;

// The caret and selection kept inside the text.
void Clamp(PadEdit& e)
{
    const auto size = static_cast<int32_t>(e.text.size());
    // The start is settled first because the room for the length depends on it: in a text of 5,
    // start 9 and length 4 become 5 and 0.
    e.start = std::clamp(e.start, int32_t{0}, size);
    e.length = std::clamp(e.length, int32_t{0}, size - e.start);
}

void RemoveSelection(PadEdit& e)
{
    e.text.erase(static_cast<size_t>(e.start), static_cast<size_t>(e.length));
    e.length = 0;
}

} // namespace

PadState& Pad()
{
    return g_pad;
}

void ResetPad()
{
    g_pad = PadState();
}

bool InsertCharacter(PadEdit& e, char c, int16_t mode)
{
    Clamp(e);
    const auto code = static_cast<int16_t>(static_cast<unsigned char>(c));
    // The filter is asked before the selection is removed, so a refused key does not cost the
    // operator the selected text.
    if (sys::FilterKeyAscii(code, mode, platform::Trim(e.text), e.length) == 0) return false;
    RemoveSelection(e);
    e.text.insert(static_cast<size_t>(e.start), 1, c);
    ++e.start;
    return true;
}

void DeleteBefore(PadEdit& e)
{
    Clamp(e);
    if (e.length > 0) {
        RemoveSelection(e);
    } else if (e.start > 0) {
        --e.start;
        e.text.erase(static_cast<size_t>(e.start), 1);
    }
}

void DeleteAfter(PadEdit& e)
{
    Clamp(e);
    if (e.length > 0) RemoveSelection(e);
    else if (e.start < static_cast<int32_t>(e.text.size())) e.text.erase(static_cast<size_t>(e.start), 1);
}

void ClearText(PadEdit& e)
{
    e = PadEdit();
}

void CaretLeft(PadEdit& e)
{
    Clamp(e);
    if (e.length > 0) {
        // Both directions leave a selection at its end: start 2 and length 3 put the caret at 5.
        e.start += e.length;
        e.length = 0;
    } else if (e.start > 0) {
        --e.start;
    }
}

void CaretRight(PadEdit& e)
{
    Clamp(e);
    if (e.length > 0) {
        e.start += e.length;
        e.length = 0;
    } else if (e.start < static_cast<int32_t>(e.text.size())) {
        ++e.start;
    }
}

std::string EvaluatePadText(const std::string& text)
{
    const std::optional<double> value = sys::EvaluateArithmetic(platform::Trim(text));
    // The error flag is read after the evaluation it reports on; keep this order.
    if (sys::EvaluateError() || !value) return {};
    return platform::Trim(sys::Str(*value));
}

double PadNumber(const std::string& text)
{
    return platform::LeadingNumber(text, false).value_or(0.0);
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{LibraryResets(), &ResetPad};

} // namespace cordalis::screens
