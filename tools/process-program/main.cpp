// process-program ROOT SLOT DIRECTORY PROGRAM
//
// Loads a part program into a program slot of an installation root the way the program
// screen's SELECT does, without screens and without the controller: the programs root comes
// from ROOT/Control.cfg (line 2), the machine from ROOT/Data; the program DIRECTORY/PROGRAM.prg
// is copied into the slot with its lines trimmed and empty lines left out, gets its laser file,
// and runs through conversion, interpretation, kerf, blending and the table builder. The slot's
// working files (Actvprg<n>.*) stay in ROOT, and the interpreter's report in ROOT/Service/.
// Prints the result of each pass. Exit status: 0 loaded, 1 refused (the refusal text is
// printed), 2 bad arguments or settings.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/text_file.h"
#include "processing/road.h"
#include "system/machine_settings.h"
#include "system/numbers.h"
#include "system/paths.h"
#include "system/utility.h"

namespace {

using namespace cordalis;
using processing::RoadResult;
using processing::RoadStep;

int Usage()
{
    std::cerr << "usage: process-program ROOT SLOT DIRECTORY PROGRAM\n"
                 "  ROOT       installation root (Control.cfg, Data/, the slot's working files)\n"
                 "  SLOT       program slot, 1 or 2\n"
                 "  DIRECTORY  program directory under the programs root of Control.cfg\n"
                 "  PROGRAM    program name without .prg\n";
    return 2;
}

// Names as the program screen accepts them: 1 to 32 characters, none of them a path
// separator or a control character, and not "." or "..".
bool ValidName(const std::string& name)
{
    if (name.empty() || name.size() > 32 || name == "." || name == "..")
        return false;
    for (unsigned char c : name)
        if (c < 32 || c == 127 || c == '/' || c == '\\')
            return false;
    return true;
}

// The message box text printed as lines.
void PrintText(const std::string& text)
{
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            if (!line.empty())
                std::cout << "  " << line << "\n";
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        std::cout << "  " << line << "\n";
}

int Refused(const std::string& text)
{
    std::cout << "refused:\n";
    PrintText(text);
    return 1;
}

std::string Num(float v) { return sys::FormatNumber(v, -1); }

bool Past(const RoadResult& r, RoadStep step) { return r.Reached > step || (r.Reached == step && !r.Refused); }

void PrintPasses(const RoadResult& r)
{
    if (r.Reached == RoadStep::Copy)
        return;
    std::cout << "copy: ok\n";
    std::cout << "conversion: " << (r.Conversion ? "ok" : r.Conversion.error().Text()) << "\n";
    if (r.Reached < RoadStep::Interpretation)
        return;
    std::cout << "interpretation: " << r.CriticalErrors << " critical errors (Service/Reverse.txt)";
    if (r.CriticalErrors == 0)
        std::cout << "; load point Y " << Num(r.LoadPointY) << "; rapid " << Num(r.Statistics.RapidLength)
                  << " mm; profile " << Num(r.Statistics.ProfileLength) << " mm";
    std::cout << "\n";
    if (r.Reached < RoadStep::Kerf)
        return;
    std::cout << "drawing: material \"" << r.Drawing.Material << "\"; sheet " << Num(r.Drawing.SheetX) << " x "
              << Num(r.Drawing.SheetY) << "; kerf width " << Num(r.Drawing.KerfWidth) << "; "
              << r.Drawing.RecordCount << " records" << (r.Drawing.Inch ? "; inch" : "") << "\n";
    std::cout << "kerf: " << (r.Kerf.Completed() ? std::to_string(r.Kerf.Status) : r.Kerf.Error) << "; "
              << r.Kerf.RecordCount << " records\n";
    if (r.Reached < RoadStep::Blending)
        return;
    std::cout << "blending: " << (r.Blend.Completed() ? std::to_string(r.Blend.BlocksVisited) + " blocks" : r.Blend.Error)
              << "\n";
    if (r.Reached < RoadStep::Table)
        return;
    std::cout << "table: " << (r.Table.Completed() ? std::to_string(r.Table.Rows) + " rows" : r.Table.Error) << "\n";
    if (Past(r, RoadStep::SlotFiles))
        std::cout << "slot files: ok\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        return Usage();
    const std::string slotText = argv[2];
    if (slotText != "1" && slotText != "2")
        return Usage();
    const auto slot = static_cast<int16_t>(slotText[0] - '0');
    const std::string directory = sys::Trim(argv[3]);
    const std::string program = sys::Trim(argv[4]);

    sys::SetInstallRoot(platform::SlashPath(argv[1]));
    auto& paths = sys::Paths();
    const auto control = platform::ReadTextLines(paths.RootPath + "Control.cfg");
    if (!control || control->size() < 2) {
        std::cerr << "process-program: "
                  << (control ? "Control.cfg has no programs root: " + paths.RootPath + "Control.cfg"
                              : control.error().Text())
                  << "\n";
        return 2;
    }
    paths.DataRoot = platform::DirectoryPath(platform::SlashPath(sys::Trim((*control)[1])));
    // The working directories that start-up makes and the passes write into.
    for (const std::string& dir : {paths.ServicePath, paths.RootPath + "Subs/", paths.SubProgramPaths[1],
                                   paths.SubProgramPaths[2]})
        if (!platform::IsDirectory(dir))
            (void)platform::MakeDirectory(dir);
    std::vector<platform::FileError> unread;
    if (const auto settings = sys::LoadMachineSettings(unread); !settings) {
        std::cerr << "process-program: " << settings.error().Text() << "\n";
        return 2;
    }
    for (const platform::FileError& line : unread) std::cerr << "process-program: " << line.Text() << " (default used)\n";

    // The program screen's own checks, in its order; the slot stays as it was.
    if (!ValidName(directory))
        return Refused("\n\nInvalid Directory Name !");
    if (!ValidName(program))
        return Refused("\n\nInvalid Program Name !");
    if (!platform::IsDirectory(paths.DataRoot + directory))
        return Refused("\n\nDirectory Does Not Exist !");
    if (!platform::FileExists(sys::DirectoryPrefix(directory) + program + ".prg"))
        return Refused("\n\nProgram Does Not Exist !");

    const RoadResult result = processing::LoadProgramIntoSlot(slot, directory, program);
    PrintPasses(result);
    if (result.Refused)
        return Refused(result.RefusalText);
    std::cout << "loaded: slot " << slot << "; " << sys::Slot(slot).LineCount << " line records; "
              << sys::Slot(slot).TableRowCount << " table rows\n";
    return 0;
}
