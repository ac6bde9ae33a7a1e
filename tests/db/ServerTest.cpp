#include "db/Connection.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace lz::db;

TEST(ServerAttach, ClassifiesSignInAndNetworkFailures) {
    const auto server = lz::test::server();
    QTemporaryDir dir;
    Connection conn;
    conn.setDatabaseName(server.prefix() + dir.filePath("s.fdb"));
    conn.params() << "lc_ctype=None" << "user_name=SYSDBA" << ("password=" + server.sysdbaPassword);
    conn.createDatabase("WIN1252");
    conn.close();

    struct Case {
        const char* what;
        QString database;
        QString password;
        long long code;
    };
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
        EXPECT_FALSE(other.connected());
    }

    conn.setConnected(true);
    EXPECT_TRUE(conn.connected());
    conn.dropDatabase();
}
