#include "tests/kiosk/StartSequenceFixture.h"

#include "tests/support/TestSupport.h"

#include "kiosk/CustomerNotice.h"

#include <QElapsedTimer>
#include <QScreen>

#include <QSet>
#include <QTimer>

namespace lz::test {
namespace {

class StartOnServer : public StartSequence {
protected:
    static void SetUpTestSuite() {
        info = server();
        createStore({info.prefix(), "SYSDBA", info.sysdbaPassword, {}});
    }
    static inline ServerInfo info;
};

const QString Unreachable =
    QString::fromUtf8("Verifique que el servidor de Firebird esté disponible en la red.");

} // namespace

// No box waits at the start: the reason goes to the log, and the setup
// dialog, where the operator is, opens.
TEST_F(StartOnServer, AWrongPasswordAtTheStartIsLoggedAndOpensTheEditorWithoutABox) {
    writeSettings(standardSettings(info.prefix(), "wrong"));
    LogCapture log;
    TfMain& w = start();
    EXPECT_EQ(boxTexts(), QStringList());
    EXPECT_TRUE(log.has(QString::fromUtf8("El nombre de usuario o la contraseña no son válidos")))
        << log.all().toStdString();
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_FALSE(w.companyDatabase().fbDatabase.connected());
    // The editor left without a save: a kiosk with settings is never ended there.
    EXPECT_FALSE(calls.contains("terminate"));
}

// The server comes up after the kiosk: with no key pressed the kiosk waits on
// its own full screen, tells why, and runs once the server answers; a scan
// meanwhile gets the customer's notice, never a box.
TEST_F(StartOnServer, ServerDownAtStartIsRetriedEveryFiveSecondsOnTheFullScreenUntilItIsBack) {
    writeSettings(standardSettings(info.prefix(), info.sysdbaPassword));
    stopServer();
    LogCapture log;
    QElapsedTimer sinceFirstWait;
    QString whileWaiting, afterScan;
    QRect geometryWhileWaiting, screenGeometry;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (!window || sinceFirstWait.isValid() ||
            window->elements().vUnidad->text() != ConnectionScreen::RetryNotice)
            return;
        sinceFirstWait.start();
        const KioskScreen& e = window->elements();
        whileWaiting =
            QStringList{e.vArt->text(), e.vPrecio->text(), e.vUnidad->text(), e.vDescuento->text()}
                .join('|');
        geometryWhileWaiting = window->geometry();
        screenGeometry = window->screen()->geometry();
        scan("750");
        afterScan = window->elements().vArt->text();
        // The server comes back a second into the wait.
        QTimer::singleShot(1000, [] { startServer(); });
    });
    sampler.start(50);
    TfMain& w = start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.state().VerificaForeground; }, 20000));
    const qint64 waited = sinceFirstWait.elapsed();
    sampler.stop();

    EXPECT_EQ(boxTexts(), QStringList());
    EXPECT_EQ(Unreachable + "||" + ConnectionScreen::RetryNotice + "|", whileWaiting);
    EXPECT_EQ(screenGeometry, geometryWhileWaiting);
    EXPECT_EQ(UnavailableNotice, afterScan);
    EXPECT_TRUE(log.has(Unreachable));
    EXPECT_GE(waited, 4800); // the next attempt waits the full 5 seconds
    EXPECT_EQ(w.elements().vArt->text(), "");
    EXPECT_EQ(w.elements().vUnidad->text(), "");

    scan("750");
    EXPECT_EQ(w.elements().vArt->text(), QString::fromUtf8("Café de olla"));
    EXPECT_EQ(w.elements().vPrecio->text(), "10.44");
}

} // namespace lz::test
