#pragma once

#include <QString>

namespace lz {

class WindowTimer;
struct KioskScreen;

// What the kiosk shows while the database connections are made: the reason of
// a failed attach, the wait before the next attempt, the busy cursor.
class ConnectionScreen {
public:
    static inline const QString RetryNotice =
        QStringLiteral("Intentando de nuevo en 5 segundos...");

    // Who reads a failed attach: the operator in a box, or, where nobody
    // stands at the keyboard, the kiosk's own screen (the start, where the
    // reason itself is shown) or a customer (who reads the notice).
    enum class Reader { Operator, Screen, Customer };

    ConnectionScreen(KioskScreen& screen, WindowTimer& tCuenta)
        : m_screen(screen), m_tCuenta(tCuenta) {}

    // While one lives, the attempts are told to the given reader; the reason
    // also goes to the log whenever no box shows it.
    class Serving {
    public:
        Serving(ConnectionScreen& screen, Reader reader)
            : m_screen(screen), m_was(screen.m_reader) {
            screen.m_reader = reader;
        }
        ~Serving() { m_screen.m_reader = m_was; }
        Serving(const Serving&) = delete;
        Serving& operator=(const Serving&) = delete;

    private:
        ConnectionScreen& m_screen;
        Reader m_was;
    };
    // The attempts serve a customer's scan: a box would take the next scan.
    struct ForCustomer : Serving {
        explicit ForCustomer(ConnectionScreen& screen) : Serving(screen, Reader::Customer) {}
    };
    // The attempts of the start: nobody may be there to dismiss a box.
    struct Unattended : Serving {
        explicit Unattended(ConnectionScreen& screen) : Serving(screen, Reader::Screen) {}
    };

    // An information box titled "Aviso del sistema"; unattended, the reason on
    // the screen; for a customer, the notice.
    void notify(const QString& text);
    // Shows the failure (for a customer, the notice) and the retry notice, then
    // handles events (keys and timers included) until the countdown timer has
    // ticked once.
    void waitBeforeRetry(const QString& failure);
    // Empties the result elements once the attempts end.
    void clearResult();
    void busyCursor(bool busy);

    // True while a retry wait runs: a scan then meets no database to ask.
    bool waiting() const { return m_waiting; }

private:
    // Shows text in the description alone: no price, unit or offer of an
    // earlier scan, nor the designed placeholders, stand beside it.
    void showAlone(const QString& text);

    KioskScreen& m_screen;
    WindowTimer& m_tCuenta;
    Reader m_reader = Reader::Operator;
    bool m_waiting = false;
};

} // namespace lz
