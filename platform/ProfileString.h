#pragma once

#include "platform/IniFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lz {

// Profile-string access to INI files: Windows' own functions on Windows, our
// reader and writer of IniFile.h elsewhere. At most profileValueLimit
// characters of a value are seen.

std::u16string readProfileString(const std::filesystem::path& file, std::u16string_view section,
                                 std::u16string_view key, std::u16string_view defaultValue);

// The value, or nothing when the key is absent: tells an empty value from none.
std::optional<std::u16string> readProfileValue(const std::filesystem::path& file,
                                               std::u16string_view section,
                                               std::u16string_view key);

// False when the system refuses the write.
bool writeProfileString(const std::filesystem::path& file, std::u16string_view section,
                        std::u16string_view key, std::u16string_view value);

// Every write or none: the file is replaced whole (IniFile.h), keys, order,
// other lines and encoding as the writes one by one would leave them. A text
// the file's encoding cannot hold is refused before anything is written; the
// result says what a refused write left on the disk.
IniWriteResult writeProfileStrings(const std::filesystem::path& file,
                                   const std::vector<IniWrite>& writes);

} // namespace lz
