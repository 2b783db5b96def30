// Programs received over the transfer port: collected, split at end sequences, filed under
// their header's directory and name or as "New Program n", logged; names from outside never
// reach outside the programs root. The port tests talk to a peer on a pseudo-terminal.
#include "screens/gui_test_support.h"

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "receive_fixture.h"

using namespace cordalis;
using cordalis::test::ReadBytes;
using cordalis::test::WaitFor;
using cordalis::test::WriteBytes;
namespace fs = std::filesystem;

namespace {

class ReceiveTest : public test::TransferTest {};

// Every regular file and link under a directory (to prove nothing landed outside).
std::vector<std::string> Everything(const std::string& dir)
{
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir)) found.push_back(e.path().string());
    return found;
}

TEST_F(ReceiveTest, ProgramWithoutHeaderIsFiledByteExact)
{
    files::ReceiveCommsText("G01 X10 Y20 \r\nM30\r\n\x1a");
    EXPECT_EQ(Program("JOBS", "New Program 1"), "G01 X10 Y20 \r\nM30\r\n");
    EXPECT_EQ(Log(), "JOBS : New Program 1\r\n");
    EXPECT_TRUE(sys::MachineMessages().ProgramsReceived);
    EXPECT_FALSE(files::Receive().ReceiveFileOpen);
    EXPECT_EQ(ReadBytes(root + "Receive.tmp"), "G01 X10 Y20 \r\nM30\r\n") << "left in place";

    // The end character also a drop character: the same program.
    sys::Comms().DropChars = {'\0', '\x1a'};
    files::ReceiveCommsText("G01 X10 Y20 \r\nM30\r\n\x1a");
    EXPECT_EQ(Program("JOBS", "New Program 2"), "G01 X10 Y20 \r\nM30\r\n");
    EXPECT_EQ(Log(), "JOBS : New Program 1\r\nJOBS : New Program 2\r\n");
}

TEST_F(ReceiveTest, EndSequencesSplitProgramsAndSpanChunks)
{
    sys::Comms().EndSequence = "AB";
    sys::Comms().DropChars = {'\0', '\n'};
    files::ReceiveCommsText("P1\r\nA");
    files::ReceiveCommsText("BP2\r\nAB");
    // A A B: the second A does not start a new match, so nothing is filed.
    files::ReceiveCommsText("P3AAB");
    EXPECT_EQ(Program("JOBS", "New Program 1"), "P1\rA") << "characters before the last one were written";
    EXPECT_EQ(Program("JOBS", "New Program 2"), "P2\rA");
    EXPECT_FALSE(fs::exists(programs + "JOBS/New Program 3.prg"));
    EXPECT_TRUE(files::Receive().ReceiveFileOpen);

    // A reception cut off (the send screen) after A: the B that begins the next one is the
    // next program's first character, not the end of a stale match.
    files::ReceiveCommsText("A");
    files::CloseReceiveFile();
    files::ReceiveCommsText("BQ\r\nAB");
    EXPECT_EQ(Program("JOBS", "New Program 3"), "BQ\rA");

    // Two programs in one chunk; a text under 2 bytes is discarded.
    sys::Comms().EndSequence = "\x1a";
    files::CloseReceiveFile();
    files::ReceiveCommsText("X\x1a" "ONE\x1aTWO\x1a");
    EXPECT_EQ(Program("JOBS", "New Program 4"), "ONE");
    EXPECT_EQ(Program("JOBS", "New Program 5"), "TWO");
    EXPECT_EQ(Log(), "JOBS : New Program 1\r\nJOBS : New Program 2\r\nJOBS : New Program 3\r\nJOBS : New Program 4\r\n"
                     "JOBS : New Program 5\r\n");
}

TEST_F(ReceiveTest, HeaderNamesDirectoryAndProgram)
{
    files::ReceiveCommsText("%\x18 SHEETS \r\n\x19P1\r\n  G00 X1  \r\n\r\nM30\n\x1a");
    EXPECT_EQ(Program("SHEETS", "P1"), "G00 X1\r\nM30\r\n");
    EXPECT_EQ(Log(), "SHEETS : P1\r\n");
    // A directory line that names nothing: the current directory. A single header line is a
    // whole program.
    files::ReceiveCommsText("\x18\r\n\x19P2\r\nM30\r\n\x1a\x18OTHER\x1a");
    EXPECT_EQ(Program("JOBS", "P2"), "M30\r\n");
    EXPECT_TRUE(fs::is_directory(programs + "OTHER"));
    EXPECT_TRUE(fs::exists(programs + "OTHER/New Program 1.prg"));
    EXPECT_EQ(Program("OTHER", "New Program 1"), "");
}

// Only the second line names the program. A code-25 first line with no name line after it,
// or a text of a single line, has no header and is kept byte for byte.
TEST_F(ReceiveTest, OnlyTheSecondLineNamesTheProgram)
{
    struct Case {
        std::string text;
        std::string program;   // JOBS/<program>.prg
        std::string content;
    };
    const std::vector<Case> cases = {
        {"%\r\n\x19 P1 \r\nG00 X1\r\nM30\r\n", "P1", "%\r\nG00 X1\r\nM30\r\n"},
        {"%\n\x19P2\nM30\n", "P2", "%\r\nM30\r\n"},
        {"%\r\n\x19P3", "P3", "%\r\n"},
        {"\x19P4\r\n\x19P5\r\nM30\r\n", "P5", "M30\r\n"},
        {"\x19P6\r\nM30\r\n", "New Program 1", "\x19P6\r\nM30\r\n"},
        {"\x19P7", "New Program 2", "\x19P7"},
        {"\x19P8\r\n", "New Program 3", "\x19P8\r\n"},
        {"%\r\nG00\r\n\x19P9\r\nM30\r\n", "New Program 4", "%\r\nG00\r\n\x19P9\r\nM30\r\n"},
        {"%\r\n\x19" "a/b\r\nM30\r\n", "New Program 5", "%\r\nM30\r\n"},
    };
    std::string log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        files::ReceiveCommsText(c.text + "\x1a");
        EXPECT_EQ(Program("JOBS", c.program), c.content);
        log += "JOBS : " + c.program + "\r\n";
    }
    for (const char* name : {"P4", "P6", "P7", "P8", "P9"})
        EXPECT_FALSE(fs::exists(programs + "JOBS/" + name + ".prg")) << name;
    EXPECT_EQ(Log(), log);
}

TEST_F(ReceiveTest, LogNamesTheDirectoryAsSpeltOnDisk)
{
    fs::create_directories(programs + "Shapes");
    files::ReceiveCommsText("\x18shapes\r\n\x19Star\r\nM30\r\n\x1a");
    EXPECT_EQ(Program("Shapes", "Star"), "M30\r\n");
    EXPECT_FALSE(fs::exists(programs + "shapes"));
    // A directory the header creates, and the current directory spelt otherwise in the settings.
    files::ReceiveCommsText("\x18" "Fresh\r\nM30\r\n\x1a");
    sys::Paths().DataSubDir = "jobs";
    files::ReceiveCommsText("M30\r\n\x1a");
    EXPECT_EQ(Log(), "Shapes : Star\r\nFresh : New Program 1\r\nJOBS : New Program 1\r\n");
}

TEST_F(ReceiveTest, BadHeaderNamesNameNothingAndNothingLandsOutside)
{
    fs::create_directories(dir.path() + "outside");
    fs::create_symlink(dir.path() + "outside", programs + "LINKED");
    WriteBytes(programs + "AFILE", "not a directory");
    const std::vector<std::string> before = Everything(dir.path() + "outside");
    struct Case { std::string header; };
    const std::vector<Case> cases = {
        {"\x18../x\r\n\x19../../y"},
        {"\x18..\r\n\x19.."},
        {"\x18...\r\n\x19 a\\b"},
        {"\x18LINKED\r\n\x19" "c:d"},
        {"\x18" "AFILE\r\n\x19" "a\x01" "b"},
        {"\x18/tmp\r\n\x19*"},
        {"\x18" "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456\r\n\x19<x>"},
    };
    int n = 0;
    for (const Case& c : cases) {
        files::ReceiveCommsText(c.header + "\r\nM30\r\n\x1a");
        ++n;
        EXPECT_EQ(Program("JOBS", "New Program " + std::to_string(n)), "M30\r\n") << c.header;
    }
    EXPECT_EQ(Everything(dir.path() + "outside"), before);
    EXPECT_EQ(ReadBytes(programs + "AFILE"), "not a directory");
    for (const auto& e : Everything(dir.path()))
        EXPECT_TRUE((e + "/").rfind(programs, 0) == 0 || (e + "/").rfind(root, 0) == 0 || e == dir.path() + "outside") << e;

    // A link where the program goes is replaced by the program, never written through.
    WriteBytes(dir.path() + "outside/target.prg", "keep");
    fs::create_symlink(dir.path() + "outside/target.prg", programs + "JOBS/T.prg");
    files::ReceiveCommsText("%\r\n\x19T\r\nM30\r\n\x1a");
    EXPECT_EQ(ReadBytes(dir.path() + "outside/target.prg"), "keep");
    EXPECT_FALSE(fs::is_symlink(programs + "JOBS/T.prg"));
    EXPECT_EQ(Program("JOBS", "T"), "%\r\nM30\r\n");
}

TEST_F(ReceiveTest, LogStartsAnewUnlessProgramsWait)
{
    WriteBytes(root + "Messages/Help/Receive.hlp", "OLD : ONE\r\n");
    files::SetUpReceiveState();
    EXPECT_TRUE(sys::MachineMessages().ProgramsReceived);
    EXPECT_FALSE(sys::MachineMessages().ProgramsReceivedShown);
    EXPECT_EQ(sys::MachineMessages().ReceiveLogPath, root + "Messages/Help/Receive.hlp");
    files::ReceiveCommsText("AA\x1a");
    EXPECT_EQ(Log(), "OLD : ONE\r\nJOBS : New Program 1\r\n");

    sys::MachineMessages().ProgramsReceived = false;   // acknowledged
    files::ReceiveCommsText("BB\x1a");
    EXPECT_EQ(Log(), "JOBS : New Program 2\r\n");

    WriteBytes(root + "Messages/Help/Receive.hlp", "\r\n");
    files::SetUpReceiveState();
    EXPECT_FALSE(sys::MachineMessages().ProgramsReceived);
    files::ReceiveCommsText("CC\x1a");
    EXPECT_EQ(Log(), "JOBS : New Program 3\r\n");
}

TEST_F(ReceiveTest, ProgramsArriveOverThePort)
{
    test::PtyPeer& peer = Peer();
    files::OpenReceivePort();
    ASSERT_TRUE(files::ReceivePortOpen());
    peer.Write("G01 X1\r\n\x1a");
    peer.Write("\x18SHEETS\r\n\x19P1\r\nG02 X2\r\n\x1a");
    peer.Write("\x18../x\r\n\x19../y\r\nG03\r\n\x1a");
    ASSERT_TRUE(WaitFor([&] { return Log().find("New Program 2") != std::string::npos; }));
    EXPECT_EQ(Program("JOBS", "New Program 1"), "G01 X1\r\n");
    EXPECT_EQ(Program("SHEETS", "P1"), "G02 X2\r\n");
    EXPECT_EQ(Program("JOBS", "New Program 2"), "G03\r\n");
    EXPECT_FALSE(fs::exists(dir.path() + "x"));
    EXPECT_FALSE(fs::exists(dir.path() + "y.prg"));
    EXPECT_EQ(Log(), "JOBS : New Program 1\r\nSHEETS : P1\r\nJOBS : New Program 2\r\n");
}

TEST_F(ReceiveTest, PortSurvivesThePeerHangingUp)
{
    files::SetReceiveRetryInterval(50);
    test::PtyPeer& peer = Peer();
    files::OpenReceivePort();
    ASSERT_TRUE(files::ReceivePortOpen());
    peer.Write("FIRST\x1a");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(programs + "JOBS/New Program 1.prg"); }));
    peer.HangUp();
    ASSERT_TRUE(WaitFor([] { return !files::ReceivePortOpen(); }));
    ASSERT_TRUE(peer.Reconnect());
    ASSERT_TRUE(WaitFor([] { return files::ReceivePortOpen(); }));
    peer.Write("SECOND\x1a");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(programs + "JOBS/New Program 2.prg"); }));
    EXPECT_EQ(Program("JOBS", "New Program 2"), "SECOND");
    EXPECT_NE(ReadBytes(root + "Service/Errors.txt").find("Program Receive Port"), std::string::npos);
}

TEST_F(ReceiveTest, UnopenablePortIsLoggedAndReceivingStaysOff)
{
    files::OpenReceivePort();   // no peer: the linked device does not exist
    EXPECT_FALSE(files::ReceivePortOpen());
    const std::string errors = ReadBytes(root + "Service/Errors.txt");
    EXPECT_NE(errors.find("receiving is off"), std::string::npos) << errors;

    // Transfer off: no port, no message.
    files::ResetReceivePort();
    fs::remove(root + "Service/Errors.txt");
    sys::Comms().CommsAvailable = false;
    files::OpenReceivePort();
    EXPECT_FALSE(files::ReceivePortOpen());
    EXPECT_FALSE(fs::exists(root + "Service/Errors.txt"));
}

TEST_F(ReceiveTest, MegabyteProgramArrivesIntact)
{
    std::string program;
    for (int i = 0; program.size() < 1024 * 1024; ++i) program += "N" + std::to_string(i) + " G01 X" + std::to_string(i % 977) + " Y12.5\r\n";
    test::PtyPeer& peer = Peer();
    files::OpenReceivePort();
    ASSERT_TRUE(files::ReceivePortOpen());
    ASSERT_TRUE(peer.Write(program + "\x1a", [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(programs + "JOBS/New Program 1.prg"); }, 20000));
    EXPECT_TRUE(Program("JOBS", "New Program 1") == program);
}

} // namespace
