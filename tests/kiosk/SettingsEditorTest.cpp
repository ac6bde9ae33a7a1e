#include "tests/kiosk/KioskFixture.h"

#include "platform/Error.h"
#include "screen/Application.h"
#include "settings/ArchivoConfig.h"
#include "settings/Base64.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace lz::test {
namespace {

// The kiosk window with the real settings editor over a settings file in a
// fresh folder; the setup dialog is the test's double.
class SettingsEditorTest : public KioskTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        start();
        fake.calls.clear();
        ArchivoConfig = folder.filePath(QString::fromLatin1(settingsFileName));
        EmpresaActual = QStringLiteral("TIENDA");
    }
    void TearDown() override {
        ArchivoConfig.clear();
        EmpresaActual.clear();
    }

    void writeFile(const QByteArray& bytes) {
        QFile f(ArchivoConfig);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }
    QByteArray fileBytes() const {
        QFile f(ArchivoConfig);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The file's keys in order, each as "Section/Key=value".
    QStringList fileKeys() const {
        QStringList keys;
        QString section;
        for (const QByteArray& raw : fileBytes().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith(u'['))
                section = line.mid(1, line.size() - 2);
            else if (!line.isEmpty())
                keys << section + u'/' + line;
        }
        return keys;
    }
    unsigned fileMode() const {
        struct stat st {};
        return ::stat(QFile::encodeName(ArchivoConfig).constData(), &st) == 0 ? st.st_mode & 0777
                                                                              : 0;
    }

    // The operator signs in and chooses; then "&Guardar".
    static void choose(FakeSetupDialog& d) {
        d.choice = {QStringLiteral("Local"),
                    QStringLiteral("CAJERO"),
                    QStringLiteral("sécreto 9"),
                    QStringLiteral("/datos/TIENDA.fdb"),
                    QStringLiteral("/datos/System/Metadatos.fdb"),
                    QStringLiteral("Precio de lista"),
                    QStringLiteral("1"),
                    QStringLiteral("42")};
    }
    void saveAsIs() {
        dialog.operate = [](FakeSetupDialog& d) {
            choose(d);
            return true;
        };
    }
    void saveWith(std::function<void(FakeSetupDialog&)> change) {
        dialog.operate = [change](FakeSetupDialog& d) {
            choose(d);
            change(d);
            return true;
        };
    }

    QTemporaryDir folder;
};

FontRow row(const char* size, Color colour) {
    return {QStringLiteral("Arial"), QString::fromLatin1(size), colour, {}};
}

TEST_F(SettingsEditorTest, WithNoFileTheDialogShowsTheEditorsDefaults) {
    window->settingsEditor().EditaConfig();
    ASSERT_EQ(1, dialog.filled.size());
    DesignValues expected;
    expected.imagenes = QStringLiteral("C:\\QuelvaraPV\\Imagenes");
    expected.fondo = QString();
    expected.segsEntre = QStringLiteral("6");
    expected.segsIniciar = QStringLiteral("8");
    expected.textoOferta = QStringLiteral("!!! Artículo en Promoción !!!  Antes");
    const Color blue = 0x00FF0000, red = 0x000000FF, black = 0;
    expected.nom = row("72", blue);
    expected.pre = row("102", red);
    expected.uni = row("72", blue);
    expected.tot = row("20", black);
    expected.nor = row("36", red);
    expected.oferta = row("36", red);
    expected.moverElementos = false;
    expected.mostrarSuma = true;
    expected.mostrarDescr = true;
    EXPECT_EQ(expected, dialog.filled[0]);
    EXPECT_EQ(0, dialog.alive);
    // Cancelled: nothing is written.
    EXPECT_FALSE(QFile::exists(ArchivoConfig));
}

TEST_F(SettingsEditorTest, ASaveWritesEveryKeyInOrderAndRestarts) {
    screen().vAcumulados->setVisible(false);
    window->tImagen().setInterval(60000);
    saveAsIs();
    window->state().VerificaForeground = false;
    window->settingsEditor().EditaConfig();

    const QString user = encodeBase64(QStringLiteral("CAJERO"));
    const QString password = encodeBase64(QStringLiteral("sécreto 9"));
    const QStringList expected = {
        "Lumbrazetal/DB=/datos/TIENDA.fdb",
        "Lumbrazetal/DBM=/datos/System/Metadatos.fdb",
        "Lumbrazetal/Conexion=Local",
        "Lumbrazetal/Usuario=" + user,
        "Lumbrazetal/passw=" + password,
        "Lumbrazetal/imagenes=C:\\QuelvaraPV\\Imagenes",
        "Lumbrazetal/Empresa=TIENDA",
        "Lumbrazetal/Precio=Precio de lista",
        "Lumbrazetal/PrecioID=1",
        "Lumbrazetal/ClienteID=42",
        "Lumbrazetal/FontNom=Arial",
        "Lumbrazetal/StyFontNom=FFFF",
        "Lumbrazetal/ColFontNom=clBlue",
        "Lumbrazetal/SizeFontNom=72",
        "Lumbrazetal/FontUni=Arial",
        "Lumbrazetal/StyFontUni=FFFF",
        "Lumbrazetal/ColFontUni=clBlue",
        "Lumbrazetal/SizeFontUni=72",
        "Lumbrazetal/FontPre=Arial",
        "Lumbrazetal/StyFontPre=FFFF",
        "Lumbrazetal/ColFontPre=clRed",
        "Lumbrazetal/SizeFontPre=102",
        "Lumbrazetal/FontTot=Arial",
        "Lumbrazetal/StyFontTot=FFFF",
        "Lumbrazetal/ColFontTot=clBlack",
        "Lumbrazetal/SizeFontTot=20",
        "Lumbrazetal/MostrarSuma=S",
        "Lumbrazetal/MostrarDescr=S",
        "Lumbrazetal/MoverElementos=N",
        "Lumbrazetal/FontNor=Arial",
        "Lumbrazetal/StyFontNor=FFFF",
        "Lumbrazetal/ColFontNor=clRed",
        "Lumbrazetal/SizeFontNor=36",
        "Lumbrazetal/TextoOferta=!!! Artículo en Promoción !!!  Antes",
        "Lumbrazetal/FontOferta=Arial",
        "Lumbrazetal/StyFontOferta=FFFF",
        "Lumbrazetal/ColFontOferta=clRed",
        "Lumbrazetal/SizeFontOferta=36",
        "Imagenes/SegsEntre=6",
        "Imagenes/SegsIniciar=8",
        "Imagenes/Fondo=",
    };
    EXPECT_EQ(expected, fileKeys());
    EXPECT_EQ(0600u, fileMode());
    EXPECT_FALSE(fileBytes().contains("sécreto"));

    EXPECT_EQ(QStringList{"restart"}, fake.calls);
    EXPECT_TRUE(window->state().VerificaForeground);
    EXPECT_TRUE(window->tImagen().isEnabled());
    EXPECT_EQ(6, window->tImagen().interval());
    EXPECT_EQ(8, window->state().TiempoProtector);
    EXPECT_TRUE(screen().vAcumulados->isVisibleTo(window.get()));
    EXPECT_EQ(QString(), text(screen().vArt));
    EXPECT_EQ(0, dialog.alive);
}

TEST_F(SettingsEditorTest, TheFileKeepsWhatTheDialogCannotChangeAndStaysOwnerOnly) {
    writeFile("; kept by hand\r\n[Lumbrazetal]\r\nStyFontPre=TFFF\r\nColFontNom=255\r\n"
              "FontUni=\r\nSizeFontTot=\r\nSizeFontNor=48pt\r\nMostrarSuma=N\r\n"
              "MoverElementos=S\r\n[Imagenes]\r\nSegsEntre=15\r\n[Otra]\r\nClave=1\r\n");
    saveAsIs();
    window->settingsEditor().EditaConfig();
    ASSERT_EQ(1, dialog.filled.size());
    const DesignValues& shown = dialog.filled[0];
    EXPECT_EQ(FontStyles{.bold = true}, shown.pre.style);
    EXPECT_EQ(0x000000FFu, shown.nom.colour);
    EXPECT_EQ(QStringLiteral("Arial"), shown.uni.face);
    EXPECT_EQ(QStringLiteral("20"), shown.tot.size);
    EXPECT_EQ(QStringLiteral("48pt"), shown.nor.size);
    EXPECT_FALSE(shown.mostrarSuma);
    EXPECT_TRUE(shown.moverElementos);
    EXPECT_EQ(QStringLiteral("15"), shown.segsEntre);

    const QStringList keys = fileKeys();
    EXPECT_TRUE(keys.contains("Lumbrazetal/StyFontPre=TFFF"));
    EXPECT_TRUE(keys.contains("Lumbrazetal/ColFontNom=clRed"));
    EXPECT_TRUE(keys.contains("Lumbrazetal/SizeFontNor=48pt"));
    EXPECT_TRUE(keys.contains("Otra/Clave=1"));
    EXPECT_TRUE(fileBytes().startsWith("; kept by hand\r\n"));
    EXPECT_EQ(0600u, fileMode());
    EXPECT_FALSE(screen().vAcumulados->isVisibleTo(window.get()));
}

TEST_F(SettingsEditorTest, AColourKeyTakesTheDefaultOnlyWhenAbsent) {
    const struct {
        const char* name;
        QByteArray file;
        const char* error; // nothing: the dialog opens
        Color shown;
    } cases[] = {
        {"absent", "[Lumbrazetal]\r\nFontNom=Verdana\r\n", nullptr, 0x00FF0000},
        {"a name in lower case", "[Lumbrazetal]\r\nColFontNom=clgreen\r\n", nullptr, 0x00008000},
        {"present and empty", "[Lumbrazetal]\r\nColFontNom=\r\n", "", 0},
        {"malformed", "[Lumbrazetal]\r\nColFontNom=azul\r\n", "azul", 0},
        // The rows are read in their order: "Unidad:" before "Precio final:".
        {"two malformed", "[Lumbrazetal]\r\nColFontPre=rojo\r\nColFontUni=azul\r\n", "azul", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.file);
        dialog = {};
        dialog.operate = [](FakeSetupDialog&) { return true; };
        window->tImagen().setEnabled(true);
        if (!c.error) {
            window->settingsEditor().EditaConfig();
            ASSERT_EQ(1, dialog.filled.size());
            EXPECT_EQ(c.shown, dialog.filled[0].nom.colour);
            continue;
        }
        try {
            window->settingsEditor().EditaConfig();
            ADD_FAILURE() << "the dialog opened";
        } catch (const Error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLatin1(c.error)))
                << e.what();
        }
        EXPECT_EQ(0, dialog.shown);
        EXPECT_EQ(0, dialog.alive);
        EXPECT_EQ(c.file, fileBytes());
    }
}

TEST_F(SettingsEditorTest, ACancelEndsTheProgramUnlessAConfiguredKioskHasItsDatabase) {
    const struct {
        const char* name;
        bool configured, attached, ends;
    } cases[] = {
        {"first run", false, false, true},
        {"configured, attached", true, true, false},
        {"configured, company detached in the dialog", true, false, true},
        {"never configured, attached", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.calls.clear();
        window->state().Configurado = c.configured;
        window->state().VerificaForeground = false;
        bool stoodStill = false;
        dialog.operate = [&](FakeSetupDialog& d) {
            choose(d);
            fake.attached = c.attached;
            stoodStill = !window->tImagen().isEnabled();
            return false;
        };
        window->settingsEditor().EditaConfig();
        EXPECT_TRUE(stoodStill) << "the slideshow stands still behind the dialog";
        EXPECT_EQ(c.ends ? QStringList{"terminate"} : QStringList(), fake.calls);
        EXPECT_TRUE(window->tImagen().isEnabled());
        EXPECT_TRUE(window->state().VerificaForeground);
        EXPECT_FALSE(QFile::exists(ArchivoConfig));
    }
}

TEST_F(SettingsEditorTest, ARefusedWriteStopsAtThatKeyWithoutARestart) {
    saveAsIs();
    try {
        FileSizeLimit limit(120);
        window->settingsEditor().EditaConfig();
        ADD_FAILURE() << "the save went through";
    } catch (const Error& e) {
        EXPECT_EQ("Unable to write to " + ArchivoConfig, QString::fromUtf8(e.what()));
    }
    const QStringList keys = fileKeys();
    ASSERT_GE(keys.size(), 2);
    EXPECT_LT(keys.size(), 41);
    EXPECT_EQ(QStringLiteral("Lumbrazetal/DB=/datos/TIENDA.fdb"), keys[0]);
    EXPECT_FALSE(fake.calls.contains("restart"));
    EXPECT_EQ(0, dialog.alive);
    EXPECT_EQ(0600u, fileMode());
}

TEST_F(SettingsEditorTest, ASecondsTextThatIsNoNumberFailsAfterEveryKeyIsWritten) {
    const struct {
        const char* name;
        void (*change)(FakeSetupDialog&);
        std::int32_t protector;
    } cases[] = {
        {"start seconds", [](FakeSetupDialog& d) { d.values.segsIniciar = "8 s"; }, 6},
        {"change seconds", [](FakeSetupDialog& d) { d.values.segsEntre = ""; }, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(ArchivoConfig);
        fake.calls.clear();
        window->state().TiempoProtector = 6;
        saveWith(c.change);
        EXPECT_THROW(window->settingsEditor().EditaConfig(), Error);
        EXPECT_EQ(41, fileKeys().size());
        EXPECT_EQ(QStringLiteral("Imagenes/Fondo="), fileKeys().value(40));
        EXPECT_EQ(c.protector, window->state().TiempoProtector);
        EXPECT_FALSE(fake.calls.contains("restart"));
    }
}

TEST_F(SettingsEditorTest, AValueWithALineBreakIsRefusedAndTheOperatorCorrectsIt) {
    const struct {
        const char* field;
        void (*change)(FakeSetupDialog&);
    } cases[] = {
        {"Aviso Oferta", [](FakeSetupDialog& d) { d.values.textoOferta = "Oferta\r\n[Otra]"; }},
        {"Fondo", [](FakeSetupDialog& d) { d.values.fondo = "/fotos/a\nb.jpg"; }},
        {"Precio a mostrar", [](FakeSetupDialog& d) { d.choice.precio = "Lista\rDB=x"; }},
        {"Contraseña", [](FakeSetupDialog& d) { d.choice.passw = "clave\nsecreta"; }},
        {"Empresa", [](FakeSetupDialog&) { EmpresaActual = "TIEN\nDA"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        QFile::remove(ArchivoConfig);
        boxes.clear();
        dialog = {};
        fake.calls.clear();
        EmpresaActual = QStringLiteral("TIENDA");
        bool nothingWritten = false;
        dialog.operate = [&](FakeSetupDialog& d) {
            choose(d);
            if (dialog.shown == 1) {
                c.change(d);
                return true;
            }
            // Shown again after the refusal, with the operator's values kept.
            nothingWritten = !QFile::exists(ArchivoConfig);
            d.values.textoOferta = QStringLiteral("Oferta");
            d.values.fondo = QString();
            EmpresaActual = QStringLiteral("TIENDA");
            return true;
        };
        window->settingsEditor().EditaConfig();
        EXPECT_EQ(2, dialog.shown);
        EXPECT_TRUE(nothingWritten);
        ASSERT_EQ(1, boxes.boxes().size());
        EXPECT_EQ(QString::fromUtf8("El valor de «%1» no puede contener saltos de línea.")
                      .arg(QString::fromUtf8(c.field)),
                  boxes.boxes()[0].text);
        EXPECT_FALSE(boxes.boxes()[0].text.contains("secreta"));
        EXPECT_EQ(41, fileKeys().size());
        EXPECT_EQ(QStringList{"restart"}, fake.calls);
    }
}

// The operator's settings touch no database: their failures are told and the
// kiosk runs on, with nothing looked up and no reattach.
TEST_F(SettingsEditorTest, FailuresOfTheSettingsOrThePreviewAreShownAndTheKioskCarriesOn) {
    const struct {
        const char* name;
        bool layoutMode;
        const char* message;
    } cases[] = {
        {"malformed colour", false, "'rojo'"},
        {"preview", true, "sin vista previa"},
    };
    writeFile("[Lumbrazetal]\r\nColFontPre=rojo\r\n");
    window->services().ShowLayoutPreview = [this] {
        window->state().VerificaForeground = false;
        throw Error("sin vista previa");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        fake.calls.clear();
        fake.looked.clear();
        screen().bSavePos->setVisible(c.layoutMode);
        scan(c.layoutMode ? QStringLiteral("x") : QStringLiteral("conf"));
        ASSERT_EQ(1, boxes.boxes().size());
        EXPECT_TRUE(boxes.boxes()[0].text.contains(QString::fromLatin1(c.message)))
            << boxes.boxes()[0].text.toStdString();
        EXPECT_EQ(app::Title, boxes.boxes()[0].title);
        EXPECT_EQ(0x1010u, boxes.boxes()[0].flags);
        EXPECT_TRUE(fake.looked.isEmpty());
        EXPECT_FALSE(fake.calls.contains("Reconectar"));
        EXPECT_FALSE(fake.calls.contains("closeCompanyDatabase"));
        EXPECT_TRUE(window->state().VerificaForeground);
        EXPECT_TRUE(window->tImagen().isEnabled());
        EXPECT_EQ(QString(), window->scanInput().Clave());
    }
    screen().bSavePos->setVisible(false);
    scan(QStringLiteral("750100"));
    EXPECT_EQ(QStringList{"750100"}, fake.looked);
}

} // namespace
} // namespace lz::test
