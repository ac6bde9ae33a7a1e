#include "platform/Foreground.h"

#include <windows.h>

namespace lz {

namespace {

// A 1 x 1 topmost window, shown, and a left click wherever the pointer is, so
// this process has the last input and may take the foreground.
void forceForeground(HWND window) {
    HWND helper = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (helper)
        ShowWindow(helper, SW_SHOWNOACTIVATE);
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    SetForegroundWindow(window);
    if (helper)
        DestroyWindow(helper);
}

} // namespace

bool keepInForeground(std::uintptr_t handle) {
    HWND window = reinterpret_cast<HWND>(handle);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    BringWindowToTop(window);
    SetForegroundWindow(window);
    forceForeground(window);
    return true;
}

} // namespace lz
