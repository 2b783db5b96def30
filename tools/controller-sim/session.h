#pragma once
// The controller's side of the serial line: splits what arrives into command lines, answers
// each one as the controller does and runs the script. Time is given in milliseconds by the
// caller, so the whole exchange runs without a terminal in tests.
//
// The answer to a line is the line itself (the echo), CR LF, for a query the value and CR LF,
// for a failed line "%" with the error and CR LF, then the prompt ">>". Lines end with CR; a
// lone LF ends one too, and an LF right after a CR is ignored.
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
    void HandleLine(const std::string& line, int64_t now);
    void RunAction(const Action& action, int64_t now);
    void Queue(std::string bytes, int64_t due);
    void Note(const std::string& text) const;

    Controller& controller_;
    std::vector<Rule> rules_;
    std::vector<std::pair<int64_t, Action>> delayed_;
    std::deque<std::pair<int64_t, std::string>> output_;
    std::string pending_;
    bool lastWasCr_ = false;
    bool silent_ = false;
    bool failing_ = false;
    int64_t delayMs_ = 0;
    bool quit_ = false;
    int64_t hangupMs_ = -1;
};

} // namespace cordalis::sim
