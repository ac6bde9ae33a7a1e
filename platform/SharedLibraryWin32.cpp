/*
 * Loads libraries with the search folders spelled out in flags, and turns Windows error codes into
 * UTF-8 text. Loading picks a route by the form of the name: an absolute path goes directly to the
 * loader, while a bare name tries the program and system folders and then walks PATH. The routes
 * share one quiet load call, which hands back the error code along with the module.
 */
#include "platform/SharedLibrary.h"

#include <windows.h>

#include <string>
#include <system_error>
#include <vector>

namespace lz {

namespace {

std::string systemMessage(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // If Windows has no text for the code, text stays null, which LocalFree accepts, and the
    // message is just the number.
    std::wstring message = length ? std::wstring(text, length) : std::wstring();
    LocalFree(text);
    // System messages end in a full stop and a line break; they go so that the code can follow:
    // "Not found.\r\n" with 126 becomes "Not found (126)".
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.')) {
        message.pop_back();
    }
    message += L" (" + std::to_wstring(code) + L")";
    // The first call measures and the second fills. The length is passed explicitly, so no
    // terminator is counted or written.
    const int size = WideCharToMultiByte(CP_UTF8, 0, message.data(), int(message.size()), nullptr,
                                         0, nullptr, nullptr);
    std::string utf8(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, message.data(), int(message.size()), utf8.data(), size, nullptr,
                        nullptr);
    return utf8;
}

} // namespace

void restrictLibrarySearch() {
    SetDllDirectoryW(L"");
}

namespace {

// The first flag adds the loaded file's own folder to the search for its imports and requires a
// full path, so this set does not suit bare names.
constexpr DWORD ByFullPath = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;

HMODULE loadQuietly(const wchar_t* file, DWORD flags, DWORD& error) {
    // No "missing DLL" box from the system: the caller reports the failure.
    DWORD previous = 0;
    // The mode is changed for this thread alone and put back below, leaving other threads' error
    // boxes as they were.
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
    const HMODULE module = LoadLibraryExW(file, nullptr, flags);
    // Taken before the error mode is restored, as that call could overwrite it; it means something
    // only when module is null.
    error = GetLastError();
    SetThreadErrorMode(previous, nullptr);
    return module;
}

// A bare name the way the system looks for it (the program's folder, the
// system folder, then PATH) without the current directory, which the system's
// own search takes in between, and without PATH's relative entries: each PATH
// folder is tried by its full path.
HMODULE loadFromSearchPath(const std::filesystem::path& name, DWORD& error) {
    HMODULE module = loadQuietly(
        name.c_str(), LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32, error);
    // Kept because each PATH attempt overwrites error; if none succeeds, the first search's code
    // is the one reported.
    const DWORD notFound = error;
    if (module)
        return module;
    const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring path(size, L'\0');
    // The measured size includes the terminator and the second result does not, so this drops it.
    // With PATH unset both are 0 and the loop sees one empty entry, which it skips.
    path.resize(GetEnvironmentVariableW(L"PATH", path.data(), size));
    std::size_t start = 0;
    // Reaching the end sets start one past the size and stops the loop. For C:\a;"C:\b";. the
    // first two folders are tried, the second without its quotes, and the last is passed over as
    // relative.
    while (start <= path.size()) {
        std::size_t end = path.find(L';', start);
        if (end == std::wstring::npos)
            end = path.size();
        std::wstring folder = path.substr(start, end - start);
        start = end + 1;
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"')
            folder = folder.substr(1, folder.size() - 2);
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        std::error_code ec;
        // The error-code form keeps an unreadable folder from throwing; it counts as not having
        // the file.
        if (folder.empty() || !candidate.is_absolute() ||
            !std::filesystem::is_regular_file(candidate, ec))
            continue;
        // A file that exists but fails to load does not end the search: the next folder still gets
        // its turn.
        if ((module = loadQuietly(candidate.c_str(), ByFullPath, error)))
            return module;
    }
    error = notFound;
    return nullptr;
}

} // namespace

SharedLibrary SharedLibrary::load(const std::filesystem::path& file) {
    SharedLibrary library;
    DWORD code = 0;
    if (file.is_absolute())
        // Its own imports come from beside it, beside the program and the
        // system's folders, never from the current directory or along PATH.
        library.m_handle = loadQuietly(file.c_str(), ByFullPath, code);
    else if (file.has_parent_path())
        library.m_handle = loadQuietly(file.c_str(), LOAD_WITH_ALTERED_SEARCH_PATH, code);
    else
        library.m_handle = loadFromSearchPath(file, code);
    if (!library.m_handle)
        library.m_error = systemMessage(code);
    return library;
}

void SharedLibrary::unload() {
    if (m_handle)
        FreeLibrary(static_cast<HMODULE>(m_handle));
    // Cleared so that a second unload does nothing.
    m_handle = nullptr;
}

SharedLibrary::Function SharedLibrary::function(const char* name) const {
    if (!m_handle)
        return nullptr;
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_handle), name)));
}

std::filesystem::path SharedLibrary::file() const {
    if (!m_handle)
        return {};
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(static_cast<HMODULE>(m_handle), buffer.data(), DWORD(buffer.size()));
        if (length == 0)
            return {};
        // As with the program's path, a count equal to the buffer size means the name was cut, so
        // the buffer doubles.
        if (length < buffer.size())
            return std::filesystem::path(std::wstring(buffer.data(), length));
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace lz
