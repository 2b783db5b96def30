// controller-sim: a simulated motion controller on a pseudo-terminal, for running and testing
// the front end without a machine. See controller.h for what the simulated controller does
// and script.h for the script and control-channel language.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "controller.h"
#include "pty_link.h"
#include "script.h"
#include "session.h"

namespace {

using cordalis::sim::Controller;
using cordalis::sim::ControllerOptions;
using cordalis::sim::PtyLink;
using cordalis::sim::Rule;
using cordalis::sim::Session;
using cordalis::sim::SessionOptions;

// Plain text, kept in step with ParseArguments by hand. The default times quoted here are not set
// there; they come from ControllerOptions when the option is absent.
const char kUsage[] =
    "usage: controller-sim --link PATH [options]\n"
    "  --link PATH            make the controller's serial line reachable at PATH\n"
    "  --log FILE             write every line received to FILE, one a line\n"
    "  --script FILE          run the rules of FILE (see below)\n"
    "  --control FIFO         take actions and rules, one a line, from the named pipe FIFO\n"
    "  --reply-delay-ms N     answer every line N ms late\n"
    "  --baud N               pace the line as RS-232 at N baud, 10 bit-times a character: a reply is due\n"
    "                         once the line has crossed to the controller and the reply has crossed back,\n"
    "                         each wire carrying one thing at a time; on top of any reply delay (0: off)\n"
    "  --silent               answer nothing\n"
    "  --row-ms N             time of one table row (default 200)\n"
    "  --press-ms N           how long cycle start stays held (default 300)\n"
    "  --step-ms N            the machine's clock moves N ms with every line received and stands\n"
    "                         still between lines (rows run in lock-step with the exchanges)\n"
    "  --trace-rows           note every table row run (its block and TABLE line) and a restart's move\n"
    "  --keep-block-at-end    VR(81) keeps the last block run after the end row (a stop always keeps it)\n"
    "  --set COMMAND          run COMMAND (e.g. VR(59)=1000) before the line opens; repeatable\n"
    "SIGUSR1 presses cycle start; SIGTERM, SIGINT and SIGHUP end the simulator.\n"
    "Script rules: at MS ACTION | after \"LINE\" [+MS] ACTION | each \"LINE\" [+MS] ACTION\n"
    "Actions: set COMMAND, start [MS], stop, error, ok, silent, talk, unanswered, delay MS, send \"TEXT\",\n"
    "         hangup MS, quit\n";

// What the command line asked for. An empty path means the option was not given, and only link is
// required; commands keeps the --set order.
struct Options {
    std::string link, log, script, control;
    SessionOptions session;
    ControllerOptions controller;
    std::vector<std::string> commands;
};

// Refuses trailing characters, negative values and overflow, leaving out unchanged: "200" is
// taken, "200ms" is not. errno is cleared first because strtoll sets it only on failure.
bool ParseNumber(const char* text, int64_t& out)
{
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < 0)
        return false;
    out = v;
    return true;
}

// Takes the options from left to right. A repeated option overwrites its earlier value, except
// --set, which adds to the list.
bool ParseArguments(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        int64_t number = 0;
        // The flags without a value must stay ahead of the hasValue test; every branch after that
        // test may then read argv[i + 1].
        if (a == "--silent") {
            o.session.silent = true;
        } else if (a == "--trace-rows") {
            o.controller.traceRows = true;
        } else if (a == "--keep-block-at-end") {
            o.controller.keepBlockAtEnd = true;
        } else if (!hasValue) {
            std::cerr << "controller-sim: " << a << (a.rfind("--", 0) == 0 ? " needs a value\n" : ": unknown option\n");
            return false;
        } else if (a == "--link") {
            o.link = argv[++i];
        } else if (a == "--log") {
            o.log = argv[++i];
        } else if (a == "--script") {
            o.script = argv[++i];
        } else if (a == "--control") {
            o.control = argv[++i];
        } else if (a == "--set") {
            o.commands.emplace_back(argv[++i]);
        } else if ((a == "--reply-delay-ms" || a == "--baud" || a == "--row-ms" || a == "--press-ms" ||
                    a == "--step-ms") &&
                   ParseNumber(argv[i + 1], number)) {
            // The conditional picks the field to assign to, and its last case can only be
            // --step-ms. A value that ParseNumber refuses never gets here and falls to the "bad
            // option" branch.
            ++i;
            (a == "--reply-delay-ms" ? o.session.replyDelayMs
             : a == "--baud"         ? o.session.baud
             : a == "--row-ms"       ? o.controller.rowMs
             : a == "--press-ms"     ? o.controller.pressMs
                                     : o.controller.stepMs) = number;
        } else {
            std::cerr << "controller-sim: bad option " << a << " " << argv[i + 1] << "\n";
            return false;
        }
    }
    if (o.link.empty()) {
        std::cerr << "controller-sim: --link is required\n";
        return false;
    }
    return true;
}

// Milliseconds since start on the steady clock, so a change of the system time does not disturb
// the simulation.
int64_t NowMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Writes as much of out as the line takes now; the rest waits for the next turn.
void Flush(int fd, std::string& out)
{
    while (!out.empty()) {
        const ssize_t n = write(fd, out.data(), out.size());
        // An error counts as "not now": the bytes stay in out, and the main loop polls for POLLOUT
        // while any are left. If 4 of 10 bytes are taken, the other 6 are tried again at once.
        if (n <= 0)
            return;
        out.erase(0, static_cast<std::size_t>(n));
    }
}

// Splits what was read into lines; an unfinished line stays in pending.
std::vector<std::string> Lines(std::string& pending, const char* data, std::size_t size)
{
    pending.append(data, size);
    std::vector<std::string> lines;
    std::size_t start = 0, end = 0;
    // With "VR(1)\r\nVR" the result is the line "VR(1)", and "VR" waits in pending for the next
    // read. A bare newline gives an empty line.
    while ((end = pending.find('\n', start)) != std::string::npos) {
        std::string line = pending.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    pending.erase(0, start);
    return lines;
}

// Sets everything up, then runs the event loop until a quit action or an ending signal. Returns 2
// when an input or the setup before the line fails, 1 when the line or poll fails, and 0 at a
// normal end. The script is parsed first, so a bad one leaves no log or pipe behind.
int Run(const Options& o)
{
    std::vector<Rule> rules;
    if (!o.script.empty()) {
        std::ifstream in(o.script, std::ios::binary);
        if (!in) {
            std::cerr << "controller-sim: cannot read the script " << o.script << "\n";
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!cordalis::sim::ParseScript(text.str(), rules, error)) {
            std::cerr << "controller-sim: " << o.script << ": " << error << "\n";
            return 2;
        }
    }

    int logFd = -1;
    if (!o.log.empty()) {
        // Each start empties an existing log.
        logFd = open(o.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (logFd < 0) {
            std::cerr << "controller-sim: cannot write the log " << o.log << ": " << std::strerror(errno) << "\n";
            return 2;
        }
    }

    int controlFd = -1;
    if (!o.control.empty()) {
        struct stat st{};
        // The pipe is made only when lstat finds nothing at the path, so an existing one is used
        // again.
        if (lstat(o.control.c_str(), &st) != 0 && mkfifo(o.control.c_str(), 0600) != 0) {
            std::cerr << "controller-sim: cannot make the control pipe " << o.control << ": " << std::strerror(errno) << "\n";
            return 2;
        }
        // Opened for writing too, so that the pipe never reads as ended between two writers.
        controlFd = open(o.control.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        // The type is checked on the open descriptor, so the answer is about the very object that
        // will be read.
        if (controlFd < 0 || fstat(controlFd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
            std::cerr << "controller-sim: " << o.control << " is not a named pipe\n";
            return 2;
        }
    }

    // The signals must be blocked for signalfd to deliver them; otherwise their default action
    // would end the process, SIGUSR1 included. As a descriptor they wake the same poll as the line
    // and the pipe.
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGUSR1, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&signals, s);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    // With SIGPIPE ignored, a write to a closed pipe returns an error and does not end the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    const int signalFd = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);

    Controller controller(o.controller);
    controller.SetNotify([](const std::string& note) { std::cerr << "controller-sim: " << note << std::endl; });
    // Run in the order given, at time 0 and before the line opens, so whoever connects finds the
    // values in place. The first failure ends the program.
    for (const std::string& command : o.commands) {
        const Controller::Result r = controller.Run(command, 0);
        if (!r.ok) {
            std::cerr << "controller-sim: --set " << command << ": " << r.error << "\n";
            return 2;
        }
    }

    PtyLink link;
    std::string error;
    if (!link.Open(o.link, error)) {
        std::cerr << "controller-sim: " << error << "\n";
        return 1;
    }
    std::cerr << "controller-sim: " << o.link << " -> " << link.SlavePath() << std::endl;

    Session session(controller, std::move(rules), o.session);
    // Line and newline go out in one unbuffered write, so the log can be followed while the
    // simulator runs. A failed write is reported and the session carries on.
    session.onLine = [logFd](const std::string& line) {
        if (logFd < 0)
            return;
        const std::string entry = line + "\n";
        if (write(logFd, entry.data(), entry.size()) < 0)
            std::cerr << "controller-sim: log write failed\n";
    };
    session.onNote = [](const std::string& note) { std::cerr << "controller-sim: " << note << std::endl; };

    // Times handed to the session count from here, after the line has opened, so the setup takes
    // nothing from them.
    const auto start = std::chrono::steady_clock::now();
    // Both outlive a turn: out holds reply bytes the line has not yet taken, controlPending the
    // unfinished end of a control line.
    std::string out, controlPending;
    bool running = true;
    int64_t reopenAt = -1;  // while the line is hung up: when it comes back
    // A turn lets due events happen, sends what is ready, sleeps until input or the next due time,
    // and then hands the input over. Replies to that input leave in the next turn at the earliest.
    while (running) {
        int64_t now = NowMs(start);
        session.Advance(now);
        // A negative result means no hangup was asked for. Unsent bytes are dropped with the line,
        // and a hangup of 0 ms closes and reopens it within this turn.
        if (const int64_t down = session.TakeHangup(); down >= 0) {
            link.Close();
            out.clear();
            reopenAt = now + down;
            std::cerr << "controller-sim: line hung up for " << down << " ms" << std::endl;
        }
        if (reopenAt >= 0 && now >= reopenAt) {
            if (!link.Open(o.link, error)) {
                std::cerr << "controller-sim: " << error << "\n";
                return 1;
            }
            reopenAt = -1;
            std::cerr << "controller-sim: line back: " << o.link << " -> " << link.SlavePath() << std::endl;
        }
        // Output is taken even while the line is down and then thrown away, so that old replies do
        // not pour out when the line comes back.
        out += session.TakeOutput(now);
        if (reopenAt >= 0)
            out.clear();
        else
            Flush(link.MasterFd(), out);
        // Tested after the flush, so replies already due get one attempt at being written before
        // the end.
        if (session.QuitRequested())
            break;

        // A negative wake means nothing is scheduled. The return of a hung-up line counts as an
        // event too: at now = 1000 with wake 1500 and reopenAt 1200, poll waits 200 ms.
        int64_t wake = session.NextWake(now);
        if (reopenAt >= 0 && (wake < 0 || reopenAt < wake))
            wake = reopenAt;
        // poll takes a negative timeout as "wait for ever", so a wake time already past is raised
        // to 0.
        const int timeout = wake < 0 ? -1 : static_cast<int>(std::max<int64_t>(wake - now, 0));
        // poll skips a negative descriptor, which covers a run without a control pipe. POLLOUT is
        // asked for only while bytes wait, since a writable line would otherwise end every poll at
        // once and keep the loop spinning.
        pollfd fds[3] = {
            {signalFd, POLLIN, 0},
            {controlFd, POLLIN, 0},
            {link.MasterFd(), static_cast<short>(POLLIN | (out.empty() ? 0 : POLLOUT)), 0},
        };
        // An interrupted poll is no failure; the loop goes on and works out a new timeout.
        if (poll(fds, 3, timeout) < 0 && errno != EINTR) {
            std::cerr << "controller-sim: poll: " << std::strerror(errno) << "\n";
            return 1;
        }
        // poll may have slept for long, so the input is stamped with a fresh time.
        now = NowMs(start);
        char buf[4096];
        if (fds[0].revents & POLLIN) {
            signalfd_siginfo info{};
            // Reads until no signal is left. SIGUSR1 acts like the control line "start"; several
            // sent before this read count as one. The other signals let this turn finish and then
            // end the loop.
            while (read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                if (info.ssi_signo == SIGUSR1)
                    session.Control("start", now);
                else
                    running = false;
            }
        }
        // The control pipe is read before every read of the line, so that an action written
        // before a command line is in force when that line is run.
        const auto readControl = [&] {
            // The pipe is non-blocking, so this drains it and returns. Lines joins a line split
            // over two reads through controlPending.
            ssize_t n = 0;
            while (controlFd >= 0 && (n = read(controlFd, buf, sizeof buf)) > 0) {
                for (const std::string& line : Lines(controlPending, buf, static_cast<std::size_t>(n)))
                    session.Control(line, now);
            }
        };
        // Called whatever poll reported, because an action may have arrived after poll returned.
        readControl();
        if (fds[2].revents & POLLIN) {
            ssize_t n = 0;
            while ((n = read(link.MasterFd(), buf, sizeof buf)) > 0) {
                // Copied before readControl runs, because that reads into the same buf.
                const std::string bytes(buf, static_cast<std::size_t>(n));
                // Asked again after each read of the line: an action written before these bytes
                // were sent is in the pipe by now, even if it was not at the call above.
                readControl();
                session.Receive(bytes, now);
            }
        }
    }
    if (logFd >= 0)
        close(logFd);
    // Only the descriptor is closed; the named pipe stays in the file system for the next run.
    if (controlFd >= 0)
        close(controlFd);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    // Help is looked for before anything is checked, so it works without --link and beside options
    // that would be refused.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << kUsage;
            return 0;
        }
    }
    // The usage goes to stderr here, after the message from ParseArguments, and to stdout when it
    // was asked for.
    if (!ParseArguments(argc, argv, options)) {
        std::cerr << kUsage;
        return 2;
    }
    return Run(options);
}
