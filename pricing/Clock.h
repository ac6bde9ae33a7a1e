#pragma once

#include <QDateTime>

#include <functional>

namespace lz {

// The local date and time the system prices with. Tests set a fixed one.
QDateTime localNow();
void setClockForTesting(std::function<QDateTime()> clock); // empty: the real clock

} // namespace lz
