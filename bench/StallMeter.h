#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <thread>

namespace lz::bench {

// The longest time the UI thread left its event loop unattended while the
// meter lived: a thread of its own keeps one call queued to the UI thread at a
// time, every 2 ms, and takes how long each waited to run. systemd's watchdog
// pings from a timer of that loop, so this is the figure to hold against
// WatchdogSec=.
class StallMeter {
public:
    StallMeter();
    ~StallMeter();
    StallMeter(const StallMeter&) = delete;
    StallMeter& operator=(const StallMeter&) = delete;

    std::chrono::microseconds longest() const {
        return std::chrono::microseconds(m_longest.load());
    }

private:
    QObject m_receiver;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_waiting{false};
    std::atomic<long long> m_longest{0};
    std::thread m_thread;
};

} // namespace lz::bench
