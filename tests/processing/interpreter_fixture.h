/*
 * Gives a test a complete run of the interpreter on real files and the results as plain values.
 * RunProgram writes the program text and hands over to RunOnFiles, which runs the pass and then
 * reads the block file and the log into a PassOutcome. Paths, machine state and interpreter state
 * are global: the constructor sets up the first two and the destructor resets all three, so only
 * one sandbox may be alive at a time.
 */
#pragma once
// An installation root in a temporary directory with a small machine, and helpers to run
// the interpreter pass on a program text and read back its block file and Reverse.txt.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "processing/block_file.h"
#include "processing/interpreter.h"
#include "support/test_dir.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "system/utility.h"

namespace cordalis::test {

// The outcome of one pass.
struct PassOutcome {
    int16_t Critical = 0;
    std::string MaterialReport;
    std::string SheetReport;
    std::string ClampReport;
    float LoadPointY = 0;
    processing::JobStatistics Statistics;
    std::vector<processing::BlockRecord> Records;  // record 1 first
    std::vector<std::string> Log;                  // Reverse.txt lines
    // The log as read, with the line ends that Log has lost.
    std::string LogBytes;
};

// CR, LF and CR LF each end a line. Blank lines are kept, but an end at the very end of the text
// adds no empty line: "A\r\n\r\nB\r\n" gives "A", "" and "B".
inline std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// The lines joined with CR LF, each ended by one.
inline std::string CrLfText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& l : lines)
        text += l + "\r\n";
    return text;
}

// Owns the temporary installation and resets the shared state when it goes.
class InterpreterSandbox {
public:
    // The resets come first, so nothing set by an earlier test survives into the values below.
    // Names are appended straight to root_.path(), which therefore has to end in a separator.
    InterpreterSandbox()
    {
        sys::ResetPaths();
        sys::SetInstallRoot(root_.path());
        for (const char* dir : {"Service", "Subs", "Subs/One", "Subs/Two"})
            std::filesystem::create_directories(root_.path() + dir);
        sys::ResetMachineState();
        auto& m = sys::MachineState();
        m.Settings.YAxisUp = 0;
        m.Settings.LoadPointX = 0;
        m.Settings.LoadPointY = 0;
        m.Settings.LimitXMin = 0;
        m.Settings.LimitXMax = 3000;
        m.Settings.LimitYMin = 0;
        m.Settings.LimitYMax = 1500;
        m.Settings.ClampCount = 2;
        m.ActiveStation.Number = 3;
        m.ActiveStation.Name = "LASER";
        m.ActiveStation.Kind = 1;
        m.ActiveStationNumber = 3;
    }

    // The body runs before root_ is destroyed, so the interpreter is reset while its directory
    // still exists.
    ~InterpreterSandbox()
    {
        processing::ResetInterpreter();
        sys::ResetMachineState();
        sys::ResetPaths();
    }

    // The result ends in a dot so that callers can add "cnv" or "drw": slot 1 gives "Actvprg1.".
    std::string Base(int slot = 1) const { return root_.path() + "Actvprg" + std::to_string(slot) + "."; }
    std::string SubDir(int slot = 1) const { return root_.path() + (slot == 2 ? "Subs/Two/" : "Subs/One/"); }
    std::string LogPath() const { return root_.path() + "Service/Reverse.txt"; }

    // Writes the program text as base "cnv" of the slot and runs the pass on it.
    PassOutcome RunProgram(const std::vector<std::string>& cnv, int slot = 1,
                    const std::string& program = "TEST", const std::string& directory = "DIR")
    {
        WriteBytes(Base(slot) + "cnv", CrLfText(cnv));
        return RunOnFiles(slot, program, directory);
    }

    PassOutcome RunOnFiles(int slot = 1, const std::string& program = "TEST",
                           const std::string& directory = "DIR")
    {
        PassOutcome out;
        const processing::ReverseResult r =
            processing::ReverseProgram(directory, program, Base(slot), static_cast<int16_t>(slot));
        out.Critical = r.CriticalErrors;
        out.MaterialReport = r.MaterialReport;
        out.SheetReport = r.SheetReport;
        out.ClampReport = r.ClampReport;
        out.LoadPointY = r.LoadPointY;
        out.Statistics = r.Statistics;
        // If the block file cannot be opened, Records stays empty, so tests check for that before
        // they use the first record.
        auto file = processing::BlockFile::Open(Base(slot) + "drw", platform::RecordMode::Read);
        if (file) {
            for (int32_t n = 1; n <= file->RecordsInFile(); ++n)
                out.Records.push_back(*file->Read(n));
        }
        out.LogBytes = ReadBytes(LogPath());
        out.Log = SplitLines(out.LogBytes);
        return out;
    }

    // The messages of a log: (class line, message, code) after the three header lines.
    struct Message {
        bool Critical = false;
        std::string Text;
        std::string Code;
        bool operator==(const Message&) const = default;
    };
    // A message takes four lines: a blank one, the class, the text and the code. The first fills
    // indexes 3 to 6, the next 7 to 10. The walk ends at a group that does not begin with a blank
    // line, or when fewer than four lines are left.
    static std::vector<Message> Messages(const PassOutcome& out)
    {
        std::vector<Message> messages;
        for (size_t i = 3; i + 3 < out.Log.size(); i += 4) {
            if (!out.Log[i].empty())
                break;
            messages.push_back({out.Log[i + 1] == "****** CRITICAL ERROR ******", out.Log[i + 2], out.Log[i + 3]});
        }
        return messages;
    }

    // A copy would reset the global state a second time when it goes, while the first sandbox is
    // still in use.
    InterpreterSandbox(const InterpreterSandbox&) = delete;
    InterpreterSandbox& operator=(const InterpreterSandbox&) = delete;

protected:
    TempDir root_;
};

class InterpreterFixture : public ::testing::Test, public InterpreterSandbox {};

inline std::ostream& operator<<(std::ostream& os, const InterpreterSandbox::Message& m)
{
    return os << (m.Critical ? "CRITICAL " : "WARNING ") << m.Text << " | " << m.Code;
}

} // namespace cordalis::test
