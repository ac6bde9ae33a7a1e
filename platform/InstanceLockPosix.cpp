#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace lz {

namespace {

// Byte 0 is the instance itself; byte 1 is held while the holder runs and
// given up when it starts closing. An earlier version locked the whole file,
// which covers both: it counts as running.
constexpr off_t InstanceByte = 0;
constexpr off_t RunningByte = 1;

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

flock bytes(short type, off_t start, off_t length) {
    flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return lock;
}

bool take(int fd) {
    // Both bytes in one call: nobody sees an instance that is not yet running.
    flock lock = bytes(F_WRLCK, InstanceByte, 2);
    return fcntl(fd, F_SETLK, &lock) == 0;
}

// The process that holds the running byte; 0 when none does (the holder is
// closing, or gone).
pid_t runningHolder(int fd) {
    flock lock = bytes(F_WRLCK, RunningByte, 1);
    if (fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type == F_UNLCK || lock.l_pid <= 0)
        return 0;
    return lock.l_pid;
}

} // namespace

struct InstanceLock::State {
    int fd = -1;
    bool held = false;
};

InstanceLock::InstanceLock(const std::string& key, std::chrono::milliseconds waitForClosing)
    : m(std::make_unique<State>()) {
    // Nothing is ever written to the file: the locks themselves are the record,
    // and the system gives the holder's process id to whoever asks.
    m->fd = open(lockPath(key).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m->fd < 0) {
        // No place for the lock: run rather than refuse to.
        m->held = true;
        return;
    }
    m->held = take(m->fd);
    const auto deadline = std::chrono::steady_clock::now() + waitForClosing;
    // A record lock cannot be waited for with a bound: ask again until then.
    while (!m->held && runningHolder(m->fd) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        m->held = take(m->fd);
    }
}

InstanceLock::~InstanceLock() {
    if (m->fd >= 0)
        close(m->fd);
}

bool InstanceLock::held() const {
    return m->held;
}

void InstanceLock::closing() {
    if (!m->held || m->fd < 0)
        return;
    flock lock = bytes(F_UNLCK, RunningByte, 1);
    fcntl(m->fd, F_SETLK, &lock);
}

void InstanceLock::publishWindow(std::uintptr_t) {}

bool InstanceLock::askHolderToFront() const {
    if (m->held || m->fd < 0)
        return false;
    const pid_t holder = runningHolder(m->fd);
    return holder > 0 && kill(holder, SIGUSR1) == 0;
}

} // namespace lz
