#include "system/machine_settings.h"

#include <cmath>
#include <optional>
#include <type_traits>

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

// The value of one "label : value" line of a fixed-length settings file: upper-cased for the
// yes/no lines, as written for the messages, with its line for them.
struct SettingsValue {
    std::string text;
    std::string written;
    int32_t line = 0;
    std::string path;

    bool YesNo() const { return text.find('Y') != std::string::npos; }
};

// Stores the number of a settings line into its field, truncated toward zero for an
// integer. A line that holds no number leaves the field as it is (its default, at start-up):
// read as 0, a travel maximum would put every move out of travel. The first such line of the
// file goes into `notice` and the reading goes on. A number that does not fit the field is
// the file's error in `status`, and false.
template <class T>
bool TakeNumber(const SettingsValue& v, T& field, Status& status, Status& notice)
{
    const std::optional<double> number = ValOrNone(v.text);
    if (!number) {
        if (notice.ok()) notice = NotANumber(v.path, v.line, v.written);
        return true;
    }
    std::optional<T> stored;
    if constexpr (std::is_same_v<T, float>)
        stored = ToSingle(*number);
    else
        stored = FixToInt16(*number);
    if (!stored) {
        status = ValueOutOfRange(v.path, v.line, v.written);
        return false;
    }
    field = *stored;
    return true;
}

// Reads exactly `count` lines of a settings file into their values.
Result<std::vector<SettingsValue>> ReadValueLines(const std::string& path, int32_t count)
{
    RecordLastFile(path);
    auto reader = TextReader::Open(path);
    if (!reader) return reader.error();
    std::vector<SettingsValue> values;
    for (int32_t n = 1; n <= count; ++n) {
        auto line = ReadNumberedLine(*reader, n, count);
        if (!line) return line.error();
        std::string value = ValueAfterColon(*line);
        values.push_back({UpperCase(value), value, n, reader->path()});
    }
    return values;
}

} // namespace

MachineSettingsState& MachineState() { return g_machine; }

void ResetMachineState() { g_machine = MachineSettingsState{}; }

void ResetMachineSettings() { MachineState().Settings = MachineSettings{}; }

Status LoadMachineDat(Status& notice)
{
    notice = {};
    auto lines = ReadValueLines(Paths().DataPath + "Machine.dat", MachineDatLines);
    if (!lines) return lines.error();
    const auto& v = *lines;   // v[0] is line 1
    MachineSettings s = MachineState().Settings;
    Status status;
    Status unread;
    s.MachineName = v[0].text;
    bool ok = TakeNumber(v[1], s.MachineType, status, unread) && TakeNumber(v[2], s.YAxisUp, status, unread) &&
              TakeNumber(v[6], s.LoadPointX, status, unread) && TakeNumber(v[7], s.LoadPointY, status, unread) &&
              TakeNumber(v[8], s.LimitXMin, status, unread) && TakeNumber(v[9], s.LimitXMax, status, unread) &&
              TakeNumber(v[10], s.LimitYMin, status, unread) && TakeNumber(v[11], s.LimitYMax, status, unread) &&
              TakeNumber(v[15], s.ClampCount, status, unread);
    if (!ok) return status;
    s.MachineTypeDigit = static_cast<int16_t>(s.MachineType % 10);
    MachineState().Settings = s;
    notice = unread;
    return {};
}

Status LoadProfilerCfg(Status& notice)
{
    notice = {};
    const std::string path = Paths().DataPath + "Profiler.cfg";
    if (!platform::FileExists(path)) return {};
    auto lines = ReadValueLines(path, ProfilerCfgLines);
    if (!lines) return lines.error();
    const auto& v = *lines;
    MachineSettings s = MachineState().Settings;
    Status status;
    Status unread;
    s.SwapArcDirection = v[0].YesNo();
    s.NegateArcCentre = v[1].YesNo();
    bool ok = TakeNumber(v[2], s.IntersectionStep, status, unread) &&
              TakeNumber(v[3], s.KerfGapFactor, status, unread) &&
              TakeNumber(v[4], s.CornerFeedPercent, status, unread) &&
              TakeNumber(v[5], s.BlendAngle, status, unread) && TakeNumber(v[6], s.BlendMinRadius, status, unread);
    if (!ok) return status;
    if (s.IntersectionStep < 1) s.IntersectionStep = 10;
    if (s.CornerFeedPercent <= 0.0f) s.CornerFeedPercent = 100.0f;
    s.BlendAngle = static_cast<float>(NormaliseAngle(std::fabs(s.BlendAngle)));
    if (s.BlendAngle >= 360.0f) s.BlendAngle = 0.0f;   // a value just below 360 rounded up as a single
    MachineState().Settings = s;
    notice = unread;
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

Status LoadMachineSettings(std::vector<platform::FileError>& unread)
{
    unread.clear();
    ResetMachineSettings();
    Status machineDat;
    Status profilerCfg;
    if (Status s = LoadMachineDat(machineDat); !s) return s;
    if (Status s = LoadProfilerCfg(profilerCfg); !s) return s;
    if (Status s = LoadLaserList(); !s) return s;
    if (Status s = LoadStations(); !s) return s;
    for (const Status& notice : {machineDat, profilerCfg})
        if (!notice) unread.push_back(notice.error());
    return {};
}

Status LoadMachineSettings()
{
    std::vector<platform::FileError> unread;
    if (Status s = LoadMachineSettings(unread); !s) return s;
    if (!unread.empty()) return unread.front();
    return {};
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{BaseLibraryResets(), &ResetMachineState};

} // namespace cordalis::sys
