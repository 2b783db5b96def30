#pragma once
// A press of a mouse button on a plot box: the first and the opposite corner of a zoom
// window, the new centre of a pan, or the block of a visual restart, by the graphics mode.
// Every button and shift state act alike; a press on a box other than the active slot's, or
// in a mode that picks nothing, only brings the open screens forward again.
#include <cstdint>

namespace cordalis::plot {

// The point is rounded to 2 decimals (halves to even) before it is used.
float RoundPressCoordinate(float value);

void PlotBoxMouseDown(int16_t box, int16_t button, int16_t shift, float x, float y);

} // namespace cordalis::plot
