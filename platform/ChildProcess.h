#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lz {

// A program this process started and watches: the Windows guardian's kiosk.
// Windows only; the POSIX build has no guardian (systemd watches the kiosk).
class ChildProcess {
public:
    // Starts the program with the given arguments, each passed whole (quoted
    // as Windows' command line rules want). Raises lz::Error when it cannot
    // be started.
    ChildProcess(const std::filesystem::path& program,
                 const std::vector<std::u16string>& arguments);
    // Lets go of the process without ending it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits for the process to end, at most the given time: its exit status,
    // or nothing while it still runs.
    std::optional<unsigned> waitForEnd(std::chrono::milliseconds timeout);

    enum class Answer {
        Answered, // its window took a message within the time
        Silent,   // it did not, or Windows already counts the window as hung
        NoWindow, // no top-level window yet (starting) or any more (ending)
    };
    // Windows' own test of a hung window: a message that does nothing sent to
    // the process's top-level window and waited for at most the given time.
    Answer answersMessages(std::chrono::milliseconds timeout) const;

    // Ends the process at once with the given status (a hung one cannot end
    // itself); returns without waiting for it.
    void terminate(unsigned status);

private:
    struct State;
    std::unique_ptr<State> m;
};

// The session is signing out or the system shutting down: nothing started now
// would live.
bool sessionEnding();

} // namespace lz
