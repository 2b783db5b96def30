#pragma once
// A pseudo-terminal whose slave side is reachable under a chosen path (a symbolic link), so
// that the front end opens it as it would open a serial device.
#include <string>

namespace cordalis::sim {

class PtyLink {
public:
    PtyLink() = default;
    ~PtyLink() { Close(); }
    PtyLink(const PtyLink&) = delete;
    PtyLink& operator=(const PtyLink&) = delete;

    // Opens the terminal in raw mode and links its slave at linkPath. A stale symbolic link
    // there is replaced; anything else at that path is left alone and is an error.
    bool Open(const std::string& linkPath, std::string& error);
    // Hangs up: the link and both sides of the terminal go; Open makes a new one.
    void Close();
    int MasterFd() const { return master_; }
    const std::string& SlavePath() const { return slavePath_; }

private:
    int master_ = -1;
    // The simulator keeps the slave open itself: without any open slave, reads of the master
    // fail and the line would hang up whenever the front end closes its port.
    int slave_ = -1;
    std::string slavePath_;
    std::string linkPath_;
};

} // namespace cordalis::sim
