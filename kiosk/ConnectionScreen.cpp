#include "kiosk/ConnectionScreen.h"

#include "kiosk/CustomerNotice.h"
#include "kiosk/KioskScreen.h"
#include "screen/Cursor.h"
#include "screen/MessageBox.h"
#include "screen/WindowTimer.h"

#include <QCoreApplication>

namespace lz {

void ConnectionScreen::notify(const QString& text) {
    if (m_customer) {
        // A box would take the next customer's scan.
        logFailure(text);
        m_screen.vArt->setText(UnavailableNotice);
        return;
    }
    showMessage(text, DefaultMessageTitle, mb::IconInformation);
}

void ConnectionScreen::waitBeforeRetry(const QString& failure) {
    m_screen.vArt->setText(m_customer ? UnavailableNotice : failure);
    m_screen.vUnidad->setText(RetryNotice);
    m_tCuenta.waitForTick();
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
