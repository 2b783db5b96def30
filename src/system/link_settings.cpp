#include "system/link_settings.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/file_system.h"
#include "platform/text_file.h"
#include "system/library.h"
#include "system/numbers.h"
#include "system/paths.h"
#include "system/settings_lines.h"
#include "system/utility.h"

namespace cordalis::sys {

namespace {

using platform::Result;
using platform::Status;

LinkState g_link;

// The lines of an optional settings file, or none when it does not exist.
Result<std::vector<std::string>> OptionalLines(const std::string& path, bool& present)
{
    present = platform::FileExists(path);
    if (!present) return std::vector<std::string>{};
    RecordLastFile(path);
    return platform::ReadTextLines(path);
}

void ReadControlCnc(const std::vector<std::string>& lines, bool& linkFlag, bool& logFlag)
{
    linkFlag = true;
    logFlag = false;
    if (!lines.empty() && UpperCase(ValueAfterColon(lines[0])) == "FALSE") linkFlag = false;
    if (lines.size() >= 2 && UpperCase(ValueAfterColon(lines[1])) == "TRUE") logFlag = true;
}

enum class Timing { Taken, NotANumber, OutOfRange };

// One line of Trio.cfg: the value rounded (halves to even) into the field's width, then the
// field's own rule. A value that is not a number or does not fit leaves the field at its
// default: read as 0, a reply time-out would wait for ever.
template <class Int>
Timing TakeTiming(const std::string& line, Int& field, Int floor, Int replacement)
{
    const std::optional<double> number = ValOrNone(ValueAfterColon(line));
    if (!number) return Timing::NotANumber;
    const double value = *number;
    std::optional<Int> rounded;
    if constexpr (sizeof(Int) == 2)
        rounded = ToInt16(value);
    else
        rounded = ToInt32(value);
    if (!rounded) return Timing::OutOfRange;
    field = *rounded < floor ? replacement : *rounded;
    return Timing::Taken;
}

Status ReadTrioCfg(const std::string& path, const std::vector<std::string>& lines, LinkState& link)
{
    int32_t unused = 0;
    Status status;
    const size_t count = std::min<size_t>(lines.size(), 9);
    for (size_t i = 0; i < count; ++i) {
        const std::string& line = lines[i];
        Timing taken = Timing::Taken;
        switch (i + 1) {
        case 1: taken = TakeTiming<int32_t>(line, link.PollInterval, 5, 50); break;
        case 2: taken = TakeTiming<int32_t>(line, link.FirstPollInterval, INT32_MIN, 0); break;
        case 3: taken = TakeTiming<int32_t>(line, link.ReplyTimeout, 0, 0); break;
        case 5: taken = TakeTiming<int32_t>(line, link.ReplyDelay, 0, 0); break;
        case 8: taken = TakeTiming<int16_t>(line, link.InitialTableRows, 1, 1); break;
        case 9: taken = TakeTiming<int16_t>(line, link.TableLookAhead, 1, 1); break;
        default: taken = TakeTiming<int32_t>(line, unused, 0, 0); break;   // lines 4, 6 and 7
        }
        const auto lineNo = static_cast<int32_t>(i + 1);
        if (taken == Timing::NotANumber && status.ok()) status = NotANumber(path, lineNo, ValueAfterColon(line));
        if (taken == Timing::OutOfRange && status.ok()) status = ValueOutOfRange(path, lineNo, ValueAfterColon(line));
    }
    return status;
}

} // namespace

LinkState& Link() { return g_link; }

void ResetLink()
{
    g_link = LinkState{};
    InstallHook<LinkHooks>(nullptr);
}

void PausePolling()
{
    LinkHook().StopPolling(false);
}

void ResumePolling()
{
    LinkHooks& hooks = LinkHook();
    if (hooks.PollingActive()) hooks.RestartPolling(false);
}

void ResumePollingAfterExchange()
{
    LinkHooks& hooks = LinkHook();
    if (hooks.PollingActive()) hooks.ResumeAfterExchange();
}

Status LoadLinkSettings(bool& linkFlag, bool& logFlag)
{
    LinkState& link = Link();
    Status status;
    bool present = false;
    const std::string cncPath = Paths().RootPath + "Control.cnc";
    auto cnc = OptionalLines(cncPath, present);
    if (!cnc) status = cnc.error();
    ReadControlCnc(cnc.value_or({}), linkFlag, logFlag);

    const std::string cfgPath = Paths().RootPath + "Trio.cfg";
    auto cfg = OptionalLines(cfgPath, present);
    if (!cfg) {
        if (status.ok()) status = cfg.error();
    } else {
        Status read = ReadTrioCfg(cfgPath, *cfg, link);
        if (status.ok() && !read.ok()) status = read;
    }
    // The first tick after a restart never comes sooner than the ticks that follow it.
    if (link.FirstPollInterval < link.PollInterval) link.FirstPollInterval = link.PollInterval;
    return status;
}

Status LoadSerialSettings(bool& linkFlag)
{
    LinkState& link = Link();
    const std::string path = Paths().RootPath + "Trio.cms";
    RecordLastFile(path);
    auto reader = platform::TextReader::Open(path);
    if (!reader) return reader.error();

    constexpr int32_t lineCount = 7;
    std::array<std::string, lineCount + 1> values;   // [1] to [7]
    for (int32_t n = 1; n <= lineCount; ++n) {
        auto line = ReadNumberedLine(*reader, n, lineCount);
        if (!line) return line.error();
        values[static_cast<size_t>(n)] = ValueAfterColon(*line);
    }

    // A port that is not a number is a damaged file, not a port below 1 that switches the link
    // off without a word.
    const std::optional<double> portNumber = ValOrNone(values[2]);
    if (!portNumber) return NotANumber(reader->path(), 2, values[2]);
    const auto port = ToInt16(*portNumber);
    if (!port) return ValueOutOfRange(reader->path(), 2, values[2]);
    link.ComPort = *port;
    if (link.ComPort < 1) linkFlag = false;

    link.PortSettings = values[3] + "," + values[4] + "," + values[5] + "," + values[6];

    const std::string handshaking = UpperCase(values[7]);
    link.LinkHandshaking = 0;
    if (handshaking.find("XON") != std::string::npos || handshaking.find("XOFF") != std::string::npos)
        link.LinkHandshaking += 1;
    if (handshaking.find("RTS") != std::string::npos || handshaking.find("CTS") != std::string::npos)
        link.LinkHandshaking += 2;
    return {};
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{BaseLibraryResets(), &ResetLink};

} // namespace cordalis::sys
