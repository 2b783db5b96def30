// Golden programs of the interpreter pass: each case folder holds a program text (program.cnv),
// optionally the machine it runs on (machine.txt), and what the pass must give: the block
// records with the fields that matter (records.txt), the exact Reverse.txt (reverse.txt, the
// TIME line matched by its pattern) and the results (result.txt).
//
// The bad programs form one table: one file per critical error, its first line the exact
// message, the rest the program; each must be refused.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "processing/interpreter_fixture.h"
#include "processing/machine_file.h"

namespace cordalis::test {
namespace {

namespace fs = std::filesystem;
using processing::BlockRecord;

// Splitting accepts any line end, so the expected texts may be stored with LF or CR LF.
std::vector<std::string> ReadLines(const fs::path& path)
{
    return SplitLines(ReadBytes(path.string()));
}

// The cases of this pass in a folder that the other passes share: names begin "interpreter_".
std::vector<std::string> CaseNames(const std::string& folder)
{
    std::vector<std::string> names;
    const fs::path dir = fs::path(CORDALIS_TEST_DIR) / folder;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("interpreter_", 0) == 0)
            names.push_back(name);
    }
    // A directory iterator gives its entries in no fixed order; sorting makes the cases run in the
    // same order everywhere.
    std::sort(names.begin(), names.end());
    return names;
}

// "key=value" tokens of a line; a value may be quoted to hold blanks.
std::vector<std::pair<std::string, std::string>> Tokens(const std::string& line)
{
    // The line code=5 text="A B" end gives ("code", "5"), ("text", "A B") and ("end", "").
    std::vector<std::pair<std::string, std::string>> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        if (i >= line.size())
            break;
        const size_t eq = line.find('=', i);
        const size_t blank = line.find(' ', i);
        // A blank before the next '=' means that the '=' belongs to a later token, so this word
        // stands alone and gets an empty value.
        if (eq == std::string::npos || (blank != std::string::npos && blank < eq)) {
            const size_t end = blank == std::string::npos ? line.size() : blank;
            tokens.emplace_back(line.substr(i, end - i), "");
            i = end;
            continue;
        }
        std::string key = line.substr(i, eq - i);
        i = eq + 1;
        std::string value;
        if (i < line.size() && line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const size_t end = line.find(' ', i);
            value = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end == std::string::npos ? line.size() : end;
        }
        tokens.emplace_back(std::move(key), std::move(value));
    }
    return tokens;
}

// Splits at commas, so "3,4.5" gives 3 and 4.5. std::stod throws on an item that is not a number,
// so a mistyped list cannot pass as zeros.
std::vector<double> Numbers(const std::string& text)
{
    std::vector<double> v;
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ','))
        v.push_back(std::stod(item));
    return v;
}

// The allowance has a fixed and a relative part: 0.0001 around 0 and 0.0011 around 1000, since
// floats lie further apart as they grow.
bool Near(double actual, double expected)
{
    return std::fabs(actual - expected) <= 1e-4 + 1e-6 * std::fabs(expected);
}

// Nine significant digits are enough to tell any two different floats apart.
std::string Num(double v)
{
    std::ostringstream os;
    os.precision(9);
    os << v;
    return os.str();
}

// Every field that a block writer of the interpreter sets, in the form of records.txt.
std::string Describe(const BlockRecord& b)
{
    std::ostringstream os;
    os << "code=" << b.Code << " main=" << b.MainLine << " sub=" << b.SubNumber << " subline=" << b.SubLine
       << " rec=" << b.RecordNo << " skip=" << b.SkipLevel << " side=" << b.Side << " feed=" << Num(b.Feed);
    const std::string text = sys::Trim(b.Text);
    if (!text.empty())
        os << " text=\"" << text << "\"";
    // Fields at their resting value are left out here and below, so the line shows only what was
    // set.
    for (size_t k = 1; k <= 6; ++k) {
        const auto& p = b.Points[k];
        if (p.X != 0 || p.Y != 0 || p.Z != 0)
            os << " P" << k << "=" << Num(p.X) << "," << Num(p.Y) << "," << Num(p.Z);
    }
    for (size_t k = 1; k <= 18; ++k) {
        if (b.Values[k] != 0)
            os << " V" << k << "=" << Num(b.Values[k]);
    }
    for (size_t k = 1; k <= 12; ++k) {
        if (b.Ints[k] != 0)
            os << " I" << k << "=" << b.Ints[k];
    }
    for (size_t k = 1; k <= 24; ++k) {
        const bool settingsBlock = b.Code == processing::BlockCode::Settings;
        // In Settings and Sheet records an unset entry holds -999, elsewhere it holds 0. A 0 in
        // one of those two is therefore a real value and is printed.
        if (b.Settings[k] != (settingsBlock || b.Code == processing::BlockCode::Sheet ? -999.0f : 0.0f))
            os << " S" << k << "=" << Num(b.Settings[k]);
    }
    if (b.ElementA.Code != 0)
        os << " A.code=" << b.ElementA.Code << " A.name=\"" << sys::Trim(b.ElementA.Name) << "\" A.station="
           << b.ElementA.StationNumber << "," << b.ElementA.StationKind;
    if (b.ElementB.Sizes[1] != 0)
        os << " B.size1=" << Num(b.ElementB.Sizes[1]);
    return os.str();
}

// Checks one expected field; returns an empty text or what differs.
std::string CheckField(const BlockRecord& b, const std::string& key, const std::string& value)
{
    auto integer = [&](int64_t actual) {
        return actual == std::stoll(value) ? std::string() : key + " is " + std::to_string(actual);
    };
    auto number = [&](double actual) {
        return Near(actual, std::stod(value)) ? std::string() : key + " is " + Num(actual);
    };
    // The number after the letter is the index and counts from 1, as in the record: "V10" is read
    // from position 1 and gives Values[10].
    auto index = [&](size_t from) { return static_cast<size_t>(std::stoul(key.substr(from))); };
    if (key == "code")
        return integer(b.Code);
    if (key == "name")
        return sys::Trim(b.Name) == value ? "" : key + " is " + b.Name;
    if (key == "text")
        return sys::Trim(b.Text) == value ? "" : key + " is " + b.Text;
    if (key == "main")
        return integer(b.MainLine);
    if (key == "sub")
        return integer(b.SubNumber);
    if (key == "subline")
        return integer(b.SubLine);
    if (key == "rec")
        return integer(b.RecordNo);
    if (key == "skip")
        return integer(b.SkipLevel);
    if (key == "side")
        return integer(b.Side);
    if (key == "feed")
        return number(b.Feed);
    if (key == "A.code")
        return integer(b.ElementA.Code);
    if (key == "A.name")
        return sys::Trim(b.ElementA.Name) == value ? "" : key + " is " + b.ElementA.Name;
    if (key == "A.station") {
        const auto v = Numbers(value);
        return (b.ElementA.StationNumber == v.at(0) && b.ElementA.StationKind == v.at(1)) ? "" : key + " differs";
    }
    if (key == "B.size1")
        return number(b.ElementB.Sizes[1]);
    if (key == "B.tag")
        return integer(b.ElementB.Tag);
    if (key.size() >= 2 && key[0] == 'P') {
        const auto& p = b.Points[index(1)];
        const auto v = Numbers(value);
        // Z is compared only when the expected text gives a third number.
        const bool ok = Near(p.X, v.at(0)) && Near(p.Y, v.at(1)) && (v.size() < 3 || Near(p.Z, v[2]));
        return ok ? "" : key + " is " + Num(p.X) + "," + Num(p.Y) + "," + Num(p.Z);
    }
    if (key[0] == 'V')
        return number(b.Values[index(1)]);
    if (key[0] == 'I')
        return integer(b.Ints[index(1)]);
    if (key[0] == 'S')
        return number(b.Settings[index(1)]);
    // The caller takes any text as a failure, so a misspelt key in records.txt is reported instead
    // of being skipped.
    return "unknown field " + key;
}

// One case in a fresh installation.
class GoldenCase : public InterpreterSandbox {
public:
    explicit GoldenCase(std::string name) : name_(std::move(name)) {}
    void Check();

private:
    std::string name_;
};

// Runs the program twice: through the files of its slot, compared with the golden texts, and then
// from memory, compared with the first run. A failed ASSERT leaves only this function, so the
// remaining cases still run.
void GoldenCase::Check()
{
    const fs::path dir = fs::path(CORDALIS_TEST_DIR) / "golden" / name_;
    // This comes after the constructor has set the default machine and before the pass, which
    // works with the settings in force when it runs. The slot also decides where the program text
    // is written.
    const MachineFile machine = ApplyMachineFile(dir / "machine.txt");
    WriteBytes(Base(machine.slot) + "cnv", CrLfText(ReadLines(dir / "program.cnv")));
    const PassOutcome out = RunOnFiles(machine.slot, name_, "GOLDEN");

    // Records.
    std::map<size_t, std::string> expected;
    for (const std::string& line : ReadLines(dir / "records.txt")) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t blank = line.find(' ');
        // The line "3 code=5 feed=100" becomes entry 3 with the text "code=5 feed=100". A number
        // alone asks only that the record exists. Fields not named are not compared.
        expected[std::stoul(line.substr(0, blank))] = blank == std::string::npos ? "" : line.substr(blank + 1);
    }
    std::ostringstream actual;
    for (size_t n = 1; n <= out.Records.size(); ++n)
        actual << n << " " << Describe(out.Records[n - 1]) << "\n";
    // The counts must agree before single records are compared. The message lists all the records
    // written, so a missing or extra one can be found.
    ASSERT_EQ(out.Records.size(), expected.size()) << "records written:\n" << actual.str();
    for (const auto& [n, fields] : expected) {
        ASSERT_LE(n, out.Records.size());
        const BlockRecord& b = out.Records[n - 1];
        for (const auto& [key, value] : Tokens(fields)) {
            const std::string diff = CheckField(b, key, value);
            EXPECT_TRUE(diff.empty()) << "record " << n << ": " << diff << "\n  actual: " << Describe(b);
        }
        // Record 1 keeps 0 as its number, while the others carry their own position, both here and
        // in the tag below.
        EXPECT_EQ(b.RecordNo, n == 1 ? 0 : static_cast<int16_t>(n));
        if (n > 1) {
            EXPECT_EQ(b.ElementB.Tag, static_cast<int32_t>(n));
        }
    }
    // Record 1 holds the count of all records, itself included.
    EXPECT_EQ(out.Records.front().Ints[1], static_cast<int16_t>(out.Records.size()));

    // Reverse.txt, every line ended by CR LF.
    const std::vector<std::string> log = ReadLines(dir / "reverse.txt");
    // With equal lengths the loop below can index both logs by the same line.
    ASSERT_EQ(out.Log.size(), log.size()) << out.LogBytes;
    const std::regex time(R"(TIME      :  \d\d/\d\d/\d\d \d\d:\d\d)");
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].rfind("TIME", 0) == 0)
            EXPECT_TRUE(std::regex_match(out.Log[i], time)) << out.Log[i];
        else
            EXPECT_EQ(out.Log[i], log[i]) << "Reverse.txt line " << i + 1;
    }
    // Joining the split lines again gives the same bytes only if each line, the last one too,
    // ended in CR LF. A lone LF would already have been accepted by SplitLines and shows up here.
    EXPECT_EQ(out.LogBytes, CrLfText(out.Log));

    // Results.
    for (const std::string& line : ReadLines(dir / "result.txt")) {
        // Only the first blank separates key and value, so a report may itself contain blanks.
        const size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        const std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
        if (key == "critical")
            EXPECT_EQ(out.Critical, std::stoi(value));
        else if (key == "rapid")
            EXPECT_NEAR(out.Statistics.RapidLength, std::stod(value), 1e-3);
        else if (key == "profile")
            EXPECT_NEAR(out.Statistics.ProfileLength, std::stod(value), 1e-3);
        else if (key == "loady")
            EXPECT_NEAR(out.LoadPointY, std::stod(value), 1e-4);
        else if (key == "material")
            EXPECT_EQ(out.MaterialReport, value);
        else if (key == "sheet")
            EXPECT_EQ(out.SheetReport, value);
        else if (key == "clamps")
            EXPECT_EQ(out.ClampReport, value);
        else
            ADD_FAILURE() << "unknown result " << key;
    }
    EXPECT_EQ(out.Statistics.Unused, 0);

    // The same pass on the text in memory gives the same records, messages and results, and
    // leaves no file behind.
    const auto subFiles = [&] {
        return std::distance(fs::directory_iterator(SubDir(machine.slot)), fs::directory_iterator{});
    };
    // The run on files may have left files here. With the folder emptied, the count after the next
    // run shows only what that run wrote.
    for (const auto& entry : fs::directory_iterator(SubDir(machine.slot)))
        fs::remove(entry.path());
    processing::MemoryBlockSink memory;
    std::vector<std::string> memoryLog;
    const processing::ReverseResult inMemory =
        processing::ReverseProgramText(CrLfText(ReadLines(dir / "program.cnv")), memory, memoryLog);
    EXPECT_EQ(subFiles(), 0);
    EXPECT_EQ(inMemory.CriticalErrors, out.Critical);
    // Both runs do the same arithmetic on the same input, so the lengths are compared exactly and
    // not within a tolerance.
    EXPECT_EQ(inMemory.Statistics.RapidLength, out.Statistics.RapidLength);
    EXPECT_EQ(inMemory.Statistics.ProfileLength, out.Statistics.ProfileLength);
    EXPECT_EQ(inMemory.MaterialReport, out.MaterialReport);
    EXPECT_TRUE(memory.Records == out.Records) << "the records in memory differ";
    ASSERT_EQ(memoryLog.size(), out.Log.size());
    for (size_t i = 3; i < memoryLog.size(); ++i)   // after the program, directory and time
        EXPECT_EQ(memoryLog[i], out.Log[i]) << "log line " << i + 1 << " in memory";
}

// Every case folder is read when the test runs, so a new case needs no rebuild.
TEST(InterpreterGolden, EveryCaseGivesItsRecordsAndLog)
{
    const auto names = CaseNames("golden");
    // Without this an empty or misplaced folder would let the test pass with nothing checked.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE("golden case " + name);
        // The temporary lives only for this statement, so its directory and the global state are
        // gone before the next case sets up its own.
        GoldenCase(name).Check();
    }
}

class BadCase : public InterpreterSandbox {
public:
    explicit BadCase(std::string name) : name_(std::move(name)) {}
    void Check();

private:
    std::string name_;
};

// The program runs on the default machine in slot 1. Being refused means three things here: at
// least one critical error, a log that still has its closing line, and a block file that was still
// written with its record count.
void BadCase::Check()
{
    std::vector<std::string> lines = ReadLines(fs::path(CORDALIS_TEST_DIR) / "bad_programs" / name_);
    ASSERT_FALSE(lines.empty());
    const std::string message = lines.front();
    lines.erase(lines.begin());
    const PassOutcome out = RunProgram(lines);
    EXPECT_GT(out.Critical, 0);
    bool found = false;
    // The text has to match in full and belong to a critical error; a warning with the same words
    // does not count. Other errors may stand beside it.
    for (const auto& m : Messages(out))
        found = found || (m.Critical && m.Text == message);
    EXPECT_TRUE(found) << "expected \"" << message << "\" in\n" << out.LogBytes;
    ASSERT_FALSE(out.Log.empty());
    EXPECT_EQ(out.Log.back(), "******");
    ASSERT_FALSE(out.Records.empty());
    // The count in record 1 has to be right even though the program was refused.
    EXPECT_EQ(out.Records.front().Ints[1], static_cast<int16_t>(out.Records.size()));
}

TEST(InterpreterBadPrograms, EveryOneIsRefusedWithItsMessage)
{
    const auto names = CaseNames("bad_programs");
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE("bad program " + name);
        BadCase(name).Check();
    }
}

} // namespace
} // namespace cordalis::test
