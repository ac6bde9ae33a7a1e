/*
 * Checks how a connection typed by the operator becomes a base, or is refused with a text that
 * shows a valid example. Each TypedCase goes through parseTypedConnection in the parameterised
 * test, and a last test feeds an accepted base to the path functions. An accepted base ends in a
 * separator, which those functions need because they append without adding one.
 */
#include "connect/TypedConnection.h"
#include "connect/ConnectionManager.h"

#include <gtest/gtest.h>

namespace lz {
namespace {

// What the operator types, and the base it gives (empty: refused).
struct TypedCase {
    const char* name;
    const char* typed;
    const char* base;
};

class TypedConnectionTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedConnectionTest, GivesTheBaseOfAListedConnectionOrSaysWhyNot) {
    const TypedCase& c = GetParam();
    const TypedConnection got = parseTypedConnection(QString::fromUtf8(c.typed));
    // An empty base marks a case that must be refused, so the value must be missing and the
    // problem text must carry the example.
    if (*c.base == '\0') {
        EXPECT_FALSE(got.conn);
        EXPECT_TRUE(got.problem.contains(QStringLiteral("servidor/3050:C:\\Microsip datos")))
            << got.problem.toStdString();
        return;
    }
    // Stops here on a refusal, because the next line dereferences conn.
    ASSERT_TRUE(got.conn) << got.problem.toStdString();
    EXPECT_EQ(QString::fromUtf8(c.base), got.conn->DB);
}

// Blanks around the colon and at both ends are dropped, but the one inside "Microsip datos" stays.
// The added separator follows the folder: D:\Datos gets a backslash, /datos a slash. In
// C:\Microsip datos the first colon belongs to the drive, not to a server. 70000 is refused
// because a port ends at 65535. The last argument names each test after its case, so names must be
// unique.
INSTANTIATE_TEST_SUITE_P(
    Typed, TypedConnectionTest,
    ::testing::Values(
        TypedCase{"server_port_and_windows_folder", "servidor/3050:C:\\Microsip datos",
                  "servidor/3050:C:\\Microsip datos\\"},
        TypedCase{"folder_kept_as_typed", "servidor:C:\\Microsip datos\\",
                  "servidor:C:\\Microsip datos\\"},
        TypedCase{"blanks_around", "  192.168.1.5/3051 : D:\\Datos ",
                  "192.168.1.5/3051:D:\\Datos\\"},
        TypedCase{"posix_folder_on_a_server", "srv:/datos", "srv:/datos/"},
        TypedCase{"local_windows_folder", "C:\\Microsip datos", "C:\\Microsip datos\\"},
        TypedCase{"local_posix_folder", "/var/microsip/", "/var/microsip/"},
        TypedCase{"nothing", "", ""}, TypedCase{"blanks", "   ", ""},
        TypedCase{"no_folder", "servidor", ""}, TypedCase{"empty_folder", "servidor:", ""},
        TypedCase{"no_server", ":C:\\Datos", ""},
        TypedCase{"port_not_a_number", "servidor/puerto:C:\\Datos", ""},
        TypedCase{"port_too_large", "servidor/70000:C:\\Datos", ""},
        TypedCase{"blank_in_the_server", "otro servidor:C:\\Datos", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The databases' paths follow from a typed base exactly as from a listed one.
TEST(TypedConnection, ItsDatabasesArePathsOfTheDataFolder) {
    // The parser adds the backslash after Datos; without it the path below would run on as
    // DatosSystem.
    const QString base = parseTypedConnection(QStringLiteral("srv/3050:C:\\Datos")).conn->DB;
    EXPECT_EQ(QStringLiteral("srv/3050:C:\\Datos\\System\\CONFIG.FDB"), configDatabasePath(base));
    EXPECT_EQ(QStringLiteral("srv/3050:C:\\Datos\\TIENDA.fdb"),
              companyDatabasePath(base, "TIENDA"));
}

} // namespace
} // namespace lz
