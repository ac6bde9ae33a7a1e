/*
 * A watching thread waits until the destructor reports the end of the scope or the bound passes,
 * and in the second case breaks the connection's link.
 */
#include "db/Deadline.h"

#include "db/Connection.h"

namespace lz::db {

Deadline::Deadline(Connection& connection, std::chrono::milliseconds bound) {
    m_watch = std::thread([this, &connection, bound] {
        std::unique_lock lock(m_mutex);
        if (m_done.wait_for(lock, bound, [this] { return m_finished; }))
            return;
        m_expired = true;
        // The mutex is still held, so expired() and the destructor wait until this call has
        // returned.
        connection.abortLink();
    });
}

Deadline::~Deadline() {
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_one();
    m_watch.join();
}

bool Deadline::expired() const {
    std::lock_guard lock(m_mutex);
    return m_expired;
}

} // namespace lz::db
