/*
 * Exercises the loaders of machine settings against small files written below the fixture's
 * directory, then checks MachineState(). Single-file tests call the reader for Machine.dat,
 * Profiler.cfg, Laser.dat or Machine.stn. The others run LoadMachineSettings, which fills the
 * whole state and collects the lines that hold no number. Two kinds of bad input are kept apart
 * throughout: a number line without a number leaves one default in place and is reported, while a
 * short file or a value too large fails the load. State persists between loads within a test, so
 * loops put it back before each case.
 */
#include "system/machine_settings.h"

#include <gtest/gtest.h>

#include <functional>

#include "system/install_root_fixture.h"

namespace cordalis::sys {
namespace {

using platform::FileErrorCode;

// Writes the input files and wraps the two readers that report through `notice`. Each wrapper
// passes the same member, so a test looks at it before the next load.
class MachineSettingsTest : public test::InstallRootTest {
protected:
    // Machine.dat with free labels; `overrides` replaces values by line number (1 to 18).
    void WriteMachineDat(std::vector<std::pair<int, std::string>> overrides = {}, int lineCount = 18)
    {
        // Entry i stands for line i + 1 of the file. The "x" entries sit on lines that no number
        // is read from: a load of these values reports no unread line.
        std::vector<std::string> values = {"laser one", "23", "1", "x", "x", "x", "150.5", "-20",
                                           "-10", "3000", "-5", "1500", "x", "x", "x", "3", "x", "x"};
        // Line numbers count from 1, so {2, "abc"} replaces values[1]. There is no range check,
        // and a number outside 1 to 18 would write outside the vector.
        for (auto& [line, value] : overrides) values[static_cast<size_t>(line - 1)] = value;
        std::vector<std::string> lines;
        for (int i = 0; i < lineCount; ++i) lines.push_back("Setting " + std::to_string(i + 1) + " :  " + values[static_cast<size_t>(i)]);
        WriteLines("Data/Machine.dat", lines);
    }

    // The number of values decides the number of lines, so passing six instead of seven makes a
    // file that is cut short.
    void WriteProfiler(std::vector<std::string> values)
    {
        std::vector<std::string> lines;
        for (auto& v : values) lines.push_back("Profiler setting : " + v);
        WriteLines("Data/Profiler.cfg", lines);
    }

    // Station rows carry no "label :" part, so the lines go to the file as given. finalLineEnd
    // tells a file whose last line is closed from one that stops right after its text.
    void WriteStations(const std::vector<std::string>& lines, bool finalLineEnd = true)
    {
        WriteLines("Data/Machine.stn", lines, finalLineEnd);
    }

    // Refers to the live state, not a copy: a reference taken before another load shows the new
    // values afterwards.
    const MachineSettings& Settings() { return MachineState().Settings; }

    // The file readers alone; `notice` gets the first line of the file that holds no number.
    platform::Status notice;
    // The `sys::` is needed because this member hides the free function of the same name, and an
    // unqualified call would find only the member, which takes no argument.
    platform::Status LoadMachineDat() { return sys::LoadMachineDat(notice); }
    platform::Status LoadProfilerCfg() { return sys::LoadProfilerCfg(notice); }
};

TEST_F(MachineSettingsTest, MachineDatFillsItsFields)
{
    WriteMachineDat();
    ASSERT_TRUE(LoadMachineDat());
    const auto& s = Settings();
    // The name is stored in capitals although the file has "laser one".
    EXPECT_EQ(s.MachineName, "LASER ONE");
    EXPECT_EQ(s.MachineType, 23);
    EXPECT_EQ(s.MachineTypeDigit, 3);
    EXPECT_EQ(s.YAxisUp, 1);
    EXPECT_FLOAT_EQ(s.LoadPointX, 150.5f);
    EXPECT_FLOAT_EQ(s.LoadPointY, -20.0f);
    EXPECT_FLOAT_EQ(s.LimitXMin, -10.0f);
    EXPECT_FLOAT_EQ(s.LimitXMax, 3000.0f);
    EXPECT_FLOAT_EQ(s.LimitYMin, -5.0f);
    EXPECT_FLOAT_EQ(s.LimitYMax, 1500.0f);
    EXPECT_EQ(s.ClampCount, 3);
}

TEST_F(MachineSettingsTest, MachineTypeDigitAndIntegerFields)
{
    struct Case { std::string type; int16_t machineType; int16_t digit; };
    // The digit is the remainder by 10 and keeps the sign, so -23 gives -3. "7.9" is cut to 7, not
    // rounded to 8, and the blank inside "1 2" is skipped, which makes it 12.
    for (const auto& c : std::vector<Case>{{"23", 23, 3}, {"20", 20, 0}, {"-23", -23, -3}, {"7.9", 7, 7},
                                           {"1 2", 12, 2}}) {
        WriteMachineDat({{2, c.type}});
        ASSERT_TRUE(LoadMachineDat()) << c.type;
        // A `notice` that tests true means every number line held a number.
        EXPECT_TRUE(notice) << c.type;
        EXPECT_EQ(Settings().MachineType, c.machineType) << c.type;
        EXPECT_EQ(Settings().MachineTypeDigit, c.digit) << c.type;
    }

    // A type that is not a number keeps the default, and so does its digit.
    ResetMachineSettings();
    WriteMachineDat({{2, "abc"}});
    ASSERT_TRUE(LoadMachineDat());
    // The load itself succeeded, and the unread line is told only through `notice`.
    ASSERT_FALSE(notice);
    EXPECT_EQ(notice.error().Text(), "Line 2: not a number (abc): " + dir.file("Data/Machine.dat"));
    EXPECT_EQ(Settings().MachineType, MachineSettings{}.MachineType);
    EXPECT_EQ(Settings().MachineTypeDigit, MachineSettings{}.MachineTypeDigit);
    EXPECT_EQ(Settings().ClampCount, 3);
}

TEST_F(MachineSettingsTest, MachineDatErrorsNameTheFileAndTheLine)
{
    // No file has been written yet, so the load stops at Machine.dat, the first one it needs.
    auto missing = LoadMachineSettings();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, FileErrorCode::NotFound);
    EXPECT_NE(missing.error().Text().find("Machine.dat"), std::string::npos);

    WriteMachineDat({}, 17);
    auto shortFile = LoadMachineDat();
    ASSERT_FALSE(shortFile);
    EXPECT_EQ(shortFile.error().code, FileErrorCode::EndOfFile);
    EXPECT_NE(shortFile.error().Text().find("Line 18 of 18"), std::string::npos) << shortFile.error().Text();
    EXPECT_NE(shortFile.error().Text().find("Machine.dat"), std::string::npos);

    // 99999 is a proper number but lies above 32767, the largest a 16-bit integer holds. That
    // fails the load, where "abc" on the same line would only keep the default.
    WriteMachineDat({{2, "99999"}});
    auto overflow = LoadMachineDat();
    ASSERT_FALSE(overflow);
    EXPECT_NE(overflow.error().Text().find("Line 2"), std::string::npos) << overflow.error().Text();
    EXPECT_EQ(Settings().MachineType, 0) << "nothing is taken from a file that fails";
}

TEST_F(MachineSettingsTest, EighteenLinesWithoutAFinalLineEndAreEnough)
{
    WriteMachineDat();
    std::string bytes = Read("Data/Machine.dat");
    test::WriteBytes(dir.file("Data/Machine.dat"), bytes.substr(0, bytes.size() - 2));
    EXPECT_TRUE(LoadMachineDat());
}

TEST_F(MachineSettingsTest, ProfilerDefaultsWhenTheFileIsMissing)
{
    // Profiler.cfg may be absent, unlike Machine.dat: the load succeeds and the defaults stand.
    ASSERT_TRUE(LoadProfilerCfg());
    const auto& s = Settings();
    EXPECT_FALSE(s.SwapArcDirection);
    EXPECT_FALSE(s.NegateArcCentre);
    EXPECT_EQ(s.IntersectionStep, 10);
    EXPECT_FLOAT_EQ(s.KerfGapFactor, 10.0f);
    EXPECT_FLOAT_EQ(s.CornerFeedPercent, 100.0f);
    EXPECT_FLOAT_EQ(s.BlendAngle, 45.0f);
    EXPECT_FLOAT_EQ(s.BlendMinRadius, 0.0f);
}

TEST_F(MachineSettingsTest, ProfilerRules)
{
    struct Case {
        std::vector<std::string> values;
        bool swap, negate;
        int16_t step;
        float gap, corner, blend, radius;
    };
    // The flags turn on with a y in either case, even inside "maybe", while "TRUE" leaves them
    // off. A step below 1 becomes 10, and 2.9 is cut to 2. A corner feed of 0 or less becomes 100,
    // but 0.1 stays. The blend angle loses its sign and its full turns: -30 gives 30, 400 gives
    // 40, and 360 and -720 give 0.
    const std::vector<Case> cases = {
        {{"yes", "no", "5", "2.5", "80", "30", "1.5"}, true, false, 5, 2.5f, 80, 30, 1.5f},
        {{"Y", "y", "0", "0", "0", "-30", "0"}, true, true, 10, 0, 100, 30, 0},
        {{"TRUE", "off", "-3", "1", "-5", "400", "2"}, false, false, 10, 1, 100, 40, 2},
        {{"", "N", "1", "1", "0.1", "360", "0"}, false, false, 1, 1, 0.1f, 0, 0},
        {{"maybe", "x", "2.9", "1", "100", "-720", "0"}, true, false, 2, 1, 100, 0, 0},
    };
    for (const auto& c : cases) {
        // Without the reset, a value left by the case before could pass for one read in this case.
        ResetMachineSettings();
        WriteProfiler(c.values);
        ASSERT_TRUE(LoadProfilerCfg());
        const auto& s = Settings();
        const std::string label = c.values[0] + "/" + c.values[2] + "/" + c.values[5];
        EXPECT_EQ(s.SwapArcDirection, c.swap) << label;
        EXPECT_EQ(s.NegateArcCentre, c.negate) << label;
        EXPECT_EQ(s.IntersectionStep, c.step) << label;
        EXPECT_FLOAT_EQ(s.KerfGapFactor, c.gap) << label;
        EXPECT_FLOAT_EQ(s.CornerFeedPercent, c.corner) << label;
        EXPECT_FLOAT_EQ(s.BlendAngle, c.blend) << label;
        EXPECT_FLOAT_EQ(s.BlendMinRadius, c.radius) << label;
    }
}

// The settings as numbers, to compare every field at once.
std::vector<double> Numbers(const MachineSettings& s)
{
    // MachineName is text and is left out, so a comparison made this way does not see it. A
    // numeric field added to MachineSettings is compared only once it is listed here too.
    return {double(s.MachineType),  double(s.MachineTypeDigit),  double(s.YAxisUp),        double(s.SwapArcDirection),
            double(s.NegateArcCentre), double(s.IntersectionStep), s.KerfGapFactor,          s.CornerFeedPercent,
            s.BlendAngle,            s.BlendMinRadius,             s.LoadPointX,             s.LoadPointY,
            s.LimitXMin,             s.LimitXMax,                  s.LimitYMin,              s.LimitYMax,
            double(s.ClampCount)};
}

// A number line that holds no number keeps the field's default (read as 0, a travel maximum
// would put every move out of travel and an intersection step would be 0), names its file and
// line, and leaves every other line read. A written 0 keeps the meaning it has.
TEST_F(MachineSettingsTest, ANumberThatDoesNotReadKeepsItsDefault)
{
    const std::vector<std::string> profiler = {"yes", "no", "5", "2.5", "80", "30", "1.5"};
    // The full load fails without a station file, so one valid row is written even though no case
    // here touches it.
    WriteStations({"2,Head,1,5,6,7,0", "******"});
    WriteMachineDat();
    WriteProfiler(profiler);
    std::vector<platform::FileError> unread;
    ASSERT_TRUE(LoadMachineSettings(unread));
    ASSERT_TRUE(unread.empty());
    // A copy, because Settings() refers to state that the loads below overwrite.
    const MachineSettings allRead = Settings();

    const MachineSettings d;
    struct Case {
        const char* file;
        int line;
        std::string value;
        std::function<void(MachineSettings&)> expect;   // applied to allRead
    };
    const std::vector<Case> cases = {
        {"Machine.dat", 2, "abc", [&](MachineSettings& s) { s.MachineType = d.MachineType; s.MachineTypeDigit = d.MachineTypeDigit; }},
        {"Machine.dat", 3, "up", [&](MachineSettings& s) { s.YAxisUp = d.YAxisUp; }},
        {"Machine.dat", 9, "n/a", [&](MachineSettings& s) { s.LimitXMin = d.LimitXMin; }},
        {"Machine.dat", 10, "abc", [&](MachineSettings& s) { s.LimitXMax = d.LimitXMax; }},
        {"Machine.dat", 12, "", [&](MachineSettings& s) { s.LimitYMax = d.LimitYMax; }},
        {"Machine.dat", 16, "three", [&](MachineSettings& s) { s.ClampCount = d.ClampCount; }},
        {"Machine.dat", 10, "0", [](MachineSettings& s) { s.LimitXMax = 0; }},   // as written
        {"Profiler.cfg", 3, "ten", [&](MachineSettings& s) { s.IntersectionStep = d.IntersectionStep; }},
        {"Profiler.cfg", 4, ".", [&](MachineSettings& s) { s.KerfGapFactor = d.KerfGapFactor; }},
        {"Profiler.cfg", 5, "full", [&](MachineSettings& s) { s.CornerFeedPercent = d.CornerFeedPercent; }},
        {"Profiler.cfg", 6, "E5", [&](MachineSettings& s) { s.BlendAngle = d.BlendAngle; }},
        {"Profiler.cfg", 7, "none", [&](MachineSettings& s) { s.BlendMinRadius = d.BlendMinRadius; }},
        {"Profiler.cfg", 3, "0", [](MachineSettings& s) { s.IntersectionStep = 10; }},   // below 1 is 10
        {"Profiler.cfg", 4, "0", [](MachineSettings& s) { s.KerfGapFactor = 0; }},
        {"Profiler.cfg", 5, "0", [](MachineSettings& s) { s.CornerFeedPercent = 100; }},  // 0 is 100 %
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " line " + std::to_string(c.line) + " \"" + c.value + "\"");
        const bool machineDat = std::string(c.file) == "Machine.dat";
        // Both files are written again for each case, the one not under test with its good values,
        // so damage from the previous case does not linger.
        WriteMachineDat(machineDat ? std::vector<std::pair<int, std::string>>{{c.line, c.value}}
                                   : std::vector<std::pair<int, std::string>>{});
        std::vector<std::string> profilerValues = profiler;
        if (!machineDat) profilerValues[static_cast<size_t>(c.line - 1)] = c.value;
        WriteProfiler(profilerValues);
        MachineState().Settings = allRead;   // LoadMachineSettings must start from the defaults

        // `unread` still holds the entry of the case before. Cases in a row expect exactly one
        // entry, so the load has to start the list afresh instead of adding to it.
        ASSERT_TRUE(LoadMachineSettings(unread));
        MachineSettings expected = allRead;
        c.expect(expected);
        EXPECT_EQ(Numbers(Settings()), Numbers(expected));
        EXPECT_EQ(MachineState().ActiveStation.Name, "Head");
        if (c.value == "0") {
            // The message is evaluated only when the check fails, so front() is not called on an
            // empty list.
            EXPECT_TRUE(unread.empty()) << unread.front().Text();
        } else {
            ASSERT_EQ(unread.size(), 1u);
            EXPECT_EQ(unread[0].Text(), "Line " + std::to_string(c.line) + ": not a number (" + c.value +
                                            "): " + dir.file(std::string("Data/") + c.file));
        }
    }
}

// The first line of each file that does not read is named; a value that does not fit is still
// the file's error, and nothing of that file is taken.
TEST_F(MachineSettingsTest, TheFirstUnreadLineOfEachFileIsNamedAndAValueOutOfRangeStillFails)
{
    WriteMachineDat({{10, "abc"}, {12, "xyz"}});
    WriteProfiler({"y", "n", "ten", "2", "80", "30", "1"});
    WriteStations({"2,Head,1,5,6,7,0", "******"});
    std::vector<platform::FileError> unread;
    ASSERT_TRUE(LoadMachineSettings(unread));
    // One entry for each file with an unread line, in the order the files are read: Machine.dat,
    // then Profiler.cfg.
    ASSERT_EQ(unread.size(), 2u);
    EXPECT_EQ(unread[0].Text(), "Line 10: not a number (abc): " + dir.file("Data/Machine.dat"));
    EXPECT_EQ(unread[1].Text(), "Line 3: not a number (ten): " + dir.file("Data/Profiler.cfg"));
    EXPECT_FLOAT_EQ(Settings().LimitYMax, MachineSettings{}.LimitYMax);
    EXPECT_EQ(Settings().IntersectionStep, MachineSettings{}.IntersectionStep);

    // Without a list to take them, the first comes back as the error, the settings read.
    const platform::Status strict = LoadMachineSettings();
    ASSERT_FALSE(strict);
    EXPECT_EQ(strict.error().Text(), unread[0].Text());
    EXPECT_EQ(Settings().ClampCount, 3);

    WriteMachineDat({{10, "abc"}, {11, "1e40"}});
    // The load above left a ClampCount of 3. Without the reset, the last check could not tell an
    // untouched field from one that was read.
    ResetMachineSettings();
    const platform::Status overflow = LoadMachineDat();
    ASSERT_FALSE(overflow);
    EXPECT_EQ(overflow.error().Text(), "Line 11: value out of range (1e40): " + dir.file("Data/Machine.dat"));
    EXPECT_TRUE(notice) << "a file that fails names no unread line";
    EXPECT_EQ(Settings().ClampCount, MachineSettings{}.ClampCount) << "nothing is taken from a file that fails";
}

TEST_F(MachineSettingsTest, ShortProfilerIsAnError)
{
    // Six values where seven lines are needed; the error names the line that is not there.
    WriteProfiler({"y", "y", "5", "2", "80", "30"});
    auto status = LoadProfilerCfg();
    ASSERT_FALSE(status);
    EXPECT_NE(status.error().Text().find("Line 7 of 7"), std::string::npos);
    EXPECT_NE(status.error().Text().find("Profiler.cfg"), std::string::npos);
    EXPECT_EQ(Settings().IntersectionStep, 10);
}

TEST_F(MachineSettingsTest, LaserListEnds)
{
    // The name of the active station becomes entry 0 of the laser list, so it has to be set before
    // the list is loaded.
    MachineState().ActiveStation.Name = "HEAD";
    struct Case {
        std::vector<std::string> lines;
        bool finalLineEnd;
        std::vector<std::string> names;
    };
    // A name counts only when another line follows it, so the last line is dropped whether it is
    // the row of asterisks or a name. Names are trimmed. When none is found, entry 1 repeats entry
    // 0, so the list has at least two entries.
    const std::vector<Case> cases = {
        {{"Mild Steel", "Stainless", "******"}, true, {"HEAD", "Mild Steel", "Stainless"}},
        {{"Mild Steel", "Stainless"}, true, {"HEAD", "Mild Steel"}},                 // last line not taken
        {{"Mild Steel", "Stainless"}, false, {"HEAD", "Mild Steel"}},
        {{"  Mild Steel  ", "", "Stainless", "******"}, true, {"HEAD", "Mild Steel"}},  // empty line ends it
        {{"******", "Mild Steel", "******"}, true, {"HEAD", "HEAD"}},               // no names
        {{"Mild Steel"}, true, {"HEAD", "HEAD"}},
    };
    for (const auto& c : cases) {
        WriteLines("Data/Laser.dat", c.lines, c.finalLineEnd);
        ASSERT_TRUE(LoadLaserList());
        EXPECT_EQ(MachineState().LaserNames, c.names) << c.lines[0] << " / " << c.lines.size();
    }
    test::WriteBytes(dir.file("Data/Laser.dat"), "");
    ASSERT_TRUE(LoadLaserList());
    EXPECT_EQ(MachineState().LaserNames, (std::vector<std::string>{"HEAD", "HEAD"}));
    // A missing file gives the same list as an empty one and is no error.
    std::filesystem::remove(dir.file("Data/Laser.dat"));
    ASSERT_TRUE(LoadLaserList());
    EXPECT_EQ(MachineState().LaserNames, (std::vector<std::string>{"HEAD", "HEAD"}));
}

TEST_F(MachineSettingsTest, StationTableAndActiveStation)
{
    // Each row holds number, name, kind, A, B, C and D. Quotes and outer blanks are dropped from
    // the name, and A to C are stored without their sign: -1.5 becomes 1.5.
    WriteStations({"1, \"Plasma\", 1, -1.5, 2, -3, 7",
                   "5,Marker,0,10,20,30,0",
                   "2, Laser 2 , 4, 0.25, -0.5, 1, 9",
                   "5,Marker B,0,1,2,3,4",
                   "64,Last,0,0,0,0,0",
                   "65,Beyond,3,0,0,0,0",
                   "7,Never,2,0,0,0,0"});
    ASSERT_TRUE(LoadStations());
    const auto& state = MachineState();
    const auto& plasma = state.Stations[1];
    EXPECT_EQ(plasma.Number, 1);
    EXPECT_EQ(plasma.Name, "Plasma");
    EXPECT_EQ(plasma.Kind, 1);
    EXPECT_FLOAT_EQ(plasma.A, 1.5f);
    EXPECT_FLOAT_EQ(plasma.B, 2.0f);
    EXPECT_FLOAT_EQ(plasma.C, 3.0f);
    EXPECT_EQ(plasma.D, 7);
    EXPECT_EQ(state.Stations[5].Name, "Marker B") << "a later row of the same number replaces it";
    EXPECT_EQ(state.Stations[64].Name, "Last");
    // Row 7 has kind 2 and would have become the active station if the list had been read that
    // far.
    EXPECT_EQ(state.Stations[7].Name, "") << "a row number of 65 ends the list";
    // Marker B and Last come after this row but have kind 0, which does not make a station active.
    EXPECT_EQ(state.ActiveStation.Name, "Laser 2") << "the later qualifying row wins";
    EXPECT_EQ(state.ActiveStationNumber, 2);
    EXPECT_FLOAT_EQ(state.ActiveStation.B, 0.5f);
}

TEST_F(MachineSettingsTest, StationListEnds)
{
    struct Case {
        std::vector<std::string> lines;
        bool finalLineEnd;
        bool ok;
        std::string station3;
    };
    // A list ends at a line of asterisks, an empty line or a number out of range. A file that
    // stops straight after a complete row has no such end and fails as a whole.
    const std::vector<Case> cases = {
        {{"3,A,1,1,1,1,1", "******"}, true, true, "A"},
        {{"3,A,1,1,1,1,1", "******"}, false, true, "A"},
        {{"3,A,1,1,1,1,1", "", "4,B,1,1,1,1,1"}, true, true, "A"},       // an empty line ends it
        {{"3,A,1,1,1,1,1", "4"}, false, true, "A"},                      // the end of the file follows the number
        {{"-1,A,1,1,1,1,1", "******"}, true, true, ""},                  // a number below 0 ends it
        {{"3,A,1,1,1,1,1"}, true, false, ""},                            // runs into the end of the file
        {{"3,A,1,1,1,1,1"}, false, false, ""},
        {{"3,A,1,1"}, true, false, ""},                                  // a row cut short
        {{"3,A,1,1,1,70000,1", "******"}, true, true, "A"},              // a single may hold 70000
        {{"3,A,100000,1,1,1,1", "******"}, true, false, ""},             // a kind that does not fit
    };
    for (const auto& c : cases) {
        // Stations outlive a load, so without this the "A" of one case would still be in row 3 for
        // the next.
        ResetMachineState();
        WriteStations(c.lines, c.finalLineEnd);
        auto status = LoadStations();
        EXPECT_EQ(status.ok(), c.ok) << c.lines[0] << " / " << c.lines.size();
        if (!status) {
            EXPECT_NE(status.error().Text().find("Machine.stn"), std::string::npos);
            EXPECT_EQ(MachineState().ActiveStation.Name, "") << "nothing is taken from a file that fails";
        }
        // In the failing cases row 3 stays empty even where its line was complete, so rows reach
        // the table only after the whole file has been read.
        EXPECT_EQ(MachineState().Stations[3].Name, c.station3) << c.lines[0];
    }
    std::filesystem::remove(dir.file("Data/Machine.stn"));
    auto missing = LoadStations();
    // Unlike Profiler.cfg and Laser.dat, the station file must exist.
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, FileErrorCode::NotFound);
}

TEST_F(MachineSettingsTest, LoadMachineSettingsInOrder)
{
    WriteMachineDat();
    WriteProfiler({"y", "n", "4", "3", "90", "10", "1"});
    WriteLines("Data/Laser.dat", {"Mild", "******"});
    WriteStations({"2,Head,1,5,6,7,0", "******"});
    ASSERT_TRUE(LoadMachineSettings());
    const auto& state = MachineState();
    EXPECT_EQ(state.Settings.ClampCount, 3);
    EXPECT_EQ(state.Settings.IntersectionStep, 4);
    EXPECT_EQ(state.ActiveStation.Name, "Head");
    // The laser list is read before the stations, so its entry 0 is still empty.
    EXPECT_EQ(state.LaserNames, (std::vector<std::string>{"", "Mild"}));
    // LastFile.txt names the file used last, which shows that the stations come at the end of the
    // load.
    EXPECT_EQ(Read("Service/LastFile.txt"), dir.file("Data/Machine.stn") + "\r\n");

    // The other three files are still there, so the failure comes from the station file alone.
    std::filesystem::remove(dir.file("Data/Machine.stn"));
    EXPECT_FALSE(LoadMachineSettings());
}

} // namespace
} // namespace cordalis::sys
