#include "system/machine_settings.h"

#include <cmath>

#include "platform/file_system.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "system/library.h"
#include "system/numbers.h"
#include "system/paths.h"
#include "system/settings_lines.h"
#include "system/utility.h"

namespace cordalis::sys {

using platform::FileErrorCode;
using platform::MakeFileError;
using platform::Result;
using platform::Status;
using platform::TextReader;

namespace {

MachineSettingsState g_machine;

constexpr int32_t MachineDatLines = 18;
constexpr int32_t ProfilerCfgLines = 7;

// The value of one "label : value" line of a fixed-length settings file, upper-cased, with
// the line number for the error of a value that does not fit.
struct SettingsValue {
    std::string text;
    int32_t line = 0;
    std::string path;

    bool YesNo() const { return text.find('Y') != std::string::npos; }
    double Number() const { return Val(text); }
    Result<int16_t> Int16() const
    {
        auto v = FixToInt16(Number());
        if (!v) return ValueOutOfRange(path, line, text);
        return *v;
    }
    Result<float> Single() const
    {
        auto v = ToSingle(Number());
        if (!v) return ValueOutOfRange(path, line, text);
        return *v;
    }
};

// Reads exactly `count` lines of a settings file into their upper-cased values.
Result<std::vector<SettingsValue>> ReadValueLines(const std::string& path, int32_t count)
{
    RecordLastFile(path);
    auto reader = TextReader::Open(path);
    if (!reader) return reader.error();
    std::vector<SettingsValue> values;
    for (int32_t n = 1; n <= count; ++n) {
        auto line = ReadNumberedLine(*reader, n, count);
        if (!line) return line.error();
        values.push_back({UpperCase(ValueAfterColon(*line)), n, reader->path()});
    }
    return values;
}


} // namespace

MachineSettingsState& MachineState() { return g_machine; }

void ResetMachineState() { g_machine = MachineSettingsState{}; }

void ResetMachineSettings() { MachineState().Settings = MachineSettings{}; }

Status LoadMachineDat()
{
    auto lines = ReadValueLines(Paths().DataPath + "Machine.dat", MachineDatLines);
    if (!lines) return lines.error();
    const auto& v = *lines;   // v[0] is line 1
    MachineSettings s = MachineState().Settings;
    Status status;
    s.MachineName = v[0].text;
    bool ok = TakeField(v[1].Int16(), s.MachineType, status) && TakeField(v[2].Int16(), s.YAxisUp, status) &&
              TakeField(v[6].Single(), s.LoadPointX, status) && TakeField(v[7].Single(), s.LoadPointY, status) &&
              TakeField(v[8].Single(), s.LimitXMin, status) && TakeField(v[9].Single(), s.LimitXMax, status) &&
              TakeField(v[10].Single(), s.LimitYMin, status) && TakeField(v[11].Single(), s.LimitYMax, status) &&
              TakeField(v[15].Int16(), s.ClampCount, status);
    if (!ok) return status;
    s.MachineTypeDigit = static_cast<int16_t>(s.MachineType % 10);
    MachineState().Settings = s;
    return {};
}

Status LoadProfilerCfg()
{
    const std::string path = Paths().DataPath + "Profiler.cfg";
    if (!platform::FileExists(path)) return {};
    auto lines = ReadValueLines(path, ProfilerCfgLines);
    if (!lines) return lines.error();
    const auto& v = *lines;
    MachineSettings s = MachineState().Settings;
    Status status;
    s.SwapArcDirection = v[0].YesNo();
    s.NegateArcCentre = v[1].YesNo();
    bool ok = TakeField(v[2].Int16(), s.IntersectionStep, status) && TakeField(v[3].Single(), s.KerfGapFactor, status) &&
              TakeField(v[4].Single(), s.CornerFeedPercent, status) &&
              TakeField(v[5].Single(), s.BlendAngle, status) &&
              TakeField(v[6].Single(), s.BlendMinRadius, status);
    if (!ok) return status;
    if (s.IntersectionStep < 1) s.IntersectionStep = 10;
    if (s.CornerFeedPercent <= 0.0f) s.CornerFeedPercent = 100.0f;
    s.BlendAngle = static_cast<float>(NormaliseAngle(std::fabs(s.BlendAngle)));
    if (s.BlendAngle >= 360.0f) s.BlendAngle = 0.0f;   // a value just below 360 rounded up as a single
    MachineState().Settings = s;
    return {};
}

Status LoadLaserList()
{
    auto& state = MachineState();
    const std::string stationName = state.ActiveStation.Name;
    std::vector<std::string> names{stationName};
    const std::string path = Paths().DataPath + "Laser.dat";
    if (platform::FileExists(path)) {
        RecordLastFile(path);
        auto reader = TextReader::Open(path);
        if (!reader) return reader.error();
        while (auto name = NextListLine(*reader)) names.push_back(*name);
    }
    if (names.size() == 1) names.push_back(stationName);
    state.LaserNames = std::move(names);
    return {};
}

Status LoadStations()
{
    auto& state = MachineState();
    StationTable table{};
    StationRecord active;
    int16_t activeNumber = 0;

    const std::string path = Paths().DataPath + "Machine.stn";
    RecordLastFile(path);
    auto opened = TextReader::Open(path);
    if (!opened) return opened.error();
    TextReader& reader = *opened;

    for (;;) {
        // A list that runs into the end of the file without "******" or an empty line cannot
        // be read to its end: the next number field is missing.
        if (reader.AtEnd()) {
            return MakeFileError(FileErrorCode::EndOfFile, reader.path(),
                                 "Line " + std::to_string(reader.LineNumber()) +
                                     " is missing (the station list must end with a \"******\" line)");
        }
        auto numberField = reader.ReadField();
        if (!numberField) return numberField.error();
        const std::string numberText = platform::Trim(*numberField);
        if (numberText == "******" || numberText.empty() || reader.AtEnd()) break;
        auto number = FixToInt16(Val(numberText));
        if (!number || *number < 0 || *number >= StationCount) break;

        StationRecord row;
        row.Number = *number;
        auto name = reader.ReadField();
        if (!name) return name.error();
        row.Name = platform::Trim(*name);
        Status status;
        bool ok = TakeField(Int16Field(reader), row.Kind, status) && TakeField(SingleField(reader), row.A, status) &&
                  TakeField(SingleField(reader), row.B, status) && TakeField(SingleField(reader), row.C, status) &&
                  TakeField(Int16Field(reader), row.D, status);
        if (!ok) return status;
        row.A = std::fabs(row.A);
        row.B = std::fabs(row.B);
        row.C = std::fabs(row.C);
        table[static_cast<size_t>(row.Number)] = row;
        if (IsOneToNine(row.Kind)) {
            active = row;
            activeNumber = row.Number;
        }
    }
    state.Stations = table;
    state.ActiveStation = active;
    state.ActiveStationNumber = activeNumber;
    return {};
}

Status LoadMachineSettings()
{
    ResetMachineSettings();
    for (auto step : {LoadMachineDat, LoadProfilerCfg, LoadLaserList, LoadStations}) {
        if (Status s = step(); !s) return s;
    }
    return {};
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{BaseLibraryResets(), &ResetMachineState};

} // namespace cordalis::sys
