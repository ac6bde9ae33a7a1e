// hold-kiosk: holds the running kiosk's UI thread (the thread of its window
// titled "Lumbrazetal de precios") with SuspendThread, as a driver or a blocked
// call would, while its other threads run on; prints the kiosk's process id.
// The thread stays held after this ends: only the guardian's end of the kiosk
// frees it. A test's own tool: nothing the program ships calls it.
#include <windows.h>

#include <cstdio>

int wmain() {
    const HWND window = FindWindowW(nullptr, L"Lumbrazetal de precios");
    if (!window) {
        std::fprintf(stderr, "no kiosk window\n");
        return 1;
    }
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(window, &process);
    const HANDLE handle = OpenThread(THREAD_SUSPEND_RESUME, FALSE, thread);
    if (!handle || SuspendThread(handle) == DWORD(-1)) {
        std::fprintf(stderr, "the kiosk's thread %lu could not be held (%lu)\n", thread,
                     GetLastError());
        return 1;
    }
    CloseHandle(handle);
    std::printf("%lu\n", process);
    return 0;
}
