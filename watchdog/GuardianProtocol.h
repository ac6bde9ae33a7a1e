#pragma once

#include <string_view>

// What the Windows guardian and the kiosk it watches say to each other: the
// options the guardian starts the kiosk with, and the exit statuses by which
// the kiosk tells the guardian why it ended.
namespace lz::guardian {

// The Startup link and the Start menu start the program as the guardian.
inline constexpr std::u16string_view GuardianOption = u"--guardian";
// Every kiosk the guardian starts carries it: the kiosk then leaves a restart
// to the guardian instead of starting a copy of itself.
inline constexpr std::u16string_view SupervisedOption = u"--vigilado";
// Added when the guardian starts a kiosk again after it ended a hung one, or
// after the kiosk crashed or was killed.
inline constexpr std::u16string_view RestartAfterHang = u"--reinicio=bloqueo";
inline constexpr std::u16string_view RestartAfterCrash = u"--reinicio=caida";

// The kiosk's end after which nothing is to start again (the operator's own
// exit, a shutdown, a sign-out, the installer's end request): the guardian
// ends too. Not 0: Wine reports a process killed from outside as ending with
// 0, and nothing but the kiosk itself gives this status.
inline constexpr int EndedForGood = 0x4C5A0000;
// The kiosk wants to be started again at once (its settings were saved): no
// crash, so it neither waits nor counts. Not 3, which is abort()'s status.
inline constexpr int RestartRequested = 0x4C5A0003;
// The status the guardian gives a hung kiosk it ends.
inline constexpr unsigned EndedAsHung = 0xB10C;

} // namespace lz::guardian
