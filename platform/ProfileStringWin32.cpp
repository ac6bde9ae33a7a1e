/*
 * Reads and writes single values through the Windows profile functions, converting to and from
 * wide strings on the way. The read that must report an absent key is built on the plain read,
 * with a marker as its default. A batch of writes goes to the INI writer instead.
 */
#include "platform/ProfileString.h"

#include "platform/Win32Text.h"

#include <windows.h>

namespace lz {

namespace {

// No value can hold a line break, so this default tells an absent key apart.
constexpr std::u16string_view absentMarker = u"\n\x01absent\x01";

} // namespace

std::u16string readProfileString(const std::filesystem::path& file, std::u16string_view section,
                                 std::u16string_view key, std::u16string_view defaultValue) {
    // The returned count leaves out the terminator, so at most 2047 characters arrive; a longer
    // value is cut there without an error.
    wchar_t buffer[2048];
    const DWORD length =
        GetPrivateProfileStringW(wide(section).c_str(), wide(key).c_str(),
                                 wide(defaultValue).c_str(), buffer, 2048, file.c_str());
    return fromWide(std::wstring_view(buffer, length));
}

std::optional<std::u16string> readProfileValue(const std::filesystem::path& file,
                                               std::u16string_view section,
                                               std::u16string_view key) {
    // A key present with nothing after its equals sign gives an empty string, not the marker, and
    // so counts as a value.
    std::u16string value = readProfileString(file, section, key, absentMarker);
    if (value == absentMarker) {
        return std::nullopt;
    }
    return value;
}

bool writeProfileString(const std::filesystem::path& file, std::u16string_view section,
                        std::u16string_view key, std::u16string_view value) {
    return WritePrivateProfileStringW(wide(section).c_str(), wide(key).c_str(), wide(value).c_str(),
                                      file.c_str()) != FALSE;
}

IniWriteResult writeProfileStrings(const std::filesystem::path& file,
                                   const std::vector<IniWrite>& writes) {
    return writeIniStrings(file, writes);
}

} // namespace lz
