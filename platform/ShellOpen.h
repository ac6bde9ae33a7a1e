#pragma once

#include <string_view>

namespace lz {

// Opens a web address (or a document) with the desktop's own handler, as the
// shell's "open" verb does, and returns at once. The address is handed over as
// one argument and never reaches a command interpreter. False when the system
// could not start the handler.
bool shellOpen(std::u16string_view address);

} // namespace lz
