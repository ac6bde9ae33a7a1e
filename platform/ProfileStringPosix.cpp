/*
 * Forwards the profile-string calls to the INI reader and writer of IniFile.h, adding no state,
 * checks or conversions. Each call names its file afresh, so nothing is kept here between a read
 * and a later write.
 */
#include "platform/IniFile.h"
#include "platform/ProfileString.h"

namespace lz {

std::u16string readProfileString(const std::filesystem::path& file, std::u16string_view section,
                                 std::u16string_view key, std::u16string_view defaultValue) {
    return readIniString(file, section, key, defaultValue);
}

std::optional<std::u16string> readProfileValue(const std::filesystem::path& file,
                                               std::u16string_view section,
                                               std::u16string_view key) {
    // Whether the key exists comes straight from the reader, so no marker default is needed to
    // tell.
    return readIniValue(file, section, key);
}

bool writeProfileString(const std::filesystem::path& file, std::u16string_view section,
                        std::u16string_view key, std::u16string_view value) {
    return writeIniString(file, section, key, value);
}

IniWriteResult writeProfileStrings(const std::filesystem::path& file,
                                   const std::vector<IniWrite>& writes) {
    return writeIniStrings(file, writes);
}

} // namespace lz
