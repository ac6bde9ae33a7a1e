#include "connect/ConnectionManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace lz;

namespace {

// A one-PC shop whose Firebird service is stopped.
class ConectarUnavailable : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::useNetworkProviderOnly(); }

    QTemporaryDir dir;
    CompanyDatabase company;
    std::int32_t errorDb = 0;
    ConnectionManager manager{company, errorDb};
};

TEST_F(ConectarUnavailable, IsAServerThatDoesNotAnswer) {
    QStringList shown;
    manager.setUi({[&](const QString& t) { shown << t; }, {}, {}, {}, {}});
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
