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

    // While one lives, the attempts serve a customer's scan: the customer reads
    // a notice on the kiosk screen instead of a box, and the reason goes to the log.
    class ForCustomer {
    public:
        explicit ForCustomer(ConnectionScreen& screen)
            : m_screen(screen), m_was(screen.m_customer) {
            screen.m_customer = true;
        }
        ~ForCustomer() { m_screen.m_customer = m_was; }
        ForCustomer(const ForCustomer&) = delete;
        ForCustomer& operator=(const ForCustomer&) = delete;

    private:
        ConnectionScreen& m_screen;
        bool m_was;
    };

    // An information box titled "Aviso del sistema"; for a customer, the notice.
    void notify(const QString& text);
    // Shows the failure (for a customer, the notice) and the retry notice, then
    // handles events (keys and timers included) until the countdown timer has
    // ticked once.
    void waitBeforeRetry(const QString& failure);
    // Empties the result elements once the attempts end.
    void clearResult();
    void busyCursor(bool busy);

private:
    KioskScreen& m_screen;
    WindowTimer& m_tCuenta;
    bool m_customer = false;
};

} // namespace lz
