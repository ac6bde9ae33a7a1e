#pragma once

#include <string>

namespace lz {

// The Windows guardian (the program started with --guardian, no window of its
// own): starts the kiosk as the same program with --vigilado and watches it.
//  - It ends by a crash or is killed: started again, after the waits of
//    GuardianSchedule, with --reinicio=caida.
//  - Its window answers no message for GuardianHangWatch's limit: ended and
//    started again with --reinicio=bloqueo.
//  - It ends with guardian::EndedForGood (the operator's exit, a shutdown,
//    the installer's end request): the guardian ends too. With
//    guardian::RestartRequested (a settings save) it is started again at once.
// One guardian per session: a second start ends at once. The installer's end
// request ends the guardian too: it starts no kiosk again after it and waits
// for the running one to end. kioskKey is the kiosk's single-instance key.
// Returns the program's exit status.
int runGuardian(const std::string& kioskKey);

} // namespace lz
