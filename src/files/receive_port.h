#pragma once
// The program-receive port: the transfer port on the hidden host ListForm, open for the whole
// run while program transfer is configured (closed while the send screen is loaded). What it
// receives goes to ReceiveCommsText. A port that cannot be opened is written to Errors.txt
// and receiving stays off; a port lost while open (the other side hung up, the device went
// away) is written down too and opened again once a second until it opens.
namespace cordalis::files {

// Sets up the receive state and, when program transfer is configured, opens the port.
void OpenReceivePort();
// Opens the port again (the send screen closing); does nothing when transfer is off.
void ReopenReceivePort();
// Closes the port (and stops opening it again).
void CloseReceivePort();
// True while the receive port is open.
bool ReceivePortOpen();
// Interval of the attempts to open a lost port again (tests shorten it).
void SetReceiveRetryInterval(int ms);
// Closes the port, forgets the receive state (tests).
void ResetReceivePort();

} // namespace cordalis::files
