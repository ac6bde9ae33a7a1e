/*
 * Tells systemd that the program is ready and that its event loop still runs. The constructor
 * reads the environment and starts the timer; each tick calls ping(), whose message depends on
 * whether ready() has been called. Everything goes out through send(), which does nothing in a
 * build without systemd.
 */
#include "watchdog/SystemdNotify.h"

#include <QLoggingCategory>

#ifdef LZ_HAVE_SYSTEMD
#include <systemd/sd-daemon.h>
#endif

namespace lz {

#ifdef LZ_HAVE_SYSTEMD
namespace {
Q_LOGGING_CATEGORY(lzWatchdog, "lz.watchdog", QtWarningMsg)
} // namespace
#endif

SystemdNotify::SystemdNotify() {
#ifdef LZ_HAVE_SYSTEMD
    m_supervised = !qEnvironmentVariableIsEmpty("NOTIFY_SOCKET");
    bool ok = false;
    // Missing or malformed text leaves ok false and the interval zero, which means no pings.
    const qulonglong usec = qEnvironmentVariable("WATCHDOG_USEC").toULongLong(&ok);
    // WATCHDOG_PID names cage, whose child the kiosk is (see above): not
    // compared with our own, as sd_watchdog_enabled() would.
    if (m_supervised && ok && usec > 0)
        m_interval = std::chrono::microseconds(usec);
#endif
    // Without an interval no timer runs, but a supervised program still sends READY=1 from
    // ready().
    if (m_interval.count() == 0)
        return;
    m_timer.setTimerType(Qt::CoarseTimer);
    m_timer.setInterval(pingInterval());
    connect(&m_timer, &QTimer::timeout, this, &SystemdNotify::ping);
    m_timer.start();
    // The timer first fires only after a full period, so the first ping is sent by hand.
    ping();
}

std::chrono::milliseconds SystemdNotify::pingInterval() const {
    // An interval of 30 s gives 5 s. The floor matters below 6 ms, where the cast gives 0 and the
    // timer would fire on every pass of the event loop.
    return std::max(std::chrono::milliseconds(1),
                    std::chrono::duration_cast<std::chrono::milliseconds>(m_interval / 6));
}

void SystemdNotify::ready() {
    if (!m_supervised || m_ready)
        return;
    // From here on ping() no longer extends the start timeout.
    m_ready = true;
    send(m_interval.count() ? QByteArrayLiteral("READY=1\nWATCHDOG=1")
                            : QByteArrayLiteral("READY=1"));
}

void SystemdNotify::ping() {
    if (m_ready) {
        send(QByteArrayLiteral("WATCHDOG=1"));
        return;
    }
    send("WATCHDOG=1\nEXTEND_TIMEOUT_USEC=" + QByteArray::number(qlonglong(m_interval.count())));
}

bool SystemdNotify::send(const QByteArray& message) {
#ifdef LZ_HAVE_SYSTEMD
    // The 0 keeps NOTIFY_SOCKET in the environment, which later calls need.
    const int r = sd_notify(0, message.constData());
    if (r < 0 && !m_warned) {
        // Once: a socket that refuses one ping refuses the next.
        m_warned = true;
        qCWarning(lzWatchdog, "No se pudo avisar al administrador de servicios (%s)",
                  qPrintable(message.left(message.indexOf('\n') < 0 ? message.size()
                                                                    : message.indexOf('\n'))));
    }
    // sd_notify() gives 0 when no socket is set, so only a positive result counts as sent.
    return r > 0;
#else
    Q_UNUSED(message);
    return false;
#endif
}

} // namespace lz
