/*
 * Writes the state of the connection attempts into the kiosk's labels, a message box or the log,
 * according to the reader set by the Serving object in force. waitBeforeRetry holds its caller in
 * a nested event loop between two attempts, so other handlers run meanwhile and can see the wait
 * through waiting().
 */
#include "kiosk/ConnectionScreen.h"

#include "kiosk/CustomerNotice.h"
#include "kiosk/KioskScreen.h"
#include "screen/Application.h"
#include "screen/Cursor.h"
#include "screen/MessageBox.h"
#include "screen/StateReport.h"
#include "screen/WindowTimer.h"

#include <QCoreApplication>

namespace lz {

void ConnectionScreen::notify(const QString& text) {
    switch (m_reader) {
    case Reader::Operator:
        showMessage(text, DefaultMessageTitle, mb::IconInformation);
        return;
    case Reader::Screen:
        logFailure(text);
        showAlone(text);
        return;
    case Reader::Customer:
        logFailure(text);
        m_screen.vArt->setText(UnavailableNotice);
        return;
    }
}

void ConnectionScreen::showAlone(const QString& text) {
    for (ShadowLabel* label : {m_screen.vPrecio, m_screen.vUnidad, m_screen.vDescuento,
                               m_screen.vAcumulados, m_screen.vTotal})
        label->setText({});
    m_screen.vOferta->setVisible(false);
    m_screen.vArt->setText(text);
}

void ConnectionScreen::waitBeforeRetry(const QString& failure) {
    const bool customer = m_reader == Reader::Customer;
    if (m_reader == Reader::Screen)
        showAlone(failure);
    else
        m_screen.vArt->setText(customer ? UnavailableNotice : failure);
    // Comes after showAlone, which empties this label.
    m_screen.vUnidad->setText(RetryNotice);
    state::report("waiting for the server");
    // An end asked during the wait ends it: the kiosk must not sit out the
    // 5 seconds, nor try the server again, before it closes.
    m_waiting = true;
    m_tCuenta.setEnabled(true);
    // The timer's tick has to disable it, or the wait goes on. Each pass sleeps until an event
    // arrives, then tests both conditions again.
    while (m_tCuenta.isEnabled() && !app::terminating())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Needed when the program's end broke the loop: the timer is then still enabled.
    m_tCuenta.setEnabled(false);
    m_waiting = false;
}

void ConnectionScreen::clearResult() {
    for (ShadowLabel* label : {m_screen.vArt, m_screen.vUnidad, m_screen.vDescuento,
                               m_screen.vAcumulados, m_screen.vTotal})
        label->setText({});
    m_screen.vOferta->setVisible(false);
}

void ConnectionScreen::busyCursor(bool busy) {
    setScreenCursor(busy ? ScreenCursor::Hourglass : ScreenCursor::Default);
}

} // namespace lz
