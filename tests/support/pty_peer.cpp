/*
 * Keeps one pseudo-terminal master open, with a symbolic link at a fixed path that leads to its
 * slave. Opening, hanging up and reconnecting all turn on master_: it is -1 while nothing is open,
 * and reads and writes then end at once.
 */
#include "support/pty_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace cordalis::test {

PtyPeer::PtyPeer(std::string linkPath) : link_(std::move(linkPath))
{
    Open();
}

PtyPeer::~PtyPeer()
{
    HangUp();
    ::unlink(link_.c_str());
}

bool PtyPeer::Open()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master_ < 0) return false;
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        HangUp();
        return false;
    }
    // Raw on the master's side too, so bytes pass unchanged both ways.
    termios tio {};
    if (::tcgetattr(master_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(master_, TCSANOW, &tio);
    }
    const char* slave = ::ptsname(master_);
    if (!slave) return false;
    ::unlink(link_.c_str());
    // symlink does not replace an existing path, so the link to the previous terminal had to be
    // removed first.
    return ::symlink(slave, link_.c_str()) == 0;
}

bool PtyPeer::Write(const std::string& bytes, const std::function<void()>& whileFull)
{
    size_t done = 0;
    while (master_ >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A full line is no failure. whileFull may even hang up: master_ is then -1, and the
            // loop ends with false unless every byte was already written.
            if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
            if (whileFull) whileFull();
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, whileFull ? 1 : 100);
            continue;
        }
        done += static_cast<size_t>(n);
    }
    return done == bytes.size();
}

std::string PtyPeer::ReadAvailable()
{
    std::string out;
    char buffer[4096];
    while (master_ >= 0) {
        pollfd p{master_, POLLIN, 0};
        // The zero timeout asks only for what is there now; a hang-up with no data left sets no
        // POLLIN and ends the loop.
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

void PtyPeer::HangUp()
{
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

bool PtyPeer::Reconnect()
{
    HangUp();
    return Open();
}

} // namespace cordalis::test
