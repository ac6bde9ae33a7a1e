/*
 * Ignores the window handle and returns false, leaving raising to the caller.
 */
#include "platform/Foreground.h"

namespace lz {

bool keepInForeground(std::uintptr_t) { return false; }

} // namespace lz
