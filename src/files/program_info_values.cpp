/*
 * Converts job figures to the text the screens show, reads box text back as numbers and works out
 * the batch counters. The functions share no state; three of them return an empty optional to
 * refuse a value, so a caller has to test the result before using it.
 */
#include "files/program_info_values.h"

#include <cmath>

#include "system/numbers.h"
#include "system/utility.h"

namespace cordalis::files {

std::string LengthLine(const std::string& label, float millimetres, bool inchProgram)
{
    if (inchProgram) {
        const double inches = sys::Round(static_cast<double>(millimetres) / 25.4, 1);
        return label + " : " + sys::FormatNumber(inches, -1) + "\"";
    }
    const float metres = millimetres / 1000.0f;
    const auto rounded = static_cast<float>(sys::Round(static_cast<double>(metres), 3));
    return label + " : " + sys::FormatNumber(rounded, -1) + " m";
}

std::optional<int32_t> ReadBatchBox(const std::string& text)
{
    const double value = sys::Val(sys::Trim(text));
    // Tested first so that ToInt32 is never handed an infinity or a NaN.
    if (!std::isfinite(value)) return std::nullopt;
    return sys::ToInt32(value);
}

std::optional<sys::BatchCounters> ComputeBatch(int32_t partsPerSheet, int32_t partsRequired, int32_t completed)
{
    if (partsPerSheet < 1) return std::nullopt;
    sys::BatchCounters c;
    c.PartsPerSheet = partsPerSheet;
    c.CompletedSheets = completed;
    // With no parts required, a negative number included, PartsRequired and both sheet counts keep
    // their defaults.
    if (partsRequired >= 1) {
        c.PartsRequired = partsRequired;
        // The remainder decides the extra sheet, as adding partsPerSheet - 1 first could overflow:
        // 10 parts at 4 per sheet give 2 + 1 = 3.
        c.SheetsRequired = partsRequired / partsPerSheet + (partsRequired % partsPerSheet != 0 ? 1 : 0);
        // 64 bits: a large negative count of completed sheets must not wrap.
        const int64_t toGo = static_cast<int64_t>(c.SheetsRequired) - completed;
        // More sheets completed than required gives a negative count, which is kept: 3 required
        // and 5 completed leave -2.
        if (toGo < INT32_MIN || toGo > INT32_MAX) return std::nullopt;
        c.SheetsToGo = static_cast<int32_t>(toGo);
    }
    return c;
}

std::optional<std::string> BatchEntryText(double value)
{
    if (!std::isfinite(value) || !sys::ToInt32(value)) return std::nullopt;
    const std::string text = sys::FormatNumber(value, 0);
    if (text.find_first_of("Ee") != std::string::npos) return std::nullopt;
    return text;
}

} // namespace cordalis::files
