#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace lz {

namespace {

std::filesystem::path lockPath(const std::string& key) {
    std::filesystem::path folder = "/tmp";
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::error_code ec;
        if (std::filesystem::is_directory(runtime, ec))
            folder = runtime;
    }
    // /tmp is shared by every user: the user's id keeps them apart.
    return folder / ("lumbrazetal-" + std::to_string(getuid()) + "-" + key + ".lock");
}

flock wholeFile(short type) {
    flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

} // namespace

struct InstanceLock::State {
    int fd = -1;
    bool held = false;
};

InstanceLock::InstanceLock(const std::string& key) : m(std::make_unique<State>()) {
    // Nothing is ever written to the file: the lock itself is the record, and
    // the system gives the holder's process id to whoever asks.
    m->fd = open(lockPath(key).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m->fd < 0) {
        // No place for the lock: run rather than refuse to.
        m->held = true;
        return;
    }
    flock lock = wholeFile(F_WRLCK);
    m->held = fcntl(m->fd, F_SETLK, &lock) == 0;
}

InstanceLock::~InstanceLock() {
    if (m->fd >= 0)
        close(m->fd);
}

bool InstanceLock::held() const {
    return m->held;
}

void InstanceLock::publishWindow(std::uintptr_t) {}

bool InstanceLock::askHolderToFront() const {
    if (m->held || m->fd < 0)
        return false;
    flock lock = wholeFile(F_WRLCK);
    if (fcntl(m->fd, F_GETLK, &lock) != 0 || lock.l_type == F_UNLCK || lock.l_pid <= 0)
        return false;
    return kill(lock.l_pid, SIGUSR1) == 0;
}

} // namespace lz
