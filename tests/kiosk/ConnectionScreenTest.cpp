#include "tests/kiosk/KioskFixture.h"

#include "kiosk/CustomerNotice.h"
#include "screen/Cursor.h"

#include <QTimer>

namespace lz::test {
namespace {

using ConnectionScreenTest = KioskTest;

TEST_F(ConnectionScreenTest, TheRetryWaitShowsWhyAndHandlesEventsUntilTheCountdownTicks) {
    start();
    ConnectionScreen& cs = window->connectionScreen();
    const QString failure = QStringLiteral("Verifique que el servidor de Firebird esté activo.");
    bool shownDuringWait = false;
    bool countingDuringWait = false;
    QTimer::singleShot(10, [&] {
        shownDuringWait = text(screen().vArt) == failure &&
                          text(screen().vUnidad) == ConnectionScreen::RetryNotice;
        countingDuringWait = window->tCuenta().isEnabled() && window->tCuenta().interval() == 5000;
        // A scan typed during the wait still reaches the buffer.
        type(QStringLiteral("75"));
    });
    QTimer::singleShot(40, [&] { window->tCuenta().fire(); });
    cs.waitBeforeRetry(failure);
    EXPECT_TRUE(shownDuringWait);
    EXPECT_TRUE(countingDuringWait);
    EXPECT_FALSE(window->tCuenta().isEnabled());
    EXPECT_EQ(QStringLiteral("75"), window->scanInput().Clave());
}

TEST_F(ConnectionScreenTest, TheEndOfTheAttemptsEmptiesTheResultAndTheCursorFollows) {
    start();
    fake.results[QStringLiteral("1")] = article(QStringLiteral("1"), QStringLiteral("Aceite"),
                                                QStringLiteral("Litro"), 895000, 1190000, true);
    scan(QStringLiteral("1"));
    scan(QStringLiteral("1"));
    ConnectionScreen& cs = window->connectionScreen();
    cs.busyCursor(true);
    EXPECT_EQ(ScreenCursor::Hourglass, screenCursor());
    cs.clearResult();
    cs.busyCursor(false);
    EXPECT_EQ(ScreenCursor::Default, screenCursor());
    for (ShadowLabel* l : {screen().vArt, screen().vUnidad, screen().vDescuento,
                           screen().vAcumulados, screen().vTotal})
        EXPECT_EQ(QString(), text(l));
    EXPECT_EQ(QStringLiteral("89.50"), text(screen().vPrecio));
    EXPECT_FALSE(screen().vOferta->isVisible());

    cs.notify(QStringLiteral("El nombre de usuario o la contraseña no son válidos"));
    ASSERT_EQ(1, boxes.boxes().size());
    EXPECT_EQ(QStringLiteral("Aviso del sistema"), boxes.boxes()[0].title);
    EXPECT_EQ(0x1040u, boxes.boxes()[0].flags);
}

// While the attempts serve a customer's scan, no box takes the next scan: the
// customer reads the notice on the screen and the reason goes to the log.
TEST_F(ConnectionScreenTest, ForACustomerTheFailureIsANoticeOnTheScreenNotABox) {
    start();
    ConnectionScreen& cs = window->connectionScreen();
    const QString failure = QStringLiteral("Error 335544721\rUnable to complete network request");
    {
        ConnectionScreen::ForCustomer customer(cs);
        cs.notify(failure);
        EXPECT_TRUE(boxes.boxes().isEmpty());
        EXPECT_EQ(UnavailableNotice, text(screen().vArt));
        bool noticeDuringWait = false;
        QTimer::singleShot(10, [&] {
            noticeDuringWait = text(screen().vArt) == UnavailableNotice &&
                               text(screen().vUnidad) == ConnectionScreen::RetryNotice;
            window->tCuenta().fire();
        });
        cs.waitBeforeRetry(failure);
        EXPECT_TRUE(noticeDuringWait);
    }
    // The operator's own attempts keep their box.
    cs.notify(failure);
    EXPECT_EQ(1, boxes.boxes().size());
}

// At the start nobody may stand at the kiosk: the reason shows on the screen,
// alone (no placeholder or earlier price beside it), and the wait goes on by
// itself; a scan meanwhile gets the customer's notice and starts no attempt of
// its own.
TEST_F(ConnectionScreenTest, UnattendedTheReasonShowsAloneOnTheScreenAndAScanGetsTheNotice) {
    start();
    fake.results[QStringLiteral("1")] = article(QStringLiteral("1"), QStringLiteral("Aceite"),
                                                QStringLiteral("Litro"), 895000, 1190000, true);
    scan(QStringLiteral("1"));
    ConnectionScreen& cs = window->connectionScreen();
    const QString failure =
        QStringLiteral("Verifique que el servidor de Firebird esté disponible en la red.");
    ConnectionScreen::Unattended unattended(cs);
    cs.notify(failure);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(failure, text(screen().vArt));
    for (ShadowLabel* l : {screen().vPrecio, screen().vUnidad, screen().vDescuento,
                           screen().vAcumulados, screen().vTotal})
        EXPECT_EQ(QString(), text(l));
    EXPECT_FALSE(screen().vOferta->isVisible());

    QString duringWait, afterScan;
    const int looked = fake.looked.size();
    QTimer::singleShot(10, [&] {
        duringWait = text(screen().vArt) + "|" + text(screen().vUnidad);
        EXPECT_TRUE(cs.waiting());
        scan(QStringLiteral("1"));
        afterScan = text(screen().vArt);
        window->tCuenta().fire();
    });
    cs.waitBeforeRetry(failure);
    EXPECT_EQ(failure + "|" + ConnectionScreen::RetryNotice, duringWait);
    EXPECT_EQ(UnavailableNotice, afterScan);
    EXPECT_EQ(looked, fake.looked.size());
    EXPECT_FALSE(cs.waiting());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

} // namespace
} // namespace lz::test
