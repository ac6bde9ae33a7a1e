#include "platform/Console.h"

#include "platform/TextEncoding.h"
#include "platform/Win32Text.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace lz {

namespace {

// attachParentConsole() found neither a console nor a stream: boxes instead.
bool g_noConsole = false;

bool leadsSomewhere(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The C runtime's stream and the system's handle both to the console, so that
// whatever writes (ours, the runtime's, a library's) reaches it.
void leadToConsole(DWORD which, std::FILE* stream) {
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return;
    SetStdHandle(which, console);
    // The runtime's stream may stay closed: what we say goes through the handle.
    (void)std::freopen("CONOUT$", "w", stream);
}

bool writeAll(HANDLE handle, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data() + done, DWORD(bytes.size() - done), &written,
                       nullptr) ||
            written == 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

bool attachParentConsole() {
    const bool out = leadsSomewhere(STD_OUTPUT_HANDLE);
    const bool err = leadsSomewhere(STD_ERROR_HANDLE);
    // Refused as "access denied" when the program already has a console (Wine
    // gives a window program its caller's): the streams lead there as well.
    if (!(out && err) &&
        (AttachConsole(ATTACH_PARENT_PROCESS) || GetLastError() == ERROR_ACCESS_DENIED)) {
        if (!out)
            leadToConsole(STD_OUTPUT_HANDLE, stdout);
        if (!err)
            leadToConsole(STD_ERROR_HANDLE, stderr);
    }
    g_noConsole = !leadsSomewhere(STD_ERROR_HANDLE) && !leadsSomewhere(STD_OUTPUT_HANDLE);
    return !g_noConsole;
}

void tellUser(Said kind, std::u16string_view text, std::u16string_view title) {
    if (g_noConsole) {
        if (kind == Said::Aside)
            return;
        std::u16string shown(text);
        while (!shown.empty() && shown.back() == u'\n')
            shown.pop_back();
        MessageBoxW(nullptr, wide(shown).c_str(), wide(title).c_str(),
                    MB_OK | MB_SETFOREGROUND | MB_TOPMOST |
                        (kind == Said::Problem ? MB_ICONERROR : MB_ICONINFORMATION));
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // A problem goes where the output goes when standard error leads nowhere.
    HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    if (kind == Said::Problem && leadsSomewhere(STD_ERROR_HANDLE))
        handle = GetStdHandle(STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        // The console shows every character, whatever its code page.
        const std::wstring wtext = wide(text);
        std::size_t done = 0;
        while (done < wtext.size()) {
            DWORD written = 0;
            if (!WriteConsoleW(handle, wtext.data() + done, DWORD(wtext.size() - done), &written,
                               nullptr) ||
                written == 0)
                return;
            done += written;
        }
        return;
    }
    // A file or a pipe: UTF-8 with Windows' line ends.
    std::u16string lines;
    lines.reserve(text.size() + 8);
    for (const char16_t c : text) {
        if (c == u'\n' && (lines.empty() || lines.back() != u'\r'))
            lines += u'\r';
        lines += c;
    }
    writeAll(handle, utf16ToUtf8(lines));
}

} // namespace lz
