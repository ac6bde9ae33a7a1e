#include "tests/setup/SetupFixture.h"

#include <QComboBox>
#include <QTimer>

namespace lz::test {
namespace {

// A machine whose Firebird service is stopped: the client library has only its
// network provider, which does not take a plain path. Set before anything in
// this process loads the client library.
class SetupUnavailable : public SetupTest {
protected:
    static void SetUpTestSuite() {
        conf = new QTemporaryDir;
        QFile f(conf->filePath("firebird.conf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Providers = Remote\n");
        f.close();
        qputenv("FIREBIRD", conf->path().toLocal8Bit());
    }
    static void TearDownTestSuite() { delete conf; }
    static inline QTemporaryDir* conf = nullptr;
};

TEST_F(SetupUnavailable, AStoppedServiceIsRetriedLikeAnUnreachableServer) {
    offer(folder.path() + "/");
    settings("SYSDBA", "x");
    int attempts = 0;
    boxes.onShow([&](const RecordingMessageService::Box& b) {
        if (b.title != "Error al conectar a la base de datos")
            return;
        ++attempts;
        QTimer::singleShot(0, [this] {
            if (dialog->tCuenta().isEnabled())
                dialog->tCuenta().fire();
        });
    });
    TfConecta& d = open();
    EXPECT_EQ(51, attempts);
    EXPECT_EQ(QString::fromUtf8("Verifique que el servidor de Firebird esté activo."),
              boxes.boxes()[0].text);
    EXPECT_EQ(1, window->state().ErrorDB);
    EXPECT_FALSE(d.vEmpresas->isEnabled());
}

} // namespace
} // namespace lz::test
