#include "connect/MicrosipVersion.h"
#include "fixture/Fixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace lz;
using namespace lz::fixture;

namespace {

struct Harness {
    CompanyDatabase company;
    std::int32_t errorDb = 0;
    ConnectionManager manager{company, errorDb};
    QStringList shown;
    Harness() {
        manager.setUi({[this](const QString& t) { shown << t; }, {}, {}, {}, {}});
    }
};

} // namespace

TEST(MicrosipVersion, AcceptsOnly721OfTheAdministrationSystem) {
    struct Case {
        const char* version;
        bool ok;
        const char* text;
    };
    const Case cases[] = {
        {"72104", true, "7.21.4"},  {"7210", true, "7.21.0"},   {"72199", true, "7.21.99"},
        {"72004", false, "7.20.4"}, {"72201", false, "7.22.1"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("Metadatos.fdb");
        createMetadata(path, Access{}, c.version); // another system sits at 99999
        Harness h;
        h.manager.fbMetadatos.setDatabaseName(path);
        ConnectionManager::setSignIn(h.manager.fbMetadatos, "SYSDBA", "");
        EXPECT_EQ(CheckMicrosipVersion(h.manager), c.ok) << c.version;
        EXPECT_EQ(MicrosipVersionText, c.text);
        EXPECT_FALSE(h.manager.fbMetaTrans.active()) << c.version;
        if (c.ok)
            EXPECT_TRUE(h.shown.isEmpty());
        else
            EXPECT_EQ(h.shown,
                      QStringList{QString::fromUtf8("Lumbrazetal 2025 no es compatible con la "
                                                    "versión de Microsip ") +
                                  c.text});
    }
}

TEST(MicrosipVersion, MissingDatabaseKeepsTheLastTextAndNoVersionFails) {
    QTemporaryDir dir;
    Harness h;
    MicrosipVersionText = "7.21.3";
    h.manager.fbMetadatos.setDatabaseName(dir.filePath("none.fdb"));
    EXPECT_FALSE(CheckMicrosipVersion(h.manager));
    ASSERT_EQ(h.shown.size(), 2); // Conectar's box, then the version's
    EXPECT_TRUE(h.shown[0].startsWith("No fue posible encontrar la base de datos: \r\r"));
    EXPECT_EQ(
        h.shown[1],
        QString::fromUtf8("Lumbrazetal 2025 no es compatible con la versión de Microsip 7.21.3"));

    // No version of the administration system at all: reading it fails.
    const QString path = dir.filePath("Metadatos.fdb");
    createMetadata(path, Access{}, "");
    h.manager.fbMetadatos.setDatabaseName(path);
    EXPECT_THROW(CheckMicrosipVersion(h.manager), Error);
}
