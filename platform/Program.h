#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lz {

// The four parts of a file version: major.minor.release.build.
struct FileVersion {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned release = 0;
    unsigned build = 0;
    bool operator==(const FileVersion&) const = default;
};

// The full path of the running executable. Raises lz::Error when the system
// cannot give it.
std::filesystem::path programPath();

// Windows: the executable's version record; POSIX: the version the build
// stamped in. Nothing when there is none.
std::optional<FileVersion> programVersion();

} // namespace lz
