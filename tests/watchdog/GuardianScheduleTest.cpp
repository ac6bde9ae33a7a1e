/*
 * Feeds GuardianSchedule made-up times at which the kiosk ended and compares the whole list of
 * waits it returns. No real time passes, so spans of minutes are tested at once.
 */
#include "watchdog/GuardianSchedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace lz {
namespace {

using std::chrono::seconds;

// Each row: the seconds between one end of the kiosk and the next, and the
// wait the guardian takes after each end.
TEST(GuardianSchedule, WaitsGrowOnlyWhileTheKioskKeepsEnding) {
    struct Case {
        const char* name;
        std::vector<int> gaps;
        std::vector<int> waits;
    };
    // The fifth end within 300 seconds is the first to double the wait: 2, 4, 8, 16, 32, then 60
    // in place of 64. Ends 80 seconds apart never reach that, since five of them span 320 seconds.
    const Case cases[] = {
        {"a_lone_crash", {0}, {2}},
        {"four_in_five_minutes_are_no_pattern", {0, 10, 10, 10}, {2, 2, 2, 2}},
        {"the_fifth_in_five_minutes_doubles", {0, 10, 10, 10, 10}, {2, 2, 2, 2, 4}},
        {"a_kiosk_that_keeps_ending_waits_at_most_a_minute",
         {0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 65, 65},
         {2, 2, 2, 2, 4, 8, 16, 32, 60, 60, 60, 60}},
        {"ends_further_apart_than_the_window_allows", {0, 80, 80, 80, 80, 80}, {2, 2, 2, 2, 2, 2}},
        {"a_quiet_spell_starts_again_at_two_seconds",
         {0, 1, 1, 1, 1, 1, 600},
         {2, 2, 2, 2, 4, 8, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuardianSchedule schedule;
        GuardianSchedule::Clock::time_point when{};
        std::vector<int> waits;
        // Only the gaps move the clock; the returned wait is not added, as each gap runs from end
        // to end.
        for (const int gap : c.gaps) {
            when += seconds(gap);
            waits.push_back(int(std::chrono::duration_cast<seconds>(schedule.ended(when)).count()));
        }
        EXPECT_EQ(waits, c.waits);
    }
}

} // namespace
} // namespace lz
