#pragma once
// Program transfer on a temporary installation: an installation root with its Service and
// help directories, a programs root with the current directory JOBS, transfer settings of
// port 1 on a pseudo-terminal whose other side (the peer) the test drives, and every module
// state reset around each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "files/program_receive.h"
#include "files/receive_port.h"
#include "platform/qt/hidden_hosts.h"
#include "platform/qt/serial_port.h"
#include "support/pty_peer.h"
#include "support/test_dir.h"
#include "support/transfer_install.h"
#include "system/comms_settings.h"
#include "system/machine_messages.h"
#include "system/paths.h"

namespace cordalis::test {

class TransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reset();
        const TransferInstall install = SetUpTransferInstall(dir.path());
        root = install.root;
        programs = install.programs;
        files::SetUpReceiveState();
    }

    void TearDown() override { Reset(); }

    static void Reset()
    {
        files::ResetReceivePort();
        platform::ResetHiddenHosts();
        platform::ResetSerialPorts();
        sys::ResetCommsSettings();
        sys::ResetMachineMessages();
        sys::ResetPaths();
    }

    PtyPeer& Peer()
    {
        if (!peer) peer = std::make_unique<PtyPeer>(dir.path() + "tty");
        return *peer;
    }

    std::string Program(const std::string& directory, const std::string& name) const
    {
        return ReadBytes(programs + directory + "/" + name + ".prg");
    }
    std::string Log() const { return ReadBytes(root + "Messages/Help/Receive.hlp"); }

    TempDir dir;
    std::string root, programs;
    std::unique_ptr<PtyPeer> peer;
};

} // namespace cordalis::test
