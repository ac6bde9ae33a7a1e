#pragma once

#include "watchdog/GuardianProtocol.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>

namespace lz {

// What the kiosk needs of the running program.
namespace app {

inline const QString Title = QStringLiteral("Lumbrazetal de precios");

// Handles the events waiting now (timers, keys, paints), then returns.
void processEvents();
// Asks the program to end: the event loop stops after the current event and
// the program exits with the given status. Asking before the loop runs ends
// it as soon as it starts.
void terminate(int exitCode = 0);
bool terminating();
// The system ends the session (a logoff, a shutdown): the program closes
// without asking. watchSessionEnd() hears it from the window system.
bool sessionEnding();
void watchSessionEnd();
// Forgets a request to end (tests that run several windows in one process).
void cancelTerminate();
// Takes the program's own path and its arguments, as it was started: call it
// first thing in main. A restart starts that same file even when the one at
// the path has since been replaced or the program's folder renamed.
void rememberStart(int argc, char** argv);
// Call before the QApplication: no program code from a folder others may write.
// A library named without a folder is not looked for in the current directory,
// and on Windows Qt takes its plugins from the program's folder alone (not
// from QT_PLUGIN_PATH, QT_QPA_PLATFORM_PLUGIN_PATH or the folder Qt was built
// for). On Linux the system's Qt plugins stay, where only root writes.
void confineCodeSearch();
// Starts the given executable (the program's own by default, with the
// arguments it was started with), detached, handing it this instance's claim
// (see claimInstance). False when it could not be started: the reason is
// logged and the claim is taken back.
bool startAgain(const QString& program = {});
// Status of a program that asked for its own restart and could not start it.
constexpr int RestartFailed = 3;
// startAgain, then asks this instance to end; when the new instance cannot be
// started this one ends with a non-zero status, so that a supervisor starts it
// again.
void restart(const QString& program = {});
// The kiosk runs under the Windows guardian (--vigilado): a restart starts no
// copy of the program but ends this one with RestartRequested, which the
// guardian answers by starting the kiosk again once this one has ended.
void setSupervised(bool supervised);
// The status the program ends with, from its loop's: under the guardian a
// clean end (0) becomes guardian::EndedForGood, or guardian::RestartRequested
// after a restart; any other status, and every status without the guardian,
// is kept.
int exitStatus(int status);
// The status of an end after which starting the kiosk again would change
// nothing (the operator has been told why): under the guardian its
// EndedForGood, the status given otherwise.
int endForGood(int status);

// One kiosk per session and data folder: true when this is the only instance
// (an instance that was closing has been waited for, up to 5 s); otherwise the
// running one has been asked to come to the front and this one should end
// having written nothing.
bool claimInstance(const QString& dataFolder);
// The key of that rule (letters and digits); the guardian's own is made from it.
std::string instanceKey(const QString& dataFolder);
// This instance is ending: a later start waits for it instead of asking it forward.
void instanceClosing();
// The window a later start brings forward.
void publishInstanceWindow(std::uintptr_t window);
// What the running instance does when a later start asks it to come forward.
void setFrontRequestHandler(std::function<void()> handler);
// Runs that handler (the end-signal thread queues it on the UI thread).
void frontRequested();
QString executablePath();

// Runs an event handler's work; an lz::Error that escapes it is shown to the
// operator with its message, as the toolkit's default error report would, and
// goes no further. Anything else is a fault and propagates. True when the work
// ran to its end.
bool reportErrors(const std::function<void()>& work);

} // namespace app
} // namespace lz
