/*
 * Holds Money's conversions and rounded operations: each forms its result in a wider or floating
 * type, rounds it to a whole count with ties to even, and throws Error instead of wrapping when
 * the count leaves the 64-bit range.
 */
#include "pricing/Money.h"

#include "db/Decimal.h"
#include "platform/Error.h"

#include <cmath>
#include <limits>

namespace lz {

namespace {

std::int64_t narrow(__int128 v) {
    if (v > std::numeric_limits<std::int64_t>::max() ||
        v < std::numeric_limits<std::int64_t>::min())
        throw Error("El importe está fuera del rango que el sistema puede manejar.");
    return static_cast<std::int64_t>(v);
}

} // namespace

Money Money::fromScaled(std::int64_t value, int decimals) {
    const int shift = 4 - decimals;
    return Money(
        narrow(shift >= 0 ? __int128(value) * pow10i(shift) : roundDivEven(value, pow10i(-shift))));
}

Money Money::fromDouble(double value) {
    const double v = std::nearbyint(value * Scale); // the default rounding mode: ties to even
    // Written as a negated comparison so that NaN also throws; 9.2e18 lies just under the 64-bit
    // limit, which keeps the cast defined.
    if (!(std::fabs(v) < 9.2e18))
        throw Error("El importe está fuera del rango que el sistema puede manejar.");
    return Money(static_cast<std::int64_t>(v));
}

Money Money::roundedToCents() const {
    // Widened before negating, because the lowest 64-bit count has no positive counterpart.
    const __int128 magnitude = m_count < 0 ? -__int128(m_count) : __int128(m_count);
    const __int128 cents = roundDivEven(magnitude, 100) * 100;
    return Money(narrow(m_count < 0 ? -cents : cents));
}

Money Money::plusProduct(Money a, Money b) const {
    return Money(
        narrow(roundDivEven(__int128(m_count) * Scale + __int128(a.m_count) * b.m_count, Scale)));
}

Money Money::lessPercent(std::int64_t percentMillionths) const {
    constexpr __int128 Whole = 100'000'000; // 100 % in millionths of a percent
    // 14.5 % off 10.0000: 100000 × 85'500'000 / 100'000'000 = 85500, which is 8.5500.
    return Money(narrow(roundDivEven(__int128(m_count) * (Whole - percentMillionths), Whole)));
}

} // namespace lz
