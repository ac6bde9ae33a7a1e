#include "tests/kiosk/StartSequenceFixture.h"

#include "kiosk/Slideshow.h"
#include "service/TechnicianLog.h"
#include "settings/Base64.h"
#include "tests/support/TestSupport.h"

#include <QDir>

namespace lz::test {

TEST_F(StartSequence, ConfiguredKioskRunsWithItsLooksAndPrices) {
    writeSettings(
        standardSettings() +
        "FontNom=DejaVu Serif\r\nSizeFontNom=30\r\nColFontNom=clRed\r\nStyFontNom=FTFF\r\n"
        "MostrarSuma=S\r\nStyFontTot=FFFF\r\nStyFontNor=FFFF\r\nTextoOferta=¡Oferta!\r\n"
        "[Imagenes]\r\nSegsEntre=6\r\nSegsIniciar=9\r\n");
    TfMain& w = start();
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join('|').toStdString();
    EXPECT_TRUE(w.state().VerificaForeground);
    EXPECT_TRUE(w.state().Configurado);
    EXPECT_EQ(w.pricingContext().PrecioID, 1);
    EXPECT_EQ(w.pricingContext().ClienteID, 1);
    EXPECT_EQ(w.pricingContext().MonedaID, 1);
    EXPECT_TRUE(w.connections().fbMetadatos.connected());

    const KioskScreen& s = w.elements();
    EXPECT_EQ(s.vArt->font().family(), "DejaVu Serif");
    EXPECT_EQ(s.vArt->font().pointSize(), 30);
    EXPECT_TRUE(s.vArt->font().italic());
    EXPECT_FALSE(s.vArt->font().bold());
    EXPECT_EQ(s.vArt->textColor(), QColor(255, 0, 0));
    // The total is always bold and the normal price always struck out; the
    // running list shares the total's keys but not its bold.
    EXPECT_TRUE(s.vTotal->font().bold());
    EXPECT_FALSE(s.vAcumulados->font().bold());
    EXPECT_TRUE(s.vDescuento->font().strikeOut());
    EXPECT_TRUE(s.vAcumulados->isVisibleTo(&w));
    EXPECT_TRUE(s.vTotal->isVisibleTo(&w));
    EXPECT_EQ(s.vOferta->text(), QString::fromUtf8("¡Oferta!"));
    EXPECT_EQ(w.tImagen().interval(), 6); // milliseconds, the first time
    EXPECT_EQ(w.state().TiempoProtector, 9);

    scan("750");
    EXPECT_EQ(s.vArt->text(), QString::fromUtf8("Café de olla"));
    EXPECT_EQ(s.vPrecio->text(), "10.44");
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join('|').toStdString();
}

TEST_F(StartSequence, AFirstRunWithoutSettingsOpensTheEditorAndAttachesNothing) {
    TfMain& w = start();
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxTexts().join("|").toStdString();
    // The load opens it; the start sequence goes on in the ending instance,
    // where the version check, with nothing attached, opens it once more.
    EXPECT_EQ(dialog.shown, 2);
    EXPECT_FALSE(w.companyDatabase().fbDatabase.connected());
    EXPECT_FALSE(w.connections().fbMetadatos.connected());
    EXPECT_TRUE(calls.contains("terminate"));
    // Every element key absent: designed faces, black, no style but the two fixed ones.
    EXPECT_EQ(w.elements().vArt->textColor(), QColor(0, 0, 0));
    EXPECT_TRUE(w.elements().vTotal->font().bold());
    EXPECT_TRUE(w.elements().vDescuento->font().strikeOut());
    EXPECT_FALSE(w.elements().vAcumulados->isVisibleTo(&w));
}

TEST_F(StartSequence, MalformedSettingsStopTheLoadWithTheirMessage) {
    struct Case {
        const char* what;
        QString extra;
        QString message;
    };
    const Case cases[] = {
        {"colour", "ColFontPre=verdoso\r\n",
         "El color «verdoso» de la clave ColFontPre del archivo de configuración no es válido"},
        {"picture", "[Imagenes]\r\nFondo=" + folder.filePath("no-such.png") + "\r\n",
         "no-such.png"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        writeSettings(standardSettings() + c.extra);
        TfMain& w = start();
        ASSERT_EQ(boxes.boxes().size(), 1) << c.what;
        EXPECT_TRUE(boxes.boxes()[0].text.contains(c.message))
            << c.what << ": " << boxes.boxes()[0].text.toStdString();
        EXPECT_FALSE(w.state().VerificaForeground) << c.what; // paused until the next run
        EXPECT_FALSE(w.companyDatabase().fbDatabase.connected()) << c.what;
        window.reset();
    }
}

// A colour the load cannot read stops it with a message naming the key; the
// operator's "conf" still opens the editor to correct it.
TEST_F(StartSequence, AnUnreadableColourCanBeCorrectedInTheEditor) {
    writeSettings(standardSettings() + "ColFontNom=azul\r\n");
    TfMain& w = start();
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(boxTexts()[0].contains("ColFontNom")) << boxTexts()[0].toStdString();
    EXPECT_EQ(dialog.shown, 0);
    scan("conf");
    ASSERT_EQ(dialog.shown, 1);
    EXPECT_EQ(dialog.filled[0].nom.colour, 0x00FF0000u); // the editor's blue
    EXPECT_FALSE(w.state().PrimeraVez);
}

namespace {
QStringList g_logged;
void recordSettingsLog(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (qstrcmp(context.category, "lz.evento") == 0 && text.startsWith("Configuración: "))
        g_logged << text;
}
} // namespace

// A kiosk never refuses to start over a seconds value: one it cannot use
// takes its default and is logged.
TEST_F(StartSequence, ASecondsValueTheKioskCannotUseTakesItsDefaultAndIsLogged) {
    const char* const texts[] = {"", "abc", "-5", "9999999999"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        boxes.clear();
        g_logged.clear();
        writeSettings(standardSettings() + "[Imagenes]\r\nSegsEntre=" + text +
                      "\r\nSegsIniciar=" + text + "\r\n");
        const QtMessageHandler previous = qInstallMessageHandler(recordSettingsLog);
        TfMain& w = start();
        qInstallMessageHandler(previous);
        EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join('|').toStdString();
        EXPECT_TRUE(w.state().VerificaForeground); // running, not left at the design window
        EXPECT_EQ(w.tImagen().interval(), 3);
        EXPECT_EQ(w.state().TiempoProtector, 6);
        ASSERT_EQ(g_logged.size(), 2) << g_logged.join('|').toStdString();
        EXPECT_TRUE(
            g_logged[0].startsWith("Configuración: SegsEntre=«" + QString::fromUtf8(text) + "»"))
            << g_logged[0].toStdString();
        EXPECT_TRUE(g_logged[1].startsWith("Configuración: SegsIniciar="));
        window.reset();
    }
}

// What the kiosk set aside and went on without is what a technician asks
// about later: it reaches the technician's log, in Spanish.
TEST_F(StartSequence, WhatTheKioskSetAsideIsInTheTechniciansLog) {
    const QString pictures = folder.filePath("fotos");
    ASSERT_TRUE(QDir().mkpath(pictures));
    QFile broken(pictures + "/rota.jpg");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no es una imagen");
    broken.close();
    const struct {
        const char* what;
        QString settings;
        std::function<void(TfMain&)> then;
        QString line;
    } cases[] = {
        {"a seconds value",
         standardSettings() + "[Imagenes]\r\nSegsIniciar=diez\r\n",
         {},
         "Configuración: SegsIniciar=«diez» no es un número de segundos; se usa el valor "
         "predeterminado, 6."},
        {"a broken picture", standardSettings() + "imagenes=" + pictures + "\r\n",
         [](TfMain& w) {
             w.tImagen().fire();
             w.slideshow().waitForDecoding();
         },
         "No se puede mostrar la imagen «" + QDir::toNativeSeparators(pictures + "/rota.jpg") +
             "» de la presentación: la imagen no se pudo leer. Se omite mientras el archivo no "
             "cambie."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.filePath(QStringLiteral("%1.log").arg(c.what));
        {
            app::TechnicianLog log(path);
            writeSettings(c.settings);
            TfMain& w = start();
            if (c.then)
                c.then(w);
            window.reset();
            ASSERT_TRUE(log.flush());
        }
        const QStringList lines = technicianLogEvents(path);
        EXPECT_EQ(lines.filter(c.line).size(), 1) << lines.join('\n').toStdString();
    }
}

// A settings file copied from another PC or account: its sealed password
// opens nowhere here, so the kiosk signs in to nothing with it (an embedded
// database would take any password) and asks for the sign-in, saying why.
TEST_F(StartSequence, APasswordSealedElsewhereAttachesNothingAndAsksForTheSignIn) {
    const QString path = folder.filePath("sellada.log");
    {
        app::TechnicianLog log(path);
        writeSettings(standardSettings(QString(), QStringLiteral("masterkey"))
                          .replace("passw=" + encodeBase64(QStringLiteral("masterkey")),
                                   QStringLiteral("passw=dpapi:AQAAANCMnd8BFdERjHoAwE/Cl+s=")));
        TfMain& w = start();
        EXPECT_GE(dialog.shown, 1);
        EXPECT_FALSE(w.companyDatabase().fbDatabase.connected());
        EXPECT_FALSE(w.state().Configurado);
        window.reset();
        ASSERT_TRUE(log.flush());
    }
    const QStringList lines = technicianLogEvents(path);
    EXPECT_EQ(lines.filter("no se puede leer con esta cuenta de Windows").size(), 1)
        << lines.join('\n').toStdString();
}

TEST_F(StartSequence, AMissingPriceListOrCustomerOpensTheEditor) {
    // No such price list: the editor opens; left without a save, the kiosk
    // that started with settings stays (ending would hand over the desktop).
    writeSettings(standardSettings().replace("Precio=Precio de lista", "Precio=Inexistente"));
    TfMain& w = start();
    EXPECT_EQ(w.pricingContext().PrecioID, 0);
    EXPECT_FALSE(calls.contains("terminate"));
    window.reset();
    app::cancelTerminate();

    // The list is right but the customer key is absent: one editor, then the
    // kiosk runs with customer 0.
    calls.clear();
    boxes.clear();
    writeSettings(standardSettings().replace("ClienteID=1\r\n", ""));
    dialog.shown = 0;
    TfMain& w2 = start();
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_TRUE(w2.state().Configurado);
    EXPECT_EQ(w2.pricingContext().ClienteID, 0);
    EXPECT_FALSE(calls.contains("terminate"));
    EXPECT_TRUE(w2.state().VerificaForeground);
}

TEST_F(StartSequence, AnotherMicrosipVersionIsRefusedUnlessTheTechnicianAddedIt) {
    QTemporaryDir other;
    const QString metadata = other.filePath("Metadatos.fdb");
    createMetadata(metadata, Access{}, "72201");
    const QString settings = standardSettings().replace("%BASE%System/Metadatos.fdb", metadata);
    writeSettings(settings);
    start();
    ASSERT_GE(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes()[0].text.startsWith(
        QString::fromUtf8("Lumbrazetal 2025 no es compatible con la versión de Microsip 7.22.1\r"
                          "Versiones aceptadas: 7.21.")))
        << boxes.boxes()[0].text.toStdString();
    EXPECT_EQ(boxes.boxes()[0].title, "Aviso del sistema");

    boxes.clear();
    writeSettings(QString(settings).replace("[Lumbrazetal]\r\n",
                                            "[Lumbrazetal]\r\nVersionesMicrosip=7.22\r\n"));
    TfMain& w = start();
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_TRUE(w.state().Configurado);
}

} // namespace lz::test

namespace lz::test {

// The new instance starts only once this one has let go of its databases (the
// embedded engine opens a file for one process at a time); then this one ends.
TEST_F(StartSequence, ARestartHandsOverWithTheDatabasesClosed) {
    writeSettings(standardSettings());
    realRestart = true;
    bool closedWhenStarted = false;
    startAnother = [&] {
        closedWhenStarted = !window->companyDatabase().fbDatabase.connected() &&
                            !window->connections().fbMetadatos.connected();
        return true;
    };
    TfMain& w = start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.tEntrada().isEnabled(); }, 5000));
    w.RestartThisApp();
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls.contains("terminate"); }, 5000));
    EXPECT_TRUE(closedWhenStarted);
}

// A save whose new instance cannot be started leaves this one running on the
// settings it has: the log says why, and the next scan is priced.
TEST_F(StartSequence, ARestartThatCannotStartTheNewInstanceLeavesTheKioskPricing) {
    writeSettings(standardSettings());
    realRestart = true;
    const QString missing = folder.filePath("no-esta/lumbrazetal");
    startAnother = [missing] { return app::startAgain(missing); };
    LogCapture log;
    TfMain& w = start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.tEntrada().isEnabled(); }, 5000));
    w.RestartThisApp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.contains("start another"); }, 5000));
    QTest::qWait(100);
    EXPECT_FALSE(app::terminating());
    EXPECT_FALSE(calls.contains("terminate"));
    EXPECT_TRUE(w.companyDatabase().fbDatabase.connected());
    EXPECT_TRUE(w.state().VerificaForeground);
    EXPECT_TRUE(log.has(missing)) << log.all().toStdString();
    EXPECT_TRUE(log.has(QString::fromUtf8("sigue con la configuración que tenía")))
        << log.all().toStdString();
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join('|').toStdString();

    scan("750");
    EXPECT_EQ(w.elements().vArt->text(), QString::fromUtf8("Café de olla"));
    EXPECT_EQ(w.elements().vPrecio->text(), "10.44");
}

} // namespace lz::test
