#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>

namespace lz {

// A timer that behaves like the window timers the kiosk was designed around:
// an interval and an enabled flag that can be set in any order; changing the
// interval of a running timer starts its count again; an interval of 0 never
// ticks; enabling a running timer again does not disturb its count.
class WindowTimer : public QObject {
    Q_OBJECT
public:
    explicit WindowTimer(QObject* parent = nullptr);
    WindowTimer(int intervalMs, bool enabled, QObject* parent = nullptr);

    int interval() const { return m_interval; }
    // Values outside 0..INT_MAX are brought to the nearer end.
    void setInterval(std::int64_t ms);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);

    // Milliseconds left until the next tick, or -1 when it will not tick.
    int remainingTime() const;
    // Runs the tick's handlers at once, as a tick would.
    void fire() { emit timeout(); }
    // Enables the timer and handles events, asleep between them, until a tick's
    // handler disables it.
    void waitForTick();

signals:
    void timeout();

private:
    void update();

    QTimer m_timer;
    int m_interval = 1000;
    bool m_enabled = false;
};

} // namespace lz
