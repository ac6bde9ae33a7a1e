/*
 * Turns a count of ten-thousandths into display text, working in integers so no floating-point
 * error enters.
 */
#include "kiosk/MoneyText.h"

#include <cmath>
#include <cstdint>

namespace lz {

namespace {

QString grouped(std::uint64_t whole, const QString& separator) {
    QString digits = QString::number(whole);
    // Works from the right so earlier insertions do not shift later positions: 1234567 is split at
    // 4, then at 1.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, separator);
    return digits;
}

} // namespace

QString moneyText(Money amount, const QLocale& locale) {
    const std::int64_t count = amount.count();
    // The magnitude as unsigned, so the most negative count has one too.
    const std::uint64_t magnitude =
        count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    std::uint64_t cents = magnitude / 100;
    const std::uint64_t rest = magnitude % 100;
    // A count of 123450 stays at 1234 cents, while 123550 goes from 1235 to 1236.
    if (rest > 50 || (rest == 50 && cents % 2 == 1))
        ++cents;
    QString text = grouped(cents / 100, locale.groupSeparator()) + locale.decimalPoint() +
                   QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    // An amount that rounds to zero, such as a count of -40, gets no minus sign.
    if (count < 0 && cents != 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace lz
