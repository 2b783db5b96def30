#include "platform/qt/serial_port.h"

#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/file_system.h"
#include "platform/qt/library.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace cordalis::platform {

namespace {

struct SerialPortsState {
    std::string portsDirectory;  // where Ports.cfg is looked for; empty: nowhere
};

SerialPortsState g_serialPorts;

SerialPortsState& SerialPorts() { return g_serialPorts; }

// How often the modem lines are looked at for line-change events.
constexpr int kLinePollMs = 50;
// The longest wait between two looks at output that the driver holds and the line does not
// send (XOFF, CTS low): what XON or CTS may wait before the next bytes follow.
constexpr int kMaxOutputWaitMs = 100;

std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

bool WholeNumber(const std::string& text, long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

} // namespace

void SetPortsDirectory(const std::string& directory)
{
    SerialPorts().portsDirectory = directory;
}

void ResetSerialPorts()
{
    SerialPorts() = SerialPortsState{};
}

std::string PortDevicePath(int16_t port)
{
    const std::string& dir = SerialPorts().portsDirectory;
    if (port >= 1 && !dir.empty()) {
        const auto lines = ReadTextLines(JoinPath(dir, "Ports.cfg"));
        if (lines.ok() && static_cast<std::size_t>(port) <= lines->size()) {
            // The lines before port n's line are part of the list too: a "******" line ends it.
            for (int16_t i = 0; i < port; ++i) {
                if (Trim((*lines)[static_cast<std::size_t>(i)]) == "******")
                    return "/dev/ttyS" + std::to_string(port - 1);
            }
            const std::string& line = (*lines)[static_cast<std::size_t>(port - 1)];
            const std::size_t colon = line.find(':');
            const std::string device = Trim(colon == std::string::npos ? line : line.substr(colon + 1));
            if (!device.empty())
                return device;
        }
    }
    return "/dev/ttyS" + std::to_string(port - 1);
}

std::optional<PortSettings> ParsePortSettings(const std::string& text)
{
    const std::vector<std::string> parts = SplitCommas(text);
    if (parts.size() != 4)
        return std::nullopt;
    PortSettings s;
    long baud = 0, data = 0;
    if (!WholeNumber(parts[0], baud) || baud <= 0 || baud > 100000000)
        return std::nullopt;
    s.baud = static_cast<int32_t>(baud);

    const std::string parity = UpperCase(parts[1]);
    if (parity == "N")
        s.parity = QSerialPort::NoParity;
    else if (parity == "E")
        s.parity = QSerialPort::EvenParity;
    else if (parity == "O")
        s.parity = QSerialPort::OddParity;
    else if (parity == "M")
        s.parity = QSerialPort::MarkParity;
    else if (parity == "S")
        s.parity = QSerialPort::SpaceParity;
    else
        return std::nullopt;

    if (!WholeNumber(parts[2], data) || data < 5 || data > 8)
        return std::nullopt;
    s.dataBits = static_cast<QSerialPort::DataBits>(data);

    if (parts[3] == "1")
        s.stopBits = QSerialPort::OneStop;
    else if (parts[3] == "1.5")
        s.stopBits = QSerialPort::OneAndHalfStop;
    else if (parts[3] == "2")
        s.stopBits = QSerialPort::TwoStop;
    else
        return std::nullopt;
    return s;
}

int CharacterMicroseconds(const PortSettings& settings)
{
    const int halfBits = 2 * (1 + static_cast<int>(settings.dataBits) + (settings.parity == QSerialPort::NoParity ? 0 : 1)) +
                         (settings.stopBits == QSerialPort::OneStop           ? 2
                          : settings.stopBits == QSerialPort::OneAndHalfStop ? 3
                                                                              : 4);
    const int64_t baud = std::max<int64_t>(settings.baud, 1);
    return static_cast<int>((halfBits * 500000LL + baud - 1) / baud);
}

int OutputWaitMs(int32_t held, int32_t below, int32_t lastHeld, int lastWaitMs, int characterMicroseconds)
{
    // Nothing left since the last look: the line is held (XOFF, CTS low). Look less and less often.
    if (lastHeld >= 0 && held >= lastHeld) return std::clamp(lastWaitMs * 2, 1, kMaxOutputWaitMs);
    const int64_t excess = std::max<int64_t>(static_cast<int64_t>(held) - below + 1, 1);
    return static_cast<int>(std::clamp<int64_t>((excess * characterMicroseconds + 999) / 1000, 1, kMaxOutputWaitMs));
}

SerialPort::SerialPort(QObject* parent) : QObject(parent)
{
    connect(&serial_, &QSerialPort::readyRead, this, &SerialPort::OnReadyRead);
    connect(&serial_, &QSerialPort::bytesWritten, this, &SerialPort::OnBytesWritten);
    connect(&serial_, &QSerialPort::errorOccurred, this, &SerialPort::OnError);
    lineTimer_.setInterval(kLinePollMs);
    connect(&lineTimer_, &QTimer::timeout, this, &SerialPort::PollLines);
    outputTimer_.setSingleShot(true);
    connect(&outputTimer_, &QTimer::timeout, this, [this] { CheckOutput(true); });
}

SerialPort::~SerialPort()
{
    Close();
}

std::string SerialPort::Name() const
{
    return "Port " + std::to_string(portNumber_) + " (" + DevicePath() + ")";
}

std::string SerialPort::DevicePath() const
{
    return device_.empty() ? PortDevicePath(portNumber_) : device_;
}

bool SerialPort::Fail(const std::string& text)
{
    lastError_ = text;
    return false;
}

bool SerialPort::SetSettings(const std::string& settings)
{
    settingsText_ = settings;
    settings_ = ParsePortSettings(settings);
    if (!settings_)
        return Fail("Invalid serial settings \"" + settings + "\" (baud,parity,data,stop, e.g. 9600,N,8,1)");
    return true;
}

void SerialPort::SetHandshaking(int16_t mode)
{
    handshaking_ = mode;
    if (IsOpen()) {
        serial_.setFlowControl(mode == HandshakeXonXoff ? QSerialPort::SoftwareControl
                               : mode >= HandshakeRtsCts ? QSerialPort::HardwareControl
                                                         : QSerialPort::NoFlowControl);
        ApplyLines();
    }
}

void SerialPort::SetDTREnable(bool on)
{
    dtr_ = on;
    if (IsOpen())
        ApplyLines();
}

void SerialPort::SetRTSEnable(bool on)
{
    rts_ = on;
    if (IsOpen())
        ApplyLines();
}

void SerialPort::SetLineEvents(bool on)
{
    lineEvents_ = on;
    if (!IsOpen()) return;
    if (on && !lineTimer_.isActive()) {
        linesKnown_ = false;
        lineTimer_.start();
        PollLines();
    } else if (!on) {
        lineTimer_.stop();
        linesKnown_ = false;
    }
}

void SerialPort::ApplyLines()
{
    // A pseudo-terminal has no modem lines, and with RTS/CTS handshaking the driver owns RTS:
    // those refusals are not failures of the port.
    quietErrors_ = true;
    serial_.setDataTerminalReady(dtr_);
    if (handshaking_ < HandshakeRtsCts)
        serial_.setRequestToSend(rts_);
    serial_.clearError();
    quietErrors_ = false;
}

bool SerialPort::Open()
{
    if (IsOpen())
        return true;
    lastError_.clear();
    device_.clear();
    if (portNumber_ < 1)
        return Fail("Port " + std::to_string(portNumber_) + " is not a valid port number (1 or more)");
    if (!settings_)
        return Fail(Name() + ": invalid serial settings \"" + settingsText_ + "\"");
    device_ = PortDevicePath(portNumber_);

    serial_.setPortName(QString::fromLocal8Bit(device_.c_str()));
    quietErrors_ = true;
    const bool opened = serial_.open(QIODevice::ReadWrite);
    quietErrors_ = false;
    if (!opened) {
        const std::string reason = serial_.errorString().toStdString();
        serial_.clearError();
        return Fail(Name() + " cannot be opened: " + reason);
    }
    // The refusal is kept for the message below, not reported and cleared as a fault of an
    // open port would be.
    quietErrors_ = true;
    errno = 0;
    const bool applied = serial_.setBaudRate(settings_->baud) && serial_.setParity(settings_->parity) &&
                         serial_.setDataBits(settings_->dataBits) && serial_.setStopBits(settings_->stopBits);
    const int systemError = errno;
    quietErrors_ = false;
    if (!applied) {
        std::string reason = serial_.errorString().toStdString();
        // Qt may refuse a setting without naming a cause; the system's own then stands.
        if (serial_.error() == QSerialPort::NoError || reason.empty())
            reason = systemError != 0 ? std::strerror(systemError) : "the device refused them";
        Close();
        return Fail(Name() + " does not take the settings \"" + settingsText_ + "\": " + reason);
    }
    SetHandshaking(handshaking_);
    input_.clear();
    linesKnown_ = false;
    if (lineEvents_) {
        lineTimer_.start();
        PollLines();
    }
    return true;
}

void SerialPort::Close()
{
    lineTimer_.stop();
    CancelOutputNotify();
    if (serial_.isOpen())
        serial_.close();
    serial_.clearError();
}

void SerialPort::Absorb(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (c != '\0' || !nullDiscard_)
            input_ += c;
    }
}

void SerialPort::OnReadyRead()
{
    const std::size_t before = input_.size();
    Absorb(serial_.readAll());
    if (input_.size() == before)
        return;
    emit ReceivedData();
    if (rThreshold_ > 0 && input_.size() >= static_cast<std::size_t>(rThreshold_))
        emit CommEvent(CommEventReceive);
}

void SerialPort::OnBytesWritten()
{
    if (sThreshold_ > 0 && OutBufferCount() < sThreshold_)
        emit CommEvent(CommEventSend);
    // The driver may report taking bytes from inside Write: the waiting owner hears of it
    // from the event loop, not in the middle of its own write.
    if (outputBelow_ > 0)
        QMetaObject::invokeMethod(this, [this] { CheckOutput(false); }, Qt::QueuedConnection);
}

void SerialPort::OnError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError || quietErrors_)
        return;
    // A driver buffer that is full for the moment is no fault: the bytes stay in the port's
    // own buffer and go out when the other side has read. Only a device that went away ends
    // the port.
    if (error == QSerialPort::ResourceError &&
        serial_.errorString() == QString::fromLocal8Bit(std::strerror(EAGAIN))) {
        serial_.clearError();
        return;
    }
    lastError_ = Name() + ": " + serial_.errorString().toStdString();
    const QString text = QString::fromStdString(lastError_);
    serial_.clearError();
    // A device that went away (a pulled adapter, a peer that hung up: its reads fail with an
    // I/O error) keeps reporting; the port is closed so that it stops, and so that its owner
    // can see it closed and open it again.
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)
        Close();
    emit PortError(text);
}

void SerialPort::ClearInput()
{
    input_.clear();
    if (IsOpen()) {
        serial_.readAll();
        serial_.clear(QSerialPort::Input);
    }
}

int32_t SerialPort::DriverOutputCount() const
{
    int queued = 0;
    if (const auto fd = serial_.handle(); fd >= 0 && ::ioctl(fd, TIOCOUTQ, &queued) != 0) queued = 0;
    return std::max(queued, 0);
}

int32_t SerialPort::OutBufferCount() const
{
    if (!IsOpen()) return 0;
    // Bytes the driver still holds count too: a port closed while they wait may drop them.
    return static_cast<int32_t>(serial_.bytesToWrite()) + DriverOutputCount();
}

void SerialPort::NotifyOutputBelow(int32_t count)
{
    outputBelow_ = std::max(count, 1);
    outputSeen_ = -1;
    outputTimer_.stop();
    QMetaObject::invokeMethod(this, [this] { CheckOutput(false); }, Qt::QueuedConnection);
}

void SerialPort::CancelOutputNotify()
{
    outputBelow_ = 0;
    outputSeen_ = -1;
    outputTimer_.stop();
}

void SerialPort::CheckOutput(bool timed)
{
    if (outputBelow_ <= 0) return;
    if (!IsOpen()) {
        CancelOutputNotify();
        return;
    }
    const int32_t own = static_cast<int32_t>(serial_.bytesToWrite());
    const int32_t driver = DriverOutputCount();
    if (own + driver < outputBelow_) {
        CancelOutputNotify();
        emit OutputBelow();
        return;
    }
    // The port's own bytes go to the driver when it has room, and bytesWritten says so.
    if (own > 0) {
        outputTimer_.stop();
        return;
    }
    // Only a look that the line had time for can tell that it does not move.
    const int waitMs = OutputWaitMs(driver, outputBelow_, timed ? outputSeen_ : -1, outputTimer_.interval(),
                                    CharacterMicroseconds(settings_.value_or(PortSettings{})));
    outputSeen_ = driver;
    outputTimer_.start(waitMs);
}

void SerialPort::ClearOutput()
{
    if (IsOpen())
        serial_.clear(QSerialPort::Output);
}

std::string SerialPort::ReadAll()
{
    if (IsOpen())
        Absorb(serial_.readAll());
    std::string all;
    all.swap(input_);
    return all;
}

bool SerialPort::Write(const std::string& bytes)
{
    if (!IsOpen())
        return Fail(Name() + " is not open");
    if (bytes.empty())
        return true;
    const qint64 n = serial_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (n != static_cast<qint64>(bytes.size()))
        return Fail(Name() + ": write failed: " + serial_.errorString().toStdString());
    serial_.flush();
    return true;
}

bool SerialPort::Line(QSerialPort::PinoutSignal line) const
{
    if (linesKnown_) return (lastLines_ & line) != 0;
    if (!IsOpen()) return false;
    quietErrors_ = true;
    const QSerialPort::PinoutSignals now = serial_.pinoutSignals();
    const bool failed = serial_.error() != QSerialPort::NoError;
    serial_.clearError();
    quietErrors_ = false;
    return !failed && (now & line);
}

bool SerialPort::CTSHolding() const { return Line(QSerialPort::ClearToSendSignal); }
bool SerialPort::DSRHolding() const { return Line(QSerialPort::DataSetReadySignal); }
bool SerialPort::CDHolding() const { return Line(QSerialPort::DataCarrierDetectSignal); }

void SerialPort::PollLines()
{
    if (!IsOpen()) {
        lineTimer_.stop();
        return;
    }
    quietErrors_ = true;
    const QSerialPort::PinoutSignals now = serial_.pinoutSignals();
    const bool failed = serial_.error() != QSerialPort::NoError;
    serial_.clearError();
    quietErrors_ = false;
    if (failed) {
        // A device without modem lines: nothing to watch.
        lineTimer_.stop();
        linesKnown_ = false;
        return;
    }
    const QSerialPort::PinoutSignals before = lastLines_;
    const bool known = linesKnown_;
    lastLines_ = now;
    linesKnown_ = true;
    if (!known)
        return;
    const struct { QSerialPort::PinoutSignal line; int16_t code; } watched[] = {
        {QSerialPort::ClearToSendSignal, CommEventCts},
        {QSerialPort::DataSetReadySignal, CommEventDsr},
        {QSerialPort::DataCarrierDetectSignal, CommEventCd},
        {QSerialPort::RingIndicatorSignal, CommEventRing},
    };
    for (const auto& w : watched) {
        if ((before & w.line) != (now & w.line))
            emit CommEvent(w.code);
    }
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{QtLibraryResets(), &ResetSerialPorts, platform::ModuleResets::Last};

} // namespace cordalis::platform
