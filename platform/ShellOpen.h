#pragma once

#include <string>
#include <string_view>

namespace lz {

// Opens a web address (or a document) with the desktop's own handler, as the
// shell's "open" verb does, and returns at once. The address is handed over as
// one argument and never reaches a command interpreter. False when the system
// could not start the handler.
bool shellOpen(std::u16string_view address);

#ifndef _WIN32
// The program that opens addresses, "xdg-open" unless set here: tests put a
// recorder of their own in its place.
void setShellOpener(std::string program);
#endif

} // namespace lz
