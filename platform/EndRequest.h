#pragma once

#include <chrono>
#include <memory>

namespace lz {

// Windows has no end signals to send a program: the installer, before it
// replaces the program's files, signals a named event of the session instead
// ("Local\Lumbrazetal-terminar", packaging/NSIS.template.in). The event is made
// once and never closed, so its name lasts as long as the process: the
// installer waits for the name to go to know the files are free. On POSIX the
// end signals do this job and the waiter only waits for stop().
class EndRequestWaiter {
public:
    EndRequestWaiter();
    ~EndRequestWaiter();
    EndRequestWaiter(const EndRequestWaiter&) = delete;
    EndRequestWaiter& operator=(const EndRequestWaiter&) = delete;

    // Blocks until the request comes (true) or stop() is called (false).
    bool wait();
    // Waits at most the given time: true when the request came. (The Windows
    // guardian, which must watch its kiosk meanwhile.)
    bool waitFor(std::chrono::milliseconds timeout);
    // Ends a wait, from any thread.
    void stop();

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace lz
