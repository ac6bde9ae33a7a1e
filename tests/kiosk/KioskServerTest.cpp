#include "tests/kiosk/KioskFixture.h"

#include "fixture/Fixture.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

namespace lz::test {
namespace {

using namespace lz::fixture;

TEST_F(KioskTest, AfterAServerRestartTheNextScanIsPricedWithoutABox) {
    QTemporaryDir dir;
    const ServerInfo info = server();
    Access admin;
    admin.prefix = info.prefix();
    admin.password = info.sysdbaPassword;
    const QString path = dir.filePath(QStringLiteral("TIENDA.fdb"));
    createCompany(path, admin);
    {
        Session s(path, admin);
        addArticle(s, {1,
                       QStringLiteral("Azúcar estándar"),
                       QStringLiteral("Kilo"),
                       QStringLiteral("10"),
                       {QStringLiteral("750")},
                       {QStringLiteral("16")}});
    }
    startOnCompany(admin.prefix + path, admin.params());
    scan(QStringLiteral("750"));
    ASSERT_EQ(QStringLiteral("11.60"), text(screen().vPrecio));

    restartServer();

    screen().vPrecio->setText(QString());
    scan(QStringLiteral("750"));
    EXPECT_EQ(QStringLiteral("Azúcar estándar"), text(screen().vArt));
    EXPECT_EQ(QStringLiteral("11.60"), text(screen().vPrecio));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxTexts().join('|').toStdString();
}

} // namespace
} // namespace lz::test
