#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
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
// byte-order mark is read and written in that encoding. Any other file is, on
// Windows, in the ANSI code page, as Windows' own profile functions read it
// (an ASCII file that gets "Público" must not turn into UTF-8 that Windows
// reads as "PÃºblico"); on POSIX it is UTF-8 when it is valid UTF-8, else
// Windows-1252. A new file is written as the system's own write would write
// it: in the ANSI code page on Windows; UTF-8 without a byte-order mark on
// POSIX, with owner-only permissions. A write whose text the file's encoding
// cannot hold is refused whole, never written with "?" in its place.
//
// Writing: a file is never edited in place. The new text goes to a temporary
// file beside the old one, is flushed to the disk and takes the old file's
// place in one step (rename on POSIX, ReplaceFileW on Windows); the previous
// file stays beside it as "<name>.bak" with the same mode. A write that fails
// part way (a full disk, a read-only file, a folder in the file's place)
// leaves the old file whole; a ReplaceFileW that fails after moving the old
// file away has it put back, and says so when it cannot be.

// A value is read into a buffer of 2048 characters, the last for the terminator.
inline constexpr std::size_t profileValueLimit = 2047;

// The value, or nothing when the file, the section or the key is absent. A
// link, a FIFO or anything but a regular file in the file's place is no file.
std::optional<std::u16string> readIniValue(const std::filesystem::path& file,
                                           std::u16string_view section, std::u16string_view key);

// The value, or the default (trailing spaces removed, cut to the limit like a value).
std::u16string readIniString(const std::filesystem::path& file, std::u16string_view section,
                             std::u16string_view key, std::u16string_view defaultValue);

// Creates the file, the section and the key as needed, or replaces the key's
// value in its line; every other line stays as it was, byte for byte. False
// when the file cannot be read or written, or its encoding cannot hold the text.
bool writeIniString(const std::filesystem::path& file, std::u16string_view section,
                    std::u16string_view key, std::u16string_view value);

struct IniWrite {
    std::u16string section;
    std::u16string key;
    std::u16string value;
};

// What a whole-file write left on the disk.
struct IniWriteResult {
    enum class Kind {
        Written,      // the file holds every write
        Refused,      // the system refused: the old file is as it was
        Unencodable,  // a text the file's encoding cannot hold: nothing written
        OldFileAside, // the old file was moved to `backup` and could not be put back
        OldFileLost,  // the old file was moved away and is nowhere to be found
    };
    Kind kind = Kind::Written;
    // Unencodable: the index of the first such write, and the characters of
    // it that the encoding lacks, each once.
    std::size_t write = 0;
    std::u16string lacking;
    // OldFileAside: where the old file is.
    std::filesystem::path backup;

    explicit operator bool() const { return kind == Kind::Written; }
};

// The writes in their order, each as writeIniString would make it, put in
// place at once: the file holds all of them or none.
IniWriteResult writeIniStrings(const std::filesystem::path& file,
                               const std::vector<IniWrite>& writes);

#ifdef _WIN32
namespace testHooks {
// Stands in for ReplaceFileW in the whole-file writes, so that a failure half
// way can be made; it returns the system error code, 0 for success. An empty
// function puts the real call back.
using ReplaceFileCall = std::function<unsigned long(const std::filesystem::path& replaced,
                                                    const std::filesystem::path& replacement,
                                                    const std::filesystem::path& backup)>;
void setReplaceFile(ReplaceFileCall call);
} // namespace testHooks
#endif

} // namespace lz
