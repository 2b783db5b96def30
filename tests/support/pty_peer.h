#pragma once
// The other computer of a program transfer: the master side of a pseudo-terminal, its slave
// linked at a fixed path (that Ports.cfg names), so that a test can hang up and come back
// on a fresh pseudo-terminal at the same path.
#include <functional>
#include <string>

namespace cordalis::test {

class PtyPeer {
public:
    explicit PtyPeer(std::string linkPath);
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    const std::string& LinkPath() const { return link_; }
    bool IsOpen() const { return master_ >= 0; }
    // The master's descriptor (non-blocking), for a peer that runs in a process of its own.
    int Fd() const { return master_; }
    // Writes every byte; while the line is full, `whileFull` runs (a test lets the system's
    // events run there, so that the other side reads).
    bool Write(const std::string& bytes, const std::function<void()>& whileFull = {});
    // Everything that has arrived, without waiting.
    std::string ReadAvailable();
    // The other side hangs up: the master is closed.
    void HangUp();
    // A fresh pseudo-terminal linked at the same path.
    bool Reconnect();

private:
    bool Open();
    std::string link_;
    int master_ = -1;
};

} // namespace cordalis::test
