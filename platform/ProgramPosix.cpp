/*
 * Finds the running executable through the proc file system and parses its version from the text
 * fixed at build time.
 */
#include "platform/Program.h"

#include "platform/Error.h"

#include <cstdio>
#include <system_error>

#ifndef LZ_PROGRAM_VERSION
#error "the build stamps the program version in as LZ_PROGRAM_VERSION"
#endif

namespace lz {

std::filesystem::path programPath() {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        throw Error("No se pudo obtener la ruta del programa: " + ec.message());
    }
    return path;
}

std::optional<FileVersion> programVersion() {
    FileVersion v;
    const int parts =
        std::sscanf(LZ_PROGRAM_VERSION, "%u.%u.%u.%u", &v.major, &v.minor, &v.release, &v.build);
    if (parts < 1) {
        return std::nullopt;
    }
    return v;
}

} // namespace lz
