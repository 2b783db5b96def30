#pragma once
// Scripts of the simulated controller. One rule a line; "#" starts a comment line.
//
//   at MS ACTION              MS milliseconds after the start (on the control channel: from now)
//   after "LINE" [+MS] ACTION the first time LINE is received (MS later when given)
//   each "LINE" [+MS] ACTION  every time LINE is received
//
// LINE is compared with the received line, both trimmed, ignoring case. Actions:
//
//   set COMMAND     runs a command line inside the controller, e.g. set VR(19)=VR(19) OR 4096
//   start [MS]      presses cycle start, held for MS (without it, for the press time)
//   stop            ends a running cycle
//   error           after/each: that line is answered with "%" and not run;
//                   at: every line from then on, until "ok"
//   ok              ends "error"
//   silent          after/each: that line is not answered and not run; at: no line from then
//                   on, until "talk"
//   talk            ends "silent" and "unanswered"
//   unanswered      after/each: that line is run but its answer never comes (lost on the way
//                   back); at: every line from then on, until "talk"
//   delay MS        after/each: that reply comes MS late; at: every reply from then on
//                   ("delay 0" ends it)
//   send "TEXT"     writes TEXT to the line unasked (escapes \r \n \t \0 \\ \" \xHH)
//   hangup MS       the line hangs up (as a pulled cable or adapter) and comes back MS later
//                   at the same path; what was on its way is lost, the machine runs on
//   quit            the controller goes away
#include <cstdint>
#include <string>
#include <vector>

namespace cordalis::sim {

struct Action {
    enum Kind { Set, Start, Stop, Error, Ok, Silent, Talk, Delay, Send, Hangup, Quit, Unanswered };
    Kind kind = Set;
    std::string text;  // the command of set, the bytes of send
    int64_t ms = 0;    // delay, hangup; start: how long the button is held, -1 the press time

    // error, silent, unanswered and delay change the reply to the line that fires them.
    bool ShapesReply() const { return kind == Error || kind == Silent || kind == Unanswered || kind == Delay; }
};

struct Rule {
    enum Kind { At, After, Each };
    Kind kind = At;
    int64_t atMs = 0;    // At
    std::string line;    // After, Each
    int64_t laterMs = 0; // After, Each: the action runs this much later
    Action action;
    bool fired = false;
};

bool ParseAction(const std::string& text, Action& action, std::string& error);
// One line of a script: true with a rule; false with an empty error for a blank or comment
// line; false with a message for a line that is not a rule.
bool ParseRule(const std::string& text, Rule& rule, std::string& error);
// Whether a line starts with at, after or each.
bool StartsRule(const std::string& text);
// A whole script; the error names the line that is wrong.
bool ParseScript(const std::string& text, std::vector<Rule>& rules, std::string& error);

// Whether a received line is the line of a rule.
bool LineMatches(const std::string& received, const std::string& expected);

} // namespace cordalis::sim
