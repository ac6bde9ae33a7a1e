#pragma once

#include <chrono>
#include <deque>

namespace lz {

// How long the Windows guardian waits before it starts again a kiosk that
// crashed or was ended: 2 s, and while the kiosk keeps ending (5 times in 5
// minutes) twice the last wait each time, at most a minute. It never gives up.
class GuardianSchedule {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds FirstWait{2000};
    static constexpr std::chrono::milliseconds LongestWait{60000};
    static constexpr int EndsThatRepeat = 5;
    static constexpr std::chrono::minutes Window{5};

    // The kiosk ended unasked at `when`: the wait before it starts again.
    std::chrono::milliseconds ended(Clock::time_point when);

private:
    std::deque<Clock::time_point> m_ends;
    std::chrono::milliseconds m_wait{0};
};

} // namespace lz
