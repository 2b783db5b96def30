#pragma once
// The key filter of the on-screen pads: which keys a text field takes in each mode.
#include <cstdint>
#include <string_view>

namespace cordalis::sys {

// Key filter modes of the pads.
enum : int16_t {
    KeyModeAny = 0,
    KeyModeDigits = -1,
    KeyModeSigned = -2,
    KeyModeDecimal = -4,
    KeyModeSignedDecimal = -5,
    KeyModeArithmetic = -6,
    KeyModeShortName = -8,
    KeyModeName = -32,
    KeyModeLongName = -321,
    KeyModeNamePattern = -322,
};
inline constexpr int16_t KeyBackspace = 8;
inline constexpr int16_t KeyEnter = 13;

// Returns the key code when the mode accepts the key for the current text (of which
// `selectionLength` characters are selected), else beeps (through the screen services) and
// returns 0. Modes n >= 1 accept program-line characters up to n characters.
int16_t FilterKeyAscii(int16_t keyCode, int16_t mode, std::string_view currentText,
                       int32_t selectionLength);

} // namespace cordalis::sys
