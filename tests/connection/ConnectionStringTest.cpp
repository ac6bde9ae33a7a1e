/*
 * Checks how database paths are built by appending to a connection's base, and which parameter
 * lines setSignIn leaves on a connection. No server is needed, since the results are compared as
 * text.
 */
#include "connect/ConnectionManager.h"

#include <gtest/gtest.h>

using namespace lz;

TEST(ConnectionStrings, FollowTheBaseAndItsSeparator) {
    struct Case {
        QString base, config, metadata, company;
    };
    // The separator after System is the one the base already uses: SRV:/datos/ continues with a
    // slash, the Windows bases with a backslash.
    const Case cases[] = {
        {R"(SRV:D:\Datos\)", R"(SRV:D:\Datos\System\CONFIG.FDB)", R"(SRV:D:\Datos\System\Metadatos.fdb)",
         R"(SRV:D:\Datos\TIENDA.fdb)"},
        {"SRV:/datos/", "SRV:/datos/System/CONFIG.FDB", "SRV:/datos/System/Metadatos.fdb",
         "SRV:/datos/TIENDA.fdb"},
        {R"(\\SRV\D:\Datos\)", R"(\\SRV\D:\Datos\System\CONFIG.FDB)", R"(\\SRV\D:\Datos\System\Metadatos.fdb)",
         R"(\\SRV\D:\Datos\TIENDA.fdb)"},
        // No separator is ever added after the data folder.
        {"C:/Microsip datos", "C:/Microsip datosSystem/CONFIG.FDB", "C:/Microsip datosSystem/Metadatos.fdb",
         "C:/Microsip datosTIENDA.fdb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(configDatabasePath(c.base), c.config);
        EXPECT_EQ(metadataDatabasePath(c.base), c.metadata);
        EXPECT_EQ(companyDatabasePath(c.base, "TIENDA"), c.company);
    }
}

TEST(ConnectionStrings, SignInLinesReplaceEverythingAndNoPasswordIsBuiltIn) {
    CompanyDatabase company;
    std::int32_t errorDb = 0;
    ConnectionManager m(company, errorDb);
    // Covers the three connections of a new manager before anyone has signed in.
    for (const db::Connection* c : {&m.fbConfig, &m.fbMetadatos, &company.fbDatabase})
        for (const QString& line : c->params())
            EXPECT_FALSE(line.startsWith("password")) << line.toStdString();
    ConnectionManager::setSignIn(m.fbConfig, QString::fromUtf8("cajera"), QString::fromUtf8("contraseña"));
    // The whole list is compared in order, so a leftover line or a second user_name would fail the
    // test.
    EXPECT_EQ(m.fbConfig.params(),
              (QStringList{"lc_ctype=None", "user_name=cajera", QString::fromUtf8("password=contraseña"),
                           "sql_role_name=USUARIO_MICROSIP"}));
}
