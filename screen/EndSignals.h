#pragma once

#include <memory>

namespace lz::app {

// A shutdown, a service stop or Ctrl+C (SIGTERM, SIGINT) becomes the request to
// end: every window is closed the normal way, so the kiosk keeps its placement
// and detaches its databases, then the event loop ends.
//
// The database engine installs handlers of its own for these signals when it
// first attaches, after anything done here. So the signals are blocked in
// every thread and read by a thread of our own instead (SIGUSR1 too: a second
// start's request to come to the front, see claimInstance): call
// blockEndSignals() first thing in main, before any thread exists, and make
// an EndSignalForwarding once the application object is made.
//
// Windows has no such signals to send: the installer, before it replaces the
// program's files, signals a named event of the session instead, and the
// same closing follows.
void blockEndSignals();

// While it lives, the end signals reach the application object as the request
// to end. Made after the application object and gone before it: its end stops
// the thread, so no request reaches an application that is gone.
class EndSignalForwarding {
public:
    EndSignalForwarding();
    ~EndSignalForwarding();
    EndSignalForwarding(const EndSignalForwarding&) = delete;
    EndSignalForwarding& operator=(const EndSignalForwarding&) = delete;

private:
    class Thread;
    std::unique_ptr<Thread> m_thread;
};

} // namespace lz::app
