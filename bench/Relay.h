#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace lz::bench {

// A TCP relay on 127.0.0.1 between a client and a server, to see the shop's
// network on one machine: it counts request/response turns, can hold each
// message back for a fixed time per direction, and can cut every connection
// it carries. It runs on a thread of its own.
class Relay {
public:
    // Listens on listenPort and connects each client to targetPort. Raises
    // lz::Error when the port cannot be bound.
    Relay(int listenPort, int targetPort);
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    int port() const { return m_listenPort; }
    // "127.0.0.1/<port>:", to put before a database path.
    std::string prefix() const;

    // Each message waits this long before it is passed on, in each direction;
    // a round trip gains twice the delay.
    void setDelay(std::chrono::microseconds perDirection);

    // Turns so far: a client message (however many packets) followed by the
    // server's reply counts one.
    long long roundTrips() const { return m_roundTrips.load(); }
    // Silent: every connection stays open and the relay still accepts new
    // ones, but nothing is passed on in either direction until it speaks again.
    void setSilent(bool silent);
    // Closes every open connection on both sides, as a broken link would.
    void cutAll();
    // Connections accepted so far.
    int accepted() const { return m_accepted.load(); }

private:
    struct Loop;
    void run();

    int m_listenPort;
    int m_targetPort;
    int m_listenFd = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<long long> m_roundTrips{0};
    std::atomic<long long> m_delayUs{0};
    std::atomic<int> m_accepted{0};
    std::atomic<bool> m_cut{false};
    std::atomic<bool> m_silent{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace lz::bench
