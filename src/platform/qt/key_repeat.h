#pragma once
// Held keys under X: the X server repeats a held key as a release and a press per repeat, and
// the release is often indistinguishable from the operator letting go. The server can be asked
// to send the repeats of this program's connection as presses only, so that every release the
// screens see is a real one.
namespace cordalis::platform {

// Asks the X server for repeats as presses only. False when the program does not run on X or
// the server refuses (the keyboard then repeats as before).
bool UseDetectableAutoRepeat();

} // namespace cordalis::platform
