/*
 * Starts a program and keeps its process handle, through which it waits, reads the exit status or
 * ends the process; the saved process id finds its windows. The constructor joins the quoted
 * arguments into one command line and throws when the start fails, so a built object holds a
 * handle until its destructor closes it. Probing picks one top-level window and sends it a timed
 * message.
 */
#include "platform/ChildProcess.h"

#include "platform/Error.h"
#include "platform/Win32Text.h"

#include <windows.h>

namespace lz {

namespace {

// One argument as CommandLineToArgvW reads it back: quoted when it holds a
// blank or a quote, a quote escaped, the backslashes before a quote doubled.
std::wstring quoted(const std::wstring& argument) {
    // An empty argument is quoted as well, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes matter only before a quote: one backslash and a quote become 2 * 1 + 1 = 3
        // backslashes and the quote, while those in C:\my dir stay single.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // The closing quote comes next, so a trailing run is doubled; otherwise its last backslash
    // would escape that quote.
    out.append(2 * backslashes, L'\\');
    return out + L'"';
}

struct WindowSearch {
    DWORD process;
    HWND visible = nullptr;
    HWND any = nullptr;
};

BOOL CALLBACK lookAtWindow(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.process)
        return TRUE;
    // Remembered in case no visible window turns up; the walk goes on looking for one.
    if (!search.any)
        search.any = window;
    if (IsWindowVisible(window)) {
        search.visible = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

struct ChildProcess::State {
    PROCESS_INFORMATION info{};
};

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::u16string>& arguments)
    : m(std::make_unique<State>()) {
    std::wstring commandLine = quoted(program.wstring());
    for (const std::u16string& argument : arguments)
        commandLine += L' ' + quoted(wide(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // CreateProcessW may write to the command line, so it gets the string's own mutable buffer.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &m->info)) {
        // Read before the message is built, since later calls may overwrite it.
        const DWORD error = GetLastError();
        const std::u8string name = program.u8string();
        throw Error("No se pudo iniciar " + std::string(name.begin(), name.end()) +
                    " (error del sistema " + std::to_string(error) + ").");
    }
    CloseHandle(m->info.hThread);
    m->info.hThread = nullptr;
}

ChildProcess::~ChildProcess() {
    CloseHandle(m->info.hProcess);
}

std::optional<unsigned> ChildProcess::waitForEnd(std::chrono::milliseconds timeout) {
    if (WaitForSingleObject(m->info.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD status = 0;
    GetExitCodeProcess(m->info.hProcess, &status);
    return status;
}

ChildProcess::Answer ChildProcess::answersMessages(std::chrono::milliseconds timeout) const {
    WindowSearch search{m->info.dwProcessId};
    EnumWindows(lookAtWindow, reinterpret_cast<LPARAM>(&search));
    // Every window of the kiosk belongs to its one UI thread: any of them
    // answers for it, the one on the screen best.
    const HWND window = search.visible ? search.visible : search.any;
    if (!window)
        return Answer::NoWindow;
    DWORD_PTR result = 0;
    // Zero means the time ran out or the window was already hung, in which case the call gives up
    // early.
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                               static_cast<UINT>(timeout.count()), &result)
               ? Answer::Answered
               : Answer::Silent;
}

void ChildProcess::terminate(unsigned status) {
    TerminateProcess(m->info.hProcess, status);
}

bool sessionEnding() {
    return GetSystemMetrics(SM_SHUTTINGDOWN) != 0;
}

} // namespace lz
