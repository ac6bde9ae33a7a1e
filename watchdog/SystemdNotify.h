#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace lz {

// The kiosk's side of systemd's service protocol, for a unit of Type=notify
// with WatchdogSec=: READY=1 once the kiosk runs, then WATCHDOG=1 at a sixth
// of the watchdog's interval from a timer of the UI thread's event loop.
// Alive means that loop runs: a UI thread held anywhere (a blocked call, a
// loop that never returns) stops the pings while every other thread goes on,
// and systemd ends the kiosk. Nested loops (a box, the setup dialog, the
// splash, the slideshow's waits) keep them going. Until READY=1 each ping
// also extends the unit's start timeout by the watchdog's interval, so a
// first run's setup dialog, or a start waiting for its server, is watched the
// same way and never ended for taking long.
//
// Without NOTIFY_SOCKET (a terminal, the demo, the tests) it does nothing.
// The kiosk runs under cage, the unit's main process: WATCHDOG_PID names
// cage, and NotifyAccess=all lets the kiosk's own messages in.
class SystemdNotify : public QObject {
public:
    // Reads NOTIFY_SOCKET and WATCHDOG_USEC; starts the pings when both are set.
    SystemdNotify();

    // A service manager listens: the program runs as its unit.
    bool supervised() const { return m_supervised; }
    // The unit's WatchdogSec=, zero when there is none.
    std::chrono::microseconds watchdogInterval() const { return m_interval; }
    // How often the UI thread pings: a sixth of the interval.
    std::chrono::milliseconds pingInterval() const;

    // The kiosk runs (its start sequence is done): READY=1, once.
    void ready();

private:
    void ping();
    bool send(const QByteArray& message);

    bool m_supervised = false;
    bool m_ready = false;
    bool m_warned = false;
    std::chrono::microseconds m_interval{0};
    QTimer m_timer;
};

} // namespace lz
