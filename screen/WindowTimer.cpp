/*
 * Every accepted change of interval or flag goes through update(), which stops the inner timer and
 * starts it only if both allow ticks, so their order doesn't matter.
 */
#include "screen/WindowTimer.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

namespace lz {

WindowTimer::WindowTimer(QObject* parent) : WindowTimer(1000, true, parent) {}

WindowTimer::WindowTimer(int intervalMs, bool enabled, QObject* parent)
    : QObject(parent), m_interval(std::max(0, intervalMs)), m_enabled(enabled) {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &WindowTimer::timeout);
    update();
}

void WindowTimer::setInterval(std::int64_t ms) {
    m_interval = static_cast<int>(std::clamp<std::int64_t>(ms, 0, INT_MAX));
    update();
}

void WindowTimer::setEnabled(bool on) {
    // Going on here would restart a running count.
    if (on == m_enabled)
        return;
    m_enabled = on;
    update();
}

void WindowTimer::waitForTick() {
    setEnabled(true);
    // With an interval of 0 no tick comes, so this ends only when some other event's handler
    // clears the flag.
    while (m_enabled)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

int WindowTimer::remainingTime() const {
    return m_timer.isActive() ? m_timer.remainingTime() : -1;
}

void WindowTimer::update() {
    m_timer.stop();
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
}

} // namespace lz
