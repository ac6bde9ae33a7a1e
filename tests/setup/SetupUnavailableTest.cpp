#include "tests/setup/SetupFixture.h"

#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QTimer>

namespace lz::test {
namespace {

// A machine whose Firebird service is stopped.
class SetupUnavailable : public SetupTest {
protected:
    // Done for the suite, before any test can load the client library, which reads this
    // configuration only once.
    static void SetUpTestSuite() { useNetworkProviderOnly(); }
};

TEST_F(SetupUnavailable, AStoppedServiceIsRetriedLikeAnUnreachableServer) {
    // A first run: a kiosk with settings waits for no server in its sign-in.
    offer(folder.path() + "/");
    int attempts = 0;
    boxes.onShow([&](const RecordingMessageService::Box& b) {
        if (b.title != "Error al conectar a la base de datos")
            return;
        ++attempts;
        QTimer::singleShot(0, [this] {
            if (dialog->configurationPage->tCuenta().isEnabled())
                dialog->configurationPage->tCuenta().fire();
        });
    });
    TfConecta& d = openSignedIn("x", "SYSDBA");
    EXPECT_EQ(51, attempts);
    EXPECT_EQ(QString::fromUtf8("Verifique que el servidor de Firebird esté activo."),
              boxes.boxes()[0].text);
    EXPECT_EQ(1, window->state().ErrorDB);
    EXPECT_FALSE(d.configurationPage->vEmpresas->isEnabled());
}

} // namespace
} // namespace lz::test
