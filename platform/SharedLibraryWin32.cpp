#include "platform/SharedLibrary.h"

#include <windows.h>

#include <vector>

namespace lz {

namespace {

std::string systemMessage(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length ? std::wstring(text, length) : std::wstring();
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.')) {
        message.pop_back();
    }
    message += L" (" + std::to_wstring(code) + L")";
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

SharedLibrary SharedLibrary::load(const std::filesystem::path& file) {
    SharedLibrary library;
    // A library given by its full path finds the libraries it needs beside
    // itself, beside the program and in the system's folders, never in the
    // current directory or along PATH.
    DWORD flags = 0;
    if (file.is_absolute())
        flags = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
    else if (file.has_parent_path())
        flags = LOAD_WITH_ALTERED_SEARCH_PATH;
    // No "missing DLL" box from the system: the caller reports the failure.
    DWORD previous = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
    library.m_handle = LoadLibraryExW(file.c_str(), nullptr, flags);
    const DWORD code = GetLastError();
    SetThreadErrorMode(previous, nullptr);
    if (!library.m_handle)
        library.m_error = systemMessage(code);
    return library;
}

void SharedLibrary::unload() {
    if (m_handle)
        FreeLibrary(static_cast<HMODULE>(m_handle));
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
        if (length < buffer.size())
            return std::filesystem::path(std::wstring(buffer.data(), length));
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace lz
