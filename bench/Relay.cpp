/*
 * Carries TCP connections between local clients and a target port on one background thread, which
 * alone handles the connection pairs. Each chunk read from one side is queued with a due time and
 * written to the other side once that time has come. Other threads steer the loop through atomics,
 * and a byte in the wake pipe ends its sleep when a change must be seen at once. The listener and
 * the pipe exist before the thread starts and are closed only after it has been joined.
 */
#include "bench/Relay.h"

#include "platform/Error.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <list>
#include <string>
#include <vector>

namespace lz::bench {

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Without this, small messages could be held back to be merged, and the relay would add a delay of
// its own.
void noDelay(int fd) {
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Loops because send may take only part: if 40000 of 65536 bytes go out, the next turn sends the
// other 25536. MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that
// would end the process. False can mean that part of the data has gone.
bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Bytes read from one side, due to be written to the other.
struct Pending {
    // The earliest time the bytes may be written, fixed when they are read; a later setDelay does
    // not move it.
    Clock::time_point due;
    std::string bytes;
};

// One client and the connection opened to the target for it. They live and die together, and a
// dead pair stays in the list until the loop's next pass.
struct Pair {
    int client = -1;
    int server = -1;
    std::deque<Pending> toServer, toClient;
    bool clientSpoke = false;
    bool dead = false;

    // The descriptors become -1, so a second call closes nothing and cannot hit a number the
    // system has since reused.
    void close() {
        if (client >= 0)
            ::close(client);
        if (server >= 0)
            ::close(server);
        client = server = -1;
        dead = true;
    }
};

} // namespace

struct Relay::Loop {
    // A list, because run() keeps pointers to its pairs while a newly accepted one is appended.
    std::list<Pair> pairs;
};

Relay::Relay(int listenPort, int targetPort) : m_listenPort(listenPort), m_targetPort(targetPort) {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const sockaddr_in a = loopback(listenPort);
    if (m_listenFd < 0 ||
        ::bind(m_listenFd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(m_listenFd, 16) != 0) {
        // The text is taken before close, which may overwrite errno.
        const std::string why = std::strerror(errno);
        if (m_listenFd >= 0)
            ::close(m_listenFd);
        throw Error("relay: cannot listen on 127.0.0.1:" + std::to_string(listenPort) + ": " + why);
    }
    // Non-blocking ends let the loop drain the pipe until it is empty, and a caller never waits on
    // a full one. The listener is closed by hand on failure because the destructor does not run
    // when a constructor throws.
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(m_listenFd);
        throw Error("relay: no pipe");
    }
    m_thread = std::thread([this] { run(); });
}

Relay::~Relay() {
    // The flag is set before the byte is written; the other way round, the loop could use up the
    // byte, find the flag unset and sleep again.
    m_stop = true;
    const char c = 's';
    [[maybe_unused]] const auto n = ::write(m_wake[1], &c, 1);
    m_thread.join();
    ::close(m_listenFd);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

std::string Relay::prefix() const {
    return "127.0.0.1/" + std::to_string(m_listenPort) + ":";
}

void Relay::setDelay(std::chrono::microseconds perDirection) {
    m_delayUs = perDirection.count();
}

// The wake matters when silence ends: overdue chunks then leave at once, not when the current wait
// runs out. They stay queued during the silence.
void Relay::setSilent(bool silent) {
    m_silent = silent;
    const char c = 'q';
    [[maybe_unused]] const auto n = ::write(m_wake[1], &c, 1);
}

// Must be called from a thread other than the relay's, since it waits for run() to clear the flag.
void Relay::cutAll() {
    m_cut = true;
    const char c = 'c';
    [[maybe_unused]] const auto n = ::write(m_wake[1], &c, 1);
    // The cut is done when the loop has seen it, so the caller's next call
    // finds the link broken.
    while (m_cut.load())
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void Relay::run() {
    Loop loop;
    std::vector<pollfd> fds;
    std::vector<std::pair<Pair*, bool>> owners; // pair, true for its client side
    char buffer[65536];
    while (!m_stop) {
        if (m_cut) {
            for (Pair& p : loop.pairs)
                p.close();
            // Cleared only after every pair is closed, because cutAll() returns on seeing this.
            m_cut = false;
        }
        // Pairs leave the list only here, before owners is filled again, so its pointers hold for
        // the whole pass.
        loop.pairs.remove_if([](const Pair& p) { return p.dead; });

        // Pass on what is due; find the next time something falls due.
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        for (Pair& p : loop.pairs) {
            // Sends from the front only, so bytes keep their order even if the delay was lowered:
            // a chunk due at 3 ms waits behind one due at 5 ms. While silent it leaves next alone,
            // so overdue chunks do not make the loop spin.
            auto flush = [&](std::deque<Pending>& queue, int fd) {
                if (m_silent)
                    return;
                while (!queue.empty() && queue.front().due <= now) {
                    if (!sendAll(fd, queue.front().bytes.data(), queue.front().bytes.size()))
                        p.close();
                    queue.pop_front();
                    if (p.dead)
                        return;
                }
                if (!queue.empty() && queue.front().due < next)
                    next = queue.front().due;
            };
            flush(p.toServer, p.server);
            if (!p.dead)
                flush(p.toClient, p.client);
        }

        fds.clear();
        owners.clear();
        fds.push_back({m_wake[0], POLLIN, 0});
        fds.push_back({m_listenFd, POLLIN, 0});
        for (Pair& p : loop.pairs) {
            if (p.dead)
                continue;
            fds.push_back({p.client, POLLIN, 0});
            owners.push_back({&p, true});
            fds.push_back({p.server, POLLIN, 0});
            owners.push_back({&p, false});
        }
        timespec timeout{1, 0};
        if (next != Clock::time_point::max()) {
            // A due time already past gives zero, since ppoll refuses a negative timeout. A wait
            // of 1.5 ms becomes 0 s and 1500000 ns.
            const auto wait = std::max(Clock::duration::zero(), next - Clock::now());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
            timeout = {time_t(ns / 1000000000), long(ns % 1000000000)};
        }
        if (::ppoll(fds.data(), fds.size(), &timeout, nullptr) < 0)
            continue;
        if (fds[0].revents) {
            char drain[64];
            // Bytes left in the pipe would make the next ppoll return at once.
            while (::read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                const sockaddr_in a = loopback(m_targetPort);
                // A client whose target cannot be reached is closed and not counted in m_accepted.
                if (server >= 0 &&
                    ::connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
                    noDelay(client);
                    noDelay(server);
                    loop.pairs.push_back(Pair{client, server, {}, {}, false, false});
                    ++m_accepted;
                } else {
                    ::close(client);
                    if (server >= 0)
                        ::close(server);
                }
            }
        }
        const auto delay = std::chrono::microseconds(m_delayUs.load());
        for (std::size_t i = 2; i < fds.size(); ++i) {
            // The first two poll entries are the pipe and the listener, hence i - 2. The client
            // side may have just closed the pair, so dead is checked again before the server side
            // is read.
            auto [p, fromClient] = owners[i - 2];
            if (p->dead || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                p->close();
                continue;
            }
            // A turn is counted at the first server chunk after client data: three client chunks
            // and then two server chunks count one. It counts on arrival, before the delay.
            if (fromClient) {
                p->clientSpoke = true;
            } else if (p->clientSpoke) {
                p->clientSpoke = false;
                ++m_roundTrips;
            }
            (fromClient ? p->toServer : p->toClient)
                .push_back({Clock::now() + delay, std::string(buffer, std::size_t(n))});
        }
    }
    for (Pair& p : loop.pairs)
        p.close();
}

} // namespace lz::bench
