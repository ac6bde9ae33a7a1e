#include "tests/setup/SetupFixture.h"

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
        offer(QStringLiteral("127.0.0.1/1:/datos/"));
        settings("SYSDBA", "x");
        // Each failed listing is followed by a wait that the countdown ends.
        boxes.onShow([this](const RecordingMessageService::Box& b) {
            if (b.title != ConfigTitle)
                return;
            ++attempts;
            // Dropped with the dialog: a wait that never came must not reach the next test.
            QTimer::singleShot(0, dialog.get(), [this] {
                if (!dialog->tCuenta().isEnabled())
                    return;
                intervals << dialog->tCuenta().interval();
                if (attempts == cancelAt)
                    QTest::mouseClick(dialog->bCancel, Qt::LeftButton);
                if (attempts == aloneAt)
                    dialog->signInIdle().fire();
                if (attempts == connectAt)
                    QTest::mouseClick(dialog->bConecta, Qt::LeftButton);
                stillOpen = dialog->isVisible();
                dialog->tCuenta().fire();
            });
        });
    }

    int attempts = 0;
    int cancelAt = 0;
    int aloneAt = 0;
    int connectAt = 0;
    bool stillOpen = false;
    QList<int> intervals;
};

TEST_F(SetupRetry, AnUnreachableServerIsTriedEverySixSecondsAtMostFiftyOneTimes) {
    TfConecta& d = openSignedIn("x");
    EXPECT_EQ(51, attempts);
    EXPECT_EQ(QList<int>(50, 6000), intervals);
    EXPECT_FALSE(d.tCuenta().isEnabled());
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
    EXPECT_FALSE(d.vEmpresas->isEnabled());
    EXPECT_TRUE(d.isVisible());
}

TEST_F(SetupRetry, ConectarWhileTheConnectActionWaitsStartsNoSecondOne) {
    connectAt = 2;
    TfConecta& d = openSignedIn("x");
    ASSERT_TRUE(d.bConecta->isEnabled());
    EXPECT_EQ(51, attempts);
    EXPECT_EQ(1 + 51 * 2, boxes.boxes().size());
    EXPECT_FALSE(d.connecting());
}

// A cancel ends the waits for the server at once: nobody should wait five
// minutes for a kiosk to come back, least of all after a customer's "conf".
TEST_F(SetupRetry, CancelOrNoKeyWhileTheConnectActionWaitsEndsItAfterTheCurrentAttempt) {
    for (int* at : {&cancelAt, &aloneAt}) {
        SCOPED_TRACE(at == &cancelAt ? "Cancelar" : "left alone");
        cancelAt = aloneAt = 0;
        attempts = 0;
        *at = 2;
        TfConecta& d = openSignedIn("x");
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(2, attempts);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(QDialog::Rejected, d.result());
        EXPECT_FALSE(fake.calls.contains("terminate"));
        EXPECT_TRUE(window->state().VerificaForeground);
        EXPECT_FALSE(d.connecting());
        dialog.reset();
    }
}

} // namespace
} // namespace lz::test
