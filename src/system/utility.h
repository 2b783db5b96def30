#pragma once
// The shared routines of the whole system, one header each: the arithmetic evaluator of the
// number pad and the NC words (arithmetic.h), numbers as text (number_text.h), angle and
// point geometry (angles.h), texts of settings and NC lines (line_text.h), the key filter of
// the on-screen pads (key_filter.h) and small file and directory routines
// (file_routines.h). This header brings them all; new code includes the one it uses.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "system/angles.h"
#include "system/arithmetic.h"
#include "system/file_routines.h"
#include "system/key_filter.h"
#include "system/line_text.h"
#include "system/number_text.h"
#include "system/numbers.h"

namespace cordalis::sys {

// ---- Module state ----------------------------------------------------------------------

struct UtilityState {
    bool EvaluateError = false;   // the last EvaluateArithmetic gave no value
    std::string BreadcrumbFile;   // the LastFile.txt written last, and the path it names
    std::string BreadcrumbPath;
};
UtilityState& Utility();
void ResetUtility();

} // namespace cordalis::sys
