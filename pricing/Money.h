#pragma once

#include <compare>
#include <cstdint>

namespace lz {

// An amount of money as a count of ten-thousandths (four implied decimals).
// Arithmetic is exact: products are formed in 128-bit integers and rounded once,
// to nearest with ties to even.
class Money {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromCount(std::int64_t count) { return Money(count); }
    // Whole units and ten-thousandths, e.g. fromUnits(10) is 10.0000.
    static constexpr Money fromUnits(std::int64_t units) { return Money(units * Scale); }

    constexpr std::int64_t count() const { return m_count; }
    double toDouble() const { return static_cast<double>(m_count) / Scale; }

    // The count nearest to (count * 10^-decimals) * Scale, ties to even.
    static Money fromScaled(std::int64_t value, int decimals);
    // The count nearest to value * Scale, ties to even.
    static Money fromDouble(double value);

    // The amount rounded to whole cents (ties to even on the magnitude), as the
    // kiosk shows it.
    Money roundedToCents() const;

    // this + a * b, rounded once after the addition.
    Money plusProduct(Money a, Money b) const;
    // The amount less a discount given in millionths of a percent
    // (14.5 % is 14'500'000), rounded once.
    Money lessPercent(std::int64_t percentMillionths) const;

    constexpr Money operator+(Money o) const { return Money(m_count + o.m_count); }
    constexpr Money operator-(Money o) const { return Money(m_count - o.m_count); }
    constexpr Money& operator+=(Money o) {
        m_count += o.m_count;
        return *this;
    }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t count) : m_count(count) {}
    std::int64_t m_count = 0;
};

} // namespace lz
