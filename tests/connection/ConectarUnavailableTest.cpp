#include "connect/ConnectionManager.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace lz;

namespace {

// A one-PC shop whose Firebird service is stopped: only the network provider is
// left, and no provider takes the plain path. Set before anything in this
// process loads the client library.
class ConectarUnavailable : public ::testing::Test {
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

    QTemporaryDir dir;
    CompanyDatabase company;
    std::int32_t errorDb = 0;
    ConnectionManager manager{company, errorDb};
};

TEST_F(ConectarUnavailable, IsAServerThatDoesNotAnswer) {
    QStringList shown;
    manager.setUi({[&](const QString& t) { shown << t; }, {}, {}, {}});
    company.fbDatabase.setDatabaseName(dir.filePath("EMPRESA.fdb"));
    ConnectionManager::setSignIn(company.fbDatabase, "SYSDBA", "x");
    QString eMsg;
    EXPECT_FALSE(manager.Conectar(company.fbDatabase, eMsg));
    EXPECT_EQ(QString::fromUtf8("Verifique que el servidor de Firebird esté activo."), eMsg);
    EXPECT_EQ(QStringList{eMsg}, shown);
    // Worth trying again: the reconnect loops and the setup dialog wait for it.
    EXPECT_EQ(1, manager.ErrorDB);
    EXPECT_FALSE(company.fbDatabase.connected());
}

} // namespace
