#include "system/qt/controller_link.h"

#include <QObject>
#include <optional>

#include "platform/file_system.h"
#include "platform/qt/event_wait.h"
#include "platform/qt/hidden_hosts.h"
#include "platform/qt/serial_port.h"
#include "platform/text_file.h"
#include "system/link_settings.h"
#include "system/numbers.h"
#include "system/paths.h"
#include "system/screen_services.h"
#include "system/settings_lines.h"
#include "system/utility.h"
#include "system/word_text.h"

namespace cordalis::sys {

namespace {

using platform::EventWait;
using platform::IntervalTimer;
using platform::Status;

const char kPrompt[] = ">>";
const char kLockAll[] = "LockAllForms";

bool HasPrompt(const std::string& text) { return text.find(kPrompt) != std::string::npos; }

// Marks an exchange as under way for as long as it lives.
class ExchangeScope {
public:
    ExchangeScope() { Link().InExchange = true; }
    ~ExchangeScope()
    {
        Link().InExchange = false;
        LinkHook().ExchangeEnded();
    }
    ExchangeScope(const ExchangeScope&) = delete;
    ExchangeScope& operator=(const ExchangeScope&) = delete;
};

void StopOutTimer()
{
    IntervalTimer& timer = platform::TrioForm().OutTimer;
    timer.Stop();
    timer.SetInterval(0);
}

// Arms the reply time-out. An interval of 0 never fires, so such a wait lasts until the prompt.
void ArmOutTimer()
{
    IntervalTimer& timer = platform::TrioForm().OutTimer;
    timer.Stop();
    timer.SetInterval(Link().ReplyTimeout);
    timer.Start();
}

// Collects what the controller sends into `text` until it holds the prompt or the reply
// time-out has fired. User input waits meanwhile.
void CollectReply(std::string& text)
{
    LinkState& link = Link();
    platform::TrioFormHost& trio = platform::TrioForm();
    // The time-out timer's event only sets the flag; the wait then sees it.
    const QMetaObject::Connection timedOut =
        QObject::connect(&trio.OutTimer, &IntervalTimer::Tick, [&link] { link.ReplyTimedOut = true; });
    EventWait wait(EventWait::ExcludeUserInput);
    wait.WakeOn(trio.TComm);
    wait.WakeOn(trio.OutTimer);
    // A port that goes while the reply is awaited ends the wait: no prompt can come.
    wait.Until([&] {
        text += trio.TComm.ReadAll();
        return HasPrompt(text) || link.ReplyTimedOut || !trio.TComm.IsOpen();
    });
    QObject::disconnect(timedOut);
}

// After a failed reply: an empty command line, and its answer discarded, so that the next
// exchange starts from a controller that waits at its prompt.
void Resynchronise()
{
    LinkState& link = Link();
    if (!platform::TrioForm().TComm.IsOpen()) return;
    FlushTrioInput();
    SendTrioLine("");
    link.ReplyTimedOut = false;
    ArmOutTimer();
    std::string discarded;
    CollectReply(discarded);
    FlushTrioInput();
}

// The port is open for an exchange of `line`. A port that closed since the last exchange is
// opened again, once between two poll ticks, and brought in step with the controller; when it
// stays closed the failure is reported (only at the attempt to open it: the exchanges that
// follow before the next attempt would say the same) and the exchange fails at once.
bool PortReady(const std::string& line)
{
    LinkState& link = Link();
    platform::SerialPort& port = platform::TrioForm().TComm;
    if (port.IsOpen()) return true;
    if (!link.PortReopenDue) return false;
    link.PortReopenDue = false;
    const std::string lost = port.LastError();
    if (port.Open()) {
        port.ClearInput();
        port.ClearOutput();
        // Half a line may have reached the controller before the port went.
        Resynchronise();
        StopOutTimer();
        link.ReplyTimedOut = false;
        if (port.IsOpen()) return true;
    }
    link.LastCommand = line;
    std::string why = port.LastError();
    if (!lost.empty() && lost != why) why = lost + "; " + why;
    ReportCommsError("GetTrio Port Closed : " + why);
    return false;
}

// Commands asked for during an exchange go out now, in the order they were asked for.
void SendPendingDownloads()
{
    LinkState& link = Link();
    while (!link.InExchange && !link.PendingDownloads.empty()) {
        const std::string line = link.PendingDownloads.front();
        link.PendingDownloads.pop_front();
        Download(line);
    }
}

// One query: the value of its reply, or nothing when it failed.
std::optional<double> QueryValue(const char* caller, const std::string& name)
{
    LinkState& link = Link();
    link.LastQueryGood = false;
    const std::string query = "? " + Trim(name);
    if (!link.LinkEnabled || link.InExchange) return std::nullopt;
    std::string reply;
    bool good = false;
    {
        ExchangeScope exchange;
        if (PortReady(query)) {
            FlushTrioInput();
            SendTrioLine(query);
            LockedDelay(link.ReplyDelay);
            good = GetTrio(reply);
        }
        // A log that cannot be written does not make a good value wrong.
        (void)LogComms(caller, query, reply, good);
    }
    SendPendingDownloads();
    if (!good) return std::nullopt;
    const auto text = QueryValueText(query, reply);
    if (!text) return std::nullopt;
    return Val(*text);
}

// The result of a query: the converted value, or 0 (and LastQueryGood false) when there is
// none or it does not fit.
template <class T>
T Answer(std::optional<T> value)
{
    Link().LastQueryGood = value.has_value();
    return value.value_or(T{});
}

} // namespace

// ---- Start-up and end -------------------------------------------------------------------

void OpenTrioLink(bool& linkFlag)
{
    if (!linkFlag) return;
    LinkState& link = Link();
    link.OpenError.clear();
    if (!Paths().RootPath.empty()) platform::SetPortsDirectory(Paths().RootPath);

    platform::SerialPort& port = platform::TrioForm().TComm;
    port.SetCommPort(link.ComPort);
    port.SetSettings(link.PortSettings);
    port.SetHandshaking(link.LinkHandshaking);
    port.SetDTREnable(false);
    port.SetRTSEnable(false);
    port.SetNullDiscard(true);
    port.SetRThreshold(0);
    port.SetSThreshold(0);
    for (int attempt = 0; attempt < 3 && !port.IsOpen(); ++attempt) port.Open();
    if (!port.IsOpen()) {
        link.OpenError = port.LastError();
        linkFlag = false;
        return;
    }
    port.ClearInput();
    port.ClearOutput();
    link.PortReopenDue = true;

    ExchangeScope exchange;
    FlushTrioInput();
    SendTrioLine("");
    link.ReplyTimedOut = false;
    ArmOutTimer();
    std::string answer;
    CollectReply(answer);
    StopOutTimer();
    FlushTrioInput();
    if (link.ReplyTimedOut) {
        link.ReplyTimedOut = false;
        link.OpenError = "No answer from the controller on " + port.DevicePath() + " within " +
                         std::to_string(link.ReplyTimeout) + " ms";
        linkFlag = false;
    }
}

void CloseTrioLink()
{
    platform::TrioForm().TComm.Close();
}

Status DownParameters(const std::string& directory, const std::string& fileName)
{
    LinkState& link = Link();
    if (!link.LinkEnabled) return {};
    const std::string path = Trim(directory) + Trim(fileName);
    if (!platform::FileExists(path)) return {};

    FormLocks().LockForms(true, kLockAll);
    PausePolling();
    RecordLastFile(path);
    auto lines = platform::ReadTextLines(path);
    if (lines) {
        for (const std::string& raw : *lines) {
            const std::string line = TextBeforeSemicolon(UpperCase(Trim(raw)));
            if (line.empty()) continue;
            if (line.find("SYS") == std::string::npos) {
                if (line.find('!') == std::string::npos) Download(line);
            } else if (line.find("SYS(3)") != std::string::npos) {
                // The jog screen's speed limit stays on this side; the controller never sees it.
                link.MaxJogSpeed = Val(LeadingWordText(line, "SYS(3)"));
            }
        }
    }
    (void)LogComms("DownParameters", fileName, "", false);
    FormLocks().LockForms(false, kLockAll);
    ResumePolling();
    return lines ? Status{} : Status{lines.error()};
}

// ---- Commands and queries ---------------------------------------------------------------

bool Download(const std::string& text)
{
    return SendCommand(text) == CommandReply::Taken;
}

CommandReply SendCommand(const std::string& text)
{
    LinkState& link = Link();
    if (!link.LinkEnabled) return CommandReply::Unanswered;
    const std::string line = Trim(text);
    if (link.InExchange) {
        platform::SerialPort& port = platform::TrioForm().TComm;
        if (link.ErrorQuestionShowing && port.IsOpen()) {
            // The exchange has failed and waits for the operator, who may take his time: a
            // command asked for now (a held jog's stop) goes out at once. Its reply is thrown
            // away by the resynchronisation that follows the question.
            (void)port.Write(line + "\r");
            (void)LogComms("Download", line, "", false);
            return CommandReply::Unanswered;
        }
        link.PendingDownloads.push_back(line);
        return CommandReply::Unanswered;
    }
    bool good = false;
    bool refused = false;
    {
        ExchangeScope exchange;
        std::string reply;
        if (PortReady(line)) {
            SendTrioLine(line);
            LockedDelay(link.ReplyDelay);
            good = GetTrio(reply);
            refused = reply.find('%') != std::string::npos;
        }
        (void)LogComms("Download", line, reply, good);
    }
    SendPendingDownloads();
    return good ? CommandReply::Taken : refused ? CommandReply::Refused : CommandReply::Unanswered;
}

bool GetRspnsBln(const std::string& name)
{
    const auto value = QueryValue("GetRspnsBln", name);
    return Answer(value ? std::optional<bool>(Fix(*value) != 0) : std::nullopt);
}

int16_t GetRspnsInt(const std::string& name)
{
    const auto value = QueryValue("GetRspnsInt", name);
    return Answer(value ? FixToInt16(*value) : std::nullopt);
}

int32_t GetRspnsLng(const std::string& name)
{
    const auto value = QueryValue("GetRspnsLng", name);
    return Answer(value ? FixToInt32(*value) : std::nullopt);
}

float GetRspnsSngl(const std::string& name, int16_t decimals)
{
    const auto value = QueryValue("GetRspnsSngl", name);
    if (!value) return Answer<float>(std::nullopt);
    return Answer(ToSingle(decimals >= 0 ? Round(*value, decimals) : *value));
}

std::optional<std::string> QueryValueText(const std::string& query, const std::string& reply)
{
    const size_t echo = query.size() + 2;
    if (reply.size() < echo + 3) return std::nullopt;
    return Trim(reply.substr(echo, reply.size() - echo - 3));
}

bool ExchangeInProgress()
{
    return Link().InExchange;
}

void AllowPortReopen()
{
    Link().PortReopenDue = true;
}

// ---- The pieces of an exchange ------------------------------------------------------------

void SendTrioLine(const std::string& text)
{
    Link().LastCommand = text;
    (void)platform::TrioForm().TComm.Write(text + "\r");
}

void FlushTrioInput()
{
    platform::TrioForm().TComm.ClearInput();
}

bool GetTrio(std::string& reply)
{
    LinkState& link = Link();
    reply.clear();
    bool failed = false;
    link.ReplyTimedOut = false;
    IntervalTimer& timer = platform::TrioForm().OutTimer;
    timer.Stop();
    timer.SetInterval(link.ReplyTimeout);
    if (link.ReplyTimeout > 0) timer.Start();
    CollectReply(reply);
    StopOutTimer();

    platform::SerialPort& port = platform::TrioForm().TComm;
    if (!HasPrompt(reply) && !link.ReplyTimedOut && !port.IsOpen()) {
        // The port went under the exchange: the controller did not answer late, it cannot be
        // reached. There is nothing to bring back in step until the port is open again.
        ReportCommsError("GetTrio Port Failed : " + port.LastError());
        return false;
    }

    bool good = true;
    if (link.ReplyTimedOut) {
        link.ReplyTimedOut = false;
        good = false;
        FlushTrioInput();
        failed = true;
        ReportCommsError("GetTrio Timeout : " + reply);
    }
    // A reply that timed out and holds "%" is reported a second time, as the error it is.
    if (reply.find('%') != std::string::npos) {
        good = false;
        FlushTrioInput();
        failed = true;
        ReportCommsError("GetTrio Error : " + reply);
    }
    if (failed) Resynchronise();
    StopOutTimer();
    link.ReplyTimedOut = false;
    return good;
}

void LockedDelay(int32_t ms)
{
    if (ms <= 0) return;
    LinkState& link = Link();
    FormLocks().LockForms(true, kLockAll);
    PausePolling();

    // The hidden list screen's timer serves the delay; a delay that starts while another one
    // waits (a handler run by the outer wait) takes a timer of its own, so that neither cuts
    // the other short.
    const bool outer = link.DelayDepth == 0;
    std::optional<IntervalTimer> own;
    IntervalTimer& timer = outer ? platform::ListForm().Timer : own.emplace();
    bool elapsed = false;
    if (outer) link.DelayElapsed = false;
    const QMetaObject::Connection tick = QObject::connect(&timer, &IntervalTimer::Tick, [&] {
        elapsed = true;
        if (outer) link.DelayElapsed = true;
    });
    ++link.DelayDepth;
    timer.Stop();
    timer.SetInterval(ms);
    timer.Start();
    {
        EventWait wait(link.InExchange ? EventWait::ExcludeUserInput : EventWait::AllowUserInput);
        wait.WakeOn(timer);
        wait.Until([&elapsed] { return elapsed; });
    }
    --link.DelayDepth;
    QObject::disconnect(tick);
    if (outer) link.DelayElapsed = false;
    timer.Stop();
    timer.SetInterval(0);

    FormLocks().LockForms(false, kLockAll);
    ResumePollingAfterExchange();
}

// ---- Reports -------------------------------------------------------------------------------

Status LogComms(const std::string& caller, const std::string& query, const std::string& reply, bool status)
{
    if (!Link().CommsLogEnabled) return {};
    using platform::PrintLine;
    const std::vector<std::string> lines = {
        "*** " + caller + " ***",
        PrintLine().Text("Query   :").NextZone().Text(Trim(query)).str(),
        PrintLine().Text("Response:").NextZone().Text(Trim(reply)).str(),
        PrintLine().Text("Status  :").NextZone().Text(status ? "-1" : "0").str(),
        "",
    };
    return platform::AppendTextLines(Paths().ServicePath + "Polling.txt", lines);
}

void ReportCommsError(const std::string& text)
{
    LinkState& link = Link();
    if (link.CommsErrorBoxEnabled) {
        bool shutDown = false;
        // Handlers that run while the question waits for the operator may meet failures of
        // their own; they are written down but not asked about a second time.
        if (!link.ErrorQuestionShowing && !link.ExitRequested) {
            const std::string message = "An error occurred while talking to TRIO !\n\nLast Comms :  " +
                                        link.LastCommand + "\n\n" + text + "\n\nShutdown Paxtel ?";
            link.ErrorQuestionShowing = true;
            shutDown = MessageBox().ShowWarning(message, ButtonsCancelOk, IconWarning);
            link.ErrorQuestionShowing = false;
        }
        (void)platform::AppendTextLines(Paths().ServicePath + "Errors.txt",
                                        {"*** ERROR ***", "Last Comms :  " + link.LastCommand,
                                         "Error Text :  " + text, ""});
        if (shutDown && !link.ExitRequested) {
            link.ExitRequested = true;
            LinkHook().ExitToService();
        }
    }
    link.LastCommand.clear();
}

} // namespace cordalis::sys
