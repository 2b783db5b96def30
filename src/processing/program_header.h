#pragma once
// The sheet that a part program describes in the comment lines at its top: the material, the
// sheet size and the positions of the sheet clamps, each as a label, a colon and a value in
// one of several accepted forms ("SHEET : X900 Y600", "SHEET : 900 x 600", "CLAMP : L=200
// R=800", ...).
#include <array>
#include <cstdint>
#include <string>

#include "platform/text_file.h"

namespace cordalis::processing {

struct ProgramHeader {
    std::string Material;           // as written, "" when the program names none
    float SheetX = 0;               // 0 unless both sizes were found above 0
    float SheetY = 0;
    std::array<double, 4> Clamps{};  // all 0 unless clamps 1 and 2 were found above 0

    bool SheetGiven() const { return SheetX > 0 && SheetY > 0; }
};

// Reads the header lines of a normalised program text: every line up to the first one that
// is not empty and holds no "!" (a line of code with a comment still belongs to the header).
// The forms of the clamps depend on how many clamps the machine has (`clampCount`). A file
// that cannot be read gives an empty header. The file's path is recorded as the breadcrumb
// before it is opened.
ProgramHeader ParseProgramHeader(const std::string& programTextPath, int16_t clampCount);
// The same from the program text in memory.
ProgramHeader ParseProgramHeader(platform::TextReader program, int16_t clampCount);

// The same for one header line's comment at a time (already found by the caller), for tests
// and for callers that hold the text in memory.
void ApplyHeaderComment(const std::string& comment, int16_t clampCount, ProgramHeader& header);

// The report texts of a header, numbers in their plain form: "Material :  " & material
// (empty when there is none), "Sheet Size :  " & X & "x" & Y, and "Clamps :  " with two,
// three or four clamp positions by how many of the machine's clamps are set.
struct HeaderReports {
    std::string Material;
    std::string Sheet;
    std::string Clamps;
};
HeaderReports MakeHeaderReports(const ProgramHeader& header, int16_t clampCount);

} // namespace cordalis::processing
