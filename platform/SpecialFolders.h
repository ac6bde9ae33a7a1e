#pragma once

#include <string>

namespace lz {

enum class SpecialFolder {
    CommonAppData, // Windows: all users' application data; POSIX: first of $XDG_CONFIG_DIRS
    LocalAppData,  // Windows: the user's local application data; POSIX: $XDG_DATA_HOME
};

// The folder's path as the system reports it, at most 260 characters, or empty
// when the system cannot give it. The folder is not created.
std::u16string specialFolderPath(SpecialFolder folder);

} // namespace lz
