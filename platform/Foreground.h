#pragma once

#include <cstdint>

namespace lz {

// Brings the kiosk window in front of whatever else came up on the machine.
// Windows lets a process take the foreground only in certain states, so this
// makes the calls that get it there: it activates the window, then clicks
// through a tiny always-on-top window of its own (a click makes this process
// the one the user last touched) and asks for the foreground again. The handle
// is the native one (HWND). Returns false where the system has no such calls;
// the caller then raises its window by the toolkit's means.
bool keepInForeground(std::uintptr_t window);

} // namespace lz
