/*
 * Runs connection attempts against a real Firebird server and checks what the operator reads,
 * which code ErrorDB gets and what the technician's log keeps. SetUp creates a company database
 * for the test and hands the manager callbacks that write into plain lists, which the assertions
 * then compare. The second wait callback also starts the server, so a test that stops it ends on a
 * successful third attempt. ErrorDB 1 goes with a server that does not answer, which Reconectar
 * waits for; a wrong password gives 2 and ends Reconectar at once.
 */
#include "connect/ConnectionManager.h"
#include "fixture/Fixture.h"
#include "service/TechnicianLog.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace lz;
using namespace lz::fixture;

namespace {

class Conectar : public ::testing::Test {
protected:
    void SetUp() override {
        info = test::server();
        admin.prefix = info.prefix();
        admin.password = info.sysdbaPassword;
        companyPath = dir.filePath("EMPRESA.fdb");
        // The database has to exist before a test signs in: the wrong password case expects the
        // file to be found and the user refused.
        createCompany(companyPath, admin);
        // Shown texts go to shown, the reason for a wait goes to waits, and clears counts the
        // calls of the third callback.
        manager.setUi({[this](const QString& t) { shown << t; },
                       [this](const QString& failure) {
                           waits << failure;
                           if (waits.size() == 2)
                               test::startServer(); // the server is back for the third attempt
                       },
                       [this] { ++clears; }, {}, {}});
        // The prefix names the server, so the attachment depends on the server that the tests stop
        // and start.
        company.fbDatabase.setDatabaseName(admin.prefix + companyPath);
        ConnectionManager::setSignIn(company.fbDatabase, "SYSDBA", info.sysdbaPassword);
    }

    QTemporaryDir dir;
    test::ServerInfo info;
    Access admin;
    QString companyPath;
    CompanyDatabase company;
    std::int32_t errorDb = 0;
    // Members are built in declaration order, so company and errorDb must stay above the manager
    // that is constructed from them.
    ConnectionManager manager{company, errorDb};
    QStringList shown, waits;
    int clears = 0;
};

} // namespace

TEST_F(Conectar, TellsEachFailureInTheOperatorsWords) {
    QFile junk(dir.filePath("junk.fdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 9000 bytes of x make a file that is found but has no valid database header.
    junk.write(QByteArray(9000, 'x'));
    junk.close();
    struct Case {
        const char* what;
        QString database;
        QString password;
        QString message; // a prefix
        int errorDb;
    };
    const Case cases[] = {
        {"wrong password", admin.prefix + companyPath, "nope",
         QString::fromUtf8("El nombre de usuario o la contraseña no son válidos"), 2},
        {"missing file", admin.prefix + dir.filePath("NOEXISTE.fdb"), info.sysdbaPassword,
         "No fue posible encontrar la base de datos: \r\r" + admin.prefix + dir.filePath("NOEXISTE.fdb"), 2},
        {"nothing listening", "127.0.0.1/1:" + companyPath, info.sysdbaPassword,
         QString::fromUtf8("Verifique que el servidor de Firebird esté disponible en la red."), 1},
        {"not a database", admin.prefix + dir.filePath("junk.fdb"), info.sysdbaPassword, "Error 3355", 2},
    };
    for (const Case& c : cases) {
        shown.clear();
        // An open company update transaction is rolled back whichever connection fails.
        company.fbDatabase.setConnected(true);
        // Repeated on every pass: the previous case ended the update transaction, and without a
        // new one the check on fbUpdateTrans below would prove nothing.
        EnsureCompanyTransactions(company);
        manager.fbConfig.setDatabaseName(c.database);
        ConnectionManager::setSignIn(manager.fbConfig, "SYSDBA", c.password);
        QString eMsg;
        EXPECT_FALSE(manager.Conectar(manager.fbConfig, eMsg)) << c.what;
        EXPECT_TRUE(eMsg.startsWith(c.message)) << c.what << ": " << eMsg.toStdString();
        EXPECT_EQ(manager.ErrorDB, c.errorDb) << c.what;
        // One text is shown per attempt and it equals eMsg, so a caller that shows eMsg again
        // would tell the operator twice.
        EXPECT_EQ(shown, QStringList{eMsg}) << c.what;
        EXPECT_FALSE(manager.fbConfig.connected());
        EXPECT_FALSE(company.fbUpdateTrans.active()) << c.what;
        if (c.message == "Error 3355") {
            // The code, a Spanish sentence, then Firebird's own text.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^Error 3355\\d{5} al conectar a la base "
                                                          "de datos:\r.+"))
                            .match(eMsg)
                            .hasMatch())
                << eMsg.toStdString();
        }
    }
    // The same manager then connects with good data, and ErrorDB goes from the 2 of the last case
    // back to 0.
    manager.fbConfig.setDatabaseName(admin.prefix + companyPath);
    ConnectionManager::setSignIn(manager.fbConfig, "SYSDBA", info.sysdbaPassword);
    QString eMsg;
    EXPECT_TRUE(manager.Conectar(manager.fbConfig, eMsg));
    EXPECT_EQ(manager.ErrorDB, 0);
}

TEST_F(Conectar, ReconectarWaitsWhileTheServerIsDown) {
    test::stopServer();
    // Attempts one and two fail and wait, the second wait starts the server, and attempt three
    // connects.
    EXPECT_TRUE(manager.Reconectar());
    EXPECT_TRUE(company.fbDatabase.connected());
    // Two failed attempts, each told once and followed by a wait.
    const QString down = QString::fromUtf8("Verifique que el servidor de Firebird esté disponible en la red.");
    EXPECT_EQ(shown, (QStringList{down, down}));
    EXPECT_EQ(waits, (QStringList{down, down}));
    // The clear callback runs once for the whole call, not once per attempt.
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(manager.ErrorDB, 0);
}

TEST_F(Conectar, ReconectarGivesUpAtOnceOnAWrongPassword) {
    ConnectionManager::setSignIn(company.fbDatabase, "SYSDBA", "wrong");
    EXPECT_FALSE(manager.Reconectar());
    EXPECT_EQ(shown, QStringList{QString::fromUtf8("El nombre de usuario o la contraseña no son válidos")});
    EXPECT_TRUE(waits.isEmpty());
    EXPECT_EQ(clears, 1);
}

// The technician reads an outage as its start, each change of its reason and
// its end, never the password it signed in with.
TEST_F(Conectar, TheLogTellsAnOutageOnceByClassAndItsEndButNoPassword) {
    const QString path = dir.filePath(app::TechnicianLog::FileName);
    const QString wrong = QStringLiteral("Clave-Muy-Secreta-7");
    // Messages are discarded while the failures are provoked; the previous handler is kept so that
    // it can be put back after the block.
    const QtMessageHandler quiet =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    {
        // The log has its own block so that it is flushed and destroyed before its file is read.
        app::TechnicianLog log(path);
        ConnectionManager::setSignIn(company.fbDatabase, "SYSDBA", wrong);
        EXPECT_FALSE(manager.Reconectar());
        EXPECT_FALSE(manager.Reconectar()); // the same failure again: not a new line
        // A wrong password does not wait, so waits is still empty here and the restart on the
        // second wait works as in the outage test.
        test::stopServer();
        ConnectionManager::setSignIn(company.fbDatabase, "SYSDBA", info.sysdbaPassword);
        EXPECT_TRUE(manager.Reconectar());
        ASSERT_TRUE(log.flush());
    }
    qInstallMessageHandler(quiet);
    const QString db = company.fbDatabase.databaseName();
    const QStringList lines = test::technicianLogEvents(path);
    // Five attempts give three lines: two password failures share the first, two unanswered
    // attempts share the second, and the success writes the third. The ASSERT also guards the
    // indexing below.
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0],
              "Conexión fallida a " + db + " (clase 2, otro error): " +
                  QString::fromUtf8("El nombre de usuario o la contraseña no son válidos"));
    EXPECT_EQ(
        lines[1],
        "Conexión fallida a " + db + " (clase 1, el servidor no responde): " +
            QString::fromUtf8("Verifique que el servidor de Firebird esté disponible en la red."));
    // The 4 is 2 password failures plus 2 unanswered attempts, so a change of reason does not
    // restart the count. The duration that follows varies and is not compared.
    EXPECT_TRUE(
        lines[2].startsWith("Conexión recuperada a " + db + " tras 4 intentos fallidos en "))
        << lines[2].toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray all = file.readAll();
    // Both passwords are searched for as UTF-8 and as Base64, so an encoded copy in the log would
    // be found too.
    for (const QString& password : {wrong, info.sysdbaPassword})
        for (const QByteArray& form : {password.toUtf8(), password.toUtf8().toBase64()})
            EXPECT_FALSE(all.contains(form)) << form.toStdString();
}
