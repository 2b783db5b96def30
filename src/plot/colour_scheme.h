#pragma once
// The one table of colours that the plot and every screen paint with. It is loaded once at
// start-up from Colour.cfg in the working directory (written with the built-in defaults when
// missing) and stays constant for the rest of the run.
//
// A colour is a 32-bit signed value with red in the lowest byte, green in the second and blue
// in the third (&HBBGGRR). The file logic is plain C++; only the painting of widgets at the
// end of this header touches Qt.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class QWidget;

namespace cordalis::plot {

inline constexpr int ColourCount = 43;

// The entries in file order, numbered 1 to 43.
enum class ColourName : int16_t {
    NotSet = 0,   // "not set": painting leaves that colour alone
    PlotBackground = 1,
    PunchingZones,
    SheetBoundry,
    SheetFill,
    DatumMarker,
    BlockSkip1,
    BlockSkip2,
    BackgroundProfilingG40,
    BackgroundProfilingG41,
    BackgroundProfilingG42,
    BackgroundProfilingBlended,
    ProfilerMovementIcon,
    RealTimeProfiling,
    RealTimeMovement,
    HighlightedDrawing,
    PlotCursor,
    HeaderBackground,
    HeaderText,
    PanelBackground,
    PanelText,
    BoldPanelText,
    GeneralButtons,
    GeneralButtonText,
    ReferenceButtons,
    ReferenceButtonText,
    OkMessageButton,
    OkMessageButtonText,
    WarningMessageButton,
    WarningMessageButtonText,
    CriticalMessageButton,
    CriticalMessageButtonText,
    MainKeys,
    MainKeyText,
    SubKeys,
    SubKeyText,
    TextBackground,
    Text,
    XYBackground,
    XYHeaders,
    XYPosition,
    StatusBackground,
    StatusPositionText,
    StatusFeedText,
};

// The label of entry n (1 to 43) as Colour.cfg spells it ("Sheet Boundry" included), and its
// built-in default. Empty label and 0 outside 1 to 43.
std::string_view ColourLabel(int n);
int32_t DefaultColour(int n);

struct ColourSchemeState {
    // Index 0 is unused so that entry n is colours[n].
    std::array<int32_t, ColourCount + 1> colours{};
};

// The scheme in force (the defaults until LoadColourScheme has run).
ColourSchemeState& ColourScheme();
// Every entry back to its default.
void ResetColourScheme();

// Entry n (1 to 43); 0 (black) for a number outside the table.
int32_t SchemeColour(int n);
int32_t SchemeColour(ColourName name);
// The entry of a label (exact text); -1 when no entry has that label.
int SchemeColourNumber(std::string_view label);

// The exact content of a Colour.cfg holding the defaults: 43 lines of label, ",", the value
// printed with a leading and a trailing blank, then "******"; every line ends with CR LF.
std::string DefaultColourFileText();

// Loads the scheme from Colour.cfg in the current working directory; see
// LoadColourSchemeFile.
std::string LoadColourScheme();

// Sets every entry to its default, then: when the file does not exist, writes it with the
// defaults; otherwise reads one entry a line, in table order, the label before the comma
// being ignored. A line that is not "label, whole number" (or a file that ends early or
// cannot be read) leaves the entries concerned at their defaults. Returns the empty text when
// all went well, else a message for the operator naming the lines and entries concerned
// (lines separated by LF).
std::string LoadColourSchemeFile(const std::string& path);

// ---- Painting widgets (Qt) ----

// Paints one control: its back colour and its text colour from the scheme. NotSet for either
// leaves that colour as it is.
void PaintControl(QWidget* control, ColourName back, ColourName fore);
void PaintBack(QWidget* control, ColourName back);
void PaintFore(QWidget* control, ColourName fore);

// The colour set-up that every screen runs when it loads, by kind of control: the screen
// "Panel Background"; its title panel "Header Background" / "Header Text"; its body panel
// "Panel Background"; other panels and frames "Panel Background" / "Panel Text"; caption
// labels "Panel Text"; read-out labels, text boxes, lists and combo boxes "Text Background" /
// "Text"; command buttons (and check boxes drawn as buttons) "General Buttons" / "General
// Button Text". A screen then paints the controls whose roles differ.
void SetColours(QWidget* screen);

} // namespace cordalis::plot
