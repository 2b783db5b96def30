#pragma once
// The screens' faces. Cordalis brings its own: the Arial-metric Liberation Sans and the
// Courier-metric Liberation Mono of Debian's fonts-liberation2. A machine's font configuration
// maps "Arial" and "Courier New" to whatever it prefers (DejaVu, Noto, URW, Arimo), and with the
// face went the row heights, the rows a list shows and the screens' heights.
//
// The files are registered with the application under family names of their own, "Cordalis
// Sans" and "Cordalis Mono", and the screens ask for those: under their own names the faces
// would compete with any other installed font that has the same names (fonts-liberation has
// older faces called Liberation Sans and Liberation Mono), and which of them the font
// database chose changed from run to run.
//
// When the files cannot be read the machine's own faces stand in for them ("Arial", "Courier
// New" and the platform's default font): the screens still work, and start-up writes why to
// Errors.txt.
#include <QString>

#include <string>
#include <vector>

namespace cordalis::platform {

// The Debian package that holds the faces, and where it puts them.
inline constexpr const char* ScreenFontPackage = "fonts-liberation2";
inline constexpr const char* ScreenFontPackageDirectory = "/usr/share/fonts/truetype/liberation2/";
// Names another folder holding the same files, in place of the package's folder.
inline constexpr const char* ScreenFontDirectoryVariable = "CORDALIS_FONT_DIR";
// The point size of the application's default font.
inline constexpr int ScreenDefaultPointSize = 9;

struct ScreenFontsState {
    bool Loaded = false;      // the faces below are the registered files
    std::vector<int> FontIds; // their registrations with the application
};

ScreenFontsState& ScreenFonts();

// $CORDALIS_FONT_DIR (ending in "/") when it is set, else the package's folder.
std::string ScreenFontDirectory();

// Registers every style of Liberation Sans and Liberation Mono from `directory`, under the
// names above, and makes the sans the application's default font. Needs the application object and must run
// before the first screen is made. Returns the empty text when the faces were loaded; else a
// line for Errors.txt that names the folder and the first file that could not be used and
// why, and nothing was registered. The line says the package is not installed only when a
// file is missing from the package's own folder.
std::string LoadScreenFonts(const std::string& directory = ScreenFontDirectory());

// The family the screens ask for where they want Arial, and where they want Courier New.
QString ArialFamily();
QString CourierNewFamily();

// The faces registered no more (tests).
void ResetScreenFonts();

} // namespace cordalis::platform
