/*
 * Implements the file operations on Windows so that a link at a file's own name is never opened
 * for its target. Reading, touching and appending open the name with openInPlace and then judge
 * the handle with isPlainFile, so the object checked is the very one used afterwards. Replacing
 * writes a temporary file in the same folder and moves it over the old name. Failures travel as
 * system error codes through failWith, and have to be picked up before another system call can
 * overwrite them.
 */
#include "platform/FileReplace.h"

#include "platform/TextEncoding.h"
#include "platform/Win32Text.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

namespace lz {

namespace {

// FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, so that its kind can be
// seen and it is never opened for its target.
HANDLE openInPlace(const std::filesystem::path& file, DWORD access, DWORD disposition) {
    // FILE_SHARE_DELETE is left out, so while the handle is open nobody can delete the file or
    // rename it away.
    return CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// A disk file, no link: a name such as CON or a pipe's opens a device.
bool isPlainFile(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
           (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

// Callers read 0 as success, so a failure that left no system code, such as a short write, becomes
// ERROR_GEN_FAILURE.
int failWith(DWORD error) {
    return error != 0 ? static_cast<int>(error) : static_cast<int>(ERROR_GEN_FAILURE);
}

} // namespace

FileKind fileKindAt(const std::filesystem::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileKind::Absent
                                                                              : FileKind::Other;
    }
    // Tested before the folder attribute because a junction carries both, and must count as a
    // link.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return FileKind::Link;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::Other : FileKind::Regular;
}

ReadOpening openForReading(const std::filesystem::path& file) {
    ReadOpening out;
    const HANDLE h = openInPlace(file, GENERIC_READ, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE) {
        // Saved first: fileKindAt makes system calls of its own that may change the last error.
        out.error = failWith(GetLastError());
        out.kind = fileKindAt(file);
        // A folder refuses a plain open as if access were denied.
        out.denied = out.error == ERROR_ACCESS_DENIED && out.kind == FileKind::Regular;
        // Regular is kept for a file that was really opened; one that is there but failed to open
        // is reported as Other, after `denied` has used the distinction.
        if (out.kind == FileKind::Regular)
            out.kind = FileKind::Other;
        return out;
    }
    if (!isPlainFile(h)) {
        CloseHandle(h);
        out.error = ERROR_CANT_ACCESS_FILE;
        // The handle only tells that this is no plain file, so the name is looked at again to tell
        // a link from the rest.
        out.kind = fileKindAt(file) == FileKind::Link ? FileKind::Link : FileKind::Other;
        return out;
    }
    // On success the descriptor owns the handle, and closing it closes both. Only when this fails
    // must the handle be closed here.
    out.fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (out.fd < 0) {
        CloseHandle(h);
        out.error = ERROR_INVALID_HANDLE;
        out.kind = FileKind::Other;
        return out;
    }
    out.kind = FileKind::Regular;
    return out;
}

std::optional<std::string> readFileInPlace(const std::filesystem::path& file,
                                           std::size_t maxBytes) {
    const HANDLE h = openInPlace(file, GENERIC_READ, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<std::string> bytes;
    LARGE_INTEGER size{};
    if (isPlainFile(h) && GetFileSizeEx(h, &size) &&
        static_cast<unsigned long long>(size.QuadPart) <= maxBytes) {
        // From here an empty file gives an empty string, which differs from the nullopt of a
        // refusal.
        bytes.emplace();
        char chunk[65536];
        // The held size never exceeds maxBytes, so the subtraction below cannot wrap. With
        // maxBytes 100000, a first chunk of 65536 leaves 34464; a next chunk of 40000 discards
        // everything rather than returning a cut file.
        for (;;) {
            DWORD n = 0;
            if (!ReadFile(h, chunk, sizeof chunk, &n, nullptr)) {
                bytes.reset();
                break;
            }
            if (n == 0)
                break;
            // It grew since the size was read.
            if (n > maxBytes - bytes->size()) {
                bytes.reset();
                break;
            }
            bytes->append(chunk, n);
        }
    }
    CloseHandle(h);
    return bytes;
}

int touchInPlace(const std::filesystem::path& file) {
    // Attribute access is enough to set a time; the contents are neither read nor written.
    const HANDLE h = openInPlace(file, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE)
        return failWith(GetLastError());
    int error = 0;
    if (!isPlainFile(h)) {
        error = ERROR_CANT_ACCESS_FILE;
    } else {
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        // The null pointers leave the creation and last access times as they were.
        if (!SetFileTime(h, nullptr, nullptr, &now))
            error = failWith(GetLastError());
    }
    CloseHandle(h);
    return error;
}

int replaceFile(const std::filesystem::path& file, std::string_view bytes, const ReplaceOptions&) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    const bool present = attributes != INVALID_FILE_ATTRIBUTES;
    const bool link = present && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (present && !link) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return ERROR_DIRECTORY;
        if (attributes & FILE_ATTRIBUTE_READONLY)
            return ERROR_ACCESS_DENIED;
    }
    std::filesystem::path folder = file.parent_path();
    if (folder.empty())
        folder = L".";
    wchar_t temp[MAX_PATH];
    // The 0 makes the system pick an unused name and create an empty file under it, so from here
    // each failure has to delete it. Being in the target's folder keeps the final move a rename.
    if (GetTempFileNameW(folder.c_str(), L"lz", 0, temp) == 0)
        return failWith(GetLastError());
    const HANDLE h = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        DeleteFileW(temp);
        return failWith(error);
    }
    DWORD done = 0;
    // Comparing with the full size also catches a length that was cut to 32 bits: it counts as a
    // failure and the old file stays.
    bool written = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                   done == bytes.size();
    written = FlushFileBuffers(h) && written;
    DWORD error = written ? 0 : GetLastError();
    // Must come before the move: the handle shares nothing, so the temporary file could not be
    // renamed while it is open.
    CloseHandle(h);
    // DeleteFileW takes a link away, never its target; a rename onto a link
    // is not documented either way, so the link goes first.
    if (written && link && !DeleteFileW(file.c_str())) {
        written = false;
        error = GetLastError();
    }
    if (written &&
        !MoveFileExW(temp, file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        written = false;
        error = GetLastError();
    }
    if (!written) {
        DeleteFileW(temp);
        return failWith(error);
    }
    return 0;
}

int openForAppend(const std::filesystem::path& file, unsigned, int& error) {
    // Write access, not only appending: a log that rolls over empties a file
    // it cannot rename.
    const HANDLE h = openInPlace(file, GENERIC_WRITE, OPEN_ALWAYS);
    if (h == INVALID_HANDLE_VALUE) {
        error = failWith(GetLastError());
        return -1;
    }
    if (!isPlainFile(h)) {
        CloseHandle(h);
        error = ERROR_CANT_ACCESS_FILE;
        return -1;
    }
    // The handle has plain write access, so it is _O_APPEND that makes the runtime go to the end
    // before each write.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_APPEND | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        error = ERROR_INVALID_HANDLE;
        return -1;
    }
    error = 0;
    return fd;
}

void closeDescriptor(int fd) {
    _close(fd);
}

int renameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    // A link at the new name is removed first, as in replaceFile. One at the old name needs no
    // such step, since the move acts on the link itself.
    if (fileKindAt(to) == FileKind::Link && !DeleteFileW(to.c_str()))
        return failWith(GetLastError());
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)
               ? 0
               : failWith(GetLastError());
}

std::string systemErrorText(int error) {
    wchar_t* text = nullptr;
    // The system allocates the text, hence the LocalFree once it has been copied. Inserts are
    // ignored because no arguments are passed for them.
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n > 0 ? std::wstring(text, n) : L"error " + std::to_wstring(error);
    LocalFree(text);
    // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
    // is denied", which fits inside a longer sentence.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L'.' || message.back() == L' '))
        message.pop_back();
    return utf16ToUtf8(fromWide(message));
}

} // namespace lz
