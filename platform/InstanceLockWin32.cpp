#include "platform/InstanceLock.h"

#include <windows.h>

namespace lz {

namespace {

// "Local\" is the namespace of the session the process runs in.
std::wstring objectName(const std::string& key, const wchar_t* suffix) {
    return L"Local\\Lumbrazetal-" + std::wstring(key.begin(), key.end()) + suffix;
}

} // namespace

struct InstanceLock::State {
    std::string key;
    HANDLE mutex = nullptr;
    HANDLE window = nullptr;
    bool held = false;
};

InstanceLock::InstanceLock(const std::string& key) : m(std::make_unique<State>()) {
    m->key = key;
    m->mutex = CreateMutexW(nullptr, FALSE, objectName(key, L"").c_str());
    if (!m->mutex) {
        // No lock to be had: run rather than refuse to.
        m->held = true;
        return;
    }
    m->held = GetLastError() != ERROR_ALREADY_EXISTS;
}

InstanceLock::~InstanceLock() {
    if (m->window)
        CloseHandle(m->window);
    if (m->mutex)
        CloseHandle(m->mutex);
}

bool InstanceLock::held() const {
    return m->held;
}

void InstanceLock::publishWindow(std::uintptr_t window) {
    if (!m->held)
        return;
    if (!m->window)
        m->window =
            CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                               sizeof(std::uint64_t), objectName(m->key, L"-ventana").c_str());
    if (!m->window)
        return;
    if (void* view = MapViewOfFile(m->window, FILE_MAP_WRITE, 0, 0, sizeof(std::uint64_t))) {
        *static_cast<volatile std::uint64_t*>(view) = window;
        UnmapViewOfFile(view);
    }
}

bool InstanceLock::askHolderToFront() const {
    if (m->held)
        return false;
    HANDLE mapping =
        OpenFileMappingW(FILE_MAP_READ, FALSE, objectName(m->key, L"-ventana").c_str());
    if (!mapping)
        return false;
    std::uint64_t handle = 0;
    if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(std::uint64_t))) {
        handle = *static_cast<const volatile std::uint64_t*>(view);
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
    if (!window || !IsWindow(window))
        return false;
    // The program just started by the user may hand the foreground on.
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    BringWindowToTop(window);
    return SetForegroundWindow(window) != 0;
}

} // namespace lz
