/*
 * Runs the controller simulator as a child process and deals with it through files in dir_: the
 * link it opens, its log, a pipe for control lines and its captured error output. The constructor
 * returns only once the link exists, so a test can connect straight away. pid_ ties the methods
 * together: it is -1 when no child is left to signal or reap, and both Running and Stop reset it.
 */
#include "support/sim_process.h"
#include "support/patience.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace cordalis::test {

namespace {

using Clock = std::chrono::steady_clock;

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

// lstat looks at the link itself, so a link counts as present even when its target cannot be
// reached.
bool Exists(const std::string& path)
{
    struct stat st{};
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

SimProcess::SimProcess(const std::string& program, SimOptions options)
{
    if (program.empty())
        throw std::runtime_error("controller-sim is not part of this build");
    std::vector<std::string> args = {program,          "--link",    LinkPath(), "--log", LogPath(),
                                     "--control",      dir_.file("control")};
    if (!options.script.empty()) {
        WriteBytes(dir_.file("script.txt"), options.script);
        args.insert(args.end(), {"--script", dir_.file("script.txt")});
    }
    if (options.rowLines > 0)
        args.insert(args.end(), {"--step-ms", "1", "--row-ms", std::to_string(options.rowLines)});
    args.insert(args.end(), options.args.begin(), options.args.end());

    // argv points into the strings of args, so args must not change between here and the spawn.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, dir_.file("controller.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, dir_.file("controller.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno, hence strerror(rc).
    if (rc != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    }

    // Patience raises the 10000 ms to 60000, but a child that ends early is noticed by Running and
    // cuts the wait short.
    const auto deadline = Clock::now() + std::chrono::milliseconds(Patience(10000));
    while (!Exists(LinkPath())) {
        if (!Running() || Clock::now() > deadline) {
            // A constructor that throws gets no destructor call, so the child has to be stopped
            // here.
            Stop();
            throw std::runtime_error("controller-sim did not open its link: " + Notes());
        }
        Pause();
    }
}

SimProcess::~SimProcess()
{
    Stop();
}

// Only lines closed by a newline are returned, so one still being written is left out: "a",
// newline, "b" gives just "a".
std::vector<std::string> SimProcess::LogLines() const
{
    const std::string text = ReadBytes(LogPath());
    std::vector<std::string> lines;
    std::size_t start = 0, end = 0;
    while ((end = text.find('\n', start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Counts over the whole log, not from the moment of the call: to wait for a fresh line that is
// already there twice, pass a count of 3.
bool SimProcess::WaitForLogLine(const std::string& line, int timeoutMs, int count) const
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(Patience(timeoutMs));
    for (;;) {
        int seen = 0;
        for (const std::string& l : LogLines())
            seen += l == line;
        if (seen >= count)
            return true;
        if (Clock::now() > deadline)
            return false;
        Pause();
    }
}

void SimProcess::Control(const std::string& text) const
{
    const std::string path = dir_.file("control");
    // Non-blocking, so that opening the pipe while nobody reads it fails at once instead of
    // hanging the test.
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open the control pipe of controller-sim: " + std::string(std::strerror(errno)));
    const std::string line = text + "\n";
    const ssize_t n = write(fd, line.data(), line.size());
    close(fd);
    if (n != static_cast<ssize_t>(line.size()))
        throw std::runtime_error("cannot write to the control pipe of controller-sim");
}

bool SimProcess::Running()
{
    if (pid_ < 0)
        return false;
    int status = 0;
    // waitpid also reaps an ended child, after which the system may reuse its number; clearing
    // pid_ keeps Stop from signalling a stranger.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

void SimProcess::Stop()
{
    if (pid_ < 0)
        return;
    kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (Running()) {
        if (Clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return;
        }
        Pause();
    }
}

std::vector<std::string> TraceRowsRun(const std::string& notes)
{
    std::vector<std::string> rows;
    // Each row is the text after the ": " that follows "run block ": "run block 3: G1 X5" gives
    // "G1 X5". The search goes on from the line's end; a last line without a newline is taken
    // whole and ends the loop.
    for (size_t at = 0; (at = notes.find("run block ", at)) != std::string::npos;) {
        const size_t line = notes.find(": ", at) + 2;
        const size_t end = notes.find('\n', line);
        rows.push_back(notes.substr(line, end - line));
        at = end;
    }
    return rows;
}

std::string SimProcess::Notes() const
{
    return ReadBytes(dir_.file("controller.err"));
}

} // namespace cordalis::test
