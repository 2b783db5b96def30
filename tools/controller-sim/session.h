#pragma once
// The controller's side of the serial line: splits what arrives into command lines, answers
// each one as the controller does and runs the script. Time is given in milliseconds by the
// caller, so the whole exchange runs without a terminal in tests.
//
// The answer to a line is the line itself (the echo), CR LF, for a query the value and CR LF,
// for a failed line "%" with the error and CR LF, then the prompt ">>". Lines end with CR; a
// lone LF ends one too, and an LF right after a CR is ignored.
//
// With a baud rate, the session keeps to what an RS-232 line at that rate could carry, ten
// bit-times a character (start, eight data, stop), one wire each way: a line has arrived once
// its last character has crossed the wire to the controller, behind whatever was still
// crossing it; what the controller writes (a reply after the delay, a script's text) starts
// back once it is ready and the wire back is free, and is due when its last character is
// across. Without one, replies are due at once, or after the delay.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "controller.h"
#include "script.h"

namespace cordalis::sim {

struct SessionOptions {
    int64_t replyDelayMs = 0;
    bool silent = false;
    int64_t baud = 0;   // above 0: the line's speed, which paces everything crossing it
};

class Session {
public:
    Session(Controller& controller, std::vector<Rule> rules, SessionOptions options);

    // Every received line, before it is run.
    std::function<void(const std::string&)> onLine;
    // Notes for the operator of the simulator (script errors, what the controller does).
    std::function<void(const std::string&)> onNote;

    void Receive(const std::string& bytes, int64_t now);
    // One line of the control channel: an action, or a rule ("at" counts from now).
    void Control(const std::string& text, int64_t now);
    // Runs what is due: timed rules, delayed actions, the machine.
    void Advance(int64_t now);
    // The bytes due for the line by now.
    std::string TakeOutput(int64_t now);
    // The next time at which something is due, or -1.
    int64_t NextWake(int64_t now) const;
    bool QuitRequested() const { return quit_; }
    // A hang-up asked for since the last call: how long the line stays down (ms), or -1.
    // Whatever waits to be written is dropped with the line.
    int64_t TakeHangup();

    // The answer the controller gives to a line, without delay or script.
    static std::string Answer(const std::string& line, const Controller::Result& result);

private:
    // arrivedUs: when the line's last character has crossed the wire (with a baud rate).
    void HandleLine(const std::string& line, int64_t now, int64_t arrivedUs);
    void RunAction(const Action& action, int64_t now);
    void Queue(std::string bytes, int64_t due);
    // Bytes for the line, ready to go at readyUs: with a baud rate they wait for the wire back
    // and take their time on it; without, they are due when ready.
    void Write(std::string bytes, int64_t readyUs);
    // Characters handed over by the front end at now cross the wire to the controller; the
    // time (us) when the last of them is across.
    int64_t Arrive(std::size_t chars, int64_t now);
    // The time characters take on the wire, rounded up to the microsecond.
    int64_t WireUs(std::size_t chars) const;
    void Note(const std::string& text) const;

    Controller& controller_;
    std::vector<Rule> rules_;
    std::vector<std::pair<int64_t, Action>> delayed_;
    std::deque<std::pair<int64_t, std::string>> output_;
    std::string pending_;
    bool lastWasCr_ = false;
    bool silent_ = false;
    bool unanswered_ = false;   // lines are run, their answers never come
    bool failing_ = false;
    int64_t delayMs_ = 0;
    bool quit_ = false;
    int64_t hangupMs_ = -1;
    int64_t baud_ = 0;
    // Kept in microseconds: a character at the usual rates is a fraction of a millisecond,
    // and rounding every message to the session's milliseconds would add up over a table.
    int64_t inFreeUs_ = 0;    // the wire to the controller is free from here
    int64_t outFreeUs_ = 0;   // the wire back is free from here
};

} // namespace cordalis::sim
