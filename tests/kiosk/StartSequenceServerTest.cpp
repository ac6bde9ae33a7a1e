#include "tests/kiosk/StartSequenceFixture.h"

#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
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

const QString Unreachable = QString::fromUtf8("Verifique que el servidor de Firebird esté disponible en la red.");

} // namespace

TEST_F(StartOnServer, AWrongPasswordIsToldOnceAndOpensTheEditor) {
    writeSettings(standardSettings(info.prefix(), "wrong"));
    TfMain& w = start();
    ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().join('|').toStdString();
    EXPECT_EQ(boxes.boxes()[0].text, QString::fromUtf8("El nombre de usuario o la contraseña no son válidos"));
    EXPECT_EQ(boxes.boxes()[0].title, "Aviso del sistema");
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_FALSE(w.companyDatabase().fbDatabase.connected());
    EXPECT_TRUE(calls.contains("terminate"));
}

TEST_F(StartOnServer, ServerDownAtStartIsRetriedEveryFiveSecondsUntilItIsBack) {
    writeSettings(standardSettings(info.prefix(), info.sysdbaPassword));
    stopServer();
    QElapsedTimer sinceFirstBox;
    // The server comes back a second after the operator dismisses the first box.
    boxes.onShow([&](const RecordingMessageService::Box&) {
        if (!sinceFirstBox.isValid()) {
            sinceFirstBox.start();
            QTimer::singleShot(1000, [] { startServer(); });
        }
    });
    // What the screen shows while it waits.
    QSet<QString> shown;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (!window)
            return;
        shown << window->elements().vArt->text() + "|" + window->elements().vUnidad->text();
    });
    sampler.start(100);
    TfMain& w = start();
    const qint64 waited = sinceFirstBox.elapsed();
    sampler.stop();

    EXPECT_EQ(boxTexts(), QStringList{Unreachable});
    EXPECT_TRUE(shown.contains(Unreachable + "|Intentado de nuevo en 5 segundos..."));
    EXPECT_GE(waited, 4900); // the next attempt waits the full 5 seconds
    EXPECT_TRUE(w.state().VerificaForeground);
    EXPECT_EQ(w.elements().vArt->text(), "");
    EXPECT_EQ(w.elements().vUnidad->text(), "");

    scan("750");
    EXPECT_EQ(w.elements().vArt->text(), QString::fromUtf8("Café de olla"));
    EXPECT_EQ(w.elements().vPrecio->text(), "10.44");
}

} // namespace lz::test
