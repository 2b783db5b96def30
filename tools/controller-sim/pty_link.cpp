/*
 * Creates a pseudo-terminal pair and publishes its slave under a symbolic link. Open stores each
 * descriptor in the object as soon as it has it, so when a later step fails, what was opened stays
 * there until Close or the destructor releases it. The link comes last, when the terminal is
 * already raw and its master non-blocking.
 */
#include "pty_link.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace cordalis::sim {

namespace {

std::string SystemError(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

} // namespace

void PtyLink::Close()
{
    if (!linkPath_.empty()) {
        // Remove the link only while it still names this terminal.
        char target[4096];
        // readlink adds no terminating zero, so the target is built from the returned length.
        const ssize_t n = readlink(linkPath_.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == slavePath_)
            unlink(linkPath_.c_str());
    }
    if (slave_ >= 0)
        close(slave_);
    if (master_ >= 0)
        close(master_);
    // Cleared state makes a second Close do nothing, which matters because the destructor calls it
    // again.
    slave_ = master_ = -1;
    linkPath_.clear();
    slavePath_.clear();
}

bool PtyLink::Open(const std::string& linkPath, std::string& error)
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) {
        error = SystemError("posix_openpt");
        return false;
    }
    // The slave can't be opened until the master has been unlocked.
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error = SystemError("grantpt/unlockpt");
        return false;
    }
    char name[256];
    if (ptsname_r(master_, name, sizeof name) != 0) {
        error = SystemError("ptsname");
        return false;
    }
    slavePath_ = name;
    slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        error = SystemError("open " + slavePath_);
        return false;
    }
    // Raw mode: no echo by the terminal itself, no line editing, CR passed as it is.
    termios tio{};
    if (tcgetattr(slave_, &tio) != 0) {
        error = SystemError("tcgetattr");
        return false;
    }
    cfmakeraw(&tio);
    if (tcsetattr(slave_, TCSANOW, &tio) != 0) {
        error = SystemError("tcsetattr");
        return false;
    }
    const int flags = fcntl(master_, F_GETFL);
    if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) {
        error = SystemError("fcntl");
        return false;
    }

    // lstat looks at the link itself, so a link whose target is gone is still found and replaced.
    struct stat st{};
    if (lstat(linkPath.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = linkPath + " exists and is not a symbolic link";
            return false;
        }
        unlink(linkPath.c_str());
    }
    if (symlink(slavePath_.c_str(), linkPath.c_str()) != 0) {
        error = SystemError("symlink " + linkPath);
        return false;
    }
    // Recorded only after symlink succeeded, so Close never considers a link this object did not
    // make.
    linkPath_ = linkPath;
    return true;
}

} // namespace cordalis::sim
