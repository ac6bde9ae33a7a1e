/*
 * Checks which Microsip versions are let in, by writing a version into a small metadata database
 * and letting CheckMicrosipVersion read it back. The accepted list comes from the settings text
 * through acceptedMicrosipVersions, and a refusal reaches the operator through the manager's first
 * callback. The text of the version read stays in MicrosipVersionText, which is shared by all the
 * tests and outlives a failed check.
 */
#include "connect/MicrosipVersion.h"
#include "fixture/Fixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace lz;
using namespace lz::fixture;

namespace {

// A manager with its shown texts collected in a list. The callback captures this, so a Harness
// must stay where it was built.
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

// Builds the full refusal box, so the tests compare the whole text, with the found version and the
// accepted list in their places.
QString refusal(const QString& found, const QString& accepted) {
    return QString::fromUtf8("Lumbrazetal 2025 no es compatible con la versión de Microsip ") +
           found +
           QString::fromUtf8("\rVersiones aceptadas: %1.\rSi ya comprobó el kiosco con esta "
                             "versión, agréguela a la clave VersionesMicrosip del archivo de "
                             "configuración (vea la guía del operador).")
               .arg(accepted);
}

TEST(MicrosipVersion, AcceptsThe721OfTheAdministrationSystemAndWhatTheTechnicianAdded) {
    struct Case {
        const char* version;
        const char* keyText; // the settings' VersionesMicrosip
        bool ok;
        const char* text;
        const char* accepted;
    };
    // The stored digits split as one, two and the rest, the rest read as a number: 72104 is 7.21.4
    // and 72199 is 7.21.99. Only the first three digits decide, so 72201 passes once 722 is added.
    // In the list 722,x,7223 the last two entries are dropped, which leaves 7.21 and 7.22.
    const Case cases[] = {
        {"72104", "", true, "7.21.4", "7.21"},
        {"7210", "", true, "7.21.0", "7.21"},
        {"72199", "", true, "7.21.99", "7.21"},
        {"72004", "", false, "7.20.4", "7.21"},
        {"72201", "", false, "7.22.1", "7.21"},
        // A Microsip update the technician has tried.
        {"72201", "722", true, "7.22.1", ""},
        {"72201", " 7.22 , 723", true, "7.22.1", ""},
        {"72301", "722,x,7223", false, "7.23.1", "7.21, 7.22"},
        // Added versions never take the default away.
        {"72104", "722", true, "7.21.4", ""},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("Metadatos.fdb");
        createMetadata(path, Access{}, c.version); // another system sits at 99999
        Harness h;
        h.manager.fbMetadatos.setDatabaseName(path);
        ConnectionManager::setSignIn(h.manager.fbMetadatos, "SYSDBA", "");
        const QStringList accepted = acceptedMicrosipVersions(QString::fromUtf8(c.keyText));
        EXPECT_EQ(CheckMicrosipVersion(h.manager, accepted), c.ok) << c.version << c.keyText;
        // The text is set whether the version is accepted or refused.
        EXPECT_EQ(MicrosipVersionText, c.text);
        EXPECT_FALSE(h.manager.fbMetaTrans.active()) << c.version;
        if (c.ok)
            EXPECT_TRUE(h.shown.isEmpty());
        else
            EXPECT_EQ(h.shown, QStringList{refusal(c.text, c.accepted)});
    }
}

TEST(MicrosipVersion, TheSettingsListKeepsVersionsOnceAndNamesWhatIsNone) {
    QStringList refused;
    // 722 and 7.22 are one version and are kept once, the empty entry is skipped without being
    // reported, and 721 comes first although the text starts with 722.
    EXPECT_EQ(acceptedMicrosipVersions(" 722,7.21,,7.22, 8.0,72a,7.2.3 ", &refused),
              (QStringList{"721", "722"}));
    EXPECT_EQ(refused, (QStringList{"8.0", "72a", "7.2.3"}));
}

TEST(MicrosipVersion, MissingDatabaseKeepsTheLastTextAndNoVersionFails) {
    QTemporaryDir dir;
    Harness h;
    // Set by hand so that the check has an earlier text to keep when the database cannot be
    // opened.
    MicrosipVersionText = "7.21.3";
    h.manager.fbMetadatos.setDatabaseName(dir.filePath("none.fdb"));
    EXPECT_FALSE(CheckMicrosipVersion(h.manager));
    ASSERT_EQ(h.shown.size(), 2); // Conectar's box, then the version's
    EXPECT_TRUE(h.shown[0].startsWith("No fue posible encontrar la base de datos: \r\r"));
    EXPECT_EQ(h.shown[1], refusal("7.21.3", "7.21"));

    // No version of the administration system at all: reading it fails.
    const QString path = dir.filePath("Metadatos.fdb");
    createMetadata(path, Access{}, "");
    h.manager.fbMetadatos.setDatabaseName(path);
    // The database opens this time but holds no row to read, which is an exception and not a
    // refusal returned as false.
    EXPECT_THROW(CheckMicrosipVersion(h.manager), Error);
}
