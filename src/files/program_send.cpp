#include "files/program_send.h"

#include <algorithm>

#include "platform/file_system.h"
#include "system/comms_settings.h"
#include "system/utility.h"

namespace cordalis::files {

namespace {

constexpr int64_t kThousandsAbove = 30000;
// The port's output never holds more than this, so that ABORT stops a program within a few
// characters on a slow line.
constexpr int32_t kOutputLimit = 64;
// The output is filled up again once it holds fewer than this: enough for the line to stay
// busy until the sender's turn comes, and a wake-up for every few dozen characters only.
constexpr int32_t kOutputRefill = 16;
// At most this much is written before the event loop runs again.
constexpr int32_t kBytesPerTick = 4096;
// Time for the driver to pass the last bytes on before the port closes.
constexpr int kDrainMs = 50;

} // namespace

int32_t ProgressMaximum(int64_t count)
{
    if (count > kThousandsAbove) return static_cast<int32_t>(count / 1000);
    return static_cast<int32_t>(std::max<int64_t>(count, 1));
}

int32_t ProgressValue(int64_t read, int64_t count)
{
    const int32_t maximum = ProgressMaximum(count);
    int64_t value = read;
    if (count > kThousandsAbove) value = read / 1000 + (read == count && count % 1000 != 0 ? 1 : 0);
    return static_cast<int32_t>(std::min<int64_t>(value, maximum));
}

std::string TranslateForSend(std::string_view program, bool& afterCr)
{
    const sys::CommsSettingsState& comms = sys::Comms();
    std::string out;
    out.reserve(program.size() + program.size() / 16);
    for (const char c : program) {
        if (c == '\r') {
            out += comms.LineEndSequence;
        } else if (c == '\n') {
            // A line ended by LF alone gets its line end as a CR LF line does.
            if (!afterCr) out += comms.LineEndSequence;
        } else if (!sys::InCharList(comms.SkipChars, c)) {
            out += c;
        }
        afterCr = c == '\r';
    }
    return out;
}

ProgramSender::ProgramSender(QObject* parent) : QObject(parent)
{
    feedLater_.setSingleShot(true);
    feedLater_.setInterval(0);
    drainTimer_.setSingleShot(true);
    drainTimer_.setInterval(kDrainMs);
    connect(&drainTimer_, &QTimer::timeout, this, [this] { CloseAndNext(); });
    connect(&feedLater_, &QTimer::timeout, this, [this] { Feed(); });
    connect(&port_, &platform::SerialPort::OutputBelow, this, [this] { Feed(); });
    connect(&port_, &platform::SerialPort::CommEvent, this, [this](int16_t code) { OnPortEvent(code); });
    connect(&port_, &platform::SerialPort::PortError, this, [this](const QString& text) {
        if (state_ == SendIdle || port_.IsOpen()) return;
        emit Failed(text);
        CloseAndNext();
    });
}

ProgramSender::~ProgramSender()
{
    feedLater_.stop();
    port_.Close();
}

void ProgramSender::Start(std::vector<SendItem> items)
{
    items_ = std::move(items);
    next_ = 0;
    busy_ = true;
    NextProgram();
}

void ProgramSender::NextProgram()
{
    if (next_ >= items_.size()) {
        busy_ = false;
        state_ = SendIdle;
        emit Finished();
        return;
    }
    const SendItem& item = items_[next_++];
    sys::CommsSettingsState& comms = sys::Comms();
    comms.SendReady = false;
    comms.SendAbort = false;
    sys::RecordLastFile(item.path);
    auto bytes = platform::ReadFileBytes(item.path);
    if (!bytes) {
        emit Failed(QString::fromLatin1(bytes.error().Text().c_str()));
        QTimer::singleShot(0, this, [this] { NextProgram(); });
        return;
    }
    program_ = std::move(*bytes);
    read_ = 0;
    out_.clear();
    afterCr_ = false;
    shownProgress_ = -1;
    emit Waiting(QString::fromLatin1(item.name.c_str()), static_cast<qint64>(program_.size()));
    if (!OpenForWait()) return;
    if (comms.SendReady) BeginSending();
}

// Set up for the wait: an event for every character, NULs kept (a trigger may be NUL), and
// XON/XOFF alone left off, so that the trigger character is not taken as flow control.
bool ProgramSender::OpenForWait()
{
    sys::CommsSettingsState& comms = sys::Comms();
    port_.Close();
    port_.SetCommPort(comms.CommsPort);
    port_.SetHandshaking(comms.CommsHandshaking == platform::HandshakeXonXoff ? platform::HandshakeNone
                                                                              : comms.CommsHandshaking);
    port_.SetDTREnable(true);
    port_.SetRTSEnable(true);
    port_.SetRThreshold(1);
    port_.SetSThreshold(0);
    port_.SetNullDiscard(false);
    // The modem lines give no event of their own: they are watched only for a trigger that
    // a line change meets.
    port_.SetLineEvents(comms.StartTrigger == sys::TriggerCts || comms.StartTrigger == sys::TriggerDsr ||
                        comms.StartTrigger == sys::TriggerEvent || comms.StartTrigger == sys::TriggerImmediate);
    state_ = SendWaiting;
    if (comms.CommsHandshaking >= platform::HandshakeRtsCts && comms.StartTrigger == sys::TriggerImmediate)
        comms.SendReady = true;
    if (!port_.SetSettings(comms.CommsPortSettings) || !port_.Open()) {
        emit Failed(QString::fromLatin1(port_.LastError().c_str()));
        CloseAndNext();
        return false;
    }
    port_.ClearInput();
    port_.ClearOutput();
    return true;
}

void ProgramSender::OnPortEvent(int16_t code)
{
    if (state_ == SendProgram || state_ == SendEnd) {
        // The other side's chatter after the trigger is thrown away.
        port_.ClearInput();
        return;
    }
    if (state_ != SendWaiting) return;
    const sys::CommsSettingsState& comms = sys::Comms();
    bool met = false;
    switch (comms.StartTrigger) {
    case sys::TriggerAuto:
        if (port_.InBufferCount() > 0) {
            const std::string input = port_.ReadAll();
            met = comms.TriggerText.empty() || input.find(comms.TriggerText) != std::string::npos;
        }
        break;
    case sys::TriggerAny:
        if (port_.InBufferCount() > 0) {
            (void)port_.ReadAll();
            met = true;
        }
        break;
    case sys::TriggerCts: met = code == platform::CommEventCts; break;
    case sys::TriggerDsr: met = code == platform::CommEventDsr; break;
    case sys::TriggerEvent:
    case sys::TriggerImmediate: met = true; break;
    default: break;
    }
    if (met) Force();
}

void ProgramSender::Force()
{
    if (state_ != SendWaiting) return;
    port_.SetRThreshold(0);
    port_.SetSThreshold(0);
    port_.SetLineEvents(false);
    sys::Comms().SendReady = true;
    BeginSending();
}

void ProgramSender::Abort()
{
    sys::Comms().SendAbort = true;
    if (state_ != SendIdle) CloseAndNext();
}

void ProgramSender::BeginSending()
{
    const sys::CommsSettingsState& comms = sys::Comms();
    port_.Close();
    port_.SetHandshaking(comms.CommsHandshaking);
    port_.SetRThreshold(128);
    port_.SetSThreshold(0);
    port_.SetLineEvents(false);
    port_.SetNullDiscard(true);
    if (!port_.Open()) {
        emit Failed(QString::fromLatin1(port_.LastError().c_str()));
        CloseAndNext();
        return;
    }
    port_.ClearInput();
    port_.ClearOutput();
    state_ = SendProgram;
    emit Sending(QString::fromLatin1(items_[next_ - 1].name.c_str()), ProgressMaximum(static_cast<int64_t>(program_.size())));
    out_ = comms.LeaderSequence;
    Feed();
}

// Writes while the output has room, then sleeps until the port says it has room again.
void ProgramSender::Feed()
{
    if (state_ != SendProgram && state_ != SendEnd) return;
    int32_t budget = kBytesPerTick;
    while (budget > 0) {
        const int32_t room = kOutputLimit - port_.OutBufferCount();
        if (room <= 0) {
            port_.NotifyOutputBelow(kOutputRefill);
            return;
        }
        if (out_.empty()) {
            if (state_ == SendProgram && read_ < program_.size()) {
                const size_t take = std::min(static_cast<size_t>(room), program_.size() - read_);
                out_ = TranslateForSend(std::string_view(program_).substr(read_, take), afterCr_);
                read_ += take;
                const int32_t value = ProgressValue(static_cast<int64_t>(read_), static_cast<int64_t>(program_.size()));
                if (value != shownProgress_) emit Progress(shownProgress_ = value);
            } else if (state_ == SendProgram) {
                state_ = SendEnd;
                out_ = sys::Comms().EndSequence;
            } else {
                // Everything is out of the port before it closes.
                if (port_.OutBufferCount() == 0) drainTimer_.start();
                else port_.NotifyOutputBelow(1);
                return;
            }
            continue;
        }
        const size_t n = std::min(out_.size(), static_cast<size_t>(std::min(room, budget)));
        if (!port_.Write(out_.substr(0, n))) {
            emit Failed(QString::fromLatin1(port_.LastError().c_str()));
            CloseAndNext();
            return;
        }
        out_.erase(0, n);
        budget -= static_cast<int32_t>(n);
    }
    // A line that takes everything at once: the event loop runs between two helpings.
    feedLater_.start();
}

void ProgramSender::CloseAndNext()
{
    feedLater_.stop();
    drainTimer_.stop();
    port_.Close();
    state_ = SendIdle;
    out_.clear();
    emit ProgramDone();
    QTimer::singleShot(0, this, [this] { NextProgram(); });
}

} // namespace cordalis::files
