/*
 * Runs the connection class against a live Firebird server, with a scratch database in a temporary
 * folder for each test. The name and the parameters go in first, then the database is created or
 * attached; a refused attach must surface as DbError with the server's code. SYSDBA creates the
 * database and drops it at the end of the test.
 */
#include "db/Connection.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

using namespace lz::db;

TEST(ServerAttach, ClassifiesSignInAndNetworkFailures) {
    const auto server = lz::test::server();
    QTemporaryDir dir;
    Connection conn;
    conn.setDatabaseName(server.prefix() + dir.filePath("s.fdb"));
    conn.params() << "lc_ctype=None" << "user_name=SYSDBA" << ("password=" + server.sysdbaPassword);
    conn.createDatabase("WIN1252");
    // Closed here but kept: the name and parameters stay in the object, and the attach after the
    // loop uses them again.
    conn.close();

    struct Case {
        const char* what;
        QString database;
        QString password;
        long long code;
    };
    // Each case spoils one thing only. In the last one the host part carries port 1, where no
    // server is expected.
    const Case cases[] = {
        {"wrong password", conn.databaseName(), "wrong", 335544472},
        {"missing file", server.prefix() + dir.filePath("none.fdb"), server.sysdbaPassword, 335544344},
        {"nothing listening", "127.0.0.1/1:" + dir.filePath("s.fdb"), server.sysdbaPassword, 335544721},
    };
    for (const auto& c : cases) {
        Connection other;
        other.setDatabaseName(c.database);
        other.params() << "lc_ctype=None" << "user_name=SYSDBA" << ("password=" + c.password);
        try {
            other.setConnected(true);
            ADD_FAILURE() << c.what << ": attached";
        } catch (const DbError& e) {
            EXPECT_EQ(e.code(), c.code) << c.what << ": " << e.what();
        }
        // A refused attach must not leave the object believing it is connected.
        EXPECT_FALSE(other.connected());
    }

    conn.setConnected(true);
    EXPECT_TRUE(conn.connected());
    conn.dropDatabase();
}

// Microsip's own tools keep a user's password as the text typed, whatever its
// letters; the kiosk signs in with the same text, ñ and all.
TEST(ServerAttach, SignsInWithAPasswordOfAccentedLetters) {
    const auto server = lz::test::server();
    QTemporaryDir dir;
    const QString database = server.prefix() + dir.filePath("p.fdb");
    {
        Connection admin;
        admin.setDatabaseName(database);
        admin.params() << "lc_ctype=None" << "user_name=SYSDBA" << ("password=" + server.sysdbaPassword);
        admin.createDatabase("WIN1252");
    }
    // 31 characters with ñ, á and a quote, set by an administrator's own tool.
    const QString password = QStringLiteral("Señor'Pérez_añoñuevo_caña_2026x");
    // Counts UTF-16 units, one for each accented letter; in UTF-8 the same text takes 36 bytes.
    ASSERT_EQ(password.size(), 31);
    // "create or alter" lets the test run again where the user already exists. The quote is
    // doubled so that it does not end the SQL literal.
    QString sql = QStringLiteral("create or alter user CAJERA_N password '%1';\n")
                      .arg(QString(password).replace("'", "''"));
    QProcess isql;
    isql.start("isql-fb", {"-q", "-ch", "UTF8", "-user", "SYSDBA", "-password", server.sysdbaPassword,
                           database});
    ASSERT_TRUE(isql.waitForStarted());
    isql.write(sql.toUtf8());
    // End of input is what makes isql finish; without it the wait below would time out.
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(30000));
    ASSERT_EQ(isql.exitCode(), 0) << isql.readAllStandardError().toStdString();

    // The second text differs only in its accents, so a sign-in that dropped them would attach
    // here.
    for (const QString& tried : {password, QStringLiteral("Senor'Perez_anonuevo_cana_2026x")}) {
        Connection kiosk;
        kiosk.setDatabaseName(database);
        kiosk.params() << "lc_ctype=None" << "user_name=CAJERA_N" << ("password=" + tried);
        const bool right = tried == password;
        try {
            kiosk.setConnected(true);
            EXPECT_TRUE(right) << "attached with the wrong password";
        } catch (const DbError& e) {
            EXPECT_FALSE(right) << e.what();
            if (!right) {
                EXPECT_EQ(e.code(), 335544472);
            }
        }
    }
    {
        Connection admin;
        admin.setDatabaseName(database);
        admin.params() << "lc_ctype=None" << "user_name=SYSDBA" << ("password=" + server.sysdbaPassword);
        admin.setConnected(true);
        admin.dropDatabase();
    }
}
