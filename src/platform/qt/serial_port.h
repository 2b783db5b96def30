#pragma once
// A serial port as the system's screens and the controller link use it: a port number, a
// settings string "baud,parity,data,stop", handshaking, DTR and RTS, input and output
// buffer counts, read-all-input, write, and events for received data and line changes.
//
// Port number n opens the device named by line n of the optional file Ports.cfg in the
// installation root ("COM1 : /dev/ttyUSB0": the text after the first ":", trimmed); without
// the file, or without a device on that line, it opens /dev/ttyS<n-1>. Nothing here throws
// or crashes on a port that will not open: the call fails and LastError() says why.
//
// The port runs no timer of its own unless its owner waits for something that gives no
// event: a change of the modem lines (SetLineEvents), or bytes that the driver holds leaving
// on the line (NotifyOutputBelow).
#include <QObject>
#include <QSerialPort>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <string>

namespace cordalis::platform {

// The directory that holds Ports.cfg (the installation root, ending in "/"); empty: no file.
void SetPortsDirectory(const std::string& directory);
// The device path that port number n opens (n of 1 or more).
std::string PortDevicePath(int16_t port);
// Forgets the directory of Ports.cfg (tests).
void ResetSerialPorts();

// Handshaking values of the settings files.
enum : int16_t { HandshakeNone = 0, HandshakeXonXoff = 1, HandshakeRtsCts = 2, HandshakeRtsCtsXonXoff = 3 };

// Codes of CommEvent, as the settings and screens number them.
enum : int16_t {
    CommEventSend = 1,      // fewer than SThreshold bytes wait to be sent
    CommEventReceive = 2,   // at least RThreshold bytes have been received
    CommEventCts = 3,       // the CTS line changed
    CommEventDsr = 4,       // the DSR line changed
    CommEventCd = 5,        // the carrier-detect line changed
    CommEventRing = 6,      // the ring line changed
};

// The settings string read into its parts.
struct PortSettings {
    int32_t baud = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};
// "9600,N,8,1": baud a positive whole number; parity N, E, O, M or S (either case); data
// bits 5 to 8; stop bits 1, 1.5 or 2. Blanks around each value are allowed. nullopt otherwise.
std::optional<PortSettings> ParsePortSettings(const std::string& text);
// The time one character takes on the line (start bit, data bits, parity bit, stop bits), in
// microseconds rounded up.
int CharacterMicroseconds(const PortSettings& settings);
// When to look again at `held` bytes that the driver holds, for a caller that waits for fewer
// than `below`: after the time the line needs to send the excess; when nothing has left since
// the last look (`lastHeld`; -1: no look yet), after twice the last wait, at most 100 ms.
int OutputWaitMs(int32_t held, int32_t below, int32_t lastHeld, int lastWaitMs, int characterMicroseconds);

class SerialPort : public QObject {
    Q_OBJECT
public:
    explicit SerialPort(QObject* parent = nullptr);
    ~SerialPort() override;

    // Set-up. Port number and settings take effect at the next open; handshaking, DTR and
    // RTS also at once on an open port.
    void SetCommPort(int16_t port) { portNumber_ = port; }
    int16_t CommPort() const { return portNumber_; }
    // False (and LastError) when the text is not a valid settings string; the port then
    // refuses to open until valid settings are given.
    bool SetSettings(const std::string& settings);
    const std::string& Settings() const { return settingsText_; }
    void SetHandshaking(int16_t mode);
    int16_t Handshaking() const { return handshaking_; }
    // DTR and RTS are raised while the port is open when enabled. A device that has no such
    // lines (a pseudo-terminal) is not an error.
    void SetDTREnable(bool on);
    void SetRTSEnable(bool on);
    // NUL bytes received are dropped when set.
    void SetNullDiscard(bool on) { nullDiscard_ = on; }
    // CommEvent(CommEventReceive) whenever at least this many bytes wait; 0: no such event.
    void SetRThreshold(int16_t bytes) { rThreshold_ = bytes < 0 ? 0 : bytes; }
    // CommEvent(CommEventSend) when fewer than this many bytes wait to go out; 0: none.
    void SetSThreshold(int16_t bytes) { sThreshold_ = bytes < 0 ? 0 : bytes; }
    // CommEvent for changes of the CTS, DSR, carrier-detect and ring lines while the port is
    // open. Off by default: a tty reports no such change, so the lines are looked at every
    // 50 ms while this is on (a device without modem lines is looked at once).
    void SetLineEvents(bool on);

    // Opens the device of the port number with the settings. False, with LastError naming
    // the port, the device and the reason, when it cannot be opened. Opening an open port
    // does nothing.
    bool Open();
    void Close();
    bool IsOpen() const { return serial_.isOpen(); }
    // The device path of the last open, or of the port number when never opened.
    std::string DevicePath() const;

    // Bytes received and not yet read.
    int32_t InBufferCount() const { return static_cast<int32_t>(input_.size()); }
    // Discards everything received, also what the system has not yet handed over.
    void ClearInput();
    // Bytes written and not yet sent.
    int32_t OutBufferCount() const;
    void ClearOutput();
    // Everything received so far; the input is empty afterwards.
    std::string ReadAll();
    // Queues bytes for sending and sends what the line takes now. False (and LastError) when
    // the port is not open or the write fails.
    bool Write(const std::string& bytes);
    // OutputBelow() once, as soon as fewer than `count` bytes wait to go out (from the event
    // loop, also when that is so already). Bytes still in the port's own buffer are followed
    // by the driver taking them; bytes the driver holds leave on the line without an event,
    // so they are looked at again after the time the line needs to send them, and less and
    // less often (up to every 100 ms) while the line does not move (XOFF, CTS low). A new
    // call replaces the last; closing the port cancels it.
    void NotifyOutputBelow(int32_t count);
    void CancelOutputNotify();

    // The modem lines (false when the device has none).
    bool CTSHolding() const;
    bool DSRHolding() const;
    bool CDHolding() const;

    // The last failure, in plain words; emptied when the port is opened.
    const std::string& LastError() const { return lastError_; }

signals:
    // Bytes were added to the input (after NUL dropping). Waits wake on it.
    void ReceivedData();
    // The port's event, one of the CommEvent codes above.
    void CommEvent(int16_t code);
    // What NotifyOutputBelow waits for has come.
    void OutputBelow();
    // The port failed while open (the device went away, a read or write error). The port is
    // closed when the failure leaves it unusable (the device is gone, or reading from it fails).
    void PortError(const QString& text);

private:
    void OnReadyRead();
    void OnBytesWritten();
    void OnError(QSerialPort::SerialPortError error);
    void Absorb(const QByteArray& bytes);
    void ApplyLines();
    void PollLines();
    // `timed`: the look that the output timer asked for, once the line has had time to move.
    void CheckOutput(bool timed);
    int32_t DriverOutputCount() const;
    bool Fail(const std::string& text);
    std::string Name() const;
    bool Line(QSerialPort::PinoutSignal line) const;

    // Reading the modem lines is a query that QSerialPort does not mark const.
    mutable QSerialPort serial_;
    QTimer lineTimer_;
    QTimer outputTimer_;   // runs only while the driver holds bytes that a caller waits for
    bool lineEvents_ = false;
    int32_t outputBelow_ = 0;   // NotifyOutputBelow's count; 0: nobody waits
    int32_t outputSeen_ = -1;   // the driver's count at the last look
    int16_t portNumber_ = 1;
    std::string settingsText_ = "9600,N,8,1";
    std::optional<PortSettings> settings_ = PortSettings{};
    int16_t handshaking_ = HandshakeNone;
    bool dtr_ = false;
    bool rts_ = false;
    bool nullDiscard_ = false;
    int16_t rThreshold_ = 0;
    int16_t sThreshold_ = 0;
    std::string device_;
    std::string input_;
    std::string lastError_;
    mutable bool quietErrors_ = false;  // line calls that a pseudo-terminal cannot do
    bool linesKnown_ = false;
    QSerialPort::PinoutSignals lastLines_;
};

} // namespace cordalis::platform
