#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace lz {

// One running copy of the program per session: the first start takes the
// lock, a later one finds it taken and asks the holder to come to the front.
// Windows: a mutex in the session's own namespace, with the holder's window
// published beside it. POSIX: a record lock on a file in the user's runtime
// folder; the holder is asked with SIGUSR1, which it must block and read (the
// end-signal thread does).
class InstanceLock {
public:
    // Tries to take the lock named by key (letters, digits and '-').
    explicit InstanceLock(const std::string& key);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // This process holds the lock.
    bool held() const;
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

} // namespace lz
