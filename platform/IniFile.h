#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lz {

// Our own reader and writer of INI files, following the rules of the Windows
// profile-string functions closely enough that a file written by either side
// reads the same on the other. It is the profile-string service on POSIX, and
// it is built on Windows too so that it can be compared with Windows' own.
//
// Reading: section and key names match without regard to case (ASCII and
// Latin-1 letters); only the first section of a name is searched and the first
// of duplicate keys wins; a value is the rest of its line after "=" with blanks
// removed on both sides and one pair of matching surrounding quotes dropped;
// lines starting with ";" are ignored; a line without "=" is a key without a
// value, which reads as absent (and hides later keys of its name) and is filled
// in when that key is written, as Windows does; CR LF, LF and CR end a line. A
// value is cut to profileValueLimit characters.
//
// Encodings: a file starting with a UTF-16 (either byte order) or a UTF-8
// byte-order mark is read and written in that encoding; any other file is UTF-8
// when it is valid UTF-8, else Windows-1252. A new file is written as UTF-8
// without a byte-order mark, and on POSIX with owner-only permissions.

// A value is read into a buffer of 2048 characters, the last for the terminator.
inline constexpr std::size_t profileValueLimit = 2047;

// The value, or nothing when the file, the section or the key is absent.
std::optional<std::u16string> readIniValue(const std::filesystem::path& file,
                                           std::u16string_view section, std::u16string_view key);

// The value, or the default (trailing spaces removed, cut to the limit like a value).
std::u16string readIniString(const std::filesystem::path& file, std::u16string_view section,
                             std::u16string_view key, std::u16string_view defaultValue);

// Creates the file, the section and the key as needed, or replaces the key's
// value in place; every other line stays as it was, byte for byte. False when
// the file cannot be read or written. On POSIX the new contents go to a
// temporary file beside it that is then renamed over it, so a write that fails
// half-way leaves the file as it was.
bool writeIniString(const std::filesystem::path& file, std::u16string_view section,
                    std::u16string_view key, std::u16string_view value);

} // namespace lz
