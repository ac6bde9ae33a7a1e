#pragma once

namespace lz::app {

// A shutdown, a service stop or Ctrl+C (SIGTERM, SIGINT) becomes the request to
// end: every window is closed the normal way, so the kiosk keeps its placement
// and detaches its databases, then the event loop ends.
//
// The database engine installs handlers of its own for these signals when it
// first attaches, after anything done here. So the signals are blocked in
// every thread and read by a thread of our own instead: call
// blockEndSignals() first thing in main, before any thread exists, and
// endOnSignals() once the application object is made.
void blockEndSignals();
void endOnSignals();

} // namespace lz::app
