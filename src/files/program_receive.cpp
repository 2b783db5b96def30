#include "files/program_receive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "files/base/operator_names.h"
#include "platform/file_system.h"
#include "platform/text_file.h"
#include "system/comms_settings.h"
#include "system/machine_messages.h"
#include "system/paths.h"
#include "system/utility.h"

namespace cordalis::files {

namespace {

ReceiveState g_receive;

constexpr char kDirectoryMark = '\x18';
constexpr char kNameMark = '\x19';

void LogReceiveError(const std::string& text)
{
    (void)platform::AppendTextLines(sys::Paths().ServicePath + "Errors.txt",
                                    {"*** ERROR ***", "Program Receive :  " + text, ""});
}

// True when the path (as found ignoring case) is a symbolic link, also a dangling one.
bool IsSymbolicLink(const std::string& path)
{
    struct stat st {};
    return ::lstat(platform::ResolvePath(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Anything at all under that name, a dangling link included.
bool NameTaken(const std::string& path)
{
    struct stat st {};
    return platform::Exists(path) || ::lstat(platform::ResolvePath(path).c_str(), &st) == 0;
}

// Receive.tmp created anew; an old file, or a link planted in its place, is removed first and
// the new one is never opened through a link.
bool OpenReceiveFile()
{
    ReceiveState& r = g_receive;
    if (r.ReceiveTempPath.empty()) return false;
    ::unlink(r.ReceiveTempPath.c_str());
    r.ReceiveFile = ::open(r.ReceiveTempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (r.ReceiveFile < 0) {
        LogReceiveError("Cannot create " + r.ReceiveTempPath);
        return false;
    }
    r.ReceiveFileOpen = true;
    return true;
}

void FlushPending()
{
    ReceiveState& r = g_receive;
    size_t done = 0;
    while (r.ReceiveFile >= 0 && done < r.Pending.size()) {
        const ssize_t n = ::write(r.ReceiveFile, r.Pending.data() + done, r.Pending.size() - done);
        if (n <= 0) {
            LogReceiveError("Cannot write " + r.ReceiveTempPath);
            break;
        }
        done += static_cast<size_t>(n);
    }
    r.Pending.clear();
}

// Closes Receive.tmp; the end-sequence match stays as it is (the character after a completed
// end sequence must not begin the next one).
void CloseTempFile()
{
    ReceiveState& r = g_receive;
    if (r.ReceiveFile >= 0) {
        FlushPending();
        ::close(r.ReceiveFile);
    }
    r.ReceiveFile = -1;
    r.Pending.clear();
    r.ReceiveFileOpen = false;
}

// Lines of received text: CR LF, a lone CR or a lone LF end a line.
std::vector<std::string> SplitLines(std::string text)
{
    std::vector<std::string> lines;
    platform::TextReader reader = platform::TextReader::FromText(std::move(text));
    while (!reader.AtEnd()) {
        auto line = reader.ReadLine();
        if (!line) break;
        lines.push_back(std::move(*line));
    }
    return lines;
}

// The trimmed text after the mark, when the line holds it.
std::optional<std::string> AfterMark(const std::string& line, char mark)
{
    const size_t at = line.find(mark);
    if (at == std::string::npos) return std::nullopt;
    return sys::Trim(std::string_view(line).substr(at + 1));
}

// A header directory that may be used: a receivable name, under the programs root, and not
// an existing file or a link where a directory is meant.
bool UsableDirectory(const std::string& name)
{
    if (!IsReceivableName(name)) return false;
    const std::string path = sys::Paths().DataRoot + name;
    if (IsSymbolicLink(path)) return false;
    return !platform::Exists(path) || platform::IsDirectory(path);
}

} // namespace

ReceiveState& Receive()
{
    return g_receive;
}

void ResetReceive()
{
    CloseReceiveFile();
    g_receive = ReceiveState{};
}

void SetUpReceiveState()
{
    ReceiveState& r = g_receive;
    CloseReceiveFile();
    r.ReceiveTempPath = sys::Paths().RootPath + "Receive.tmp";
    r.EndMatch.clear();
    sys::MachineMessagesState& messages = sys::MachineMessages();
    messages.ReceiveLogPath = sys::Paths().HelpPath + "Receive.hlp";
    const auto length = platform::FileLength(messages.ReceiveLogPath);
    messages.ProgramsReceived = length && *length > 3;
    messages.ProgramsReceivedShown = !messages.ProgramsReceived;
}

bool IsReceivableName(std::string_view name)
{
    if (!IsValidName(name)) return false;
    if (name.find_first_of("*?\"<>|:") != std::string_view::npos) return false;
    return !std::all_of(name.begin(), name.end(), [](char c) { return c == '.'; });
}

void CloseReceiveFile()
{
    CloseTempFile();
    // What the cut-off reception had matched of the end sequence must not be completed by
    // the first characters of the next one.
    g_receive.EndMatch.clear();
}

void ReceiveCommsText(std::string_view text)
{
    ReceiveState& r = g_receive;
    const sys::CommsSettingsState& comms = sys::Comms();
    const std::string& end = comms.EndSequence;
    if (!r.ReceiveFileOpen && !OpenReceiveFile()) return;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        r.EndMatch += c;
        if (r.EndMatch.size() > end.size() || end.compare(0, r.EndMatch.size(), r.EndMatch) != 0) r.EndMatch.clear();
        if (!end.empty() && r.EndMatch.size() == end.size()) {
            CloseTempFile();
            StoreReceivedProgram();
            if (i + 1 < text.size() && !OpenReceiveFile()) return;
            continue;
        }
        if (!sys::InCharList(comms.DropChars, c)) r.Pending += c;
    }
    FlushPending();
}

std::string NewProgramName(std::string_view directoryEntry)
{
    const std::string prefix = sys::DirectoryPrefix(directoryEntry);
    for (int32_t n = 1;; ++n) {
        const std::string name = "New Program " + sys::LongToText(n);
        if (!NameTaken(prefix + name + ".prg")) return sys::Trim(name);
    }
}

bool StoreReceivedProgram()
{
    ReceiveState& r = g_receive;
    auto bytes = platform::ReadFileBytes(r.ReceiveTempPath);
    if (!bytes || bytes->size() < 2) return true;
    sys::RecordLastFile(r.ReceiveTempPath);

    const std::vector<std::string> lines = SplitLines(*bytes);
    bool header = false;
    std::string directory, name;
    const std::optional<std::string> dir = lines.empty() ? std::nullopt : AfterMark(lines[0], kDirectoryMark);
    if (dir) {
        header = true;
        if (UsableDirectory(*dir)) directory = *dir;
    }
    // Only the second line can name the program; a text of one line has no name line.
    const std::optional<std::string> named = lines.size() > 1 ? AfterMark(lines[1], kNameMark) : std::nullopt;
    if (named) {
        header = true;
        if (IsReceivableName(*named)) name = *named;
    }

    if (directory.empty()) directory = sys::Paths().DataSubDir;
    if (!sys::HasDriveLetter(directory)) {
        if (!sys::DirectoryExists(directory)) {
            if (auto made = platform::MakeDirectory(sys::Paths().DataRoot + directory); !made) {
                LogReceiveError(made.error().Text());
                return false;
            }
        }
        // Names are found ignoring case: the log names the directory as it is spelt on disk.
        if (directory.find('/') == std::string::npos)
            directory = platform::BaseName(platform::ResolvePath(sys::Paths().DataRoot + directory));
    }
    const std::string prefix = sys::DirectoryPrefix(directory);
    // A program of that name is replaced; a link of that name is replaced by the program,
    // never written through.
    if (!name.empty() && platform::IsDirectory(prefix + name + ".prg")) name.clear();
    if (name.empty()) name = NewProgramName(directory);
    const std::string target = prefix + name + ".prg";

    std::string content;
    if (header) {
        for (const std::string& line : lines) {
            if (line.find(kDirectoryMark) != std::string::npos || line.find(kNameMark) != std::string::npos) continue;
            const std::string trimmed = sys::Trim(line);
            if (trimmed.empty()) continue;
            content += trimmed;
            content += "\r\n";
        }
    } else {
        content = std::move(*bytes);
    }
    sys::RecordLastFile(r.ReceiveTempPath);
    if (auto written = platform::WriteFileBytes(target, content); !written) {
        LogReceiveError(written.error().Text());
        return false;
    }

    sys::MachineMessagesState& messages = sys::MachineMessages();
    const std::string logLine = directory + " : " + name;
    const auto logLength = platform::FileLength(messages.ReceiveLogPath);
    if (messages.ProgramsReceived && logLength && *logLength > 3)
        (void)platform::AppendTextLines(messages.ReceiveLogPath, {logLine});
    else
        (void)platform::ReplaceTextLines(messages.ReceiveLogPath, {logLine});
    messages.ProgramsReceived = true;
    return true;
}

} // namespace cordalis::files
