/*
 * Runs the real settings editor against a scripted dialog and checks what reaches the settings
 * file, the message boxes and the recorded service calls. A test sets the file up or leaves it
 * absent, gives dialog.operate the operator's part, and opens the editor through EditaConfig or a
 * scan. operate returns true to save and false to cancel; a refused save shows the dialog again,
 * so dialog.shown tells one showing from the next. The editor finds its file and company through
 * the globals ArchivoConfig and EmpresaActual, which the fixture sets after the window has started
 * and clears at the end. Tests that loop over cases reset these records for each row.
 */
#include "tests/kiosk/KioskFixture.h"

#include "kiosk/OperatorGate.h"

#include "platform/AccountSecret.h"
#include "platform/Error.h"
#include "screen/Application.h"
#include "settings/ArchivoConfig.h"
#include "settings/Base64.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/StoredPassword.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

#include <sys/stat.h>

namespace lz::test {
namespace {

// The kiosk window with the real settings editor over a settings file in a
// fresh folder; the setup dialog is the test's double.
class SettingsEditorTest : public KioskTest {
protected:
    // The calls made by the start itself are dropped, so a test can compare fake.calls with
    // exactly what the editor caused. The path is set but no file is made: a test that needs one
    // calls writeFile.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        start();
        fake.calls.clear();
        ArchivoConfig = folder.filePath(QString::fromLatin1(settingsFileName));
        EmpresaActual = QStringLiteral("TIENDA");
    }
    // Both globals outlive the fixture. Without this the next test would begin with a path into a
    // folder that is removed along with this object.
    void TearDown() override {
        ArchivoConfig.clear();
        EmpresaActual.clear();
    }

    // Replaces the whole file and leaves it readable and writable by its owner only. A failed
    // ASSERT returns from this helper alone, and the calling test goes on.
    void writeFile(const QByteArray& bytes) {
        QFile f(ArchivoConfig);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }
    // A missing file and an empty one both give an empty array, so a test that must tell them
    // apart asks QFile::exists.
    QByteArray fileBytes() const {
        QFile f(ArchivoConfig);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The file's keys in order, each as "Section/Key=value".
    QStringList fileKeys() const {
        QStringList keys;
        QString section;
        for (const QByteArray& raw : fileBytes().split('\n')) {
            // Trimming takes off the CR that splitting at LF leaves behind. It also drops blanks
            // at the end of a value, so those cannot be checked through this list.
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith(u'['))
                section = line.mid(1, line.size() - 2);
            else if (!line.isEmpty())
                keys << section + u'/' + line;
        }
        return keys;
    }
    // Only the nine permission bits are kept, as in 0600. A failed stat gives 0, which no test
    // expects, so a missing file cannot pass for an owner-only one.
    unsigned fileMode() const {
        struct stat st {};
        return ::stat(QFile::encodeName(ArchivoConfig).constData(), &st) == 0 ? st.st_mode & 0777
                                                                              : 0;
    }

    // The operator signs in and chooses; then "&Guardar".
    static void choose(FakeSetupDialog& d) {
        // Filled by position: connection, user, password, company database, metadata database,
        // price list, its ID and the customer's ID. The password has an accent and a space, so a
        // test also sees whether such characters survive being stored and decoded.
        d.choice = {QStringLiteral("Local"),
                    QStringLiteral("CAJERO"),
                    QStringLiteral("sécreto 9"),
                    QStringLiteral("/datos/TIENDA.fdb"),
                    QStringLiteral("/datos/System/Metadatos.fdb"),
                    QStringLiteral("Precio de lista"),
                    QStringLiteral("1"),
                    QStringLiteral("42")};
    }
    // Changes only the sign-in and the choices. The design values stay as the editor filled them
    // in, so what is saved for them is what the dialog was shown.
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

    // Deletes the folder and what is in it when the fixture is destroyed, which comes after
    // TearDown.
    QTemporaryDir folder;
};

// The empty last field means no style is on; a save writes it as FFFF, where bold alone is TFFF.
FontRow row(const char* size, Color colour) {
    return {QStringLiteral("Arial"), QString::fromLatin1(size), colour, {}};
}

TEST_F(SettingsEditorTest, WithNoFileTheDialogShowsTheEditorsDefaults) {
    window->settingsEditor().EditaConfig();
    ASSERT_EQ(1, dialog.filled.size());
    DesignValues expected;
    // The folder the installer and the package make, in the data folder.
    expected.imagenes = QDir::toNativeSeparators(folder.filePath("imagenes"));
    expected.fondo = QString();
    expected.segsEntre = QStringLiteral("6");
    expected.segsIniciar = QStringLiteral("8");
    expected.textoOferta = QStringLiteral("!!! Artículo en Promoción !!!  Antes");
    // Colours hold blue in the high byte and red in the low one, so 0x00FF0000 is blue and
    // 0x000000FF is red, the reverse of the usual RGB notation.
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
    // A first run proposes the article's picture, from the data folder's "fotos".
    expected.mostrarFoto = true;
    expected.fotos = QDir::toNativeSeparators(folder.filePath("fotos"));
    // And the search by name.
    expected.buscar = true;
    // And the spoken answers, from the voice card on, at the engine's own speed.
    expected.voz = {true, false, QStringLiteral("voz"), 80, 100, false};
    EXPECT_EQ(expected, dialog.filled[0]);
    // The editor must have let go of its dialog by the time EditaConfig returns, after a cancel as
    // after a save.
    EXPECT_EQ(0, dialog.alive);
    // Cancelled: nothing is written.
    EXPECT_FALSE(QFile::exists(ArchivoConfig));
}

TEST_F(SettingsEditorTest, ASaveWritesEveryKeyInOrderAndRestarts) {
    // The sum is hidden, the interval is long and the foreground check is off beforehand, so the
    // checks after the save can only pass if the editor changed all three.
    screen().vAcumulados->setVisible(false);
    window->tImagen().setInterval(60000);
    saveAsIs();
    window->state().VerificaForeground = false;
    window->settingsEditor().EditaConfig();

    const QString user = encodeBase64(QStringLiteral("CAJERO"));
    // Sealed for this account where the system can, so not its Base64 there.
    const QString password =
        readSettingValue(sectionLumbrazetal, QStringLiteral("passw")).value_or(QString());
    // The list below takes the password's text from the file itself, so it would match whatever
    // was written. This decoding is what proves the content.
    EXPECT_EQ(decodeStoredPassword(password), QStringLiteral("sécreto 9"));
    EXPECT_EQ(password == encodeBase64(QStringLiteral("sécreto 9")), !accountSealAvailable());
    const QStringList expected = {
        "Lumbrazetal/DB=/datos/TIENDA.fdb",
        "Lumbrazetal/DBM=/datos/System/Metadatos.fdb",
        "Lumbrazetal/Conexion=Local",
        "Lumbrazetal/Usuario=" + user,
        "Lumbrazetal/passw=" + password,
        "Lumbrazetal/imagenes=" + QDir::toNativeSeparators(folder.filePath("imagenes")),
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
        "Lumbrazetal/MostrarFoto=S",
        "Lumbrazetal/fotos=" + QDir::toNativeSeparators(folder.filePath("fotos")),
        "Lumbrazetal/Voz=S",
        "Lumbrazetal/VozSiempre=N",
        "Lumbrazetal/CodigoVoz=voz",
        "Lumbrazetal/VozVolumen=80",
        "Lumbrazetal/VozVelocidad=100",
        "Lumbrazetal/VozPrivada=N",
        "Lumbrazetal/Buscar=S",
        "Imagenes/SegsEntre=6",
        "Imagenes/SegsIniciar=8",
        "Imagenes/Fondo=",
    };
    // Compared as a list, so a key out of order, missing, repeated or extra fails. Fondo= is there
    // with nothing after it: an empty value is still written.
    EXPECT_EQ(expected, fileKeys());
    EXPECT_EQ(0600u, fileMode());
    EXPECT_FALSE(fileBytes().contains("sécreto"));

    // The whole list is compared: one restart, and neither a second one nor a terminate beside it.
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
    // Each key is a case of its own. TFFF turns on bold alone, 255 gives a colour as a plain
    // number, FontUni and SizeFontTot are present but empty and so show the defaults, and 48pt is
    // a size that is not a number yet must survive as text.
    writeFile("; kept by hand\r\n[Lumbrazetal]\r\nStyFontPre=TFFF\r\nColFontNom=255\r\n"
              "FontUni=\r\nSizeFontTot=\r\nSizeFontNor=48pt\r\nMostrarSuma=N\r\n"
              "MoverElementos=S\r\nVersionesMicrosip=722\r\nimagenes=C:\\QuelvaraPV\\Imagenes\r\n"
              "[Imagenes]\r\nSegsEntre=15\r\n[Otra]\r\nClave=1\r\n");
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
    // A folder the file names is shown as it is, even one that exists nowhere.
    EXPECT_EQ(QStringLiteral("C:\\QuelvaraPV\\Imagenes"), shown.imagenes);

    const QStringList keys = fileKeys();
    EXPECT_TRUE(keys.contains("Lumbrazetal/StyFontPre=TFFF"));
    // The number 255 is 0x000000FF, which is red, so the save writes the same colour back under
    // its name.
    EXPECT_TRUE(keys.contains("Lumbrazetal/ColFontNom=clRed"));
    EXPECT_TRUE(keys.contains("Lumbrazetal/SizeFontNor=48pt"));
    // The dialog has no field for this section or for VersionesMicrosip. Both survive because a
    // save changes the keys it knows within the existing text instead of writing the file anew.
    EXPECT_TRUE(keys.contains("Otra/Clave=1"));
    EXPECT_TRUE(keys.contains("Lumbrazetal/VersionesMicrosip=722"));
    EXPECT_TRUE(fileBytes().startsWith("; kept by hand\r\n"));
    EXPECT_EQ(0600u, fileMode());
    // MostrarSuma=N also reaches the running window: the sum is hidden after the save.
    EXPECT_FALSE(screen().vAcumulados->isVisibleTo(window.get()));
}

// The editor is where a colour the load could not read is corrected: such a
// key shows the editor's colour, as an absent one does, and the dialog opens.
TEST_F(SettingsEditorTest, AColourKeyTheFileCannotGiveShowsTheEditorsColour) {
    const Color blue = 0x00FF0000, red = 0x000000FF;
    // nom and pre are the colours the dialog must show. In the last row ColFontUni is malformed
    // too but is not compared; the row shows that two bad keys at once still let the dialog open.
    const struct {
        const char* name;
        QByteArray file;
        Color nom, pre;
    } cases[] = {
        {"absent", "[Lumbrazetal]\r\nFontNom=Verdana\r\n", blue, red},
        {"a name in lower case", "[Lumbrazetal]\r\nColFontNom=clgreen\r\n", 0x00008000, red},
        {"present and empty", "[Lumbrazetal]\r\nColFontNom=\r\n", blue, red},
        {"malformed", "[Lumbrazetal]\r\nColFontNom=azul\r\n", blue, red},
        {"two malformed", "[Lumbrazetal]\r\nColFontPre=rojo\r\nColFontUni=azul\r\n", blue, red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.file);
        // Empties filled, so that each row finds its own values at index 0, and removes any
        // operate, which makes the showing end as a cancel.
        dialog = {};
        window->tImagen().setEnabled(true);
        window->settingsEditor().EditaConfig();
        ASSERT_EQ(1, dialog.filled.size());
        EXPECT_EQ(c.nom, dialog.filled[0].nom.colour);
        EXPECT_EQ(c.pre, dialog.filled[0].pre.colour);
        EXPECT_EQ(0, dialog.alive);
        EXPECT_EQ(c.file, fileBytes()); // cancelled: as it was
    }
}

TEST_F(SettingsEditorTest, ACancelReturnsAKioskThatRanToPricingAndEndsOneThatNeverDid) {
    // A cancel ends the kiosk when it never ran and is not both configured and attached.
    // Configured with the company away gives terminate; the same state after it ran gives no call
    // at all.
    const struct {
        const char* name;
        bool ran, configured, attached, ends;
    } cases[] = {
        {"first run", false, false, false, true},
        {"starting, configured, attached", false, true, true, false},
        {"starting, configured, company away", false, true, false, true},
        {"starting, never configured, attached", false, false, true, true},
        // Whatever was typed in the dialog; the scans wait for an absent server.
        {"ran, attached", true, true, true, false},
        {"ran, company away", true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.calls.clear();
        window->state().Ran = c.ran;
        window->state().Configurado = c.configured;
        window->state().VerificaForeground = false;
        bool stoodStill = false;
        dialog.operate = [&](FakeSetupDialog& d) {
            choose(d);
            // Set while the dialog is open, so the editor has to look at the attachment after the
            // dialog closes. A value taken beforehand would be the previous row's.
            fake.attached = c.attached;
            // Has to be read in here, because the slideshow is running again once EditaConfig
            // returns.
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

    // A kiosk that started with settings is never ended from the dialog, in
    // none of those states: it goes back to pricing, or to waiting for its
    // server (not ready until its start sequence ends).
    QFile f(ArchivoConfig);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Lumbrazetal]\r\nDB=x.fdb\r\n");
    f.close();
    // Must be called while the file exists. The file is removed straight afterwards, so the loop
    // shows that what counts is how the kiosk started and not what is on the disk now.
    rememberStartingSettings();
    ASSERT_TRUE(QFile::remove(ArchivoConfig)) << "gone since the start changes nothing";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.calls.clear();
        window->state().Ran = c.ran;
        window->state().Configurado = c.configured;
        window->state().VerificaForeground = false;
        dialog.operate = [&](FakeSetupDialog& d) {
            choose(d);
            fake.attached = c.attached;
            return false;
        };
        window->settingsEditor().EditaConfig();
        EXPECT_FALSE(fake.calls.contains("terminate"));
        // Here ends stands for not being ready: the rows that ended the kiosk above now leave the
        // foreground check off. Configured with the company away expects false, while ran with the
        // company away expects true.
        EXPECT_EQ(!c.ends, window->state().VerificaForeground);
    }
    // The remembered start is not part of the fixture, so it would carry over into later tests and
    // keep their first runs from ending.
    forgetStartingSettings();
}

// A save the system refuses part way leaves the old file whole, tells the
// operator which file, and shows the dialog again with what was typed.
TEST_F(SettingsEditorTest, AWriteThatFailsPartWayLeavesTheOldFileWholeAndSaysSo) {
    // These 64 bytes fit under the 300-byte limit of the full disk row, while the fifty keys of a
    // full save do not. So preparing the file works and the save is what fails.
    const QByteArray old = "[Lumbrazetal]\r\nEmpresa=VIEJA\r\nDB=/datos/VIEJA.fdb\r\n"
                           "ClienteID=7\r\n";
    const struct {
        const char* name;
        void (*prepare)(const QString& file);
        bool fullDisk;
    } cases[] = {
#ifndef _WIN32
        // Windows has no per-process file size limit to stand for a full disk.
        {"full disk", [](const QString&) {}, true},
#endif
        {"read-only file", [](const QString& f) { QFile::setPermissions(f, QFile::ReadOwner); },
         false},
        {"folder in its place",
         [](const QString& f) {
             // The file has to go first, since a folder cannot be made under a name already in
             // use.
             QFile::remove(f);
             QDir().mkdir(f);
         },
         false},
    };
    // Configured here and attached in each row, so giving up in the second showing is a cancel
    // that returns to pricing.
    window->state().Configurado = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first call clears a folder left at this path and the second a file; each does
        // nothing to the other kind.
        QDir(ArchivoConfig).removeRecursively();
        QFile::remove(ArchivoConfig);
        writeFile(old);
        c.prepare(ArchivoConfig);
        boxes.clear();
        fake.calls.clear();
        dialog = {};
        fake.attached = true;
        // Stays at -1 if the dialog is never shown again, which the check for 1 then reports.
        int refusedBoxes = -1;
        dialog.operate = [&](FakeSetupDialog& d) {
            if (dialog.shown > 1) {
                // Counted inside the second showing, which proves that the operator was told
                // before the dialog came back.
                refusedBoxes = boxes.boxes().size();
                return false; // the operator gives up
            }
            choose(d);
            return true;
        };
        {
#ifndef _WIN32
            // Applies only while this block runs, so the limit is gone before the checks and
            // before the next row writes its file. In the other rows the optional stays empty.
            std::optional<FileSizeLimit> limit;
            if (c.fullDisk)
                limit.emplace(300);
#endif
            window->settingsEditor().EditaConfig();
        }
        EXPECT_EQ(2, dialog.shown);
        ASSERT_EQ(1, refusedBoxes);
        const QString text = boxes.boxes()[0].text;
        EXPECT_TRUE(text.contains(QStringLiteral("No se pudo guardar"))) << text.toStdString();
        EXPECT_TRUE(text.contains(ArchivoConfig)) << text.toStdString();
        // In the folder row there is no file to compare, so only the message and the calls are
        // checked there.
        if (QFileInfo(ArchivoConfig).isFile()) {
            EXPECT_EQ(old, fileBytes());
        }
        EXPECT_FALSE(fake.calls.contains("restart"));
        EXPECT_EQ(0, dialog.alive);
        // Undoes the read-only row before the path is used again.
        QFile::setPermissions(ArchivoConfig, QFile::ReadOwner | QFile::WriteOwner);
    }
}

// A folder the settings cannot be saved in is told when the editor opens,
// before the operator types anything.
TEST_F(SettingsEditorTest, AFolderThatCannotBeWrittenIsToldWhenTheEditorOpens) {
    // The folder named missing is never made, so no file can be created at this path.
    ArchivoConfig =
        folder.filePath(QStringLiteral("missing/") + QString::fromLatin1(settingsFileName));
    int boxesBeforeTheDialog = -1;
    dialog.operate = [&](FakeSetupDialog&) {
        boxesBeforeTheDialog = boxes.boxes().size();
        return false;
    };
    window->settingsEditor().EditaConfig();
    // One box already existed when the dialog appeared. As an ASSERT it also guards the index 0
    // used below.
    ASSERT_EQ(1, boxesBeforeTheDialog);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(folder.filePath(QStringLiteral("missing"))))
        << boxes.boxes()[0].text.toStdString();
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("no se podrá guardar")));
}

// Every value is checked before any is written: a refused one writes nothing,
// and the operator corrects it in the dialog shown again.
TEST_F(SettingsEditorTest, ARefusedValueWritesNothingAndTheOperatorCorrectsIt) {
    const QString lineBreak = QStringLiteral("no puede contener saltos de línea.");
    const QString seconds = QStringLiteral("debe ser un número entero de segundos, 0 o mayor.");
    // Shared by every row about seconds. Among them, 9999999999 is all digits but exceeds
    // 2147483647, the most a signed 32-bit number holds.
    const struct {
        const char* name;
        const char* field;
        // Refers to one of the two texts above, which therefore have to outlive the table.
        const QString& message;
        // A plain function pointer, so a row's lambda can capture nothing. The company row needs
        // no capture because EmpresaActual is a global.
        void (*change)(FakeSetupDialog&);
    } cases[] = {
        {"offer text", "Aviso Oferta", lineBreak,
         [](FakeSetupDialog& d) { d.values.textoOferta = "Oferta\r\n[Otra]"; }},
        {"background", "Fondo", lineBreak,
         [](FakeSetupDialog& d) { d.values.fondo = "/fotos/a\nb.jpg"; }},
        {"price list", "Precio a mostrar", lineBreak,
         [](FakeSetupDialog& d) { d.choice.precio = "Lista\rDB=x"; }},
        {"password", "Contraseña", lineBreak,
         [](FakeSetupDialog& d) { d.choice.passw = "clave\nsecreta"; }},
        {"company", "Empresa", lineBreak, [](FakeSetupDialog&) { EmpresaActual = "TIEN\nDA"; }},
        {"empty change seconds", "Cambio (seg)", seconds,
         [](FakeSetupDialog& d) { d.values.segsEntre = ""; }},
        {"letters", "Cambio (seg)", seconds,
         [](FakeSetupDialog& d) { d.values.segsEntre = "abc"; }},
        {"negative", "Iniciar (seg)", seconds,
         [](FakeSetupDialog& d) { d.values.segsIniciar = "-5"; }},
        {"beyond 32 bits", "Iniciar (seg)", seconds,
         [](FakeSetupDialog& d) { d.values.segsIniciar = "9999999999"; }},
        {"with a unit", "Iniciar (seg)", seconds,
         [](FakeSetupDialog& d) { d.values.segsIniciar = "8 s"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file must be absent at the start of a row, or nothingWritten would say nothing about
        // the refused save.
        QFile::remove(ArchivoConfig);
        boxes.clear();
        dialog = {};
        fake.calls.clear();
        EmpresaActual = QStringLiteral("TIENDA");
        bool nothingWritten = false;
        dialog.operate = [&](FakeSetupDialog& d) {
            // Runs at both showings, so at the second one it also puts right a price list or
            // password that the row had spoiled. The other fields are mended one by one below.
            choose(d);
            if (dialog.shown == 1) {
                c.change(d);
                return true;
            }
            // Shown again after the refusal, with the operator's values kept.
            nothingWritten = !QFile::exists(ArchivoConfig);
            d.values.textoOferta = QStringLiteral("Oferta");
            d.values.fondo = QString();
            d.values.segsEntre = QStringLiteral("6");
            d.values.segsIniciar = QStringLiteral("8");
            EmpresaActual = QStringLiteral("TIENDA");
            return true;
        };
        window->settingsEditor().EditaConfig();
        EXPECT_EQ(2, dialog.shown);
        EXPECT_TRUE(nothingWritten);
        ASSERT_EQ(1, boxes.boxes().size());
        // The box names the field by its label in the dialog. The background row, for one, gives
        // «El valor de «Fondo» no puede contener saltos de línea.»
        EXPECT_EQ(QString::fromUtf8("El valor de «%1» ").arg(QString::fromUtf8(c.field)) +
                      c.message,
                  boxes.boxes()[0].text);
        // Only the password row types this word. A refusal may name the field but must not show
        // the password.
        EXPECT_FALSE(boxes.boxes()[0].text.contains("secreta"));
        // A full save into a new file writes 47 keys under Lumbrazetal and 3 under Imagenes. With
        // no scale layouts set, Basculas adds none.
        EXPECT_EQ(50, fileKeys().size());
        EXPECT_EQ(QStringList{"restart"}, fake.calls);
        EXPECT_EQ(8, window->state().TiempoProtector);
    }
}

// The «Básculas» tab's layouts: shown from the file, refused when one cannot
// be read, and written for the layouts the dialog holds and those it took away.
TEST_F(SettingsEditorTest, ScaleLayoutsAreShownCheckedAndSaved) {
    // The number in a key is the array index plus one, so Etiqueta3, Decimales3 and Clave3 fill
    // basculas[2].
    writeFile("[Lumbrazetal]\r\nEmpresa=TIENDA\r\n[Basculas]\r\nEtiqueta3=21AAAAVPPPPPC\r\n"
              "Decimales3=3\r\nClave3=tal cual\r\n");
    dialog.operate = [&](FakeSetupDialog& d) {
        choose(d);
        if (dialog.shown == 1) {
            EXPECT_EQ(d.values.basculas[2], (ScaleLayoutText{"21AAAAVPPPPPC", "3", "tal cual"}));
            d.values.basculas[0] = {"2AAAAAPPPIIIC", "", ""};
            return true;
        }
        d.values.basculas[0] = {"2AAAAAAIIIIIC", "2", "sin ceros"};
        // Takes layout 3 away. Its three keys stay in the file with empty values instead of being
        // deleted.
        d.values.basculas[2] = {};
        return true;
    };
    window->settingsEditor().EditaConfig();
    EXPECT_EQ(2, dialog.shown);
    ASSERT_EQ(1, boxes.boxes().size());
    EXPECT_EQ(QString::fromUtf8("En «Básculas»: La clave Etiqueta1 de [Basculas] "
                                "(«2AAAAAPPPIIIC») mezcla peso (P) e importe (I)."),
              boxes.boxes()[0].text);
    const QStringList keys = fileKeys().filter(QRegularExpression("^Basculas/"));
    // Layout 3 comes before layout 1 because its keys keep their place in the file, and new keys
    // go to the end of the section. Layouts that are neither in the file nor in the dialog get no
    // keys.
    EXPECT_EQ(keys, (QStringList{"Basculas/Etiqueta3=", "Basculas/Decimales3=", "Basculas/Clave3=",
                                 "Basculas/Etiqueta1=2AAAAAAIIIIIC", "Basculas/Decimales1=2",
                                 "Basculas/Clave1=sin ceros"}));
    EXPECT_EQ(QStringList{"restart"}, fake.calls);
}

// A file in a single-byte code page (Windows' ANSI one, or any file that is
// not UTF-8) keeps it: what the code page lacks is refused naming the field,
// and nothing is written until the operator changes it. The Spanish letters
// go in as the code page's own bytes, never as UTF-8 or "?".
TEST_F(SettingsEditorTest, ACharacterTheFilesCodePageLacksIsRefusedNamingTheField) {
    // The byte F3 followed by a plain n is not valid UTF-8, which is what marks this file as one
    // in a single-byte code page.
    const QByteArray old = "[Lumbrazetal]\r\nEmpresa=VIEJA\r\nTextoOferta=Promoci\xF3n\r\n";
    writeFile(old);
    QByteArray bytesWhenShownAgain;
    dialog.operate = [&](FakeSetupDialog& d) {
        choose(d);
        d.choice.precio = QStringLiteral("Público");
        EmpresaActual = QStringLiteral("PEÑA");
        if (dialog.shown == 1) {
            // The star is typed twice, yet the box lists it once, next to the omega.
            d.values.textoOferta = QStringLiteral("★ Oferta ★ Ω");
            return true;
        }
        bytesWhenShownAgain = fileBytes();
        d.values.textoOferta = QStringLiteral("¡Oferta!");
        return true;
    };
    window->settingsEditor().EditaConfig();
    EXPECT_EQ(2, dialog.shown);
    EXPECT_EQ(old, bytesWhenShownAgain);
    ASSERT_EQ(1, boxes.boxes().size());
    EXPECT_EQ(QString::fromUtf8("El valor de «Aviso Oferta» tiene caracteres que el archivo de "
                                "configuración no puede guardar: «★», «Ω»\rEscríbalo sin ellos."),
              boxes.boxes()[0].text);
    const QByteArray saved = fileBytes();
    // The literal is split because a hex escape takes in every hex digit after it: \xD1A would be
    // read as one number. The same goes for \xFA before the b of blico, while the O after \xA1 is
    // no hex digit and needs no split.
    EXPECT_TRUE(saved.contains("\r\nEmpresa=PE\xD1"
                               "A\r\n"))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains("\r\nPrecio=P\xFA"
                               "blico\r\n"))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains("\r\nTextoOferta=\xA1Oferta!\r\n")) << saved.toStdString();
    EXPECT_FALSE(saved.contains('?'));
    EXPECT_EQ(QStringList{"restart"}, fake.calls);
}

// The operator's settings touch no database: their failures are told and the
// kiosk runs on, with nothing looked up and no reattach.
TEST_F(SettingsEditorTest, FailuresOfTheSettingsOrThePreviewAreShownAndTheKioskCarriesOn) {
    const struct {
        const char* name;
        bool layoutMode;
        const char* message;
    } cases[] = {
        {"no setup dialog", false, "disponible en este programa"},
        {"preview", true, "sin vista previa"},
    };
    // Kept so that the window has its dialog factory back once the loop is over.
    const auto createSetupDialog = window->services().createSetupDialog;
    window->services().createSetupDialog = nullptr;
    window->services().ShowLayoutPreview = [this] {
        // Turned off before the throw, so the later check shows that the window turns it on again
        // even when the preview fails.
        window->state().VerificaForeground = false;
        throw Error("sin vista previa");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        fake.calls.clear();
        fake.looked.clear();
        // Decides where the scan goes: with this button shown the code x leads to the preview, and
        // without it conf opens the settings editor.
        screen().bSavePos->setVisible(c.layoutMode);
        scan(c.layoutMode ? QStringLiteral("x") : QStringLiteral("conf"));
        ASSERT_EQ(1, boxes.boxes().size());
        EXPECT_TRUE(boxes.boxes()[0].text.contains(QString::fromLatin1(c.message)))
            << boxes.boxes()[0].text.toStdString();
        EXPECT_EQ(app::Title, boxes.boxes()[0].title);
        EXPECT_EQ(0x1010u, boxes.boxes()[0].flags);
        // Neither code may be taken for an article and looked up.
        EXPECT_TRUE(fake.looked.isEmpty());
        EXPECT_FALSE(fake.calls.contains("Reconectar"));
        EXPECT_FALSE(fake.calls.contains("closeCompanyDatabase"));
        EXPECT_TRUE(window->state().VerificaForeground);
        EXPECT_TRUE(window->tImagen().isEnabled());
        EXPECT_EQ(QString(), window->scanInput().Clave());
    }
    window->services().createSetupDialog = createSetupDialog;
    screen().bSavePos->setVisible(false);
    // After both failures an ordinary code still reaches the lookup, so the kiosk goes on pricing.
    scan(QStringLiteral("750100"));
    EXPECT_EQ(QStringList{"750100"}, fake.looked);
}

} // namespace
} // namespace lz::test
