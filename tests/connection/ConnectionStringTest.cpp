/*
 * Checks how the paths of three databases are built from one base string, how that base is
 * recovered from paths already saved, and which sign-in lines a connection carries. The first test
 * runs the path functions forward and then feeds their results to savedConnectionBase, so a change
 * to one direction has to be matched in the other.
 */
#include "connect/ConnectionManager.h"

#include <gtest/gtest.h>

using namespace lz;

// The slash inside the built path follows the base: SRV:/datos/ gets System/CONFIG.FDB, while a
// base written with backslashes gets System\CONFIG.FDB.
TEST(ConnectionStrings, FollowTheBaseAndItsSeparator) {
    struct Case {
        QString base, config, metadata, company;
    };
    const Case cases[] = {
        {R"(SRV:D:\Datos\)", R"(SRV:D:\Datos\System\CONFIG.FDB)",
         R"(SRV:D:\Datos\System\Metadatos.fdb)", R"(SRV:D:\Datos\TIENDA.fdb)"},
        {"SRV:/datos/", "SRV:/datos/System/CONFIG.FDB", "SRV:/datos/System/Metadatos.fdb",
         "SRV:/datos/TIENDA.fdb"},
        {R"(\\SRV\D:\Datos\)", R"(\\SRV\D:\Datos\System\CONFIG.FDB)",
         R"(\\SRV\D:\Datos\System\Metadatos.fdb)", R"(\\SRV\D:\Datos\TIENDA.fdb)"},
        // No separator is ever added after the data folder.
        {"C:/Microsip datos", "C:/Microsip datosSystem/CONFIG.FDB",
         "C:/Microsip datosSystem/Metadatos.fdb", "C:/Microsip datosTIENDA.fdb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(configDatabasePath(c.base), c.config);
        EXPECT_EQ(metadataDatabasePath(c.base), c.metadata);
        EXPECT_EQ(companyDatabasePath(c.base, "TIENDA"), c.company);
        // The saved paths give back the base the kiosk's sign-in is checked on.
        EXPECT_EQ(savedConnectionBase(c.company, c.metadata, "TIENDA"), c.base);
    }
}

TEST(ConnectionStrings, TheSavedBaseComesFromTheMetadataPathThenTheCompanysOrNone) {
    struct Case {
        const char* what;
        QString db, dbm, empresa;
        // Holds nullopt when no base can be recovered, which is a different answer from an empty
        // base.
        std::optional<QString> base;
    };
    // The file names are compared without regard to case: SRV:/datos/tienda.FDB ends in the name
    // of company TIENDA, so cutting it off leaves SRV:/datos/.
    const Case cases[] = {
        {"metadata path in another case", "x", R"(SRV:D:\Datos\SYSTEM\metadatos.FDB)", "",
         R"(SRV:D:\Datos\)"},
        {"metadata path by hand: the company's", "SRV:/datos/tienda.FDB", "SRV:/otro.fdb", "TIENDA",
         "SRV:/datos/"},
        {"neither made by the rules", "SRV:/datos/otra.fdb", "", "TIENDA", std::nullopt},
        {"nothing saved", "", "", "", std::nullopt},
        {"the company's name alone is no base", "TIENDA.fdb", "", "TIENDA", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(savedConnectionBase(c.db, c.dbm, c.empresa), c.base) << c.what;
}

TEST(ConnectionStrings, SignInLinesReplaceEverythingAndNoPasswordIsBuiltIn) {
    CompanyDatabase company;
    std::int32_t errorDb = 0;
    ConnectionManager m(company, errorDb);
    // Looks at the connections as constructed, before setSignIn has added a password of its own.
    for (const db::Connection* c : {&m.fbConfig, &m.fbMetadatos, &company.fbDatabase})
        for (const QString& line : c->params())
            EXPECT_FALSE(line.startsWith("password")) << line.toStdString();
    ConnectionManager::setSignIn(m.fbConfig, QString::fromUtf8("cajera"),
                                 QString::fromUtf8("contraseña"));
    // Comparing the whole list also fixes the order of the lines and shows that none is left from
    // before.
    EXPECT_EQ(m.fbConfig.params(), (QStringList{"lc_ctype=None", "user_name=cajera",
                                                QString::fromUtf8("password=contraseña"),
                                                "sql_role_name=USUARIO_MICROSIP"}));
}
