// gather-state ROOT SLOT LINE [SUBLINE]
//
// Runs the gather pass on the program loaded in a slot of an installation root, the way the
// block-restart screen does for its chosen line: the line's text comes from the slot's line
// records (Actvprg<n>.rnd), the program's name and directory from the slot description
// (Actvprg<n>.cfg), the machine from Data/Machine.dat and its companions. Prints every field
// of the gathered state as "name value", one per line, and leaves Service/Gather.txt and
// Gather.rep as the pass writes them.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/record_file.h"
#include "processing/gather.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "system/program_slots.h"
#include "system/slot_files.h"
#include "system/utility.h"

namespace {

using namespace cordalis;

int Usage()
{
    std::cerr << "usage: gather-state ROOT SLOT LINE [SUBLINE]\n"
                 "  ROOT     installation root holding the slot's working files\n"
                 "  SLOT     program slot, 1 or 2\n"
                 "  LINE     program line at which to gather (1 = first line, 0 = before it)\n"
                 "  SUBLINE  line within the sub-program called from LINE (0 = none)\n";
    return 2;
}

// A whole decimal number in range, or nothing.
bool ParseNumber(const char* text, long low, long high, int16_t& value)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high)
        return false;
    value = static_cast<int16_t>(v);
    return true;
}

// Record `line` of the slot's line records, trimmed; empty when there is none.
std::string LineText(int16_t slot, int16_t line)
{
    if (line < 1)
        return {};
    const std::string path = sys::SlotFilePath(slot, "rnd");
    sys::RecordLastFile(path);
    auto file = platform::RecordFile::Open(path, sys::LineRecordLength, platform::RecordMode::Read);
    if (!file || line > file->Count())
        return {};
    auto record = file->Read(line);
    return record ? sys::Trim(*record) : std::string();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5)
        return Usage();
    int16_t slot = 0;
    int16_t line = 0;
    int16_t subLine = 0;
    if (!ParseNumber(argv[2], 1, 2, slot) || !ParseNumber(argv[3], 0, 32767, line)
        || (argc == 5 && !ParseNumber(argv[4], 0, 32767, subLine)))
        return Usage();

    sys::SetInstallRoot(argv[1]);
    const auto& paths = sys::Paths();
    if (!platform::IsDirectory(paths.ServicePath))
        (void)platform::MakeDirectory(paths.ServicePath);
    std::vector<platform::FileError> unread;
    const platform::Status settings = sys::LoadMachineSettings(unread);
    if (!settings) {
        std::cerr << "gather-state: " << settings.error().Text() << "\n";
        return 1;
    }
    for (const platform::FileError& line : unread) std::cerr << "gather-state: " << line.Text() << " (default used)\n";
    const std::string base = sys::SlotBase(slot);
    if (!platform::FileExists(base + "cnv")) {
        std::cerr << "gather-state: slot " << slot << " holds no processed program: " << base << "cnv\n";
        return 1;
    }
    sys::ProgramSlot program;
    const platform::Status description = sys::LoadSlotDescription(slot, program);
    if (!description)
        std::cerr << "gather-state: " << description.error().Text() << " (program and directory left empty)\n";

    processing::GatherState& state = processing::RestartState();
    processing::GatherProgramState(program.Directory, program.Name, base, LineText(slot, line), line, subLine,
                                   state);
    for (const std::string& field : processing::GatherStateFields(state))
        std::cout << field << "\n";
    return 0;
}
