#include "tests/setup/SetupFixture.h"

#include "kiosk/OperatorGate.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace lz::test {
namespace {

const QString Unreachable =
    QString::fromUtf8("Verifique que el servidor de Firebird esté disponible en la red.");
const QString ConfigTitle = QStringLiteral("Error al conectar a la base de datos");

// A connection whose server never answers: nothing listens on port 1.
class SetupRetry : public SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        // A first run: a kiosk with settings waits for no server in its sign-in.
        offer(QStringLiteral("127.0.0.1/1:/datos/"));
        // Each failed listing is followed by a wait that the countdown ends.
        boxes.onShow([this](const RecordingMessageService::Box& b) {
            if (b.title != ConfigTitle)
                return;
            ++attempts;
            // Dropped with the dialog: a wait that never came must not reach the next test.
            QTimer::singleShot(0, dialog.get(), [this] {
                if (!dialog->configurationPage->tCuenta().isEnabled())
                    return;
                intervals << dialog->configurationPage->tCuenta().interval();
                if (attempts == cancelAt)
                    QTest::mouseClick(dialog->bCancel, Qt::LeftButton);
                if (attempts == connectAt)
                    QTest::mouseClick(dialog->configurationPage->bConecta, Qt::LeftButton);
                stillOpen = dialog->isVisible();
                dialog->configurationPage->tCuenta().fire();
            });
        });
    }

    int attempts = 0;
    int cancelAt = 0;
    int connectAt = 0;
    bool stillOpen = false;
    QList<int> intervals;
};

TEST_F(SetupRetry, AnUnreachableServerIsTriedEverySixSecondsAtMostFiftyOneTimes) {
    TfConecta& d = openSignedIn("x", "SYSDBA");
    EXPECT_EQ(51, attempts);
    EXPECT_EQ(QList<int>(50, 6000), intervals);
    EXPECT_FALSE(d.configurationPage->tCuenta().isEnabled());
    // The metadata attach once, then each attempt's own box and the listing's.
    ASSERT_EQ(1 + 51 * 2, boxes.boxes().size());
    for (int i = 0; i < boxes.boxes().size(); ++i) {
        const auto& b = boxes.boxes()[i];
        EXPECT_EQ(Unreachable, b.text);
        const bool listing = i > 0 && i % 2 == 0;
        EXPECT_EQ(listing ? ConfigTitle : QStringLiteral("Aviso del sistema"), b.title) << i;
        EXPECT_EQ(listing ? 0x1010u : 0x1040u, b.flags) << i;
    }
    EXPECT_EQ(1, window->state().ErrorDB);
    EXPECT_FALSE(d.configurationPage->vEmpresas->isEnabled());
    EXPECT_TRUE(d.isVisible());
}

TEST_F(SetupRetry, ConectarWhileTheConnectActionWaitsStartsNoSecondOne) {
    connectAt = 2;
    TfConecta& d = openSignedIn("x", "SYSDBA");
    ASSERT_TRUE(d.configurationPage->bConecta->isEnabled());
    EXPECT_EQ(51, attempts);
    EXPECT_EQ(1 + 51 * 2, boxes.boxes().size());
    EXPECT_FALSE(d.connecting());
}

// A cancel ends the waits for the server at once: nobody should wait five
// minutes for a kiosk to come back.
TEST_F(SetupRetry, CancelWhileTheConnectActionWaitsEndsItAfterTheCurrentAttempt) {
    cancelAt = 2;
    TfConecta& d = openSignedIn("x", "SYSDBA");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(2, attempts);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(QDialog::Rejected, d.result());
    EXPECT_FALSE(fake.calls.contains("terminate"));
    EXPECT_FALSE(d.connecting());
}

// The kiosk's own server away (after a power cut, say): the sign-in is checked
// at once against the stored one, no other connection stands in for it, and
// guesses wait longer each time.
TEST_F(SetupRetry, OnAKioskSetUpWithItsServerAwayTheStoredSignInDecidesAtOnce) {
    settings("SYSDBA", "x", "Conexion=Local\r\n");
    window->state().Ran = true;
    std::chrono::milliseconds now{0};
    operatorThrottle().setClock([&now] { return now; });
    TfConecta& d = open();
    ConfigurationPage& p = *d.configurationPage;
    // Another connection in the box changes nothing: it is not even asked.
    p.vConexiones->setEditText(QStringLiteral("127.0.0.1/2:/otra/"));
    const QString wrongHere = QString::fromUtf8("El servidor del kiosco no responde");
    for (const char* guess : {"y", "z", "w"}) {
        boxes.clear();
        attempts = 0;
        signIn(d, QString::fromLatin1(guess));
        EXPECT_EQ(1, attempts) << "no wait for the server";
        EXPECT_TRUE(d.locked());
        ASSERT_FALSE(boxes.boxes().isEmpty());
        EXPECT_TRUE(boxes.boxes().last().text.startsWith(wrongHere))
            << boxTexts().join('|').toStdString();
        for (const auto& b : boxes.boxes())
            EXPECT_FALSE(b.text.contains("127.0.0.1/2")) << b.text.toStdString();
    }
    // The third wrong one makes the next wait, before anything is tried.
    boxes.clear();
    attempts = 0;
    signIn(d, "x");
    EXPECT_EQ(0, attempts);
    EXPECT_TRUE(d.locked());
    ASSERT_EQ(1, boxes.boxes().size());
    EXPECT_TRUE(boxes.boxes()[0].text.contains("Espere 5 segundos"));

    now += std::chrono::seconds(5);
    boxes.clear();
    signIn(d, "x");
    EXPECT_FALSE(d.locked());
    EXPECT_TRUE(d.PageControl->isTabEnabled(1));
    EXPECT_TRUE(p.vConexiones->isEnabled());
    EXPECT_FALSE(d.signedIn()) << "nothing is attached while the server is away";
    EXPECT_FALSE(d.signInIdle().isActive());
    d.bSaveClick();
    EXPECT_TRUE(told(QStringLiteral("Debe conectarse a una base de datos.")));
}

} // namespace
} // namespace lz::test
