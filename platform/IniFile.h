#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// when it is valid UTF-8, else Windows-1252. A new file is written as Windows'
// own write would write it: UTF-8 without a byte-order mark on POSIX, with
// owner-only permissions; Windows-1252 on Windows.
//
// Writing: a file is never edited in place. The new text goes to a temporary
// file beside the old one, is flushed to the disk and takes the old file's
// place in one step (rename on POSIX, ReplaceFileW on Windows); the previous
// file stays beside it as "<name>.bak" with the same mode. A write that fails
// part way (a full disk, a read-only file, a folder in the file's place)
// leaves the old file whole.

// A value is read into a buffer of 2048 characters, the last for the terminator.
inline constexpr std::size_t profileValueLimit = 2047;

// The value, or nothing when the file, the section or the key is absent.
std::optional<std::u16string> readIniValue(const std::filesystem::path& file,
                                           std::u16string_view section, std::u16string_view key);

// The value, or the default (trailing spaces removed, cut to the limit like a value).
std::u16string readIniString(const std::filesystem::path& file, std::u16string_view section,
                             std::u16string_view key, std::u16string_view defaultValue);

// Creates the file, the section and the key as needed, or replaces the key's
// value in its line; every other line stays as it was, byte for byte. False
// when the file cannot be read or written.
bool writeIniString(const std::filesystem::path& file, std::u16string_view section,
                    std::u16string_view key, std::u16string_view value);

struct IniWrite {
    std::u16string section;
    std::u16string key;
    std::u16string value;
};

// The writes in their order, each as writeIniString would make it, put in
// place at once: the file holds all of them or none.
bool writeIniStrings(const std::filesystem::path& file, const std::vector<IniWrite>& writes);

} // namespace lz
