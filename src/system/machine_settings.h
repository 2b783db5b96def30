#pragma once
// The description of the machine, read once at start-up from the data directory: type, axis
// direction, load point, travel limits and clamp count (Machine.dat), the profiler's geometry
// settings (Profiler.cfg), the names of the laser settings (Laser.dat) and the station table
// with its active station (Machine.stn). Nothing edits these values later and the system
// never writes the files.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_result.h"

namespace cordalis::sys {

// The machine and profiler settings; the defaults are those that stand when a file or a
// line gives nothing else.
struct MachineSettings {
    std::string MachineName;          // Machine.dat line 1, upper case; kept only
    int16_t MachineType = 0;          // Machine.dat line 2
    int16_t MachineTypeDigit = 0;     // MachineType modulo 10 (sign of MachineType); above 0 the
                                      // station offsets go to the controller
    int16_t YAxisUp = 0;              // Machine.dat line 3; 1 = the Y axis points up
    bool SwapArcDirection = false;    // Profiler.cfg line 1: G02 and G03 exchanged
    bool NegateArcCentre = false;     // Profiler.cfg line 2: I and J negated
    int16_t IntersectionStep = 10;    // Profiler.cfg line 3: kerf intersections
    float KerfGapFactor = 10.0f;      // Profiler.cfg line 4: kerf corner test
    float CornerFeedPercent = 100.0f; // Profiler.cfg line 5: feed of inserted kerf corners
    float BlendAngle = 45.0f;         // Profiler.cfg line 6: degrees, largest change that blends
    float BlendMinRadius = 0.0f;      // Profiler.cfg line 7: mm, smaller arcs never blend
    float LoadPointX = 0.0f;          // Machine.dat lines 7, 8; start-up replaces both by the
    float LoadPointY = 0.0f;          // controller's VR(86) and VR(87)
    // Machine.dat lines 9 to 12: travel limits, mm. A maximum of 0 would put every move out of
    // travel and refuse every slot's load point, so a maximum that did not read stands beyond
    // any table (100 m): it flags no move and refuses no load point.
    float LimitXMin = 0.0f;
    float LimitXMax = 100000.0f;
    float LimitYMin = 0.0f;
    float LimitYMax = 100000.0f;
    int16_t ClampCount = 0;           // Machine.dat line 16: sheet clamps, 2 to 4
};

// One row of the station table. a, b and c are kept as absolute values.
struct StationRecord {
    int16_t Number = 0;
    std::string Name;
    int16_t Kind = 0;
    float A = 0.0f;
    float B = 0.0f;
    float C = 0.0f;
    int16_t D = 0;
};

// Rows 0 to 64, each row at the index of its own number.
inline constexpr int16_t StationCount = 65;
using StationTable = std::array<StationRecord, StationCount>;

struct MachineSettingsState {
    MachineSettings Settings;
    StationTable Stations{};
    // The last row of Machine.stn whose kind is 1 to 9 (all zero and no name when none is).
    // Its name and kind go into the cut elements of the block records; a, b and c are the
    // offsets sent as M848, M849 and M850.
    StationRecord ActiveStation;
    int16_t ActiveStationNumber = 0;
    // Index 0 holds ActiveStation's name as it was when the list was read; 1 to n are the
    // names of Laser.dat in file order. Only the upper bound is used: it limits the laser
    // index of a program's laser settings.
    std::vector<std::string> LaserNames;
};

MachineSettingsState& MachineState();
// Everything back to the state before start-up (tests).
void ResetMachineState();

// The settings fields back to their defaults; the station table and laser list stay.
void ResetMachineSettings();

// Start-up's reader: ResetMachineSettings, Machine.dat, Profiler.cfg when present, the laser
// list, then the stations, in that order. A missing or short mandatory file (Machine.dat,
// Machine.stn), a short Profiler.cfg or a value that does not fit its field comes back as an
// error naming the file and the line; start-up cannot go on with it.
// A number line of Machine.dat or Profiler.cfg that holds no number is not such an error: its
// field keeps its default and the rest is read. `unread` gets the first such line of each file
// (naming the file and the line), for the operator to be told; it is empty when every number
// read.
platform::Status LoadMachineSettings(std::vector<platform::FileError>& unread);
// The same, for callers with no one to tell (benchmarks, test fixtures): the settings are
// read as above, and a line that holds no number then comes back as the error.
platform::Status LoadMachineSettings();

// The parts of LoadMachineSettings, each reading its file in DataPath. Machine.dat and
// Profiler.cfg set `notice` to the first line of the file that holds no number (ok when every
// number read).
platform::Status LoadMachineDat(platform::Status& notice);
platform::Status LoadProfilerCfg(platform::Status& notice);   // defaults stand when the file is missing
platform::Status LoadLaserList();     // one name (ActiveStation's) when the file is missing
platform::Status LoadStations();

} // namespace cordalis::sys
