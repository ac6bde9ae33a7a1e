/*
 * Times an unbroken run of unanswered looks, which one answer resets, and turns an environment
 * string into the limit to use.
 */
#include "watchdog/GuardianHangWatch.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace lz {

bool GuardianHangWatch::hung(Clock::time_point when, bool answered) {
    if (answered) {
        m_silent = false;
        return false;
    }
    // Silence counts from the first unanswered look: with 30 s, one first seen at 10 s is a hang
    // from 40 s.
    if (!m_silent) {
        m_silent = true;
        m_silentSince = when;
    }
    return when - m_silentSince >= m_limit;
}

void GuardianHangWatch::shortenTo(std::chrono::milliseconds limit) {
    m_limit = std::min(m_limit, limit);
}

std::chrono::milliseconds guardianHangLimit(const char* environmentValue) {
    const std::chrono::milliseconds standard = GuardianHangWatch::Limit;
    if (!environmentValue)
        return standard;
    const char* end = environmentValue + std::strlen(environmentValue);
    int seconds = 0;
    const auto [stop, error] = std::from_chars(environmentValue, end, seconds);
    // The whole text must be a number: "5s" gives the standard limit, and "45" is capped to it.
    if (error != std::errc() || stop != end || seconds < 1)
        return standard;
    return std::min(standard, std::chrono::milliseconds(std::chrono::seconds(seconds)));
}

} // namespace lz
