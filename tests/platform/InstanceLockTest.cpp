/*
 * Checks the instance lock between two real processes: a Holder starts the helper program, which
 * takes the lock, and the test then tries to take the same lock itself. The steps have a fixed
 * order: the lock folder is redirected before the helper starts, and the helper's marker file is
 * awaited before the second attempt, or the test could win the lock. Whether the helper is still
 * alive afterwards tells waiting apart from giving up.
 */
#include "platform/InstanceLock.h"
#include "TempDir.h"
#include "platform/Program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child sees
// the redirected XDG_RUNTIME_DIR.
extern char** environ;
#endif

namespace lz {
namespace {

namespace fs = std::filesystem;

// The earlier kiosk: instance-lock-holder, beside this suite, as a process of its own.
class Holder {
public:
    // Throws when the helper cannot be started; the destructor does not run then, so it never
    // deals with a process that does not exist.
    Holder(const std::string& key, const char* mode, const fs::path& marker, int stayMs) {
#ifdef _WIN32
        const fs::path program = programPath().parent_path() / "instance-lock-holder.exe";
        // CreateProcessW may write into the command line, so it gets a buffer of its own, with
        // quotes around the paths that may contain spaces.
        std::wstring line = L"\"" + program.wstring() + L"\" " + fs::path(key).wstring() + L" " +
                            fs::path(mode).wstring() + L" \"" + marker.wstring() + L"\" " +
                            std::to_wstring(stayMs);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &info))
            throw std::runtime_error("the holder did not start");
        // Only the process handle is needed for waiting and for the exit code.
        CloseHandle(info.hThread);
        m_process = info.hProcess;
#else
        const fs::path program = programPath().parent_path() / "instance-lock-holder";
        const std::string stay = std::to_string(stayMs);
        const std::string markerText = marker.string();
        const char* argv[] = {program.c_str(),    key.c_str(),  mode,
                              markerText.c_str(), stay.c_str(), nullptr};
        if (posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv),
                        environ) != 0)
            throw std::runtime_error("the holder did not start");
#endif
    }
    // Ends a helper that is still running and then waits for it, so that no zombie stays behind
    // and the lock is free before the next case. The Windows handle is closed last because the
    // wait uses it.
    ~Holder() {
        if (running()) {
#ifdef _WIN32
            TerminateProcess(m_process, 9);
#else
            kill(m_pid, SIGKILL);
#endif
        }
        exitCode();
#ifdef _WIN32
        CloseHandle(m_process);
#endif
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    bool running() {
#ifdef _WIN32
        return WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT;
#else
        if (m_status >= 0)
            return false;
        int status = 0;
        // A child can be reaped only once, so the status is kept in m_status and later calls
        // answer from there instead of calling waitpid again.
        if (waitpid(m_pid, &status, WNOHANG) != m_pid)
            return true;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        return false;
#endif
    }
    // Waits for its end.
    int exitCode() {
#ifdef _WIN32
        WaitForSingleObject(m_process, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(m_process, &code);
        return static_cast<int>(code);
#else
        if (m_status < 0) {
            int status = 0;
            waitpid(m_pid, &status, 0);
            // A helper ended by a signal counts as 128, which is neither its own success code nor
            // the negative "not reaped yet".
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        }
        return m_status;
#endif
    }

private:
#ifdef _WIN32
    HANDLE m_process = nullptr;
#else
    pid_t m_pid = -1;
    int m_status = -1;
#endif
};

#ifndef _WIN32
// XDG_RUNTIME_DIR, where the POSIX lock files lie, for a while.
class RuntimeFolder {
public:
    explicit RuntimeFolder(const fs::path& folder) {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            m_old = old;
        // The old value was copied first, because setenv may invalidate the pointer that getenv
        // returned.
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    ~RuntimeFolder() {
        if (m_old)
            setenv("XDG_RUNTIME_DIR", m_old->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

private:
    std::optional<std::string> m_old;
};
#endif

int processId() {
#ifdef _WIN32
    return static_cast<int>(GetCurrentProcessId());
#else
    return static_cast<int>(getpid());
#endif
}

// Waits at most 500 times 20 ms, about 10 seconds, and stops early if the helper ends. The last
// look catches a marker made between the previous check and that end.
bool appears(const fs::path& file, Holder& holder) {
    for (int i = 0; i < 500 && holder.running(); ++i) {
        if (fs::exists(file))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fs::exists(file);
}

// A start that finds a kiosk running ends at once (that kiosk comes forward);
// one that finds a kiosk closing waits for it, within a bound, and then runs.
// A later start that holds the lock had to wait for the holder to let it go;
// one that gave up at once leaves the holder running.
TEST(InstanceLock, ALaterStartWaitsOnlyForAHolderThatIsClosing) {
    struct Case {
        const char* name;
        const char* mode;
        int stayMs;
        int waitMs;
        bool held;
    };
    // The times are far apart so that a slow machine does not change the outcome. In the first row
    // a start that wrongly waited would get the lock after 3 seconds, well within its 20, and held
    // would be true. In the last, 300 ms run out long before the helper's 20 seconds.
    const Case cases[] = {
        {"running: ends at once", "running", 3000, 20000, false},
        {"closing: waits, then runs", "closing", 800, 20000, true},
        {"closing for too long: gives up", "closing", 20000, 300, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempDir dir;
        // The process id keeps two runs of the suite at the same time from sharing a lock, and the
        // counter separates the cases.
        const std::string key = "prueba-" + std::to_string(processId()) + "-" + std::to_string(++n);
#ifndef _WIN32
        // The lock files go with the folder (the holder inherits the variable).
        const RuntimeFolder runtime(dir.path());
#endif
        // Declared after the folder and the variable, so it is destroyed before them: the helper
        // is gone when its lock folder is removed.
        Holder holder(key, c.mode, dir / "tomado", c.stayMs);
        ASSERT_TRUE(appears(dir / "tomado", holder)) << "the holder took no lock";
        const InstanceLock later(key, std::chrono::milliseconds(c.waitMs));
        EXPECT_EQ(later.held(), c.held);
        if (c.held) {
            EXPECT_EQ(holder.exitCode(), 0);
        } else {
            EXPECT_TRUE(holder.running());
        }
    }
}

} // namespace
} // namespace lz
