#pragma once

#include <string>

namespace lz {

// The name of the user the process runs as, at most 254 characters. Raises
// lz::Error when the system cannot give it.
std::u16string processUserName();

} // namespace lz
