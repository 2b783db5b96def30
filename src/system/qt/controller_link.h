#pragma once
// The controller link: the one road to the motion controller, an RS-232 port on which the
// system writes one command line at a time (the text and CR) and reads the reply up to the
// controller's prompt ">>". The reply starts with the echo of the line; a "%" anywhere in it
// means the controller refused the line.
//
// Every exchange is synchronous: the caller waits inside the operation until the prompt has
// come or the reply time-out has passed. The wait sleeps in a local event loop woken by the
// port and the time-out timer; timers, paints and port events run meanwhile, while key and
// mouse events stay queued and run after the exchange, in order. Exchanges never nest: a
// command asked for during a wait is sent, in order, as soon as the exchange ends, and a
// query asked for during a wait answers 0 (LinkState::LastQueryGood false).
//
// A failed exchange (time-out, or "%" in the reply) is reported: the operator is asked
// whether to shut down and the failure is written to Errors.txt; then the link is brought
// back in step with an empty command line. The failed command is not repeated here; the
// caller learns of the failure from the result of Download.
//
// A port that closes or fails under the link (the controller hangs up, an adapter is pulled)
// is opened again at the next exchange, at most once between two poll ticks. While it stays
// closed every exchange fails at once; the report says that the port is closed or failed,
// once for each attempt to open it again, never that a reply timed out.
//
// The port, the reply time-out timer and the delay timer live on the hidden hosts
// (platform/qt/hidden_hosts.h); the state in LinkState (system/link_settings.h).
#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_result.h"

namespace cordalis::sys {

// ---- Start-up and end -------------------------------------------------------------------

// Opens the link's port (up to three attempts) with the serial settings of Trio.cms and checks
// that the controller answers an empty command line with its prompt within the reply
// time-out. Nothing happens when the link flag is false; the flag is cleared when the port
// does not open or the controller does not answer (LinkState::OpenError says why). Ports.cfg
// is looked for in RootPath.
void OpenTrioLink(bool& linkFlag);
// Closes the link's port when it is open (the orderly end).
void CloseTrioLink();

// Sends every command line of a parameter file (directory & file name, both trimmed; nothing
// when the link is off or the file does not exist): comments after ";" dropped, empty lines
// and lines holding "!" skipped; a line holding "SYS" is never sent, and "SYS(3)" followed by
// a number sets MaxJogSpeed. The screens are locked and polling paused meanwhile; one
// "DownParameters" entry goes to the comms log. A file that cannot be read comes back as an
// error (nothing of it is sent).
platform::Status DownParameters(const std::string& directory, const std::string& fileName);

// ---- Commands and queries ---------------------------------------------------------------

// Sends one command line (trimmed) and waits for its reply. Nothing when the link is off.
// True when the controller took the line (a good reply); false when the link is off, the
// exchange failed, or the line had to wait for an exchange under way (it goes out when that
// one ends).
bool Download(const std::string& text);

// What became of a command line. A refused line ("%" in the reply) was not carried out; a line
// left unanswered (no prompt within the reply time-out, a port that failed under it) may have
// reached the controller and been carried out all the same; a line that was never written
// (the link off, the port closed, an exchange under way) counts as unanswered too.
enum class CommandReply { Taken, Refused, Unanswered };
// Download, telling a refusal from a line that went unanswered.
CommandReply SendCommand(const std::string& text);

// Ask for the value of one controller variable ("VR(19)", "MPOS AXIS(0)"). Each answers 0
// (false) when the link is off, the exchange fails, the reply is too short or the value does
// not fit the result; LinkState::LastQueryGood tells whether the value is real.
// Bln: the value truncated toward zero is not 0.
bool GetRspnsBln(const std::string& name);
// The value truncated toward zero, 16 bits.
int16_t GetRspnsInt(const std::string& name);
// The value truncated toward zero, 32 bits.
int32_t GetRspnsLng(const std::string& name);
// The value rounded to `decimals` places (halves to even); unrounded when decimals < 0.
float GetRspnsSngl(const std::string& name, int16_t decimals);

// The value text of a query's reply: the reply without the echo of the query and the two
// characters after it, and without its last three characters (a line end and the prompt),
// trimmed of blanks. Nothing when the reply is shorter than the query and five characters.
std::optional<std::string> QueryValueText(const std::string& query, const std::string& reply);

// Whether an exchange is under way (the poll skips its tick then).
bool ExchangeInProgress();

// Allows the next exchange that finds the port closed one attempt to open it again. The poll
// calls it at the start of every tick.
void AllowPortReopen();

// ---- The pieces of an exchange ------------------------------------------------------------

// Writes text & CR to the port and keeps text as LastCommand.
void SendTrioLine(const std::string& text);
// Discards everything received and not yet read.
void FlushTrioInput();
// Reads the reply up to the prompt or the reply time-out into `reply`. False after a time-out
// or for a reply holding "%": the failure is reported (ReportCommsError) and the link brought
// back in step.
bool GetTrio(std::string& reply);

// Waits `ms` milliseconds (nothing for 0 or less) with the screens locked and polling paused,
// letting events run; polling restarts afterwards when it is meant to run. Inside an exchange
// user input waits until the exchange is over.
void LockedDelay(int32_t ms);

// ---- Reports -------------------------------------------------------------------------------

// Appends one exchange to ServicePath & "Polling.txt" when the comms log is on: the caller
// ("*** Download ***"), "Query   :", "Response:" and "Status  :" each followed by the next
// print zone and the query, the reply (trimmed of blanks only, its line ends kept) and "-1"
// or "0", then an empty line.
platform::Status LogComms(const std::string& caller, const std::string& query, const std::string& reply,
                          bool status);

// Reports a failed exchange when the error question is enabled: asks the operator whether to
// shut down (CANCEL or OK), appends four lines to ServicePath & "Errors.txt", and runs the
// orderly end on OK. The question is not asked again while it is showing, and the orderly end
// runs once. LastCommand is emptied in every case.
void ReportCommsError(const std::string& text);

} // namespace cordalis::sys
