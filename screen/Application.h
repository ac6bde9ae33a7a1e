#pragma once

#include <QString>

#include <functional>

namespace lz {

// What the kiosk needs of the running program.
namespace app {

inline const QString Title = QStringLiteral("Lumbrazetal de precios");

// Handles the events waiting now (timers, keys, paints), then returns.
void processEvents();
// Asks the program to end: the event loop stops after the current event.
// Asking before the loop runs ends it as soon as it starts.
void terminate();
bool terminating();
// Forgets a request to end (tests that run several windows in one process).
void cancelTerminate();
// Starts the given executable (the program's own by default), detached and
// without arguments, then asks this instance to end. Throws lz::Error when the
// new instance cannot be started; this one then keeps running.
void restart(const QString& program = {});
QString executablePath();

// Runs an event handler's work; an lz::Error that escapes it is shown to the
// operator with its message, as the toolkit's default error report would, and
// goes no further. Anything else is a fault and propagates. True when the work
// ran to its end.
bool reportErrors(const std::function<void()>& work);

} // namespace app
} // namespace lz
