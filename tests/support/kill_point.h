#pragma once
// A process killed in the middle of a file replacement, as a power cut or a kill would stop
// it: the work runs in a child process that ends by SIGKILL at the k-th moment a file is being
// replaced (platform::ReplaceStage), leaving the files as they are at that moment.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace cordalis::test {

namespace kill_point_detail {

inline int& Remaining()
{
    static int remaining = 0;
    return remaining;
}

inline int& NoteFd()
{
    static int fd = -1;
    return fd;
}

inline void KillHere(const std::string& target, platform::ReplaceStage stage)
{
    if (--Remaining() > 0) return;
    const std::string note =
        target + (stage == platform::ReplaceStage::TemporaryCreated ? " (temporary created)" : " (temporary complete)");
    (void)!::write(NoteFd(), note.data(), note.size());
    std::raise(SIGKILL);
}

} // namespace kill_point_detail

struct KillOutcome {
    // The replacement the child was killed in ("<target> (temporary created)"); nullopt when
    // the work ran to its end first.
    std::optional<std::string> killedIn;
    // The child ended in another way than by the kill or a normal end (a crash, a failure).
    bool failed = false;
};

// Runs `work` in a child process killed at the k-th (from 1) moment of a file replacement.
inline KillOutcome RunKilledAt(int k, const std::function<void()>& work)
{
    KillOutcome outcome;
    int fds[2];
    if (::pipe(fds) != 0) {
        outcome.failed = true;
        return outcome;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        outcome.failed = true;
        return outcome;
    }
    if (child == 0) {
        ::close(fds[0]);
        kill_point_detail::Remaining() = k;
        kill_point_detail::NoteFd() = fds[1];
        platform::SetReplaceObserver(&kill_point_detail::KillHere);
        work();
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string note;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        note.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && !note.empty()) {
        outcome.killedIn = note;
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        outcome.failed = true;
    }
    return outcome;
}

} // namespace cordalis::test
