#pragma once

#include <string_view>

namespace lz {

// Whether Windows takes a file name for one of its devices (CON, PRN, AUX,
// NUL, COM0 to COM9, LPT0 to LPT9) in whatever folder it is put: in any case,
// with any extension after a dot ("nul.jpg", "Con.tar.gz"), and with blanks
// or dots after the device's name. Opening such a name opens the device, not
// a file; the same rule holds on every system, so that a name is refused
// alike everywhere.
bool isWindowsDeviceName(std::u16string_view name);

} // namespace lz
