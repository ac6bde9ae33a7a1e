#pragma once

#include <chrono>

namespace lz {

// Whether a kiosk's window has stopped answering for long enough to end it.
// One look that goes unanswered is no hang (a picture decoded, a bounded
// lookup); the window must stay silent for the whole limit, every look in
// between unanswered.
class GuardianHangWatch {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::seconds Limit{30};

    explicit GuardianHangWatch(std::chrono::milliseconds limit = Limit) : m_limit(limit) {}

    // One look at `when`: `answered` is false when the window did not answer.
    // True when it has been silent for the limit.
    bool hung(Clock::time_point when, bool answered);
    // Shortens the limit (never lengthens it).
    void shortenTo(std::chrono::milliseconds limit);

private:
    std::chrono::milliseconds m_limit;
    bool m_silent = false;
    Clock::time_point m_silentSince{};
};

// The limit the guardian uses: 30 s, or fewer seconds where the environment
// asks (LZ_VIGILANTE_BLOQUEO_S, 1 to 29), for the tests that hold a kiosk on
// purpose. The Startup link and the Start menu never set it, and nothing a
// customer can reach at the kiosk sets an environment variable; a longer
// limit is never taken.
std::chrono::milliseconds guardianHangLimit(const char* environmentValue);

} // namespace lz
