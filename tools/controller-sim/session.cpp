#include "session.h"

#include <algorithm>

namespace cordalis::sim {

Session::Session(Controller& controller, std::vector<Rule> rules, SessionOptions options)
    : controller_(controller), rules_(std::move(rules)), silent_(options.silent),
      delayMs_(std::max<int64_t>(options.replyDelayMs, 0)), baud_(std::max<int64_t>(options.baud, 0))
{
}

void Session::Note(const std::string& text) const
{
    if (onNote)
        onNote(text);
}

std::string Session::Answer(const std::string& line, const Controller::Result& result)
{
    std::string reply = line + "\r\n";
    if (!result.ok)
        reply += "%[Command Line] - " + result.error + "\r\n";
    else if (result.hasValue)
        reply += FormatValue(result.value) + "\r\n";
    return reply + ">>";
}

void Session::Queue(std::string bytes, int64_t due)
{
    // Whatever is written leaves in the order it was queued.
    if (!output_.empty())
        due = std::max(due, output_.back().first);
    output_.emplace_back(due, std::move(bytes));
}

int64_t Session::WireUs(std::size_t chars) const
{
    const int64_t bits = static_cast<int64_t>(chars) * 10;
    return (bits * 1000000 + baud_ - 1) / baud_;
}

int64_t Session::Arrive(std::size_t chars, int64_t now)
{
    if (baud_ == 0)
        return now * 1000;
    inFreeUs_ = std::max(inFreeUs_, now * 1000) + WireUs(chars);
    return inFreeUs_;
}

void Session::Write(std::string bytes, int64_t readyUs)
{
    if (baud_ == 0) {
        Queue(std::move(bytes), readyUs / 1000);
        return;
    }
    outFreeUs_ = std::max(outFreeUs_, readyUs) + WireUs(bytes.size());
    // Due in the first millisecond by which the last character is across, never before.
    Queue(std::move(bytes), (outFreeUs_ + 999) / 1000);
}

void Session::Receive(const std::string& bytes, int64_t now)
{
    // Characters of the chunk not yet put on the wire: a line's own end and an ignored LF
    // cross it too, and a line that came in pieces was partly across before its end came.
    std::size_t crossing = 0;
    for (const char c : bytes) {
        ++crossing;
        if (c == '\r' || c == '\n') {
            const bool skip = c == '\n' && lastWasCr_;
            lastWasCr_ = c == '\r';
            if (!skip) {
                const int64_t arrivedUs = Arrive(crossing, now);
                crossing = 0;
                HandleLine(pending_, now, arrivedUs);
                pending_.clear();
            }
        } else {
            pending_ += c;
            lastWasCr_ = false;
        }
    }
    if (crossing > 0)
        Arrive(crossing, now);
}

void Session::HandleLine(const std::string& line, int64_t now, int64_t arrivedUs)
{
    if (onLine)
        onLine(line);
    controller_.LineReceived();

    bool silent = silent_;
    bool unanswered = unanswered_;
    bool failing = failing_;
    int64_t delay = delayMs_;
    std::vector<const Rule*> fired;
    for (Rule& rule : rules_) {
        if (rule.kind == Rule::At || (rule.kind == Rule::After && rule.fired) || !LineMatches(line, rule.line))
            continue;
        rule.fired = true;
        if (!rule.action.ShapesReply()) {
            fired.push_back(&rule);
            continue;
        }
        if (rule.action.kind == Action::Silent)
            silent = true;
        else if (rule.action.kind == Action::Unanswered)
            unanswered = true;
        else if (rule.action.kind == Action::Error)
            failing = true;
        else
            delay = rule.action.ms;
    }

    if (!silent) {
        Controller::Result result;
        if (failing) {
            result.ok = false;
            result.error = "Error";
        } else {
            result = controller_.Run(line, now);
        }
        // The controller answers a line once it has come in whole; the delay is its own
        // time on top of the wire's. An answer lost on the way back never comes.
        if (!unanswered)
            Write(Answer(line, result), arrivedUs + delay * 1000);
    }
    for (const Rule* rule : fired) {
        if (rule->laterMs > 0)
            delayed_.emplace_back(now + rule->laterMs, rule->action);
        else
            RunAction(rule->action, now);
    }
}

void Session::RunAction(const Action& action, int64_t now)
{
    switch (action.kind) {
    case Action::Set: {
        const Controller::Result r = controller_.Run(action.text, now);
        if (!r.ok)
            Note("script command \"" + action.text + "\" failed: " + r.error);
        break;
    }
    case Action::Start: controller_.PressCycleStart(now, action.ms); break;
    case Action::Stop: controller_.Abort(now); break;
    case Action::Error: failing_ = true; break;
    case Action::Ok: failing_ = false; break;
    case Action::Silent: silent_ = true; break;
    case Action::Talk: silent_ = unanswered_ = false; break;
    case Action::Unanswered: unanswered_ = true; break;
    case Action::Delay: delayMs_ = action.ms; break;
    case Action::Send: Write(action.text, now * 1000); break;
    case Action::Hangup: hangupMs_ = action.ms; break;
    case Action::Quit: quit_ = true; break;
    }
}

void Session::Control(const std::string& text, int64_t now)
{
    std::string error;
    if (StartsRule(text)) {
        Rule rule;
        if (!ParseRule(text, rule, error)) {
            Note("control: " + error);
            return;
        }
        if (rule.kind == Rule::At)
            rule.atMs += now;
        rules_.push_back(rule);
        return;
    }
    if (text.find_first_not_of(" \t") == std::string::npos)
        return;
    Action action;
    if (ParseAction(text, action, error))
        RunAction(action, now);
    else
        Note("control: " + error);
}

void Session::Advance(int64_t now)
{
    controller_.Advance(now);
    for (Rule& rule : rules_) {
        if (rule.kind == Rule::At && !rule.fired && rule.atMs <= now) {
            rule.fired = true;
            RunAction(rule.action, now);
        }
    }
    // Actions may add further delayed actions, so take the due ones out first.
    std::vector<Action> due;
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        if (it->first <= now) {
            due.push_back(it->second);
            it = delayed_.erase(it);
        } else {
            ++it;
        }
    }
    for (const Action& action : due)
        RunAction(action, now);
}

int64_t Session::TakeHangup()
{
    const int64_t ms = hangupMs_;
    if (ms >= 0) {
        output_.clear();
        pending_.clear();
        lastWasCr_ = false;
        // Nothing crosses a line that is down: the wires are free when it comes back.
        inFreeUs_ = 0;
        outFreeUs_ = 0;
    }
    hangupMs_ = -1;
    return ms;
}

std::string Session::TakeOutput(int64_t now)
{
    std::string bytes;
    while (!output_.empty() && output_.front().first <= now) {
        bytes += output_.front().second;
        output_.pop_front();
    }
    return bytes;
}

int64_t Session::NextWake(int64_t now) const
{
    int64_t next = -1;
    const auto consider = [&next](int64_t t) {
        if (next < 0 || t < next)
            next = t;
    };
    if (!output_.empty())
        consider(output_.front().first);
    for (const Rule& rule : rules_) {
        if (rule.kind == Rule::At && !rule.fired)
            consider(rule.atMs);
    }
    for (const auto& d : delayed_)
        consider(d.first);
    // A moving machine is looked at every 10 ms, so that positions and rows move smoothly.
    if (controller_.Busy())
        consider(now + 10);
    return next;
}

} // namespace cordalis::sim
