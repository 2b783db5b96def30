#pragma once
// What the program information and batch screens show and work out, apart from their widgets:
// the job statistics lines in the program's units and the batch arithmetic.
#include <cstdint>
#include <optional>
#include <string>

#include "system/program_slots.h"

namespace cordalis::files {

// "RAPID : 12.346 m" or "PROFILE : 39.4"" (an inch program: inches to one decimal and the
// inch mark; otherwise metres to three decimals).
std::string LengthLine(const std::string& label, float millimetres, bool inchProgram);

// A batch box read as a number: its text trimmed, the number it begins with, rounded to a
// whole number (halves to even). A value that does not fit 32 bits reads as nothing.
std::optional<int32_t> ReadBatchBox(const std::string& text);

// The counters of parts per sheet p, parts required r and completed sheets d: sheets required
// is r / p rounded up and sheets to go what is left of them; no parts required gives 0 for
// both. Nothing when p is below 1 (the settings are refused).
std::optional<sys::BatchCounters> ComputeBatch(int32_t partsPerSheet, int32_t partsRequired, int32_t completed);

// The text a batch box takes for a number typed on the pad: the whole number without a decimal
// point. Nothing for a value that does not fit 32 bits or would print in exponent form.
std::optional<std::string> BatchEntryText(double value);

} // namespace cordalis::files
