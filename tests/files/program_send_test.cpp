// Programs sent over the transfer port: the start trigger of each kind, the leader, line-end
// and end sequences and skip characters on the wire, ABORT, the progress scale, and the send
// screen. The peer on the other side of a pseudo-terminal reads what goes out.
#include "screens/gui_test_support.h"

#include <QTest>

#include <filesystem>
#include <vector>

#include "files/send_form.h"
#include "receive_fixture.h"
#include "system/screen_services.h"

using namespace cordalis;
using cordalis::test::ReadBytes;
using cordalis::test::WaitFor;
using cordalis::test::WriteBytes;
namespace fs = std::filesystem;

namespace {

// Stands in for the message boxes: it keeps each text for the test to check and returns at once,
// so no box can hold up the event loop.
class RecordingBox : public sys::ScreenServices {
public:
    std::vector<std::string> texts;
    bool ShowWarning(const std::string& text, int16_t, int16_t) override
    {
        texts.push_back(text);
        return true;
    }
};

class SendTest : public test::TransferTest {
protected:
    // The base class goes first, since the settings and the programs directory used below come
    // from it. A test may still change the settings before it starts its sender.
    void SetUp() override
    {
        TransferTest::SetUp();
        sys::SetScreens(&box);
        sys::CommsSettingsState& c = sys::Comms();
        c.LeaderSequence = "LL";
        c.SkipChars = {'\0', '%'};
        // The length is given because the text contains a NUL, at which a plain literal would end.
        // The 11 bytes hold a CR LF, a lone LF and both skip characters, so one program exercises
        // the whole translation.
        WriteBytes(programs + "JOBS/P1.prg", std::string("A%B\r\nC\n\0D\r\n", 11));
        // Called for its effect: it sets up the peer's end, so that there is a device for the
        // sender to open.
        Peer();
    }
    void TearDown() override
    {
        // The box is a member of this fixture, so the pointer to it is withdrawn before it is
        // destroyed.
        sys::SetScreens(nullptr);
        TransferTest::TearDown();
    }

    // Everything the peer reads until the sender has finished.
    std::string Collect(files::ProgramSender& sender, int ms = 5000)
    {
        // The peer has to be read while waiting, or a long program would fill the line and the
        // sender would never finish. A timeout is not reported here; it shows as missing bytes
        // when the caller compares the result.
        std::string wire;
        WaitFor([&] {
            wire += Peer().ReadAvailable();
            return !sender.Busy();
        }, ms);
        // The last bytes may still be on their way when the sender reports that it is done, so
        // they get a moment to arrive.
        QTest::qWait(20);
        return wire + Peer().ReadAvailable();
    }

    // Waits a little, reading; the sender must still be waiting for its trigger.
    void ExpectStillWaiting(files::ProgramSender& sender)
    {
        // Long enough for bytes the peer has just written to be handled. The empty read then
        // proves that not even the leader went out before the trigger.
        QTest::qWait(80);
        EXPECT_EQ(sender.State(), files::SendWaiting);
        EXPECT_EQ(Peer().ReadAvailable(), "");
    }

    RecordingBox box;
    // P1 as it goes over the wire: the leader LL, then A%B without its %, the lone LF after C
    // turned into CR LF, D without the NUL before it, and the end character.
    const std::string expected = "LLAB\r\nC\r\nD\r\n\x1a";
};

TEST(SendRulesTest, ProgressScaleAndTranslation)
{
    // Large programs are counted in whole thousands and small ones in single bytes: 45000 gives a
    // range of 45, while 30000 stays 30000. The value is rounded down in the same way, so 999 is
    // still 0 and 45500 ends at 45, exactly the maximum.
    EXPECT_EQ(files::ProgressMaximum(45000), 45);
    EXPECT_EQ(files::ProgressValue(999, 45000), 0);
    EXPECT_EQ(files::ProgressValue(1000, 45000), 1);
    EXPECT_EQ(files::ProgressValue(45000, 45000), 45);
    EXPECT_EQ(files::ProgressValue(45500, 45500), 45) << "never above the maximum";
    EXPECT_EQ(files::ProgressMaximum(30000), 30000);
    EXPECT_EQ(files::ProgressValue(1, 30000), 1);
    EXPECT_EQ(files::ProgressMaximum(0), 1) << "an empty program still has a range";

    // This test has no fixture, so it sets the settings it relies on itself and resets them again
    // at the end.
    sys::ResetCommsSettings();
    sys::Comms().LineEndSequence = "\r\n";
    sys::Comms().SkipChars = {'\0', '%'};
    struct Case { std::string program, wire; };
    // CR LF, LF and CR each give one line end. The last row drops % and NUL but keeps the
    // character 1, so control characters pass unless they are listed.
    const std::vector<Case> cases = {
        {"G1\r\nG2\r\n", "G1\r\nG2\r\n"},
        {"G1\nG2\n", "G1\r\nG2\r\n"},
        {"G1\rG2\r", "G1\r\nG2\r\n"},
        {std::string("%G\0\x01", 4), "G\x01"},
    };
    for (const Case& c : cases) {
        bool afterCr = false;
        EXPECT_EQ(files::TranslateForSend(c.program, afterCr), c.wire);
    }
    // A CR LF split between two pieces gives one line end.
    bool afterCr = false;
    // The CR already produces the line end and sets afterCr. That flag, carried into the next
    // call, makes it swallow the leading LF; with a fresh flag the line end would appear twice.
    std::string wire = files::TranslateForSend("A\r", afterCr);
    wire += files::TranslateForSend("\nB", afterCr);
    EXPECT_EQ(wire, "A\r\nB");
    sys::ResetCommsSettings();
}

TEST_F(SendTest, EachTriggerStartsWithTheExactBytes)
{
    using files::ProgramSender;
    struct Case {
        const char* what;
        int16_t trigger;
        int16_t handshake;
        // An empty function and a null one differ here: with the empty one the sender must still
        // be found waiting, while null leaves that check out, for a send that begins within Start
        // itself.
        std::function<void(ProgramSender&, test::PtyPeer&)> notYet;   // must not start it
        std::function<void(ProgramSender&, test::PtyPeer&)> start;
    };
    const auto nothing = [](ProgramSender&, test::PtyPeer&) {};
    // For AUTO the trigger text is found in the middle of other characters, and "abc" alone does
    // not start it. CTS and DSR are each given the other's event first, which must be ignored.
    // IMMEDIATE without handshaking still waits until the peer sends something; with handshake 2
    // it needs nothing more.
    const std::vector<Case> cases = {
        {"AUTO", sys::TriggerAuto, 0, [](ProgramSender&, test::PtyPeer& p) { p.Write("abc"); },
         [](ProgramSender&, test::PtyPeer& p) { p.Write("x\x11y"); }},
        {"ANY", sys::TriggerAny, 0, nothing, [](ProgramSender&, test::PtyPeer& p) { p.Write("?"); }},
        {"FORCE only", sys::TriggerForceOnly, 0, [](ProgramSender&, test::PtyPeer& p) { p.Write("abc"); },
         [](ProgramSender& s, test::PtyPeer&) { s.Force(); }},
        {"CTS", sys::TriggerCts, 0, [](ProgramSender& s, test::PtyPeer&) { s.OnPortEvent(platform::CommEventDsr); },
         [](ProgramSender& s, test::PtyPeer&) { s.OnPortEvent(platform::CommEventCts); }},
        {"DSR", sys::TriggerDsr, 0, [](ProgramSender& s, test::PtyPeer&) { s.OnPortEvent(platform::CommEventCts); },
         [](ProgramSender& s, test::PtyPeer&) { s.OnPortEvent(platform::CommEventDsr); }},
        {"EVENT", sys::TriggerEvent, 0, nothing,
         [](ProgramSender& s, test::PtyPeer&) { s.OnPortEvent(platform::CommEventRing); }},
        {"IMMEDIATE", sys::TriggerImmediate, 0, nothing, [](ProgramSender&, test::PtyPeer& p) { p.Write("!"); }},
        {"IMMEDIATE with RTS/CTS", sys::TriggerImmediate, 2, nullptr, nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sys::Comms().StartTrigger = c.trigger;
        sys::Comms().TriggerText = "\x11";
        sys::Comms().CommsHandshaking = c.handshake;
        ProgramSender sender;
        sender.Start({{"P1", programs + "JOBS/P1.prg"}});
        if (c.notYet) {
            // The port is open before the trigger comes, as the peer's characters could not be
            // noticed otherwise.
            ASSERT_TRUE(sender.Port().IsOpen()) << sender.Port().LastError();
            c.notYet(sender, Peer());
            ExpectStillWaiting(sender);
        }
        c.start(sender, Peer());
        EXPECT_EQ(Collect(sender), expected);
        // The port is given up once the last program is out, which leaves it free for the next
        // case.
        EXPECT_FALSE(sender.Port().IsOpen());
    }
}

TEST_F(SendTest, AbortCutsOffOnlyTheProgramInHand)
{
    // Far more than the line and the buffers take at once, so the ABORT below falls in the middle
    // of the program. Its line ends are CR LF already and it has no skip characters, so its bytes
    // on the wire equal those in the file.
    std::string big;
    while (big.size() < 300000) big += "G01 X100 Y200\r\n";
    WriteBytes(programs + "JOBS/BIG.prg", big);
    WriteBytes(programs + "JOBS/P3.prg", "M30\r\n");
    sys::Comms().StartTrigger = sys::TriggerAny;
    files::ProgramSender sender;
    sender.Start({{"P1", programs + "JOBS/P1.prg"}, {"BIG", programs + "JOBS/BIG.prg"}, {"P3", programs + "JOBS/P3.prg"}});
    // An ABORT while waiting skips the first program.
    QTest::qWait(50);
    // Nothing of P1 may reach the wire, not even its leader, because the text compared below has
    // to begin with BIG's.
    sender.Abort();
    std::string wire;
    ASSERT_TRUE(WaitFor([&] { return sender.State() == files::SendWaiting && sender.Port().IsOpen(); }));
    Peer().Write("go");
    // The second goes out until ABORT, read slowly so that the line stays full.
    ASSERT_TRUE(WaitFor([&] {
        wire += Peer().ReadAvailable();
        return wire.size() > 20000;
    }));
    sender.Abort();
    // After the cut the sender opens the port again for P3 and waits for a new trigger. Reading
    // goes on meanwhile, to collect what was already on its way.
    ASSERT_TRUE(WaitFor([&] {
        wire += Peer().ReadAvailable();
        return sender.State() == files::SendWaiting && sender.Port().IsOpen();
    }));
    wire += Peer().ReadAvailable();
    const size_t cut = wire.size();
    EXPECT_LT(cut, big.size());
    // The leader takes 2 of the bytes received, so the rest must be the first cut - 2 bytes of the
    // program. An end character after them would break the match.
    EXPECT_EQ(wire, "LL" + big.substr(0, cut - 2)) << "a truncated program, no end sequence";
    Peer().Write("go");
    EXPECT_EQ(Collect(sender), "LLM30\r\n\x1a");
}

// Counts what wakes the event loop: timers, port notifications and queued calls.
class WakeCounter : public QObject {
public:
    // A filter on the application sees the events of every object in this thread, so the sender's
    // inner timers and notifiers are counted without access to them. The destructor takes it off
    // again, which limits the count to the counter's scope.
    WakeCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~WakeCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int wakes = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        wakes += e->type() == QEvent::Timer || e->type() == QEvent::SockAct || e->type() == QEvent::MetaCall;
        // Returning false passes the event on, so that counting does not change what happens.
        return false;
    }
};

TEST_F(SendTest, AHeldLineKeepsTheSenderAsleepAndEveryByteFollowsWhenItMovesAgain)
{
    std::string big;
    for (int i = 0; big.size() < 200000; ++i) big += "N" + std::to_string(i) + " G01 X5 Y7\r\n";
    WriteBytes(programs + "JOBS/BIG.prg", big);
    struct Case {
        const char* what;
        int16_t handshake;
        bool readWhileHeld;   // the peer reads what arrives while the line is held
        std::string hold, release;
    };
    // XOFF and XON stop and restart the sender by characters. In the second case nothing is
    // written: the line is held because nobody reads it, and the reading in Collect is what
    // releases it.
    const std::vector<Case> cases = {
        {"XOFF", platform::HandshakeXonXoff, true, "\x13", "\x11"},
        {"a peer that does not read", platform::HandshakeNone, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sys::Comms().StartTrigger = sys::TriggerForceOnly;
        sys::Comms().CommsHandshaking = c.handshake;
        files::ProgramSender sender;
        sender.Start({{"BIG", programs + "JOBS/BIG.prg"}});
        sender.Force();
        ASSERT_EQ(sender.State(), files::SendProgram);
        ASSERT_TRUE(Peer().Write(c.hold));
        // The line takes what it can; then the port's own buffer fills and stays full.
        std::string wire;
        ASSERT_TRUE(WaitFor([&] {
            if (c.readWhileHeld) wire += Peer().ReadAvailable();
            // Bytes waiting in the port's own buffer show that the line below it takes no more.
            return sender.Port().OutBufferCount() >= 64;
        }));
        if (c.readWhileHeld) wire += Peer().ReadAvailable();
        const size_t held = wire.size();
        // Once the driver has settled what it still takes, nothing runs until the line moves.
        EXPECT_TRUE(WaitFor([] {
            // Each try has a new counter, so wakes from the time of settling don't spoil a later
            // try. A single stretch of 100 ms without a wake is enough; a sender that polled on a
            // short timer would never have one.
            WakeCounter counter;
            QTest::qWait(100);
            return counter.wakes == 0;
        }, 5000)) << "the sender never comes to rest while the line is held";
        // Without reading there is nothing to compare, as wire is still empty in that case.
        if (c.readWhileHeld) {
            wire += Peer().ReadAvailable();
            EXPECT_EQ(wire.size(), held) << "nothing went out while the line was held";
        }
        ASSERT_TRUE(Peer().Write(c.release));
        wire += Collect(sender, 30000);
        // The 3 bytes besides the program are the two of the leader and the end character.
        // Comparing inside EXPECT_TRUE keeps a failure from printing both texts in full.
        EXPECT_TRUE(wire == "LL" + big + "\x1a") << wire.size() << " bytes of " << big.size() + 3;
    }
}

TEST_F(SendTest, MegabyteProgramSentAndReceivedBackIntact)
{
    std::string program;
    for (int i = 0; program.size() < 1024 * 1024; ++i) program += "N" + std::to_string(i) + " G01 X" + std::to_string(i % 911) + "\r\n";
    WriteBytes(programs + "JOBS/MEGA.prg", program);
    sys::Comms().StartTrigger = sys::TriggerForceOnly;
    // Without a leader the wire holds just the program and its end character, so the same bytes
    // can be received again and compared with the original.
    sys::Comms().LeaderSequence.clear();
    files::ProgramSender sender;
    std::vector<std::string> failures;
    QObject::connect(&sender, &files::ProgramSender::Failed, [&](const QString& text) { failures.push_back(text.toStdString()); });
    sender.Start({{"MEGA", programs + "JOBS/MEGA.prg"}});
    sender.Force();
    const std::string wire = Collect(sender, 30000);
    EXPECT_EQ(failures, std::vector<std::string>{});
    ASSERT_EQ(wire.size(), program.size() + 1);
    ASSERT_TRUE(wire == program + "\x1a");

    // The same bytes back in through the receive port.
    files::OpenReceivePort();
    ASSERT_TRUE(files::ReceivePortOpen());
    // Peer and receiver share this thread, so the callback runs the event loop during the write.
    // That lets the receiver empty the line while the peer is still filling it.
    ASSERT_TRUE(Peer().Write(wire, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(programs + "JOBS/New Program 1.prg"); }, 20000));
    EXPECT_TRUE(Program("JOBS", "New Program 1") == program);
}

TEST_F(SendTest, ScreenSendsThePickedProgramsAndWillNotCloseMeanwhile)
{
    WriteBytes(programs + "JOBS/P2.prg", "M30\r\n");
    files::OpenReceivePort();
    ASSERT_TRUE(files::ReceivePortOpen());
    sys::Comms().StartTrigger = sys::TriggerForceOnly;

    // The test does not delete the form. It goes away by itself after closing, which the QPointer
    // further down is there to notice.
    auto* form = new files::SendForm;
    form->BringForward();
    ASSERT_TRUE(WaitFor([&] { return form->Opened(); }));
    EXPECT_FALSE(files::ReceivePortOpen()) << "closed while the screen is loaded";
    test::GrabToPng(form, "send_form_list");
    ASSERT_EQ(form->FileList->ListCount(), 2);

    // The current entry is no selection.
    form->OkButton_Click();
    // A list has a current entry as soon as it has the focus, so OK must go by the selection and
    // otherwise warn and stay on the list.
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(box.texts[0], "\n\nNo Programs Selected !");
    EXPECT_TRUE(form->ListFrame->isVisible());
    QTest::keyClick(form, Qt::Key_F);   // FORCE is not shown
    EXPECT_TRUE(form->ListFrame->isVisible());

    QPointer<files::SendForm> alive(form);
    form->FileList->item(0)->setSelected(true);
    form->FileList->item(1)->setSelected(true);
    form->OkButton_Click();
    EXPECT_TRUE(form->SendFrame->isVisible());
    EXPECT_FALSE(form->ListFrame->isVisible());
    test::GrabToPng(form, "send_form_waiting");
    // Closing is asked for while the first program still waits for its trigger. Waiting counts as
    // sending, so the screen has to stay.
    form->Unload();
    QTest::qWait(20);
    ASSERT_TRUE(alive) << "a send in progress keeps the screen";
    EXPECT_TRUE(form->isVisible());
    QTest::keyClick(form, Qt::Key_O);   // OK is not shown
    QTest::keyClick(form, Qt::Key_F);   // FORCE
    std::string wire;
    // The first FORCE covers only P1. The sender then waits again with the port open for P2, and a
    // second FORCE before that point would come too early.
    ASSERT_TRUE(WaitFor([&] {
        wire += Peer().ReadAvailable();
        return form->SComm.State() == files::SendWaiting && form->SComm.Port().IsOpen();
    }));
    QTest::keyClick(form, Qt::Key_F);
    ASSERT_TRUE(WaitFor([&] {
        wire += Peer().ReadAvailable();
        // The pointer turns null when the form is destroyed, so the screen closes by itself after
        // the last program. From here on form must not be used.
        return !alive;
    }));
    wire += Peer().ReadAvailable();
    EXPECT_EQ(wire, expected + "LLM30\r\n\x1a");
    EXPECT_TRUE(box.texts.size() == 1u);
    EXPECT_TRUE(files::ReceivePortOpen()) << "open again once the screen has closed";
}

TEST_F(SendTest, PortThatWillNotOpenSkipsTheProgramWithAMessage)
{
    // COM1 now points to a device that does not exist, so each attempt to open the port fails.
    WriteBytes(root + "Ports.cfg", "COM1 : " + dir.path() + "none\r\n******\r\n");
    files::ProgramSender sender;
    int failures = 0;
    QObject::connect(&sender, &files::ProgramSender::Failed, [&](const QString&) { ++failures; });
    sender.Start({{"P1", programs + "JOBS/P1.prg"}, {"P9", programs + "JOBS/P9.prg"}});
    ASSERT_TRUE(WaitFor([&] { return !sender.Busy(); }));
    // Each of the two programs reports one failure, and the first does not stop the list. No
    // trigger is given, so a program that can't be sent must not leave the sender waiting.
    EXPECT_EQ(failures, 2) << "a port that will not open, a file that is not there";
}

} // namespace
