/*
 * Runs the kiosk window against a database server to check what an embedded database cannot show:
 * a lost connection, and transactions that hold back other users. Each test builds its own company
 * on the server, starts the window on it and compares the price before and after the disturbance.
 * The article costs 10.00 plus 16 % tax, so 11.60 is the answer throughout.
 */
#include "tests/kiosk/KioskFixture.h"

#include "fixture/Fixture.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

namespace lz::test {
namespace {

using namespace lz::fixture;

// A company on the loopback server with one article, code "750", 10 + 16 % tax.
struct ServerCompany {
    QTemporaryDir dir;
    Access admin;
    QString path;
    explicit ServerCompany(const QString& description) {
        // The prefix makes the connection go through the server. The kiosk is later given prefix
        // and path joined, so both sides reach the same file.
        const ServerInfo info = server();
        admin.prefix = info.prefix();
        admin.password = info.sysdbaPassword;
        path = dir.filePath(QStringLiteral("TIENDA.fdb"));
        createCompany(path, admin);
        Session s(path, admin);
        addArticle(s, {1,
                       description,
                       QStringLiteral("Kilo"),
                       QStringLiteral("10"),
                       {QStringLiteral("750")},
                       {QStringLiteral("16")}});
    }
};

TEST_F(KioskTest, AfterAServerRestartTheNextScanIsPricedWithoutABox) {
    ServerCompany company(QStringLiteral("Azúcar estándar"));
    const Access& admin = company.admin;
    const QString& path = company.path;
    startOnCompany(admin.prefix + path, admin.params());
    scan(QStringLiteral("750"));
    ASSERT_EQ(QStringLiteral("11.60"), text(screen().vPrecio));

    // Cuts the connection the window holds, so the next scan has to attach again by itself.
    restartServer();

    // Emptied by hand, or the 11.60 left from the first scan would satisfy the check below.
    screen().vPrecio->setText(QString());
    scan(QStringLiteral("750"));
    EXPECT_EQ(QStringLiteral("Azúcar estándar"), text(screen().vArt));
    EXPECT_EQ(QStringLiteral("11.60"), text(screen().vPrecio));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxTexts().join('|').toStdString();
}

TEST_F(KioskTest, OldestSnapshotMovesPastTheKioskOnceIdle) {
    ServerCompany company(QStringLiteral("Azúcar"));
    const Access& admin = company.admin;
    const QString& path = company.path;
    startOnCompany(admin.prefix + path, admin.params());

    // A till writes between the scans, as the shop's ERP does all day.
    Session till(path, admin);
    // A session apart from the till's, so that the commits made for reading the monitoring tables
    // do not touch the till's transaction.
    Session monitor(path, admin);
    const QString tillAttachment =
        till.scalar(QStringLiteral("select current_connection from rdb$database"));
    // Without the commit each later call would see the same snapshot and the loop below could
    // never notice a change.
    auto fresh = [&](const QString& sql) {
        const QString v = monitor.scalar(sql);
        monitor.tra.commit(); // the monitoring tables are a snapshot per transaction
        return v.toLongLong();
    };
    for (int i = 0; i < 5; ++i) {
        scan(QStringLiteral("750"));
        ASSERT_EQ(QStringLiteral("11.60"), text(screen().vPrecio));
        till.exec(QStringLiteral("UPDATE ARTICULOS SET UNIDAD_VENTA = ? WHERE ARTICULO_ID = 1"),
                  {QStringLiteral("Kilo %1").arg(i)});
    }
    // With the monitor's and the till's attachments left out, the highest transaction number
    // remaining is taken as the kiosk's. Without such a transaction the text is no number and
    // converts to 0, which the next check refuses.
    const qint64 kiosk =
        fresh(QStringLiteral("select max(t.mon$transaction_id) from mon$transactions t "
                             "where t.mon$attachment_id not in (current_connection, %1)")
                  .arg(tillAttachment));
    ASSERT_GT(kiosk, 0) << "the kiosk holds no transaction while it prices";

    // The kiosk goes idle; the till keeps writing. Within seconds the oldest
    // snapshot the server keeps must be younger than every kiosk transaction.
    QElapsedTimer idle;
    idle.start();
    qint64 oldest = 0;
    // Allows three idle periods and leaves as soon as the snapshot has passed the kiosk, so a good
    // run does not wait the full time.
    while (idle.elapsed() < 3 * TfMain::IdleEndMs) {
        // Waits with the event loop running, which the window's idle timer needs in order to tick.
        QTest::qWait(200);
        // The oldest snapshot moves on only as new transactions start, so the till has to keep
        // working during the wait.
        till.exec(
            QStringLiteral("UPDATE ARTICULOS SET UNIDAD_VENTA = 'Kilo' WHERE ARTICULO_ID = 1"));
        oldest = fresh(QStringLiteral("select mon$oldest_snapshot from mon$database"));
        if (oldest > kiosk)
            break;
    }
    EXPECT_GT(oldest, kiosk) << "after " << idle.elapsed() << " ms idle";

    // And the next customer is priced as before.
    scan(QStringLiteral("750"));
    EXPECT_EQ(QStringLiteral("11.60"), text(screen().vPrecio));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxTexts().join('|').toStdString();
}

} // namespace
} // namespace lz::test
