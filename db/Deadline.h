#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace lz::db {

class Connection;

// Bounds a call on a connection that may wait on the network: when the scope
// has not ended within the bound, the connection's link is broken from a
// watching thread, so the call returns with a failure instead of freezing its
// thread for as long as the network stays silent.
class Deadline {
public:
    Deadline(Connection& connection, std::chrono::milliseconds bound);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    // Whether the bound passed and the link was broken.
    bool expired() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_expired = false;
    std::thread m_watch;
};

} // namespace lz::db
