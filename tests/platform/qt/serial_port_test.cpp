// The serial layer against the simulated controller, through a real pseudo-terminal.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core_application.h"
#include "platform/qt/event_wait.h"
#include "platform/qt/serial_port.h"
#include "support/sim_process.h"
#include "support/test_dir.h"

using cordalis::platform::EventWait;
using cordalis::platform::ParsePortSettings;
using cordalis::platform::PortDevicePath;
using cordalis::platform::SerialPort;
using cordalis::test::SimProcess;
using cordalis::test::TempDir;
using cordalis::test::WriteBytes;

namespace {

// Gives each test a directory of its own as the place where Ports.cfg is looked up. OpenOn points
// port 1 at the simulator there and opens it; Exchange then sends a line and ReadReply gathers the
// answer. The directory setting is shared by the whole program, so it is reset after each test.
class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override { cordalis::platform::SetPortsDirectory(root.path()); }
    void TearDown() override { cordalis::platform::ResetSerialPorts(); }

    // A port on the simulator's link, set up as the controller link sets its port up.
    std::unique_ptr<SerialPort> OpenOn(const SimProcess& sim)
    {
        // Has to be written before the port is opened, as it is what leads port 1 to the
        // simulator. The line of asterisks ends the list.
        WriteBytes(root.file("Ports.cfg"), "COM1 : " + sim.LinkPath() + "\r\n******\r\n");
        auto port = std::make_unique<SerialPort>();
        port->SetCommPort(1);
        EXPECT_TRUE(port->SetSettings("9600,N,8,1"));
        port->SetHandshaking(cordalis::platform::HandshakeRtsCtsXonXoff);
        port->SetDTREnable(true);
        port->SetRTSEnable(true);
        port->SetNullDiscard(true);
        // A failed open is reported but the port is still returned, since a fatal assertion cannot
        // be used in a function with a result.
        EXPECT_TRUE(port->Open()) << port->LastError();
        return port;
    }

    // Everything received until it holds ">>" or the time is up, as the link reads a reply.
    static std::string ReadReply(SerialPort& port, int timeoutMs = 3000)
    {
        std::string reply;
        EventWait wait(EventWait::ExcludeUserInput);
        wait.WakeOn(port);
        wait.Until(
            [&] {
                // The condition itself takes the bytes out of the port, so it must add to what
                // earlier calls found: a prompt may arrive as ">" and then another ">". When the
                // time runs out, the caller gets whatever came so far, possibly nothing.
                reply += port.ReadAll();
                return reply.find(">>") != std::string::npos;
            },
            timeoutMs);
        return reply;
    }

    // Adds the carriage return that ends a command, so callers pass the bare line; an empty line
    // fetches just a prompt.
    static std::string Exchange(SerialPort& port, const std::string& line, int timeoutMs = 3000)
    {
        EXPECT_TRUE(port.Write(line + "\r")) << port.LastError();
        return ReadReply(port, timeoutMs);
    }

    TempDir root;
};

} // namespace

TEST_F(SerialPortTest, PortNumbersNameDevicesThroughPortsCfg)
{
    // Undoes the fixture's setup to see the numbering without a ports directory, where port n is
    // ttyS(n-1).
    cordalis::platform::ResetSerialPorts();
    EXPECT_EQ(PortDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(PortDevicePath(3), "/dev/ttyS2");

    cordalis::platform::SetPortsDirectory(root.path());
    EXPECT_EQ(PortDevicePath(2), "/dev/ttyS1") << "no Ports.cfg";
    // The file appears after a lookup that found none, so that miss must not be remembered. Its
    // name is matched in any mix of cases, and line feeds alone end the lines. The unlabelled
    // third line counts as port 3 by its position, and COM5 is ignored because it follows the
    // asterisks.
    WriteBytes(root.file("ports.CFG"), "COM1 : /dev/ttyUSB0\nCOM2 :  \n/dev/ttyACM0\n******\nCOM5 : /dev/late\n");
    EXPECT_EQ(PortDevicePath(1), "/dev/ttyUSB0");
    EXPECT_EQ(PortDevicePath(2), "/dev/ttyS1") << "an empty entry";
    EXPECT_EQ(PortDevicePath(3), "/dev/ttyACM0") << "a line without a label";
    EXPECT_EQ(PortDevicePath(4), "/dev/ttyS3") << "the end of the list";
    EXPECT_EQ(PortDevicePath(5), "/dev/ttyS4") << "after the end of the list";
    EXPECT_EQ(PortDevicePath(9), "/dev/ttyS8") << "past the end of the file";
}

TEST_F(SerialPortTest, ReadsSettingsStrings)
{
    const auto s = ParsePortSettings(" 19200 , e , 7 , 2 ");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->baud, 19200);
    EXPECT_EQ(s->parity, QSerialPort::EvenParity);
    EXPECT_EQ(s->dataBits, QSerialPort::Data7);
    EXPECT_EQ(s->stopBits, QSerialPort::TwoStop);
    EXPECT_EQ(ParsePortSettings("9600,M,8,1.5")->parity, QSerialPort::MarkParity);
    EXPECT_EQ(ParsePortSettings("9600,S,5,1")->parity, QSerialPort::SpaceParity);
    EXPECT_EQ(ParsePortSettings("9600,O,6,1")->stopBits, QSerialPort::OneStop);
    // Each string breaks a rule: four fields, a positive whole baud rate, one known parity letter,
    // 5 to 8 data bits, and 1, 1.5 or 2 stop bits.
    for (const char* bad : {"", "9600", "9600,N,8", "9600,N,8,1,1", "0,N,8,1", "-9600,N,8,1", "96x0,N,8,1",
                            "9600,X,8,1", "9600,NE,8,1", "9600,N,9,1", "9600,N,4,1", "9600,N,8,3", "9600,,8,1"})
        EXPECT_FALSE(ParsePortSettings(bad)) << bad;
}

TEST_F(SerialPortTest, OutputHeldByTheDriverIsLookedAtWhenTheLineCanHaveSentIt)
{
    // A character takes a start bit, its data bits, a parity bit if there is one, and the stop
    // bits. For 115200,N,8,1 that is 10 bits, or 86.8 microseconds, given as 87; for 300,N,5,1.5
    // it is 7.5 bits, exactly 25000.
    const auto character = [](const char* settings) { return cordalis::platform::CharacterMicroseconds(*ParsePortSettings(settings)); };
    EXPECT_EQ(character("115200,N,8,1"), 87);
    EXPECT_EQ(character("9600,E,7,1"), 1042);
    EXPECT_EQ(character("9600,O,8,2"), 1250);
    EXPECT_EQ(character("300,N,5,1.5"), 25000);

    using cordalis::platform::OutputWaitMs;
    // 64 held, fewer than 16 wanted: 49 characters must leave first.
    EXPECT_EQ(OutputWaitMs(64, 16, -1, 0, 87), 5);
    // 40 held and fewer than 16 wanted leaves 25 characters to go: 25 * 87 = 2175 microseconds,
    // rounded up to 3 ms. The third argument is the count held at the previous look, with -1 for
    // none.
    EXPECT_EQ(OutputWaitMs(40, 16, 64, 5, 87), 3) << "the line moves: the time for what is left";
    EXPECT_EQ(OutputWaitMs(16, 16, -1, 0, 87), 1) << "never less than 1 ms";
    // 49 characters of 25 ms would take 1225 ms, which is cut to the limit.
    EXPECT_EQ(OutputWaitMs(64, 16, -1, 0, 25000), 100) << "never more than 100 ms";
    // The line does not move (XOFF, CTS low): less and less often, at most every 100 ms.
    EXPECT_EQ(OutputWaitMs(40, 16, 40, 3, 87), 6);
    // 40 held at both looks means nothing was sent, so the previous wait of 6 ms is doubled. From
    // 96 the doubling would give 192, and the limit makes it 100.
    EXPECT_EQ(OutputWaitMs(40, 16, 40, 6, 87), 12);
    EXPECT_EQ(OutputWaitMs(40, 16, 40, 96, 87), 100);
    EXPECT_EQ(OutputWaitMs(40, 16, 40, 100, 87), 100);
}

TEST_F(SerialPortTest, CommandIsEchoedAndClosedByThePrompt)
{
    // Declared before the port, so that the port is destroyed first, while its controller is still
    // there.
    SimProcess sim;
    auto port = OpenOn(sim);
    EXPECT_EQ(port->DevicePath(), sim.LinkPath());
    EXPECT_EQ(Exchange(*port, ""), "\r\n>>");
    // The controller echoes the line, and an assignment prints no value, so the prompt follows
    // straight after the echo.
    EXPECT_EQ(Exchange(*port, "VR(18)=VR(18) OR 1"), "VR(18)=VR(18) OR 1\r\n>>");
    EXPECT_EQ(Exchange(*port, "? VR(18)"), "? VR(18)\r\n1.0000\r\n>>");
    EXPECT_EQ(Exchange(*port, "? MPOS AXIS(0)"), "? MPOS AXIS(0)\r\n0.0000\r\n>>");
    EXPECT_EQ(port->InBufferCount(), 0);
    EXPECT_EQ(port->OutBufferCount(), 0);
    EXPECT_EQ(sim.LogLines(), (std::vector<std::string>{"", "VR(18)=VR(18) OR 1", "? VR(18)", "? MPOS AXIS(0)"}));
}

TEST_F(SerialPortTest, ErrorReplyAndSilentControllerAreSeenAsSuch)
{
    SimProcess sim({.script = "each \"? VR(19)\" error\n"});
    auto port = OpenOn(sim);
    const std::string failed = Exchange(*port, "? VR(19)");
    EXPECT_NE(failed.find('%'), std::string::npos) << failed;
    // The prompt closes an error reply too, so the reader need not wait for its time to run out.
    EXPECT_EQ(failed.rfind(">>"), failed.size() - 2);
    EXPECT_EQ(Exchange(*port, "VR(=").find("VR(=\r\n%"), 0u) << "a line the controller cannot read";

    sim.Control("silent");
    // The short limit is enough here, since this wait is meant to run out.
    EXPECT_EQ(Exchange(*port, "? VR(18)", 300), "");
    EXPECT_EQ(port->InBufferCount(), 0);
    EXPECT_TRUE(sim.WaitForLogLine("? VR(18)")) << "the line went out; no answer came";
    sim.Control("talk");
    // The exact match also shows that no late answer to the unanswered command comes in ahead of
    // this one.
    EXPECT_EQ(Exchange(*port, "? VR(18)"), "? VR(18)\r\n0.0000\r\n>>");
}

TEST_F(SerialPortTest, DropsNulBytesOnlyWhenAskedAndRaisesReceiveEvents)
{
    SimProcess sim;
    auto port = OpenOn(sim);
    int receiveEvents = 0;
    QObject::connect(port.get(), &SerialPort::CommEvent, [&](int16_t code) {
        receiveEvents += code == cordalis::platform::CommEventReceive;
    });
    sim.Control("send \"A\\0B>>\"");
    // OpenOn switched the discarding of NUL bytes on, so five bytes sent arrive as four.
    EXPECT_EQ(ReadReply(*port), "AB>>");
    EXPECT_EQ(receiveEvents, 0) << "no receive threshold set";

    port->SetNullDiscard(false);
    port->SetRThreshold(1);
    sim.Control("send \"\\0C>>\"");
    // The length is given because a string built from the bare literal would end at its leading
    // NUL and be empty.
    EXPECT_EQ(ReadReply(*port), std::string("\0C>>", 4));
    EXPECT_GE(receiveEvents, 1);

    // Emptying the input discards what has arrived and not been read.
    sim.Control("send \"late\"");
    EventWait wait;
    wait.WakeOn(*port);
    // All four bytes must be in before the input is cleared; otherwise the rest could arrive
    // afterwards and spoil the next reply. There is no prompt in them for ReadReply to stop at.
    EXPECT_TRUE(wait.Until([&] { return port->InBufferCount() == 4; }, 3000));
    port->ClearInput();
    EXPECT_EQ(port->InBufferCount(), 0);
    EXPECT_EQ(Exchange(*port, ""), "\r\n>>");
}

TEST_F(SerialPortTest, PortThatWillNotOpenIsAClearError)
{
    WriteBytes(root.file("Ports.cfg"), "COM1 : /nonexistent/ttyTrio\r\n");
    SerialPort port;
    port.SetCommPort(1);
    EXPECT_FALSE(port.Open());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_NE(port.LastError().find("Port 1 (/nonexistent/ttyTrio) cannot be opened"), std::string::npos)
        << port.LastError();
    EXPECT_FALSE(port.Write("VR(18)=1\r"));
    EXPECT_NE(port.LastError().find("is not open"), std::string::npos);
    EXPECT_EQ(port.ReadAll(), "");

    // The same port object is used all through this test, so each refusal must leave it able to
    // try again. Port numbers start at 1.
    port.SetCommPort(0);
    EXPECT_FALSE(port.Open());
    EXPECT_NE(port.LastError().find("not a valid port number"), std::string::npos) << port.LastError();

    SimProcess sim;
    WriteBytes(root.file("Ports.cfg"), "COM1 : " + sim.LinkPath() + "\r\n");
    port.SetCommPort(1);
    EXPECT_FALSE(port.SetSettings("9600,Q,8,1"));
    // Refused settings are not passed over in favour of earlier ones: opening fails and names them
    // until valid ones are set.
    EXPECT_FALSE(port.Open());
    EXPECT_NE(port.LastError().find("invalid serial settings \"9600,Q,8,1\""), std::string::npos) << port.LastError();
    EXPECT_TRUE(port.SetSettings("9600,N,8,1"));
    EXPECT_TRUE(port.Open()) << port.LastError();
    port.Close();

    // A pseudo-terminal takes no 7 data bits: the port says why in its own words.
    EXPECT_TRUE(port.SetSettings("9600,E,7,1"));
    EXPECT_FALSE(port.Open());
    EXPECT_FALSE(port.IsOpen());
    const std::string refused = port.LastError();
    EXPECT_NE(refused.find("does not take the settings \"9600,E,7,1\": "), std::string::npos) << refused;
    EXPECT_EQ(refused.find("No error"), std::string::npos) << refused;
    // Skips the three characters that end the quoted settings, to make sure a reason follows them.
    EXPECT_GT(refused.size(), refused.find("\": ") + 3) << refused;
}

TEST_F(SerialPortTest, ControllerThatGoesAwayClosesThePort)
{
    auto sim = std::make_unique<SimProcess>();
    auto port = OpenOn(*sim);
    EXPECT_EQ(Exchange(*port, ""), "\r\n>>");
    QString reported;
    QObject::connect(port.get(), &SerialPort::PortError, [&](const QString& text) { reported = text; });
    // Ends the simulator, and with it the other side of the line, while the port is open.
    sim.reset();
    EventWait wait;
    wait.WakeOn(*port);
    // The loss is noticed from the event loop, so the port closes itself during this wait, and its
    // error signal must have come by the time the wait ends.
    EXPECT_TRUE(wait.Until([&] { return !port->IsOpen(); }, 3000));
    EXPECT_FALSE(reported.isEmpty());
    EXPECT_FALSE(port->Write("\r"));
}
