#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace lz {

// One running copy of the program per session: the first start takes the
// lock, a later one finds it taken and asks the holder to come to the front.
// A holder that is ending says so first (closing): its end may take a few
// seconds (the log's last lines on a slow disk), and a start in that time
// waits for the lock instead of asking a kiosk that is going away.
// Windows: mutexes in the session's own namespace, owned by the holder, with
// the holder's window published beside them. POSIX: record locks on a file in
// the user's runtime folder; the holder is asked with SIGUSR1, which it must
// block and read (the end-signal thread does).
class InstanceLock {
public:
    // Tries to take the lock named by key (letters, digits and '-'); when the
    // holder is closing, waits for it up to waitForClosing.
    explicit InstanceLock(const std::string& key,
                          std::chrono::milliseconds waitForClosing = std::chrono::milliseconds(0));
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // This process holds the lock.
    bool held() const;
    // The holder is ending: from now on a later start waits for the lock.
    void closing();
    // The holder's window that a later start brings forward (HWND on Windows;
    // POSIX asks the process instead).
    void publishWindow(std::uintptr_t window);
    // From a later start: asks the holder to come to the front. False when no
    // holder could be reached.
    bool askHolderToFront() const;

private:
    struct State;
    std::unique_ptr<State> m;
};

#ifdef _WIN32
// Asks the holder of the lock named by key to come to the front without trying
// to take the lock (the Windows guardian's second start, which must never hold
// its kiosk's). False when no holder could be reached.
bool askLockHolderToFront(const std::string& key);
#endif

} // namespace lz
