/*
 * Pins down the fixed-point arithmetic behind prices: an amount is a whole number of counts of
 * 0.0001, so 10 units are 100000 counts. The cases compare counts, which shows a slip of a single
 * 0.0001. A result between two counts goes to the nearest one and an exact half to the even one,
 * for negative amounts too; a result too large for the count throws instead of wrapping.
 */
#include "pricing/Money.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

using lz::Money;

TEST(Money, WorkedExampleOfTaxAndDiscount) {
    const Money net = Money::fromUnits(10);
    // 0.16 is 1600 counts and 10 units are 100000; their product is scaled back by 10000, giving
    // 16000 counts, or 1.60.
    const Money tax = Money().plusProduct(Money::fromScaled(16, 2), net);
    EXPECT_EQ(tax.count(), 16000);
    const Money normal = net + tax;
    EXPECT_EQ(normal.count(), 116000);
    // The percentage carries six decimals, so 10'000'000 is 10 %: 116000 × 0.90 = 104400. Below,
    // 14.5 % leaves 116000 × 0.855 = 99180.
    EXPECT_EQ(normal.lessPercent(10'000'000).count(), 104400);
    EXPECT_EQ(normal.lessPercent(100'000'000).count(), 0);
    EXPECT_EQ(normal.lessPercent(14'500'000).count(), 99180);
}

TEST(Money, RunningTaxRoundsOnceAfterEachAdditionTiesToEven) {
    // factor 0.0001 times 0.5000 is exactly half a count.
    const Money half = Money::fromCount(5000);
    const Money tick = Money::fromCount(1);
    struct Case {
        std::int64_t running;
        std::int64_t expected;
    };
    // Each sum ends in a half: 1.5 goes to 2, 2.5 also to 2, and -0.5 to 0. Rounding halves up
    // would turn the second into 3.
    const Case cases[] = {{1, 2}, {2, 2}, {3, 4}, {4, 4}, {0, 0}, {-1, 0}, {-2, -2}};
    for (const auto& c : cases)
        EXPECT_EQ(Money::fromCount(c.running).plusProduct(tick, half).count(), c.expected)
            << c.running;
    // 1 + 1.5 is 2.5 and rounds to 2; rounding the product alone first would give 1 + 2 = 3.
    EXPECT_EQ(Money::fromCount(1).plusProduct(Money::fromCount(3), Money::fromCount(5000)).count(),
              2);
}

TEST(Money, ConversionsRoundToNearestTiesToEven) {
    struct Case {
        std::int64_t value;
        int decimals;
        std::int64_t count;
    };
    // With 5 decimals, 123455 is 12345.5 counts and goes to 12346, while 123445 is 12344.5 and
    // goes to 12344.
    const Case cases[] = {
        {145, 1, 145000},
        {16, 2, 1600},
        {123455, 5, 12346},
        {123445, 5, 12344},
        {-123455, 5, -12346},
        {-123445, 5, -12344},
        {1, 5, 0},
        {15, 5, 2},
        {25, 5, 2},
        {5, 0, 50000},
        {123456785, 8, 12346},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::fromScaled(c.value, c.decimals).count(), c.count)
            << c.value << "e-" << c.decimals;
    EXPECT_EQ(Money::fromDouble(0.00005).count(), 0);
    // 11.6 has no exact binary form, so the conversion must round to reach 116000; truncating
    // could lose a count.
    EXPECT_EQ(Money::fromDouble(11.6).count(), 116000);
    EXPECT_THROW(Money::fromDouble(1e300), lz::Error);
    EXPECT_THROW(Money::fromCount(INT64_MAX).plusProduct(Money::fromUnits(2), Money::fromUnits(1)),
                 lz::Error);
}

TEST(Money, CentsRoundTiesToEvenOnTheMagnitude) {
    // A cent is 100 counts: 134850 is 1348.5 cents and goes to 1348, 134950 is 1349.5 and goes to
    // 1350.
    const std::int64_t cases[][2] = {{134850, 134800},
                                     {134950, 135000},
                                     {-134850, -134800},
                                     {-134950, -135000},
                                     {134851, 134900},
                                     {49, 0},
                                     {50, 0},
                                     {150, 200}};
    for (const auto& c : cases)
        EXPECT_EQ(Money::fromCount(c[0]).roundedToCents().count(), c[1]) << c[0];
}

TEST(Money, DiscountTiesGoToEven) {
    // 12.5 % off 0.0004 is 0.00035: a tie between 3 and 4 counts.
    EXPECT_EQ(Money::fromCount(4).lessPercent(12'500'000).count(), 4);
    // 12.5 % off 0.0012 is 0.00105: between 10 and 11 counts.
    EXPECT_EQ(Money::fromCount(12).lessPercent(12'500'000).count(), 10);
}
