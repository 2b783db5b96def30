#pragma once
// The state of the controller link, and the readers of its settings files.
//
// The link state lives for the whole run: whether the link is in use, the comms log and the
// error question, the serial settings, the timings of Trio.cfg, and what an exchange in
// progress needs to know. The operations on the link (controller_link.h) keep it; the poll
// cycle, the table streaming and the screens read it.
//
// Settings files (in RootPath; each line a free label, ":" and the value):
//   Control.cnc  optional: line 1 "FALSE" switches the link off, line 2 "TRUE" the comms log on
//   Trio.cfg     optional: up to nine timings, one a line
//   Trio.cms     required, seven lines: a title, the port number, baud rate, parity, data bits,
//                stop bits and handshaking
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/file_result.h"
#include "system/hooks.h"

namespace cordalis::sys {

// What the link asks of the parts built around it: the poll timer and the machine state it
// reads, the running view, the batch counters on screen, and the orderly end. A role
// (system/hooks.h) that start-up installs; until then it does nothing (and reads false).
class LinkHooks {
public:
    virtual ~LinkHooks() = default;
    virtual void StopPolling(bool clearFlag) { (void)clearFlag; }   // stop the poll timer (clearFlag: for good)
    virtual void RestartPolling(bool setFlag) { (void)setFlag; }    // start it again
    // Start the timer again after an exchange's reply delay, which stopped it. By default as
    // RestartPolling(false); the poll cycle keeps the ticks at their pace instead.
    virtual void ResumeAfterExchange() { RestartPolling(false); }
    virtual void ExchangeEnded() {}                                 // an exchange is over
    virtual bool PollingActive() const { return false; }            // polling is meant to run
    virtual bool MachineRunning() const { return false; }           // bit 14 of the last status word
    virtual void RefreshRunningView() {}                            // ShownSlot and ShownBlock to -1
    virtual void RefreshBatchCounters() {}                          // the active slot's counters read back
    virtual void ExitToService() {}                                 // the orderly end; does not return
};

// The installed link hooks, or the do-nothing defaults.
inline LinkHooks& LinkHook() { return Hook<LinkHooks>(); }

struct LinkState {
    // ---- Settings ----------------------------------------------------------------------
    bool LinkEnabled = false;          // the link is in use; never set again once cleared
    bool CommsLogEnabled = false;      // every exchange goes to Polling.txt
    bool CommsErrorBoxEnabled = true;  // failed exchanges are asked about and go to Errors.txt
    int16_t ComPort = 0;               // Trio.cms line 2
    std::string PortSettings;          // "baud,parity,data,stop" (Trio.cms lines 3 to 6)
    int16_t LinkHandshaking = 0;       // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 both
    std::optional<double> MaxJogSpeed; // "SYS(3)" of a parameter file; empty until read

    // Timings of Trio.cfg, milliseconds or rows.
    int32_t PollInterval = 50;
    int32_t FirstPollInterval = 0;     // never below PollInterval once the settings are read
    int32_t ReplyTimeout = 10000;      // 0: no time-out
    int32_t ReplyDelay = 0;            // wait between a command and the reading of its reply
    int16_t InitialTableRows = 20;     // rows sent when a slot becomes active
    int16_t TableLookAhead = 15;       // rows kept ahead of the executing block

    // ---- The link at work ----------------------------------------------------------------
    std::string LastCommand;           // the last line written (without CR); emptied by a report
    bool ReplyTimedOut = false;        // set by the reply time-out timer
    bool DelayElapsed = false;         // set by the delay timer
    std::string OpenError;             // why the link could not be opened (empty when it was)
    // Whether the latest query answered with a value from a good reply that fits its type;
    // a query that failed answers 0, and this tells that 0 apart from a real one.
    bool LastQueryGood = false;
    // An exchange is under way (its command sent, its reply not yet in). Exchanges never nest:
    // a command asked for meanwhile waits in PendingDownloads and goes out, in order, when the
    // exchange ends; a query asked for meanwhile answers 0 at once.
    bool InExchange = false;
    std::deque<std::string> PendingDownloads;
    int DelayDepth = 0;                // timed delays in progress
    bool ErrorQuestionShowing = false; // the comms-error question is on screen
    // The next exchange that finds the port closed may try to open it again (once a tick).
    bool PortReopenDue = true;
    bool ExitRequested = false;        // the operator chose to shut down from the question
};

LinkState& Link();
// Everything back to the state before start-up (tests). The link hooks are uninstalled too.
void ResetLink();

// Around work that must not be interleaved with polling: the poll timer stopped (polling is
// still meant to run), then started again only while polling is meant to run.
void PausePolling();
void ResumePolling();
// After the reply delay of an exchange, which paused polling: started again only while polling
// is meant to run, without putting the next tick off.
void ResumePollingAfterExchange();

// Reads Control.cnc and Trio.cfg from RootPath. The link flag is set unless Control.cnc says
// "FALSE"; the log flag is set when it says "TRUE"; the timings take the lines of Trio.cfg with
// their rules, and the lines that are not there (or a missing file) leave them as they are
// (the defaults, at start-up).
// A value that does not fit its field keeps the default, and the first such error (or a file
// that exists but cannot be read) comes back; everything else is still read.
platform::Status LoadLinkSettings(bool& linkFlag, bool& logFlag);

// Reads Trio.cms from RootPath into the port number, settings string and handshaking. A port
// number below 1 clears the link flag. The file is required: a missing file, a short one or a
// port number that does not fit comes back as an error naming the file and the line.
platform::Status LoadSerialSettings(bool& linkFlag);

} // namespace cordalis::sys
