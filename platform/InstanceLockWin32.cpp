#include "platform/InstanceLock.h"

#include <windows.h>

namespace lz {

namespace {

// "Local\" is the namespace of the session the process runs in.
std::wstring objectName(const std::string& key, const wchar_t* suffix) {
    return L"Local\\Lumbrazetal-" + std::wstring(key.begin(), key.end()) + suffix;
}

// A mutex whose owner ended without giving it back is ours all the same.
bool own(HANDLE mutex, DWORD timeoutMs) {
    const DWORD result = WaitForSingleObject(mutex, timeoutMs);
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

// The holder owns the running mutex until it starts closing.
bool holderRunning(const std::string& key) {
    HANDLE running = OpenMutexW(SYNCHRONIZE, FALSE, objectName(key, L"-activo").c_str());
    if (!running)
        return false;
    const bool free = own(running, 0);
    if (free)
        ReleaseMutex(running);
    CloseHandle(running);
    return !free;
}

} // namespace

// Mutexes are owned by a thread: the lock is taken, marked closing and
// released on the same (main) thread.
struct InstanceLock::State {
    std::string key;
    HANDLE mutex = nullptr;
    HANDLE running = nullptr;
    HANDLE window = nullptr;
    bool held = false;
};

InstanceLock::InstanceLock(const std::string& key, std::chrono::milliseconds waitForClosing)
    : m(std::make_unique<State>()) {
    m->key = key;
    m->mutex = CreateMutexW(nullptr, FALSE, objectName(key, L"").c_str());
    if (!m->mutex) {
        // No lock to be had: run rather than refuse to.
        m->held = true;
        return;
    }
    m->held = own(m->mutex, 0);
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(waitForClosing.count());
    // A holder that is starting owns the instance before the running mutex:
    // ask again for a short while rather than take it for one that is closing.
    while (!m->held && !holderRunning(key) && GetTickCount64() < deadline)
        m->held = own(m->mutex, 50);
    if (!m->held)
        return;
    m->running = CreateMutexW(nullptr, FALSE, objectName(key, L"-activo").c_str());
    // A later start may be looking at it this moment: it gives it back at once.
    if (m->running && !own(m->running, 1000)) {
        CloseHandle(m->running);
        m->running = nullptr;
    }
}

InstanceLock::~InstanceLock() {
    closing();
    if (m->window)
        CloseHandle(m->window);
    if (m->mutex) {
        if (m->held)
            ReleaseMutex(m->mutex);
        CloseHandle(m->mutex);
    }
}

bool InstanceLock::held() const {
    return m->held;
}

void InstanceLock::closing() {
    if (!m->running)
        return;
    ReleaseMutex(m->running);
    CloseHandle(m->running);
    m->running = nullptr;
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
    return !m->held && askLockHolderToFront(m->key);
}

bool askLockHolderToFront(const std::string& key) {
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, objectName(key, L"-ventana").c_str());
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
