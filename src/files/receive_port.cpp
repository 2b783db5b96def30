/*
 * Passes text arriving on the ListForm serial port to ReceiveCommsText and keeps that port open
 * while it is wanted. Connect ties the handlers and a retry timer to the port before OpenPort
 * applies the comms settings and opens it. The shared g_port.Wanted flag governs recovery: an
 * error that leaves the port closed starts the single-shot timer, and TryOpen restarts it after
 * each failure until the port opens or Wanted is cleared.
 */
#include "files/receive_port.h"

#include <QObject>
#include <QTimer>

#include <memory>

#include "files/program_receive.h"
#include "platform/qt/hidden_hosts.h"
#include "platform/text_file.h"
#include "system/comms_settings.h"
#include "system/paths.h"

namespace cordalis::files {

namespace {

struct ReceivePortState {
    bool Wanted = false;   // the port should be open (transfer on, send screen not loaded)
    platform::SerialPort* ConnectedTo = nullptr;   // the port the handlers are connected to
    int RetryMs = 1000;
    std::unique_ptr<QTimer> Retry;
    std::unique_ptr<QObject> Context;   // owner of the port connections
};

ReceivePortState g_port;

void LogPortError(const std::string& text)
{
    (void)platform::AppendTextLines(sys::Paths().ServicePath + "Errors.txt",
                                    {"*** ERROR ***", "Program Receive Port :  " + text, ""});
}

void TryOpen();

// Runs its setup once per port object, so repeated opens do not deliver the same input twice. For
// a different port, replacing Context destroys the old one, and Qt drops its connections with it.
void Connect()
{
    platform::SerialPort& port = platform::ListForm().RComm;
    if (g_port.ConnectedTo == &port) return;
    g_port.Context = std::make_unique<QObject>();
    QObject::connect(&port, &platform::SerialPort::ReceivedData, g_port.Context.get(), [&port] {
        if (port.InBufferCount() > 0) ReceiveCommsText(port.ReadAll());
    });
    QObject::connect(&port, &platform::SerialPort::PortError, g_port.Context.get(), [&port](const QString& text) {
        // An error that leaves the port open is neither logged nor retried.
        if (port.IsOpen()) return;
        LogPortError(text.toLatin1().toStdString());
        if (g_port.Wanted && g_port.Retry) g_port.Retry->start(g_port.RetryMs);
    });
    g_port.Retry = std::make_unique<QTimer>();
    g_port.Retry->setSingleShot(true);
    QObject::connect(g_port.Retry.get(), &QTimer::timeout, g_port.Context.get(), [] { TryOpen(); });
    g_port.ConnectedTo = &port;
}

// Set up as the receive side needs it: an event for every character, all waiting characters
// read at once, NULs dropped by the port.
bool OpenPort()
{
    const sys::CommsSettingsState& comms = sys::Comms();
    platform::SerialPort& port = platform::ListForm().RComm;
    if (port.IsOpen()) return true;
    port.SetCommPort(comms.CommsPort);
    if (!port.SetSettings(comms.CommsPortSettings)) return false;
    port.SetHandshaking(comms.CommsHandshaking);
    port.SetDTREnable(true);
    port.SetRTSEnable(true);
    port.SetNullDiscard(true);
    port.SetRThreshold(1);
    port.SetSThreshold(0);
    if (!port.Open()) return false;
    port.ClearInput();
    port.ClearOutput();
    return true;
}

void TryOpen()
{
    if (!g_port.Wanted || platform::ListForm().RComm.IsOpen()) return;
    if (!OpenPort() && g_port.Retry) g_port.Retry->start(g_port.RetryMs);
}

} // namespace

void OpenReceivePort()
{
    SetUpReceiveState();
    if (!sys::Comms().CommsAvailable) return;
    Connect();
    g_port.Wanted = true;
    if (!OpenPort()) {
        // Unlike ReopenReceivePort, a failed first open is not retried: with Wanted false, even a
        // timer already running ends in TryOpen without an attempt.
        g_port.Wanted = false;
        LogPortError(platform::ListForm().RComm.LastError() + " (receiving is off)");
    }
}

void ReopenReceivePort()
{
    if (!sys::Comms().CommsAvailable || Receive().ReceiveTempPath.empty()) return;
    Connect();
    g_port.Wanted = true;
    if (!OpenPort()) {
        LogPortError(platform::ListForm().RComm.LastError());
        if (g_port.Retry) g_port.Retry->start(g_port.RetryMs);
    }
}

void CloseReceivePort()
{
    // Cleared before the port closes, so that an error reported during the close cannot start the
    // retry timer.
    g_port.Wanted = false;
    if (g_port.Retry) g_port.Retry->stop();
    platform::ListForm().RComm.Close();
}

bool ReceivePortOpen()
{
    return platform::ListForm().RComm.IsOpen();
}

void SetReceiveRetryInterval(int ms)
{
    // Read at each timer start; a wait already running keeps its old interval.
    g_port.RetryMs = ms;
}

void ResetReceivePort()
{
    CloseReceivePort();
    g_port.Retry.reset();
    g_port.Context.reset();
    // Without this the next Connect would return early for the same port, leaving it with no
    // handlers and no retry timer.
    g_port.ConnectedTo = nullptr;
    g_port.RetryMs = 1000;
    ResetReceive();
}

} // namespace cordalis::files
