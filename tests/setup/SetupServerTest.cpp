/*
 * Checks the dialog's sign-in against databases reached through a loopback server, where the
 * password is really verified. The suite creates one installation with two companies, and the
 * tests share it. Before each test it is offered as the connection "Local"; the test then writes a
 * settings file, opens the dialog, presses the connect button and reads the recorded boxes and the
 * state of the company connection.
 */
#include "tests/setup/SetupFixture.h"

#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace lz::test {
namespace {

using namespace lz::fixture;

// An installation served by the loopback server, signed in to over TCP.
class SetupServer : public SetupTest {
protected:
    // Runs once for the suite. The server details come first because the installation is created
    // through their prefix and SYSDBA password.
    static void SetUpTestSuite() {
        info = server();
        dir = new QTemporaryDir;
        createInstallation(dir->path(), {info.prefix(), "SYSDBA", info.sysdbaPassword, {}},
                           {"TIENDA", "ABARROTES"});
    }
    static void TearDownTestSuite() { delete dir; }
    void SetUp() override {
        SetupTest::SetUp();
        // The closing slash matters, since file names are appended directly: the prefix, the
        // folder and "/" become ".../TIENDA.fdb". This must precede settings(), which derives DBM
        // from the first connection offered.
        offer(info.prefix() + dir->path() + "/");
    }

    static inline ServerInfo info;
    static inline QTemporaryDir* dir = nullptr;
};

TEST_F(SetupServer, SignsInOverTheNetworkAndListsTheCompanies) {
    settings("SYSDBA", info.sysdbaPassword, "Empresa=TIENDA\r\nPrecioID=1\r\nClienteID=1\r\n");
    TfConecta& d = openSignedIn(info.sysdbaPassword);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxTexts().join('|').toStdString();
    EXPECT_EQ(2, d.configurationPage->vEmpresas->count());
    EXPECT_EQ("TIENDA", d.configurationPage->vEmpresas->currentText());
    EXPECT_EQ(info.prefix() + dir->path() + "/TIENDA.fdb", company().databaseName());
    EXPECT_TRUE(company().connected());
    EXPECT_EQ("1", d.configurationPage->vPrecio->value());
    EXPECT_EQ("1", d.configurationPage->vCliente->value());
}

TEST_F(SetupServer, AWrongPasswordIsToldThreeTimesAndNotRetried) {
    settings("SYSDBA", info.sysdbaPassword);
    TfConecta& d = openSignedIn("incorrecta");
    EXPECT_FALSE(d.signedIn());
    EXPECT_FALSE(d.PageControl->isTabEnabled(1));
    const QString rejected =
        QString::fromUtf8("El nombre de usuario o la contraseña no son válidos");
    // One box for the metadata attach, then two for the single attempt, its own and the listing's:
    // 1 + 1 * 2 = 3. A server that never answers gives 1 + 51 * 2 instead.
    ASSERT_EQ(3, boxes.boxes().size()) << boxTexts().join('|').toStdString();
    for (const auto& b : boxes.boxes())
        EXPECT_EQ(rejected, b.text);
    EXPECT_EQ("Aviso del sistema", boxes.boxes()[0].title);
    EXPECT_EQ("Aviso del sistema", boxes.boxes()[1].title);
    EXPECT_EQ("Error al conectar a la base de datos", boxes.boxes()[2].title);
    EXPECT_EQ(0x1010u, boxes.boxes()[2].flags);
    // With no countdown running, nothing will repeat the attempt.
    EXPECT_FALSE(d.configurationPage->tCuenta().isEnabled());
    // A rejected sign-in leaves 2 here, where an unreachable server leaves 1.
    EXPECT_EQ(2, window->state().ErrorDB);
    EXPECT_FALSE(d.configurationPage->vEmpresas->isEnabled());
    EXPECT_FALSE(company().connected());

    // The right password then lists them.
    boxes.clear();
    d.configurationPage->vPass->setText(info.sysdbaPassword);
    QTest::mouseClick(d.configurationPage->bConecta, Qt::LeftButton);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(2, d.configurationPage->vEmpresas->count());
    EXPECT_TRUE(company().connected());
}

// A visitor who types a connection of their own (here databases opened in this
// process, which accept any password) gets nothing: the sign-in of a kiosk set
// up is checked on the kiosk's own server. Its operator's password there passes.
TEST_F(SetupServer, OnAKioskSetUpOnlyTheKiosksOwnServerSignsIn) {
    QTemporaryDir other;
    const QString visitor = createInstallation(other.path(), {}, {"OTRA"});
    settings("SYSDBA", info.sysdbaPassword, "Conexion=Local\r\nEmpresa=TIENDA\r\n");
    TfConecta& d = open();
    ConfigurationPage& p = *d.configurationPage;
    p.vConexiones->setEditText(visitor);
    signIn(d, "cualquiera");
    EXPECT_TRUE(d.locked());
    EXPECT_FALSE(d.signedIn());
    EXPECT_FALSE(d.PageControl->isTabEnabled(1));
    EXPECT_EQ(0, p.vEmpresas->count());
    // The listing connection must not even have been pointed at the visitor's folder.
    EXPECT_FALSE(p.connections().fbConfig.databaseName().contains(other.path()));
    EXPECT_TRUE(told(QString::fromUtf8("El nombre de usuario o la contraseña no son válidos")));

    boxes.clear();
    // The test leaves the visitor's text in the connection box, so reaching TIENDA shows that the
    // stored connection decides.
    signIn(d, info.sysdbaPassword);
    EXPECT_FALSE(d.locked());
    EXPECT_TRUE(d.signedIn());
    EXPECT_EQ(info.prefix() + dir->path() + "/TIENDA.fdb", company().databaseName());
}

} // namespace
} // namespace lz::test
