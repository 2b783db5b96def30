#pragma once
// Sending part programs over the transfer port, one after another, as an event-driven state
// machine on the user-interface thread: for each program the port is opened and the sender
// waits for the start trigger (or FORCE), then sends the leader, the program with every line
// end replaced by the line-end sequence and the skip characters left out, and the end
// sequence. No wait nests an event loop: every step runs from a port event (bytes arriving,
// room in the output, a modem line) or a button, so the screens, the poll cycle and ABORT
// stay live throughout, and a sender that waits costs nothing.
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/serial_port.h"

namespace cordalis::files {

// SendState values.
enum : int16_t { SendIdle = 0, SendWaiting = 1, SendProgram = 2, SendEnd = 3 };

// The progress bar's range for a program of `count` bytes: thousands above 30000 bytes,
// otherwise one step per byte (at least 1, so that an empty program has a range).
int32_t ProgressMaximum(int64_t count);
// The bar's value after `read` of `count` bytes have been read.
int32_t ProgressValue(int64_t read, int64_t count);

// The bytes that go out for a piece of a program: CR becomes the line-end sequence, an LF
// that ends a line without a CR does too (an LF after a CR is nothing), skip characters are
// left out. `afterCr` carries whether the last byte of the previous piece was a CR.
std::string TranslateForSend(std::string_view program, bool& afterCr);

struct SendItem {
    std::string name;   // shown to the operator
    std::string path;   // the program file
};

class ProgramSender : public QObject {
    Q_OBJECT
public:
    explicit ProgramSender(QObject* parent = nullptr);
    ~ProgramSender() override;

    // Starts sending the programs in order; finished() once the last is done or skipped.
    void Start(std::vector<SendItem> items);
    // The operator's FORCE: the wait for the trigger ends.
    void Force();
    // The operator's ABORT: the program in hand ends (a truncated program, no end sequence);
    // the next one follows.
    void Abort();
    bool Busy() const { return busy_; }
    int16_t State() const { return state_; }
    platform::SerialPort& Port() { return port_; }

    // A port event (the port's own, or one a test raises): the trigger test while waiting,
    // input thrown away while sending.
    void OnPortEvent(int16_t code);

signals:
    // A program waits for its trigger (name, bytes in the file).
    void Waiting(const QString& name, qint64 count);
    // The trigger came: the program goes out.
    void Sending(const QString& name, int maximum);
    void Progress(int value);
    // The program is done (sent, aborted or skipped).
    void ProgramDone();
    // The port could not be opened or the file read; the program is skipped.
    void Failed(const QString& text);
    void Finished();

private:
    void NextProgram();
    bool OpenForWait();
    void BeginSending();
    void Feed();
    void CloseAndNext();

    platform::SerialPort port_;
    QTimer feedLater_;    // the next helping, once the event loop has run
    QTimer drainTimer_;   // the last bytes leave the driver before the port closes
    std::vector<SendItem> items_;
    size_t next_ = 0;
    bool busy_ = false;
    int16_t state_ = SendIdle;
    std::string program_;    // the file's bytes
    size_t read_ = 0;        // bytes of program_ taken so far
    std::string out_;        // translated bytes not yet written
    bool afterCr_ = false;
    int32_t shownProgress_ = -1;
};

} // namespace cordalis::files
