#pragma once
// The hand-over between a screen and the on-screen pads, and the pads' editing rules: the
// text they edit changes only by insertion at the caret through the key filter, CLEAR, the
// deletions before and after the caret, and the caret moves. Plain C++, so that the rules can
// be tested without a window.
#include <cstdint>
#include <string>

namespace cordalis::screens {

struct PadState {
    // In: the initial text, trimmed. Out: what OK produced; after CANCEL still the initial text.
    std::string PadText;
    // In: the key-filter mode of the pad.
    int16_t PadMode = 0;
    // The variable callers fill with the mode they want and pass to AskNumber and AskText.
    int16_t AskMode = 0;
};

PadState& Pad();
void ResetPad();

// A pad's text with its caret position (the selection start, from 0) and selection length.
struct PadEdit {
    std::string text;
    int32_t start = 0;
    int32_t length = 0;
};

// Inserts c at the caret, replacing the selection, when the key filter of `mode` accepts it
// for the trimmed text and the selection; the caret then stands after c. False (the filter
// has beeped) when refused: nothing changes.
bool InsertCharacter(PadEdit& edit, char c, int16_t mode);
// DEL and Backspace: removes the selection, or the character before the caret.
void DeleteBefore(PadEdit& edit);
// The Delete key: removes the selection, or the character after the caret.
void DeleteAfter(PadEdit& edit);
// CLEAR: the text becomes empty.
void ClearText(PadEdit& edit);
// <<< and >>>: a selection is cleared with the caret at its end; otherwise one step.
void CaretLeft(PadEdit& edit);
void CaretRight(PadEdit& edit);

// OK of the number pad: the value of the trimmed text as an arithmetic expression, written as
// decimal text and trimmed; the empty text when it has no value (unbalanced brackets, a
// division by zero, no number).
std::string EvaluatePadText(const std::string& text);

// The number a pad's text begins with (blanks before it skipped; 0 when it begins with none).
double PadNumber(const std::string& text);

} // namespace cordalis::screens
