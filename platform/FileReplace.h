#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lz {

// Writing files in a folder that others can write (the Linux package's data
// folder is its group's, Windows' is its users'): whoever writes there, root
// or an administrator included, must never be led by a link someone put in a
// file's place to write, read or re-permission the link's target. So nothing
// here follows a link at the file's own name: a whole file is made new beside
// the old one and renamed over it (a rename replaces a link, never its
// target), and a file that grows is opened without following a link.

// What is at a path, the path's last part not followed.
enum class FileKind {
    Absent,
    Regular,
    Link,  // a symbolic link, a junction or another reparse point
    Other, // a folder, a device, a FIFO, or what could not be looked at
};
FileKind fileKindAt(const std::filesystem::path& file);

// The bytes of the regular file at the path, read from it in place: nothing
// when a link, nothing or anything but a regular file is there, or when the
// file holds more than maxBytes (a file others can write may be of any size).
std::optional<std::string> readFileInPlace(const std::filesystem::path& file,
                                           std::size_t maxBytes = SIZE_MAX);

// A regular file opened for reading where it is: a link at its name is not
// followed, and a FIFO or a device there neither holds the open nor is read
// (Windows: only a disk file that is no reparse point). Root reading a folder
// that others can write must not be led elsewhere or made to wait forever.
struct ReadOpening {
    // A C runtime descriptor, which QFile::open(int, ..., QFileDevice::AutoCloseHandle)
    // takes (closeDescriptor when nothing does), or -1.
    int fd = -1;
    // Regular when opened; else what was found in the file's place (Other: a
    // folder, a FIFO, a device, or what could not be looked at).
    FileKind kind = FileKind::Absent;
    // There, but this account may not read it.
    bool denied = false;
    int error = 0;
};
ReadOpening openForReading(const std::filesystem::path& file);

// Sets the regular file's modification time to now, in place: a link there is
// not followed (its target keeps its time). Returns 0 or the system's error.
int touchInPlace(const std::filesystem::path& file);

struct ReplaceOptions {
    // POSIX permissions of a file made where no regular file was (a link
    // there counts as none); the umask takes bits away unless exactMode. A
    // regular file that was there keeps its permissions, and, when root
    // writes, its owner and group. (Windows: the folder's inherited security.)
    unsigned newFileMode = 0666;
    bool exactMode = false;
    // POSIX: where the file before the write stays, as the same file (a hard
    // link) or, where none can be made, a copy of oldBytes. Empty: not kept.
    // Windows callers that keep one use ReplaceFileW themselves (IniFile).
    std::filesystem::path backup;
    const std::string* oldBytes = nullptr;
};

// Writes the bytes as the file's whole new contents: a new file beside it,
// flushed to the disk, then renamed over it in one step, so that a write that
// fails part way leaves the old file whole. A link in the file's place is
// replaced, its target neither read nor written. A read-only file (no write
// permission for anyone, or Windows' read-only attribute), a folder or a
// device in the file's place is refused and left as it was. Returns 0, or the
// system's error (errno; GetLastError on Windows).
int replaceFile(const std::filesystem::path& file, std::string_view bytes,
                const ReplaceOptions& options = {});

// Opens the file for appending, made with newFileMode (less the umask) when
// absent, never through a link in its place: a link or anything but a regular
// file there is refused. Returns a C runtime file descriptor, which
// QFile::open(int, ..., QFileDevice::AutoCloseHandle) takes, or -1 with the
// system's error in `error`.
int openForAppend(const std::filesystem::path& file, unsigned newFileMode, int& error);
// Closes a descriptor openForAppend gave that nothing took over.
void closeDescriptor(int fd);

// Renames a file in its folder, replacing what has the new name: a link at
// either name is itself moved or replaced, never followed. Returns 0 or the
// system's error.
int renameReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// The system's error as a text for a person (the system's own language).
std::string systemErrorText(int error);

} // namespace lz
