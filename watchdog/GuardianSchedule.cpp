#include "watchdog/GuardianSchedule.h"

#include <algorithm>

namespace lz {

std::chrono::milliseconds GuardianSchedule::ended(Clock::time_point when) {
    m_ends.push_back(when);
    while (when - m_ends.front() >= Window)
        m_ends.pop_front();
    // A kiosk that ends now and then is back at once; one that keeps ending
    // (a database that refuses it, a broken driver) must not take the PC's
    // whole time restarting.
    m_wait = static_cast<int>(m_ends.size()) < EndsThatRepeat
                 ? FirstWait
                 : std::min(LongestWait, std::max(FirstWait, m_wait) * 2);
    return m_wait;
}

} // namespace lz
