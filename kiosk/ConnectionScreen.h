#pragma once

#include <QString>

namespace lz {

class WindowTimer;
struct KioskScreen;

// What the kiosk shows while the database connections are made: the reason of
// a failed attach, the wait before the next attempt, the busy cursor.
class ConnectionScreen {
public:
    static inline const QString RetryNotice = QStringLiteral("Intentado de nuevo en 5 segundos...");

    ConnectionScreen(KioskScreen& screen, WindowTimer& tCuenta)
        : m_screen(screen), m_tCuenta(tCuenta) {}

    // An information box titled "Aviso del sistema".
    void notify(const QString& text);
    // Shows the failure and the retry notice, then handles events (keys and
    // timers included) until the countdown timer has ticked once.
    void waitBeforeRetry(const QString& failure);
    // Empties the result elements once the attempts end.
    void clearResult();
    void busyCursor(bool busy);

private:
    KioskScreen& m_screen;
    WindowTimer& m_tCuenta;
};

} // namespace lz
