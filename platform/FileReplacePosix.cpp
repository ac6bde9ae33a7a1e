#include "platform/FileReplace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace lz {

namespace {

bool writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void syncFolder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

// A new file beside `near`, made by us alone (O_EXCL; a link planted under
// the name we picked makes the open fail, not follow it). mkstemp would ignore
// the umask, which a new file's mode must honour.
int makeTemporary(const std::filesystem::path& near, mode_t mode, std::string& name) {
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = near.string() + ".";
        for (int i = 0; i < 6; ++i)
            name += letters[random() % (sizeof letters - 1)];
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

int failWith(int error) {
    return error != 0 ? error : EIO;
}

// The previous file stays as the backup: the same file, a hard link costing
// no space on a full disk, else a copy of its bytes. Whatever is at the
// backup's name goes first (unlink takes a link away, never its target).
bool keepBackup(const std::filesystem::path& file, const ReplaceOptions& options, mode_t mode) {
    if (::unlink(options.backup.c_str()) != 0 && errno != ENOENT)
        return false;
    // No AT_SYMLINK_FOLLOW: a link put in the file's place meanwhile is
    // linked as a link.
    if (::linkat(AT_FDCWD, file.c_str(), AT_FDCWD, options.backup.c_str(), 0) == 0)
        return true;
    if (!options.oldBytes)
        return false;
    ReplaceOptions copy;
    copy.newFileMode = mode;
    copy.exactMode = true;
    return replaceFile(options.backup, *options.oldBytes, copy) == 0;
}

} // namespace

FileKind fileKindAt(const std::filesystem::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileKind::Absent : FileKind::Other;
    if (S_ISLNK(st.st_mode))
        return FileKind::Link;
    return S_ISREG(st.st_mode) ? FileKind::Regular : FileKind::Other;
}

ReadOpening openForReading(const std::filesystem::path& file) {
    ReadOpening out;
    // O_NONBLOCK: a FIFO in the file's place must not hold the reader.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        out.error = errno;
        out.kind = errno == ENOENT || errno == ENOTDIR ? FileKind::Absent
                   : errno == ELOOP                    ? FileKind::Link
                                                       : FileKind::Other;
        out.denied = errno == EACCES || errno == EPERM;
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        out.error = EINVAL;
        out.kind = FileKind::Other;
        ::close(fd);
        return out;
    }
    // Whoever reads it next waits on a slow disk as on any file.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out.fd = fd;
    out.kind = FileKind::Regular;
    return out;
}

std::optional<std::string> readFileInPlace(const std::filesystem::path& file,
                                           std::size_t maxBytes) {
    const int fd = openForReading(file).fd;
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &st) == 0 && static_cast<std::uintmax_t>(st.st_size) <= maxBytes) {
        bytes.emplace();
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                bytes.reset();
                break;
            }
            if (n == 0)
                break;
            // It grew since fstat.
            if (static_cast<std::size_t>(n) > maxBytes - bytes->size()) {
                bytes.reset();
                break;
            }
            bytes->append(chunk, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return bytes;
}

int touchInPlace(const std::filesystem::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0)
        return failWith(errno);
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    // AT_SYMLINK_NOFOLLOW: a link put there since the look is touched itself.
    return ::utimensat(AT_FDCWD, file.c_str(), nullptr, AT_SYMLINK_NOFOLLOW) == 0 ? 0
                                                                                  : failWith(errno);
}

int replaceFile(const std::filesystem::path& file, std::string_view bytes,
                const ReplaceOptions& options) {
    struct stat st {};
    bool regular = false;
    if (::lstat(file.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            // Not ours: the new file takes the link's place with a new file's mode.
        } else if (!S_ISREG(st.st_mode)) {
            return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        } else if ((st.st_mode & 0222) == 0) {
            // A file nobody may write is left alone, even by root, as Windows
            // leaves a read-only file.
            return EACCES;
        } else {
            regular = true;
        }
    } else if (errno != ENOENT) {
        return failWith(errno);
    }
    const mode_t mode = regular ? (st.st_mode & 0777) : options.newFileMode;
    std::string temp;
    const int fd = makeTemporary(file, regular ? 0600 : mode, temp);
    if (fd < 0)
        return failWith(errno);
    bool written = true;
    if (regular || options.exactMode)
        written = ::fchmod(fd, mode) == 0;
    // Root keeps the file whose it was (fchown after fchmod would drop no bit
    // we keep: the set-id bits are not kept at all).
    if (written && regular && ::geteuid() == 0)
        (void)::fchown(fd, st.st_uid, st.st_gid);
    written = written && writeAll(fd, bytes) && ::fsync(fd) == 0;
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && regular && !options.backup.empty() && !keepBackup(file, options, mode)) {
        written = false;
        error = errno;
    }
    if (written && ::rename(temp.c_str(), file.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(temp.c_str());
        return failWith(error);
    }
    syncFolder(file.parent_path());
    return 0;
}

int openForAppend(const std::filesystem::path& file, unsigned newFileMode, int& error) {
    // O_NONBLOCK: opening a FIFO for writing would wait for a reader.
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
               static_cast<mode_t>(newFileMode));
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = EINVAL;
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, O_APPEND);
    error = 0;
    return fd;
}

void closeDescriptor(int fd) {
    ::close(fd);
}

int renameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : failWith(errno);
}

std::string systemErrorText(int error) {
    return std::strerror(error);
}

} // namespace lz
