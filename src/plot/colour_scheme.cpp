/*
 * Keeps one table of plot and screen colours in memory, fills it from a text file and paints Qt
 * widgets from it. A load first puts the built-in defaults in force, then either writes them to a
 * missing file or lays the readable lines of an existing file over them. Trouble comes back as
 * message text, and the defaults stay in force for the entries concerned. The painting functions
 * look a colour up in the shared scheme at the moment of the call, so a load must come before the
 * screens are painted; nothing here repaints them afterwards.
 */
#include "plot/colour_scheme.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <charconv>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/file_system.h"
#include "platform/qt/controls.h"
#include "platform/qt/form.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "plot/library.h"
#include "system/utility.h"

namespace cordalis::plot {

namespace {

// The labels are views of string literals, so they stay valid for the whole run and ColourLabel
// can hand them out without copying.
struct ColourDefinition {
    std::string_view label;
    // Blue is the high byte of the three: 0xC08000 is blue 192, green 128, red 0.
    int32_t value;
};

// In file order; entry n is kDefinitions[n - 1].
constexpr std::array<ColourDefinition, ColourCount> kDefinitions{{
    {"Plot Background", 0x400000},
    {"Punching Zones", 0xC000},
    {"Sheet Boundry", 0x3F3F3F},
    {"Sheet Fill", 0x808080},
    {"Datum Marker", 0x3F3F3F},
    {"Block Skip 1", 0xFFFF00},
    {"Block Skip 2", 0xFFFF00},
    {"Background Profiling G40", 0xFFFF00},
    {"Background Profiling G41", 0xFF00},
    {"Background Profiling G42", 0xFF00FF},
    {"Background Profiling Blended", 0xFFFFFF},
    {"Profiler Movement Icon", 0xFF},
    {"Real Time Profiling", 0xFFFF},
    {"Real Time Movement", 0},
    {"Highlighted Drawing", 0xFF},
    {"Plot Cursor", 0xFF},
    {"Header Background", 0xC7BE98},
    {"Header Text", 0},
    {"Panel Background", 0xC7BE98},
    {"Panel Text", 0},
    {"Bold Panel Text", 0xFF},
    {"General Buttons", 0xC08000},
    {"General Button Text", 0},
    {"Reference Buttons", 0xC000},
    {"Reference Button Text", 0},
    {"Ok Message Button", 0xC000},
    {"Ok Message Button Text", 0},
    {"Warning Message Button", 0xFFFF},
    {"Warning Message Button Text", 0},
    {"Critical Message Button", 0xFF},
    {"Critical Message Button Text", 0},
    {"Main Keys", 0xFFFF00},
    {"Main Key Text", 0},
    {"Sub Keys", 0xFFB824},
    {"Sub Key Text", 0},
    {"Text Background", 0x400000},
    {"Text", 0xFFFF},
    {"XY Background", 0x400000},
    {"XY Headers", 0xC000},
    {"XY Position", 0xFFFF},
    {"Status Background", 0x400000},
    {"Status Position Text", 0xC000},
    {"Status Feed Text", 0xFFFF},
}};

const std::string kFileName = "Colour.cfg";
// Ends the entries when it is met among the first 43 lines. After 43 entries it is not looked for,
// so a file without it still loads.
const std::string kEndLine = "******";

// Slot 0 keeps the zero it gets from the array's initialiser; entry n comes from table index n -
// 1.
ColourSchemeState DefaultScheme()
{
    ColourSchemeState s;
    for (int n = 1; n <= ColourCount; ++n) s.colours[n] = kDefinitions[n - 1].value;
    return s;
}

ColourSchemeState g_scheme = DefaultScheme();

// One line of the file: a label (optionally in double quotes), a comma, a whole number that
// fits 32 bits; blanks around either field are skipped and anything after a further comma is
// not read. Nothing when the line is not of that form.
std::optional<int32_t> ParseColourLine(std::string_view line)
{
    size_t pos = 0;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    // A quoted label may itself hold a comma: in "Sheet, Fill",255 the search for the separator
    // starts only after the closing quote. A quote that is never closed rejects the line.
    if (pos < line.size() && line[pos] == '"') {
        const size_t close = line.find('"', pos + 1);
        if (close == std::string_view::npos) return std::nullopt;
        pos = close + 1;
    }
    const size_t comma = line.find(',', pos);
    if (comma == std::string_view::npos) return std::nullopt;
    std::string_view field = line.substr(comma + 1);
    // Without a second comma find gives npos, and substr then keeps the whole field.
    field = field.substr(0, field.find(','));
    const std::string value = platform::Trim(field);
    if (value.empty()) return std::nullopt;
    const char* first = value.data();
    const char* last = value.data() + value.size();
    // from_chars takes a minus sign but not a plus, so a leading plus is stepped over by hand.
    if (*first == '+') ++first;
    int32_t result = 0;
    const auto [end, ec] = std::from_chars(first, last, result);
    // Both tests are needed: ec catches text that is no number or does not fit 32 bits, such as
    // 4294967295, while end stops short of last for 12abc or 1.5.
    if (ec != std::errc() || end != last) return std::nullopt;
    return result;
}

// "Line 5 (Sheet Fill)" for one entry, "Lines 30 To 43" for a run.
std::string DescribeEntries(const std::vector<int>& entries)
{
    std::string out;
    for (size_t i = 0; i < entries.size();) {
        size_t j = i;
        while (j + 1 < entries.size() && entries[j + 1] == entries[j] + 1) ++j;
        out += "\n";
        if (i == j)
            out += "Line " + std::to_string(entries[i]) + " (" + std::string(ColourLabel(entries[i])) + ")";
        else
            out += "Lines " + std::to_string(entries[i]) + " To " + std::to_string(entries[j]);
        i = j + 1;
    }
    return out;
}

// Builds its entry lines the same way as DefaultColourFileText, so a change of format has to be
// made in both. The scheme itself is not touched: the caller has already reset it, and a failed
// write costs only the file.
std::string WriteDefaultFile(const std::string& path)
{
    std::vector<std::string> lines;
    for (int n = 1; n <= ColourCount; ++n) {
        platform::PrintLine line;
        line.Text(kDefinitions[n - 1].label).Text(",").Integer(kDefinitions[n - 1].value);
        lines.push_back(line.str());
    }
    lines.emplace_back(kEndLine);
    const platform::Status written = platform::ReplaceTextLines(path, lines);
    if (!written) return "\nColour.cfg Can Not Be Written\n\n" + written.error().Text() + "\n\nDefault Colours Used";
    return {};
}

} // namespace

std::string_view ColourLabel(int n)
{
    return (n >= 1 && n <= ColourCount) ? kDefinitions[n - 1].label : std::string_view();
}

int32_t DefaultColour(int n)
{
    return (n >= 1 && n <= ColourCount) ? kDefinitions[n - 1].value : 0;
}

// Gives write access to the live scheme. A reset assigns into the same object, so a reference kept
// by a caller stays valid and sees the new values.
ColourSchemeState& ColourScheme()
{
    return g_scheme;
}

void ResetColourScheme()
{
    g_scheme = DefaultScheme();
}

int32_t SchemeColour(int n)
{
    return (n >= 1 && n <= ColourCount) ? ColourScheme().colours[n] : 0;
}

int32_t SchemeColour(ColourName name)
{
    return SchemeColour(static_cast<int>(name));
}

int SchemeColourNumber(std::string_view label)
{
    for (int n = 1; n <= ColourCount; ++n)
        if (kDefinitions[n - 1].label == label) return n;
    return -1;
}

std::string DefaultColourFileText()
{
    std::string text;
    for (int n = 1; n <= ColourCount; ++n) {
        platform::PrintLine line;
        line.Text(kDefinitions[n - 1].label).Text(",").Integer(kDefinitions[n - 1].value);
        text += line.str() + "\r\n";
    }
    return text + kEndLine + "\r\n";
}

std::string LoadColourScheme()
{
    std::error_code ec;
    // The error_code form reports a failure instead of throwing; the directory is then left empty
    // and the load still goes ahead.
    std::string dir = std::filesystem::current_path(ec).generic_string();
    if (ec) dir.clear();
    return LoadColourSchemeFile(platform::JoinPath(dir, kFileName));
}

std::string LoadColourSchemeFile(const std::string& path)
{
    // Resetting first means that the early returns below leave a complete scheme, and that a
    // damaged line needs no further action than being noted.
    ResetColourScheme();
    if (!platform::FileExists(path)) return WriteDefaultFile(path);

    sys::RecordLastFile(path);
    const auto lines = platform::ReadTextLines(path);
    if (!lines)
        return "\nColour.cfg Can Not Be Read\n\n" + lines.error().Text() + "\n\nDefault Colours Used";

    std::vector<int> damaged;
    auto& colours = ColourScheme().colours;
    bool ended = false;
    for (int n = 1; n <= ColourCount; ++n) {
        const size_t i = static_cast<size_t>(n - 1);
        if (!ended && (i >= lines->size() || platform::Trim((*lines)[i]) == kEndLine)) ended = true;
        const std::optional<int32_t> value = ended ? std::nullopt : ParseColourLine((*lines)[i]);
        if (value) colours[n] = *value;
        else damaged.push_back(n);
    }
    if (damaged.empty()) return {};
    return "\nColour.cfg Lines Not Read As Colours :\n" + DescribeEntries(damaged) +
           "\n\nDefault Colours Used For Those Lines";
}

// ---- Painting widgets ----

void PaintBack(QWidget* control, ColourName back)
{
    // NotSet has the number 0, for which SchemeColour gives 0; without this test the control would
    // be painted black.
    if (back != ColourName::NotSet) platform::SetBackColour(control, SchemeColour(back));
}

void PaintFore(QWidget* control, ColourName fore)
{
    if (fore != ColourName::NotSet) platform::SetForeColour(control, SchemeColour(fore));
}

void PaintControl(QWidget* control, ColourName back, ColourName fore)
{
    PaintBack(control, back);
    PaintFore(control, fore);
}

// Each child takes the first branch that fits. qobject_cast also accepts derived classes, so the
// specific tests stand before the general QLabel one. Widgets that fit no branch keep their
// colours.
void SetColours(QWidget* screen)
{
    using platform::CommandButton;
    using platform::Panel3D;
    using platform::Readout;
    PaintBack(screen, ColourName::PanelBackground);
    // For a screen that is not a Form both pointers stay null and the first two branches never
    // match.
    const auto* form = qobject_cast<platform::Form*>(screen);
    const QWidget* title = form ? form->TitlePanel() : nullptr;
    const QWidget* body = form ? form->BodyPanel() : nullptr;
    // findChildren goes down through nested widgets but leaves out the screen itself, which is why
    // that is painted separately above.
    for (QWidget* w : screen->findChildren<QWidget*>()) {
        if (w == title) {
            PaintControl(w, ColourName::HeaderBackground, ColourName::HeaderText);
        } else if (w == body) {
            PaintBack(w, ColourName::PanelBackground);
        } else if (qobject_cast<Panel3D*>(w)) {
            PaintControl(w, ColourName::PanelBackground, ColourName::PanelText);
        } else if (qobject_cast<CommandButton*>(w)) {
            PaintControl(w, ColourName::GeneralButtons, ColourName::GeneralButtonText);
        } else if (qobject_cast<Readout*>(w) || qobject_cast<QLineEdit*>(w) ||
                   qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w)) {
            if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget()))
                continue;   // the edit field of a combo box goes with the combo box
            PaintControl(w, ColourName::TextBackground, ColourName::Text);
        } else if (qobject_cast<QLabel*>(w)) {
            PaintFore(w, ColourName::PanelText);
        }
    }
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{LibraryResets(), &ResetColourScheme};

} // namespace cordalis::plot
