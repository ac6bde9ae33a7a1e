// launch-as console|explorer PROGRAM [ARGUMENT...]: starts PROGRAM as Windows
// starts a window program and waits for it, ending with its exit code (125:
// wrong use; 126: it did not start).
//  - console: as typed in a console, in this one: the program gets no standard
//    handles (Windows gives a window program none), only a console to attach to.
//  - explorer: as the Start menu or Explorer start it: no console at all and no
//    standard handles.
// Wine alone would hand the program the handles of the shell that runs it.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

// One argument as the program's runtime splits its command line again.
std::wstring quoted(const wchar_t* argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t* c = argument; *c; ++c) {
        if (*c == L'\\') {
            ++backslashes;
        } else {
            if (*c == L'"')
                out.append(backslashes + 1, L'\\');
            backslashes = 0;
        }
        out += *c;
    }
    out.append(backslashes, L'\\');
    return out + L"\"";
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3 || (std::wcscmp(argv[1], L"console") != 0 && std::wcscmp(argv[1], L"explorer") != 0))
        return 125;
    std::wstring command;
    for (int i = 2; i < argc; ++i)
        command += (i > 2 ? L" " : L"") + quoted(argv[i]);
    if (std::wcscmp(argv[1], L"explorer") == 0)
        FreeConsole();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES; // each of them null
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return 126;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 126;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return int(code);
}
