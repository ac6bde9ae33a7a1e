/*
 * Resolves both folders from the XDG environment variables, falls back on the standard defaults
 * when they are unset or empty, and converts the path from UTF-8 to UTF-16.
 */
#include "platform/SpecialFolders.h"

#include "platform/TextEncoding.h"

#include <cstdlib>
#include <string>

namespace lz {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // getenv gives null for an unset variable, from which no std::string may be built.
    return value ? value : "";
}

} // namespace

std::u16string specialFolderPath(SpecialFolder folder) {
    std::string path;
    if (folder == SpecialFolder::CommonAppData) {
        const std::string dirs = environment("XDG_CONFIG_DIRS");
        // "/a:/b" gives "/a"; without a colon find returns npos and substr keeps the whole text.
        path = dirs.substr(0, dirs.find(':'));
        if (path.empty()) {
            path = "/etc/xdg";
        }
    } else {
        path = environment("XDG_DATA_HOME");
        if (path.empty()) {
            const std::string home = environment("HOME");
            if (home.empty()) {
                return {};
            }
            path = home + "/.local/share";
        }
    }
    std::u16string result = utf8ToUtf16(path);
    // Counted in UTF-16 units. A longer path gives empty, since a cut one would name another
    // folder.
    if (result.size() > 260) {
        return {};
    }
    return result;
}

} // namespace lz
