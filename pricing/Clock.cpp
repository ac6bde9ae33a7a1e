/*
 * Gives the local time from a replaceable function kept in one static variable, or from the system
 * clock while that function is empty.
 */
#include "pricing/Clock.h"

namespace lz {

namespace {
std::function<QDateTime()>& clock() {
    static std::function<QDateTime()> c;
    return c;
}
} // namespace

QDateTime localNow() {
    return clock() ? clock()() : QDateTime::currentDateTime();
}

void setClockForTesting(std::function<QDateTime()> c) {
    clock() = std::move(c);
}

} // namespace lz
