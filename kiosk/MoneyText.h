#pragma once

#include "pricing/Money.h"

#include <QLocale>
#include <QString>

namespace lz {

// An amount as the kiosk shows it: two decimals (the cents rounded to nearest,
// ties to even), digits grouped in threes, with the locale's separators.
QString moneyText(Money amount, const QLocale& locale);

} // namespace lz
