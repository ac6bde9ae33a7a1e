/*
 * Tests discovery of connections and of the launcher bar's user and last connection, from the
 * machine's and the user's XML files or from a registry. The Discovery fixture holds temporary
 * folders, a user name and a MemoryRegistry, joined in m_sources; a test prepares its files and
 * keys first and then calls DescubreConexiones. The two sources are alternatives: a machine file
 * decides for XML, and without one the registry is read instead. machineFile and machineEntries
 * belong together and must be changed together. The last tests cover connectionBase and the
 * system's own sources.
 */
#include "MemoryRegistry.h"

#include "connect/DescubreConexiones.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace lz {

// Found by the test framework through the entry's namespace.
static void PrintTo(const ConnectionEntry& e, std::ostream* os) {
    *os << e.name.toStdString() << " -> " << e.conn.DB.toStdString();
}

namespace {

using test::MemoryRegistry;
constexpr auto HKCU = RegistryRoot::CurrentUser;
constexpr auto HKLM = RegistryRoot::LocalMachine;
const std::u16string conexiones = u"SOFTWARE\\Microsip\\Conexiones";

std::vector<ConnectionEntry> entries(std::initializer_list<std::pair<const char*, const char*>> l) {
    std::vector<ConnectionEntry> v;
    for (const auto& [name, base] : l) {
        v.push_back({QString::fromUtf8(name), TConn{QString::fromUtf8(base)}});
    }
    return v;
}

// A machine with its two special folders in a temporary folder, a user name
// and a registry.
class Discovery : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_sources.commonAppData = m_dir.filePath("common");
        m_sources.localAppData = m_dir.filePath("local");
        // Reads m_user when discovery asks, so a test can change the name after SetUp.
        m_sources.userName = [this] { return m_user; };
        m_sources.registry = &m_registry;
    }

    void machineXml(const QByteArray& xml) { write(m_sources.commonAppData, xml); }
    void userXml(const QByteArray& xml) { write(m_sources.localAppData, xml); }
    // Creates the folder if needed and replaces a file already there, which lets a loop write a
    // new one for each case. A failed ASSERT leaves this helper only, not the test that called it.
    void write(const QString& folder, const QByteArray& xml) {
        ASSERT_TRUE(QDir().mkpath(folder + "/Microsip"));
        QFile f(folder + "/Microsip/ProgramData.xml");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
    }
    // The element is the Windows user's name as spelled in the file. The prolog is 38 bytes long,
    // and a test that needs the text without it cuts that many.
    static QByteArray userFile(const QByteArray& element, const QByteArray& barra) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><ProgramData><CurrentUser><" + element +
               "><Software><Microsip><Barra_Microsip>" + barra +
               "</Barra_Microsip></Microsip></Software></" + element +
               "></CurrentUser></ProgramData>";
    }
    // An empty optional leaves that value out of the key, while the key itself is still created
    // and listed.
    void registryConnection(const std::u16string& name,
                            std::optional<MemoryRegistry::Value> protocol,
                            const std::u16string& server, std::optional<std::u16string> folder) {
        const std::u16string key = conexiones + u"\\" + name;
        m_registry.addKey(HKLM, key);
        if (protocol) {
            m_registry.set(HKLM, key, u"Protocolo", *protocol);
        }
        m_registry.set(HKLM, key, u"Nombre del servidor", server);
        if (folder) {
            m_registry.set(HKLM, key, u"Directorio de datos", *folder);
        }
    }

    QTemporaryDir m_dir;
    QString m_user = QStringLiteral("cajero");
    MemoryRegistry m_registry;
    DiscoverySources m_sources;
};

const QByteArray machineFile = R"(<?xml version="1.0" encoding="utf-8"?>
<ProgramData>
  <LocalMachine><Software><Microsip><Conexiones>
    <Local><Nombre_del_servidor>SRV</Nombre_del_servidor><Protocolo>1</Protocolo>
           <Directorio_de_datos>D:\Datos\</Directorio_de_datos></Local>
    <!-- a comment is no connection -->
    <Remota><Protocolo>0</Protocolo><Nombre_del_servidor>SRV</Nombre_del_servidor>
            <Directorio_de_datos>D:\Datos\</Directorio_de_datos></Remota>
    <SinServidor><Protocolo>0</Protocolo><Directorio_de_datos>D:\Datos\</Directorio_de_datos></SinServidor>
    <CeroUno><Protocolo>01</Protocolo><Nombre_del_servidor>SRV</Nombre_del_servidor>
             <Directorio_de_datos>/datos/</Directorio_de_datos></CeroUno>
    <SinProtocolo><Nombre_del_servidor>SRV</Nombre_del_servidor><Directorio_de_datos>/d/</Directorio_de_datos></SinProtocolo>
    <SinDirectorio><Protocolo>1</Protocolo><Nombre_del_servidor>SRV</Nombre_del_servidor></SinDirectorio>
    <Año><Directorio_de_datos>C:\Microsip datos\</Directorio_de_datos></Año>
  </Conexiones></Microsip></Software></LocalMachine>
</ProgramData>
)";

// Protocolo 1 gives \\SRV\D:\Datos\, while 0, a missing value and even 01 give the form with SRV
// and a colon. Without a server the folder stands alone. SinDirectorio is left out for lack of a
// folder, so seven elements give six entries.
const auto machineEntries = entries({{"Local", R"(\\SRV\D:\Datos\)"},
                                     {"Remota", R"(SRV:D:\Datos\)"},
                                     {"SinServidor", R"(D:\Datos\)"},
                                     {"CeroUno", "SRV:/datos/"},
                                     {"SinProtocolo", "SRV:/d/"},
                                     {"Año", R"(C:\Microsip datos\)"}});

TEST_F(Discovery, XmlSourceBuildsBasesAndTakesTheUsersLauncherBar) {
    machineXml(machineFile);
    userXml(userFile("cajero", "<Usuario>CAJERO</Usuario><Conexi_n>Remota</Conexi_n>"));
    // These registry values differ from those in the files, to show that none of them reaches the
    // result.
    registryConnection(u"DelRegistro", 1, u"X", u"Y");
    m_registry.set(HKCU, u"Software\\Microsip\\Barra Microsip", u"Usuario", u"OTRO");

    const DiscoveryResult r = DescubreConexiones(m_sources);
    EXPECT_EQ(r.connections, machineEntries) << "only the XML file's connections";
    EXPECT_EQ(r.userName, u"CAJERO");
    EXPECT_EQ(r.lastConnection, u"Remota");
    EXPECT_EQ(r.message, u"");
    EXPECT_EQ(r.fProgData,
              QDir::toNativeSeparators(m_sources.commonAppData + "/Microsip/ProgramData.xml"));
}

TEST_F(Discovery, UserFileMissingShowsTheOpenErrorAfterListing) {
    machineXml(machineFile);
    const DiscoveryResult r = DescubreConexiones(m_sources);
    EXPECT_EQ(r.connections, machineEntries);
    EXPECT_EQ(r.userName, std::nullopt);
    EXPECT_EQ(r.lastConnection, u"");
    EXPECT_TRUE(r.message.startsWith(u"No fue posible cargar la configuración XML\r"));
    EXPECT_TRUE(r.message.contains(r.fLocalData)) << r.message.toStdString();
    EXPECT_FALSE(r.message.contains(u'\n'));
}

TEST_F(Discovery, FilesInTheWindowsCodePageWithoutADeclarationAreRead) {
    // Windows-1252 and Latin-1 agree on the Spanish letters.
    const auto ansi = [](const char* utf8) { return QString::fromUtf8(utf8).toLatin1(); };
    // In Latin-1 the ñ is the single byte F1, which is not valid UTF-8 before a plain letter, so
    // reading these names as UTF-8 would fail.
    const QByteArray ano = ansi("Año"), senal = ansi("Señal"), pena = ansi("Peña");
    const QByteArray machine = "<ProgramData><LocalMachine><Software><Microsip><Conexiones><" +
                               ano + "><Directorio_de_datos>C:\\" + senal +
                               "\\</Directorio_de_datos></" + ano +
                               "></Conexiones></Microsip></Software></LocalMachine></ProgramData>";
    const QByteArray ansiUser = userFile("cajero", "<Usuario>" + pena + "</Usuario>").mid(38);
    const struct {
        const char* what;
        QByteArray user;
    } cases[] = {
        {"no encoding declared", "<?xml version=\"1.0\"?>" + ansiUser},
        {"no prolog", ansiUser},
        {"valid UTF-8 stays UTF-8", userFile("cajero", "<Usuario>Peña</Usuario>")},
    };
    for (const auto& c : cases) {
        machineXml(machine);
        userXml(c.user);
        const DiscoveryResult r = DescubreConexiones(m_sources);
        EXPECT_EQ(r.connections, entries({{"Año", "C:\\Señal\\"}})) << c.what;
        EXPECT_EQ(r.userName, QString::fromUtf8("Peña")) << c.what;
        EXPECT_EQ(r.message, u"") << c.what;
    }
}

TEST_F(Discovery, UserNameAccentRuleAndLauncherBarParts) {
    struct Case {
        const char* windowsUser;
        QByteArray element;
        QByteArray barra;
        std::optional<QString> userName;
        QString last;
    };
    // A lower-case accented letter in the Windows name is looked up as an underscore: Recepción
    // finds Recepci_n and ána finds _na, but an element spelled Recepción is not found. The
    // capital Ó stays as it is. Apart from that the case must match, so cajero does not find
    // Cajero.
    const Case cases[] = {
        {"Recepción", "Recepci_n", "<Usuario>CAJA</Usuario>", QStringLiteral("CAJA"), ""},
        {"RECEPCIÓN", "RECEPCIÓN", "<Usuario>CAJA</Usuario>", QStringLiteral("CAJA"), ""},
        {"Recepción", "Recepción", "<Usuario>CAJA</Usuario>", std::nullopt, ""},
        {"ána", "_na", "<Conexi_n>Local</Conexi_n>", std::nullopt, "Local"},
        {"cajero", "cajero", "<Usuario></Usuario>", QString(), ""},
        {"cajero", "Cajero", "<Usuario>CAJA</Usuario>", std::nullopt, ""},
        {"", "cajero", "<Usuario>CAJA</Usuario>", std::nullopt, ""},
    };
    machineXml(machineFile);
    for (const Case& c : cases) {
        m_user = QString::fromUtf8(c.windowsUser);
        userXml(userFile(c.element, c.barra));
        const DiscoveryResult r = DescubreConexiones(m_sources);
        EXPECT_EQ(r.userName, c.userName) << c.windowsUser << " " << c.element.constData();
        EXPECT_EQ(r.lastConnection, c.last) << c.windowsUser;
        // Not finding the user's element is no error: the message stays empty.
        EXPECT_EQ(r.message, u"");
    }
}

TEST_F(Discovery, ElementNamesMatchExactly) {
    // The lower-case conexiones is not taken for Conexiones, so the list is empty, and that counts
    // as a valid file without connections.
    machineXml("<ProgramData><LocalMachine><Software><Microsip><conexiones><Local>"
               "<Directorio_de_datos>D:\\</Directorio_de_datos></Local></conexiones></Microsip>"
               "</Software></LocalMachine></ProgramData>");
    userXml("<ProgramData/>");
    const DiscoveryResult r = DescubreConexiones(m_sources);
    EXPECT_TRUE(r.connections.empty());
    EXPECT_EQ(r.message, u"");
}

TEST_F(Discovery, FailuresKeepWhatWasReadAndNameTheCause) {
    struct Case {
        QByteArray machine;
        bool userNameFails;
        std::size_t connections;
        const char* inMessage;
    };
    // The first text is 13 + 14 = 27 characters long, so the parser runs out at column 27. The
    // second needs its length, 10, because a zero byte comes first and would end a C string. The
    // empty file still exists, so it is reported as an XML error and not treated as missing.
    const Case cases[] = {
        {"<ProgramData><LocalMachine>", false, 0, "línea 1, columna 27"},
        {QByteArray("\x00\xFF\xFE binary", 10), false, 0, "Error en el archivo XML"},
        {"", false, 0, "Error en el archivo XML"},
        {machineFile, true, 6, "no user for this test"},
    };
    for (const Case& c : cases) {
        machineXml(c.machine);
        userXml(userFile("cajero", "<Usuario>CAJERO</Usuario>"));
        m_sources.userName = [&]() -> QString {
            if (c.userNameFails) {
                throw Error("no user for this test");
            }
            return QStringLiteral("cajero");
        };
        const DiscoveryResult r = DescubreConexiones(m_sources);
        EXPECT_EQ(r.connections.size(), c.connections);
        // The user's file is valid and names CAJERO, yet a failure in the machine file or in the
        // user name ends discovery before that name is taken.
        EXPECT_EQ(r.userName, std::nullopt);
        EXPECT_TRUE(r.message.startsWith(u"No fue posible cargar la configuración XML\r"));
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.inMessage))) << r.message.toStdString();
    }
}

TEST_F(Discovery, HostileMachineFiles) {
    // Unclosed elements 200000 deep: parsing must stop with a message, without exhausting the
    // stack.
    QByteArray deep;
    for (int i = 0; i < 200000; ++i) {
        deep += "<a>";
    }
    QByteArray wide = "<ProgramData><LocalMachine><Software><Microsip><Conexiones>";
    for (int i = 0; i < 20000; ++i) {
        wide += "<C" + QByteArray::number(i) + "><Directorio_de_datos>" + QByteArray(500, 'd') +
                "</Directorio_de_datos></C" + QByteArray::number(i) + ">";
    }
    wide += "</Conexiones></Microsip></Software></LocalMachine></ProgramData>";
    // From b to f an entity repeats the one before ten times: a is 10 characters, b 100, and so on
    // to f with 1,000,000, so the ten references in the body would expand to 10,000,000.
    const QByteArray entities =
        "<!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;"
        "&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;"
        "&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
        "<ProgramData>&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;</ProgramData>";
    // Size alone is no error: a 100,000-character attribute and 5,000,000 spaces must load without
    // a message.
    const QByteArray longLine = "<ProgramData x=\"" + QByteArray(100000, 'x') + "\">" +
                                QByteArray(5000000, ' ') + "</ProgramData>";
    // Needed so that a missing user file does not put a message of its own into the results below.
    userXml(userFile("cajero", "<Usuario>CAJERO</Usuario>"));
    // The same depth in a file of the ANSI code page, whose first accented letter
    // is not UTF-8.
    const QByteArray deepAnsi = "<r>\xF1" + deep;
    for (const QByteArray& xml : {deep, deepAnsi, entities}) {
        machineXml(xml);
        const DiscoveryResult r = DescubreConexiones(m_sources);
        EXPECT_TRUE(r.connections.empty());
        EXPECT_TRUE(r.message.startsWith(u"No fue posible cargar la configuración XML\r"));
    }
    machineXml(longLine);
    EXPECT_EQ(DescubreConexiones(m_sources).message, u"");
    machineXml(wide);
    EXPECT_EQ(DescubreConexiones(m_sources).connections.size(), 20000u);
}

TEST_F(Discovery, RegistrySourceWhenThereIsNoMachineFile) {
    userXml(userFile("cajero", "<Usuario>DEL XML</Usuario>"));
    m_registry.set(HKCU, u"Software\\Microsip\\Barra Microsip", u"Conexión", u"Remota");
    registryConnection(u"Remota", 0, u"SRV", u"D:\\Datos\\");
    registryConnection(u"Local", 1, u"SRV", u"D:\\Datos\\");
    // Unlike the XML file, the registry keeps a connection without a folder, with the server and a
    // colon as its base.
    registryConnection(u"SinDirectorio", 0, u"SRV", std::nullopt);
    // A protocol of 7 is treated like 0, and the empty server drops the colon, leaving /datos/.
    registryConnection(u"SinServidor", 7, u"", u"/datos/");
    // Left out for want of a number in Protocolo, as is ProtocoloTexto below, whose value is the
    // text 1.
    registryConnection(u"SinProtocolo", std::nullopt, u"SRV", u"D:\\");
    registryConnection(u"ProtocoloTexto", std::u16string(u"1"), u"SRV", u"D:\\");
    // A key that will not open is skipped, and Ultima, listed after it, is still found.
    m_registry.lock(HKLM, conexiones + u"\\Cerrada");
    registryConnection(u"Ultima", 1, u"SRV2", u"E:\\");

    const DiscoveryResult r = DescubreConexiones(m_sources);
    EXPECT_EQ(r.connections, entries({{"Remota", R"(SRV:D:\Datos\)"},
                                      {"Local", R"(\\SRV\D:\Datos\)"},
                                      {"SinDirectorio", "SRV:"},
                                      {"SinServidor", "/datos/"},
                                      {"Ultima", R"(\\SRV2\E:\)"}}));
    EXPECT_EQ(r.userName, QString()) << "the key opened, so the user name is set, empty";
    EXPECT_EQ(r.lastConnection, u"Remota");
    EXPECT_EQ(r.message, u"");
}

// With no files and no registry keys the result is simply empty, not an error.
TEST_F(Discovery, NothingConfigured) {
    const DiscoveryResult r = DescubreConexiones(m_sources);
    EXPECT_TRUE(r.connections.empty());
    EXPECT_EQ(r.userName, std::nullopt);
    EXPECT_EQ(r.lastConnection, u"");
    EXPECT_EQ(r.message, u"");
}

TEST_F(Discovery, AFolderNamedLikeTheMachineFileIsNoFile) {
    ASSERT_TRUE(QDir().mkpath(m_sources.commonAppData + "/Microsip/ProgramData.xml"));
    // With a folder at the file's path, discovery turns to the registry as if the machine file
    // were missing.
    registryConnection(u"Local", 1, u"SRV", u"D:\\");
    EXPECT_EQ(DescubreConexiones(m_sources).connections, entries({{"Local", R"(\\SRV\D:\)"}}));
}

// With true the folder follows the server part even when the server is empty, hence three
// backslashes; with false an empty server takes its colon away too.
TEST(ConnectionBase, Rule) {
    EXPECT_EQ(connectionBase(true, "SRV", R"(D:\Datos\)"), R"(\\SRV\D:\Datos\)");
    EXPECT_EQ(connectionBase(true, "", R"(D:\Datos\)"), R"(\\\D:\Datos\)");
    EXPECT_EQ(connectionBase(false, "SRV", R"(D:\Datos\)"), R"(SRV:D:\Datos\)");
    EXPECT_EQ(connectionBase(false, "", R"(D:\Datos\)"), R"(D:\Datos\)");
}

#ifndef _WIN32
TEST(SystemSources, AreTheXdgPlacesOnLinux) {
    qputenv("XDG_CONFIG_DIRS", "/opt/machine:/etc/xdg");
    qputenv("XDG_DATA_HOME", "/home/u/.local/share");
    const DiscoverySources s = DiscoverySources::system();
    EXPECT_EQ(s.commonAppData, u"/opt/machine");
    EXPECT_EQ(s.localAppData, u"/home/u/.local/share");
    EXPECT_FALSE(s.userName().isEmpty());
    ASSERT_NE(s.registry, nullptr);
    // The environment belongs to the whole process, so the variables are removed for the tests
    // that follow.
    qunsetenv("XDG_CONFIG_DIRS");
    qunsetenv("XDG_DATA_HOME");
}
#endif

} // namespace
} // namespace lz
