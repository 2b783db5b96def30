#pragma once
// The machine of a golden case: an optional file machine.txt beside the program, one setting a
// line ("YAxisUp 1", "ClampCount 3", "LoadPoint 2950 1450", "Limits 0 3000 0 1500", "Slot 2"),
// applied over the machine the fixture set up.
#include <filesystem>
#include <sstream>
#include <string>

#include "support/test_dir.h"
#include "system/machine_settings.h"

namespace cordalis::test {

struct MachineFile {
    int slot = 1;
};

inline MachineFile ApplyMachineFile(const std::filesystem::path& file)
{
    MachineFile machine;
    if (!std::filesystem::exists(file))
        return machine;
    auto& m = sys::MachineState();
    std::stringstream lines(ReadBytes(file.string()));
    std::string line;
    while (std::getline(lines, line)) {
        std::stringstream ss(line);
        std::string key;
        ss >> key;
        if (key == "YAxisUp")
            ss >> m.Settings.YAxisUp;
        else if (key == "ClampCount")
            ss >> m.Settings.ClampCount;
        else if (key == "LoadPoint")
            ss >> m.Settings.LoadPointX >> m.Settings.LoadPointY;
        else if (key == "Limits")
            ss >> m.Settings.LimitXMin >> m.Settings.LimitXMax >> m.Settings.LimitYMin >> m.Settings.LimitYMax;
        else if (key == "Slot")
            ss >> machine.slot;
    }
    return machine;
}

} // namespace cordalis::test
