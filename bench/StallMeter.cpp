#include "bench/StallMeter.h"

#include <QMetaObject>

namespace lz::bench {

StallMeter::StallMeter() {
    m_thread = std::thread([this] {
        using Clock = std::chrono::steady_clock;
        while (!m_stop) {
            if (!m_waiting.exchange(true)) {
                const Clock::time_point posted = Clock::now();
                QMetaObject::invokeMethod(
                    &m_receiver,
                    [this, posted] {
                        const long long waited =
                            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() -
                                                                                  posted)
                                .count();
                        if (waited > m_longest)
                            m_longest = waited;
                        m_waiting = false;
                    },
                    Qt::QueuedConnection);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
}

StallMeter::~StallMeter() {
    m_stop = true;
    m_thread.join();
}

} // namespace lz::bench
