/*
 * Writes the demo's program data into a temporary folder and runs discovery on it with no
 * registry, so what comes back must have been read from those files: one connection, its base, the
 * user and the last connection.
 */
#include "connect/DescubreConexiones.h"
#include "fixture/Fixture.h"
#include "platform/UserName.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace lz {
namespace {

// The demo's connection list is what discovery finds on a machine with Microsip.
TEST(DemoProgramData, DiscoveryOffersTheDemoConnectionAndTheLauncherBarsUser) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The space, ampersand, angle brackets and accent must survive being written to XML and read
    // back.
    const QString data = dir.filePath("Microsip datos & <más>") + u'/';
    fixture::writeProgramData(dir.filePath("etc"), dir.filePath("share"), "Local", data, "SYSDBA");
    DiscoverySources sources{dir.filePath("etc"), dir.filePath("share"),
                             [] { return QString::fromStdU16String(processUserName()); }, nullptr};
    const DiscoveryResult found = DescubreConexiones(sources);
    EXPECT_EQ(QString(), found.message);
    ASSERT_EQ(1u, found.connections.size());
    EXPECT_EQ(QStringLiteral("Local"), found.connections[0].name);
    EXPECT_EQ(data, found.connections[0].conn.DB);
    EXPECT_EQ(QStringLiteral("SYSDBA"), found.userName);
    EXPECT_EQ(QStringLiteral("Local"), found.lastConnection);
}

} // namespace
} // namespace lz
