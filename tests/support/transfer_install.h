#pragma once
// A temporary installation for program transfer: an installation root with its Service and
// help directories, a programs root with the current directory JOBS, and transfer settings of
// port 1 at 115,200 baud on the device linked at `dir` & "tty" (end sequence code 26, CR LF
// line ends, only NUL skipped and dropped). Header-only: it needs the serial layer, which the
// GUI-free test helpers do not link.
#include <filesystem>
#include <string>

#include "platform/qt/serial_port.h"
#include "support/test_dir.h"
#include "system/comms_settings.h"
#include "system/paths.h"

namespace cordalis::test {

struct TransferInstall {
    std::string root;       // installation root, ending in "/"
    std::string programs;   // programs root, ending in "/"
    std::string device;     // where the peer links its pseudo-terminal
};

// `dir` ends in "/".
inline TransferInstall SetUpTransferInstall(const std::string& dir)
{
    TransferInstall install{dir + "root/", dir + "programs/", dir + "tty"};
    for (const char* sub : {"Service", "Messages/Help"}) std::filesystem::create_directories(install.root + sub);
    std::filesystem::create_directories(install.programs + "JOBS");
    sys::SetInstallRoot(install.root);
    sys::Paths().ServicePath = install.root + "Service/";
    sys::Paths().DataRoot = install.programs;
    sys::Paths().DataSubDir = "JOBS";
    sys::CommsSettingsState& c = sys::Comms();
    c.CommsPort = 1;
    c.CommsAvailable = true;
    c.CommsPortSettings = "115200,N,8,1";
    c.EndSequence = "\x1a";
    c.LineEndSequence = "\r\n";
    c.SkipChars = {'\0'};
    c.DropChars = {'\0'};
    WriteBytes(install.root + "Ports.cfg", "COM1 : " + install.device + "\r\n******\r\n");
    platform::SetPortsDirectory(install.root);
    return install;
}

} // namespace cordalis::test
