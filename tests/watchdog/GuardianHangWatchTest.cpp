#include "watchdog/GuardianHangWatch.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace lz {
namespace {

using namespace std::chrono_literals;

// Each row: looks at the window (second of the look, answered or not) and the
// second of the look that finds it hung, -1 for none.
TEST(GuardianHangWatch, OnlyAWindowSilentForTheWholeLimitIsHung) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, bool>> looks;
        int hungAt;
    };
    const Case cases[] = {
        {"answering", {{0, true}, {10, true}, {40, true}}, -1},
        {"silent_from_the_first_look", {{0, false}, {29, false}, {30, false}}, 30},
        {"an_answer_in_between_starts_the_count_again",
         {{0, false}, {20, true}, {21, false}, {50, false}, {51, false}},
         51},
        {"one_slow_answer_is_no_hang", {{0, true}, {5, false}, {6, true}, {60, true}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuardianHangWatch watch;
        int hungAt = -1;
        for (const auto& [second, answered] : c.looks)
            if (watch.hung(GuardianHangWatch::Clock::time_point(std::chrono::seconds(second)),
                           answered) &&
                hungAt < 0)
                hungAt = second;
        EXPECT_EQ(hungAt, c.hungAt);
    }
}

// The tests' shorter limit comes from the environment; nothing there makes the
// limit longer than 30 s or takes it away.
TEST(GuardianHangWatch, TheEnvironmentCanOnlyShortenTheLimit) {
    struct Case {
        const char* name;
        const char* value;
        std::chrono::milliseconds limit;
    };
    const Case cases[] = {
        {"unset", nullptr, 30s}, {"shorter", "5", 5s},       {"longer", "300", 30s},
        {"zero", "0", 30s},      {"negative", "-5", 30s},    {"with_a_unit", "5s", 30s},
        {"empty", "", 30s},      {"not_a_number", "x", 30s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guardianHangLimit(c.value).count(), c.limit.count());
    }
}

} // namespace
} // namespace lz
