#pragma once
// The two hidden hosts of the system, never shown and outside the screens' collection (so
// screen locking and bringing screens forward pass them by): ListForm carries the delay timer
// of the timed waits and the program-receive port; TrioForm carries the controller link's
// port, the poll timer and the reply time-out timer. Both are plain objects made at start-up
// (or when first used) and live until the end of the run.
#include <QObject>
#include <memory>

#include "platform/qt/event_wait.h"
#include "platform/qt/serial_port.h"

namespace cordalis::platform {

class ListFormHost : public QObject {
    Q_OBJECT
public:
    ListFormHost();
    IntervalTimer Timer;   // the delay timer of the timed waits
    SerialPort RComm;      // the program-receive port
};

class TrioFormHost : public QObject {
    Q_OBJECT
public:
    TrioFormHost();
    SerialPort TComm;         // the controller link's port
    IntervalTimer PollTimer;  // the poll cycle
    IntervalTimer OutTimer;   // the reply time-out of the link
};

struct HiddenHostsState {
    std::unique_ptr<ListFormHost> listForm;
    std::unique_ptr<TrioFormHost> trioForm;
};

// Makes both hosts when they do not exist yet (start-up calls it once the application
// object exists).
void CreateHiddenHosts();
// The hosts, made on first use.
ListFormHost& ListForm();
TrioFormHost& TrioForm();
// Discards both (tests, the end of the run); ports are closed by their destructors.
void ResetHiddenHosts();

} // namespace cordalis::platform
