#include "platform/ShellOpen.h"

#include "platform/TextEncoding.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>

extern char** environ;

namespace lz {

namespace {

std::mutex g_openerMutex;
std::string g_opener = "xdg-open";

std::string opener() {
    const std::lock_guard lock(g_openerMutex);
    return g_opener;
}

// The program blocks its end signals in every thread; the opener, and the
// browser it starts, must not inherit that, or they could not be ended.
struct CleanSignals {
    posix_spawnattr_t attr;
    CleanSignals() {
        posix_spawnattr_init(&attr);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &all);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~CleanSignals() { posix_spawnattr_destroy(&attr); }
    CleanSignals(const CleanSignals&) = delete;
    CleanSignals& operator=(const CleanSignals&) = delete;
};

} // namespace

void setShellOpener(std::string program) {
    const std::lock_guard lock(g_openerMutex);
    g_opener = std::move(program);
}

bool shellOpen(std::u16string_view text) {
    if (text.empty())
        return false;
    const std::string program = opener();
    std::string address = utf16ToUtf8(text);
    char* argv[] = {const_cast<char*>(program.c_str()), address.data(), nullptr};
    const CleanSignals signals;
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, &signals.attr, argv, environ) != 0)
        return false;
    // Reap the opener whenever it ends, so it never lingers as a zombie; the
    // browser it starts is its own business.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace lz
