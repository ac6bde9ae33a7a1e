/*
 * Checks where the settings file is looked for and how its keys are read and written. The fixture
 * points the global ArchivoConfig at a path in a temporary folder; its tests then put raw bytes
 * there or call the writers, and compare the values read back or the bytes left on disk. The path
 * and data folder tests run without the fixture. ArchivoConfig is shared by the whole process, so
 * the code that sets it here also clears it, or a later test would inherit a stale path.
 */
#include "settings/SettingsFile.h"
#include "platform/Error.h"
#include "platform/Program.h"
#include "settings/ArchivoConfig.h"
#include "settings/DataFolder.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace lz {
namespace {

// A settings file in a fresh folder, set as ArchivoConfig for the test.
class SettingsFileFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against an
        // unusable folder.
        ASSERT_TRUE(m_dir.isValid());
        // Only the path is set. The file itself does not exist until a test writes it, which is
        // the fresh machine some tests start from.
        ArchivoConfig = m_dir.filePath(QString::fromLatin1(settingsFileName));
    }
    void TearDown() override { ArchivoConfig.clear(); }

    // Opening with WriteOnly truncates, so a second call in one test replaces the whole file.
    // Without the Text flag the bytes go out as given, "\r\n" included. The ASSERT leaves this
    // helper only, not the calling test.
    void writeFile(const QByteArray& bytes) {
        QFile f(ArchivoConfig);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened and an empty file both give an empty array.
    QByteArray fileBytes() const {
        QFile f(ArchivoConfig);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

TEST(ArchivoConfigPath, IsTheFileInTheDataFolder) {
    resolveArchivoConfig();
    // Written as the system writes paths: with backslashes on Windows.
    EXPECT_EQ(ArchivoConfig,
              QString::fromStdU16String((dataFolder() / "LumbrazetalConfig.ini").u16string()));
    ArchivoConfig.clear();
}

// The program's folder wins when a settings file lies beside it or when there is no installed
// folder. In the first row neither holds, so /var/lib/lumbrazetal is expected; in the second the
// file beside the program overrides that same folder.
TEST(DataFolderRule, ASettingsFileBesideTheProgramWinsElseTheInstalledFolder) {
    const std::filesystem::path program = "/opt/kiosco";
    const std::filesystem::path installed = "/var/lib/lumbrazetal";
    struct Case {
        const char* name;
        bool besideProgram;
        std::filesystem::path installedFolder;
        std::filesystem::path expected;
    } cases[] = {
        {"installed, no file beside: the data folder", false, installed, installed},
        {"installed, a file beside (older layout, USB copy): beside", true, installed, program},
        {"build tree, no file: beside", false, {}, program},
        {"build tree with the demo's file: beside", true, {}, program},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseDataFolder({program, c.besideProgram, c.installedFolder}), c.expected)
            << c.name;
}

#ifdef _WIN32
// The parent folder differs between machines, so the test fixes the last name and asks only that
// something stands before it.
TEST(DataFolderRule, WindowsKeepsItsDataInProgramData) {
    const auto folder = installedDataFolder(programPath().parent_path());
    EXPECT_EQ(folder.filename(), "Lumbrazetal");
    EXPECT_FALSE(folder.parent_path().empty());
}
#else
TEST(DataFolderRule, OnlyTheProgramInThePackagesFolderUsesThePackagesDataFolder) {
    // This test program runs from a build tree: no data folder of the package.
    EXPECT_TRUE(installedDataFolder(programPath().parent_path()).empty());
    EXPECT_EQ(installedDataFolder("/usr/bin"), "/var/lib/lumbrazetal");
    EXPECT_EQ(currentDataFolderFacts().programFolder, programPath().parent_path());
}
#endif

TEST_F(SettingsFileFixture, ReadersGetTheirDefaultsFromAFileWithoutImagenes) {
    writeFile("[Lumbrazetal]\r\nEmpresa=TIENDA\r\n");
    // readerDefault returns an optional that is dereferenced unchecked here, so the lambda may be
    // called only with keys the given reader has a default for.
    const auto read = [](SettingsReader reader, const QString& section, const char* key) {
        return readSetting(section, QString::fromLatin1(key),
                           *readerDefault(reader, QString::fromLatin1(key)));
    };
    // One missing key reads differently by reader: SegsEntre is 3 for Load and 6 for Editor.
    // Merging the two default tables would break this.
    EXPECT_EQ(read(SettingsReader::Load, sectionImagenes, "SegsEntre"), u"3");
    EXPECT_EQ(read(SettingsReader::Load, sectionImagenes, "SegsIniciar"), u"6");
    EXPECT_EQ(read(SettingsReader::Editor, sectionImagenes, "SegsEntre"), u"6");
    EXPECT_EQ(read(SettingsReader::Editor, sectionImagenes, "SegsIniciar"), u"8");
    EXPECT_EQ(read(SettingsReader::Load, sectionLumbrazetal, "Empresa"), u"TIENDA");
    EXPECT_EQ(read(SettingsReader::Dialog, sectionLumbrazetal, "Conexion"), u"Local");
    EXPECT_EQ(read(SettingsReader::Editor, sectionLumbrazetal, "TextoOferta"),
              u"!!! Artículo en Promoción !!!  Antes");
    EXPECT_EQ(read(SettingsReader::Slideshow, sectionLumbrazetal, "imagenes"), u".");
    // The integer read takes its fallback from the caller: 35 comes back, not the 3 or 6 of the
    // readers.
    EXPECT_EQ(readSettingInteger(sectionImagenes, QStringLiteral("SegsEntre"), 35), 35);
    EXPECT_EQ(readerDefault(SettingsReader::Slideshow, QStringLiteral("Empresa")), std::nullopt);
}

// A number with trailing text is refused whole: "12a" gives the caller's 35, not 12. A leading
// blank is accepted, so " 9" gives 9.
TEST_F(SettingsFileFixture, IntegerReadGivesTheDefaultForANonNumber) {
    writeFile("[Imagenes]\r\nSegsEntre=12a\r\nSegsIniciar= 9\r\n");
    EXPECT_EQ(readSettingInteger(sectionImagenes, QStringLiteral("SegsEntre"), 35), 35);
    EXPECT_EQ(readSettingInteger(sectionImagenes, QStringLiteral("SegsIniciar"), 35), 9);
}

// Fills every field of the record, writes it to a file that does not exist yet, then checks the
// raw lines, the text form of some values and the record read back.
TEST_F(SettingsFileFixture, EditorSaveOnAFreshMachineWritesAll50Keys) {
    Settings s;
    s.Empresa = QStringLiteral("TIENDA");
    s.DB = QStringLiteral("SRV:D:\\Datos\\TIENDA.fdb");
    s.DBM = QStringLiteral("SRV:D:\\Datos\\System\\Metadatos.fdb");
    s.Conexion = QStringLiteral("Local");
    s.Usuario = QStringLiteral("CAJERO");
    s.passw = QStringLiteral("ñáñáñáñáñáñáñáñáñáñáñáñáñáñáñáñ");
    s.imagenes = QStringLiteral("C:\\QuelvaraPV\\Imagenes");
    s.Precio = QStringLiteral("Precio de lista");
    s.PrecioID = 42;
    s.ClienteID = -7;
    s.TextoOferta = QStringLiteral("!!! Artículo en Promoción !!!  Antes");
    s.MostrarDescr = true;
    s.MostrarSuma = false;
    s.MoverElementos = false;
    s.MostrarFoto = true;
    s.fotos = QStringLiteral("C:\\ProgramData\\Lumbrazetal\\fotos");
    s.Buscar = true;
    s.Voz = true;
    s.VozSiempre = false;
    s.CodigoVoz = QStringLiteral("voz");
    s.VozVolumen = 70;
    s.VozVelocidad = 120;
    s.VozPrivada = true;
    for (auto* f : {&s.FontNom, &s.FontPre, &s.FontUni, &s.FontTot, &s.FontNor, &s.FontOferta}) {
        *f = QStringLiteral("Arial");
    }
    for (auto* f : {&s.SizeFontNom, &s.SizeFontPre, &s.SizeFontUni, &s.SizeFontTot, &s.SizeFontNor,
                    &s.SizeFontOferta}) {
        *f = 36;
    }
    for (auto* f : {&s.ColFontNom, &s.ColFontPre, &s.ColFontUni, &s.ColFontTot, &s.ColFontNor,
                    &s.ColFontOferta}) {
        *f = 0x000080FF;
    }
    for (auto* f : {&s.StyFontNom, &s.StyFontPre, &s.StyFontUni, &s.StyFontTot, &s.StyFontNor,
                    &s.StyFontOferta}) {
        *f = FontStyles{true, false, false, true};
    }
    s.SegsEntre = 6;
    s.SegsIniciar = 8;
    // The optional holds an empty string, which is not the same as being unset: the key is still
    // written and is one of the 50.
    s.Fondo = QString();
    writeSettings(s);

    const QList<QByteArray> lines = fileBytes().split('\n');
    QStringList lumbrazetal, imagenes;
    // Stays null until a section header is seen, so a key written ahead of the first header fails
    // the ASSERT below instead of being counted.
    QStringList* current = nullptr;
    for (QByteArray line : lines) {
        line = line.trimmed();
        // A sealed password is the longest value; a reader sees 2047 characters.
        EXPECT_LE(line.size() - line.indexOf('=') - 1, 2047)
            << "one line per key: " << line.constData();
        if (line == "[Lumbrazetal]") {
            current = &lumbrazetal;
        } else if (line == "[Imagenes]") {
            current = &imagenes;
        } else if (!line.isEmpty()) {
            ASSERT_NE(current, nullptr);
            current->append(QString::fromUtf8(line.left(line.indexOf('='))));
        }
    }
    EXPECT_EQ(lumbrazetal.size(), 47);
    EXPECT_EQ(imagenes.size(), 3);
    QStringList expectedOrder;
    for (const SettingsKey& k : settingsKeys()) {
        expectedOrder.append(k.name);
    }
    // Joining the two lists also fixes the order: the file must follow settingsKeys(), with the
    // [Lumbrazetal] keys ahead of the [Imagenes] ones.
    EXPECT_EQ(lumbrazetal + imagenes, expectedOrder);
    EXPECT_EQ(readSetting(sectionLumbrazetal, "ColFontPre", ""), u"$000080FF");
    EXPECT_EQ(readSetting(sectionLumbrazetal, "StyFontNor", ""), u"TFFT");
    EXPECT_EQ(readSetting(sectionLumbrazetal, "MostrarSuma", ""), u"N");
    EXPECT_EQ(readSetting(sectionLumbrazetal, "VozPrivada", ""), u"S");

    EXPECT_EQ(readSettings(), s);
}

// A key that is present but empty gives an optional holding an empty value; a missing key leaves
// it unset. The record applies no reader defaults: ColFontNom stays unset although the Editor
// reader's default is clBlue.
TEST_F(SettingsFileFixture, RecordTellsAbsentFromEmpty) {
    writeFile("[Lumbrazetal]\r\nFontNom=\r\nStyFontNom=\r\nUsuario=\r\n");
    const Settings s = readSettings();
    EXPECT_EQ(s.FontNom, QString());
    EXPECT_EQ(s.StyFontNom, FontStyles{});
    EXPECT_EQ(s.Usuario, QString());
    EXPECT_EQ(s.FontPre, std::nullopt);
    EXPECT_EQ(s.ColFontNom, std::nullopt);
    EXPECT_EQ(s.passw, std::nullopt);
    EXPECT_EQ(s.SegsEntre, std::nullopt);
    EXPECT_EQ(readerDefault(SettingsReader::Editor, "ColFontNom"), u"clBlue");
}

// Colours, ClienteID and SegsIniciar are strict: a value that is no whole number throws, and the
// message quotes the text. The tolerant keys are checked after the loop.
TEST_F(SettingsFileFixture, MalformedValuesStopTheRecordAtThatKey) {
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"[Lumbrazetal]\r\nColFontNom=\r\n", "«» no es un número entero válido."},
        {"[Lumbrazetal]\r\nColFontPre=azul\r\n", "«azul» no es un número entero válido."},
        {"[Lumbrazetal]\r\nClienteID=12a\r\n", "«12a» no es un número entero válido."},
        {"[Imagenes]\r\nSegsIniciar=\r\n", "«» no es un número entero válido."},
    };
    for (const Case& c : cases) {
        writeFile(c.file);
        try {
            readSettings();
            // Reached only when nothing was thrown. ADD_FAILURE is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << c.file;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Sizes and the price-list id read tolerantly.
    writeFile("[Lumbrazetal]\r\nSizeFontNom=36pt\r\nSizeFontPre=\r\nPrecioID=\r\n");
    // The same kind of text that throws above passes here: "36pt" keeps its leading 36, and an
    // empty size or PrecioID becomes 0.
    const Settings s = readSettings();
    EXPECT_EQ(s.SizeFontNom, 36);
    EXPECT_EQ(s.SizeFontPre, 0);
    EXPECT_EQ(s.PrecioID, 0);
}

TEST_F(SettingsFileFixture, RefusedWriteNamesTheFile) {
    // The folder "missing" is not created, so the file cannot be opened for writing.
    ArchivoConfig = m_dir.filePath("missing/LumbrazetalConfig.ini");
    try {
        writeSetting(sectionLumbrazetal, QStringLiteral("Empresa"), QStringLiteral("X"));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QString::fromUtf8("No se pudo escribir en el archivo de configuración:\r") +
                      QDir::toNativeSeparators(ArchivoConfig));
    }
}

// A value the file's code page lacks stops the record before anything is
// written, and the message names its key and the characters.
TEST_F(SettingsFileFixture, AValueTheCodePageLacksIsRefusedNamingItsKey) {
    // \xD1 is Ñ as one byte. The literal is split after it because the following A is a hex digit
    // and would be taken into the escape.
    const QByteArray before = "[Lumbrazetal]\r\nEmpresa=PE\xD1"
                              "A\r\n";
    writeFile(before);
    Settings s;
    s.Empresa = QStringLiteral("PEÑA");
    s.Precio = QStringLiteral("Público ★");
    try {
        writeSettings(s);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QString::fromUtf8("El valor de «Precio» tiene caracteres que el archivo de "
                                    "configuración no puede guardar: «★»\rEscríbalo sin ellos."));
    }
    EXPECT_EQ(fileBytes(), before);
    // With the star gone the same record is accepted, and ú is stored as the single byte FA.
    s.Precio = QStringLiteral("Público");
    writeSettings(s);
    EXPECT_TRUE(fileBytes().contains("Precio=P\xFA"
                                     "blico\r\n"));
}

// Windows has no per-process limit on a file's size, the one way here to have
// the system refuse a write part way through; there the test is left out.
#ifndef _WIN32
// No setting is ever half written: a write refused part way leaves the file
// exactly as it was, the old company with the old price list.
TEST_F(SettingsFileFixture, ARefusedWriteLeavesTheFileAsItWas) {
    writeSetting(sectionLumbrazetal, QStringLiteral("Empresa"), QStringLiteral("VIEJA"));
    writeSetting(sectionLumbrazetal, QStringLiteral("Precio"), QStringLiteral("Lista vieja"));
    const QByteArray before = fileBytes();
    Settings s;
    s.Empresa = QStringLiteral("TIENDA");
    s.DB = QStringLiteral("SRV:D:\\Datos\\TIENDA.fdb");
    s.Precio = QStringLiteral("Lista nueva");
    // These 300 characters alone exceed the 100 byte limit set below, so the write must be cut off
    // by the system.
    s.TextoOferta = QString(300, u'x');
    s.Fondo = QStringLiteral("fondo.jpg");
    {
        test::FileSizeLimit limit(100);
        EXPECT_THROW(writeSettings(s), Error);
    }
    EXPECT_EQ(fileBytes(), before);
    const Settings after = readSettings();
    EXPECT_EQ(after.Empresa, QStringLiteral("VIEJA"));
    EXPECT_EQ(after.Precio, QStringLiteral("Lista vieja"));
    // The old file had no DB key, so an unset value shows that nothing of the new record got in.
    EXPECT_EQ(after.DB, std::nullopt);
}
#endif

} // namespace
} // namespace lz
