#include "platform/Foreground.h"

#include <windows.h>

namespace lz {

namespace {

// An absolute pointer position for SendInput: 0..65535 across the virtual desktop.
INPUT pointerAt(POINT p, DWORD buttons) {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = width > 1 ? MulDiv(p.x - left, 65535, width - 1) : 0;
    in.mi.dy = height > 1 ? MulDiv(p.y - top, 65535, height - 1) : 0;
    in.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK | MOUSEEVENTF_MOVE | buttons;
    return in;
}

// Lets the helper take the click the system queued for it before it goes away,
// so the click never lands on whatever lies beneath (the kiosk's exit corner
// or one of its elements).
void takeClick(HWND helper) {
    const ULONGLONG until = GetTickCount64() + 100;
    MSG msg;
    while (GetTickCount64() < until) {
        bool released = false;
        while (PeekMessageW(&msg, helper, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
            released = released || msg.message == WM_LBUTTONUP;
            DispatchMessageW(&msg);
        }
        if (released)
            return;
        Sleep(1);
    }
}

// A 1 x 1 topmost window of our own and a left click on it, so this process
// has the last input and may take the foreground. The pointer goes back where
// it was.
void forceForeground(HWND window) {
    HWND helper = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0,
                                  1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (helper) {
        ShowWindow(helper, SW_SHOWNOACTIVATE);
        RECT r{};
        POINT was{};
        if (GetWindowRect(helper, &r) && GetCursorPos(&was)) {
            const POINT at{r.left, r.top};
            INPUT click[] = {pointerAt(at, 0), pointerAt(at, MOUSEEVENTF_LEFTDOWN),
                             pointerAt(at, MOUSEEVENTF_LEFTUP), pointerAt(was, 0)};
            if (SendInput(4, click, sizeof(INPUT)) == 4)
                takeClick(helper);
        }
    }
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
