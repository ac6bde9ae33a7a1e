#include "tests/kiosk/KioskFixture.h"

#include "platform/Error.h"

namespace lz::test {
namespace {

using ScanInputTest = KioskTest;

TEST_F(ScanInputTest, ConfInAnyCaseOpensTheSettingsInsteadOfALookup) {
    const struct {
        const char* typed;
        bool opens;
    } cases[] = {{"conf", true},       {"Conf", true}, {"configure", true}, {"CONF9", true},
                 {"cOnFiGuRaR", true}, {"con", false}, {"xconf", false},    {" conf", false}};
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        fake.looked.clear();
        fake.calls.clear();
        dialog.shown = 0;
        bool pausedWhileOpen = false;
        dialog.operate = [&](FakeSetupDialog&) {
            pausedWhileOpen = !window->state().VerificaForeground && !window->tImagen().isEnabled();
            return false;
        };
        scan(QString::fromLatin1(c.typed));
        if (c.opens) {
            EXPECT_TRUE(fake.looked.isEmpty());
            EXPECT_EQ(1, dialog.shown);
            EXPECT_TRUE(boxes.boxes().isEmpty());
            EXPECT_TRUE(pausedWhileOpen);
            // As after a cancel in a configured kiosk with its database: it runs on.
            EXPECT_TRUE(window->state().VerificaForeground);
            EXPECT_TRUE(window->tImagen().isEnabled());
            EXPECT_FALSE(fake.calls.contains("terminate"));
        } else {
            EXPECT_EQ(QStringList{QString::fromLatin1(c.typed)}, fake.looked);
        }
        EXPECT_EQ(QString(), window->scanInput().Clave());
    }
}

TEST_F(ScanInputTest, ConfWithoutTheCompanyDatabaseOrSettingsEndsTheProgram) {
    const struct {
        bool attached, configured;
        int terminations;
    } cases[] = {{true, true, 0}, {false, true, 1}, {true, false, 1}, {false, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attached << c.configured);
        window.reset();
        fake = {};
        start();
        fake.calls.clear();
        fake.attached = c.attached;
        window->state().Configurado = c.configured;
        scan(QStringLiteral("conf"));
        EXPECT_EQ(c.terminations, fake.calls.count("terminate"));
    }
}

TEST_F(ScanInputTest, TheBufferTakesTwentyOneCodeUnitsAndEveryCharacterAsTyped) {
    start();
    const struct {
        const char* name;
        QString typed;
        QString looked;
    } cases[] = {
        {"25 digits", QStringLiteral("1234567890123456789012345"),
         QStringLiteral("123456789012345678901")},
        {"accented", QStringLiteral("ñandú-ÁÉÍÓÚ-ü-ç-1234567"),
         QStringLiteral("ñandú-ÁÉÍÓÚ-ü-ç-12345")},
        // A character beyond the basic plane takes two of the 21 places.
        {"surrogates", QStringLiteral("12345678901234567890😀"),
         QStringLiteral("12345678901234567890\xD83D")},
        {"control characters", QStringLiteral("\b\t\x1b\nA"), QStringLiteral("\b\t\x1b\nA")},
        {"empty", QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.looked.clear();
        type(c.typed);
        EXPECT_EQ(c.looked, window->scanInput().Clave());
        enter();
        EXPECT_EQ(QStringList{c.looked}, fake.looked);
        EXPECT_EQ(QString(), window->scanInput().Clave());
    }
    EXPECT_EQ(QStringLiteral("* No encontrado *"), text(screen().vArt));
}

TEST_F(ScanInputTest, ALineFeedAfterEnterBeginsTheNextCode) {
    start();
    scan(QStringLiteral("7501"));
    scan(QStringLiteral("\n7502"));
    EXPECT_EQ(QStringList({"7501", "\n7502"}), fake.looked);
}

TEST_F(ScanInputTest, InLayoutModeEnterShowsThePreviewAndConfStillOpensTheSettings) {
    start();
    screen().bSavePos->setVisible(true);
    ASSERT_TRUE(window->layoutMode());
    scan(QStringLiteral("750100"));
    EXPECT_TRUE(fake.looked.isEmpty());
    EXPECT_EQ(1, fake.calls.count("ShowLayoutPreview"));
    EXPECT_EQ(QString(), window->scanInput().Clave());
    scan(QStringLiteral("CONF"));
    EXPECT_EQ(1, dialog.shown);
    EXPECT_EQ(1, fake.calls.count("ShowLayoutPreview"));
}

TEST_F(ScanInputTest, TheIdleCountdownStopsForTheLookupAndRestartsBeforeTheErrorBox) {
    start();
    window->state().TiempoProtector = 8;
    bool offDuringLookup = false;
    fake.lookup = [&](const QString& code) {
        offDuringLookup = !window->tImagen().isEnabled();
        PriceResult r = notFound(code);
        r.ErrorText = QStringLiteral("Error 335544726\rconexión perdida");
        return r;
    };
    bool armedAtBox = false;
    boxes.onShow([&](const RecordingMessageService::Box&) {
        armedAtBox = window->tImagen().isEnabled() && window->tImagen().interval() == 8000;
    });
    scan(QStringLiteral("750100"));
    EXPECT_TRUE(offDuringLookup);
    EXPECT_TRUE(armedAtBox);
    EXPECT_EQ(8000, window->tImagen().interval());
    EXPECT_GT(window->tImagen().remainingTime(), 7000);
}

TEST_F(ScanInputTest, AFailureTheLookupLetsThroughReconnectsAndRetriesTheSameCode) {
    start();
    fake.results[QStringLiteral("750100")] =
        article(QStringLiteral("750100"), QStringLiteral("Jabón"), QStringLiteral("PIEZA"), 104400);
    int attempts = 0;
    fake.lookup = [&](const QString& code) {
        fake.calls << QStringLiteral("LookupPrice");
        if (++attempts == 1)
            throw Error("conexión perdida");
        return fake.results.value(code, notFound(code));
    };
    scan(QStringLiteral("750100"));
    EXPECT_EQ(QStringList({"750100", "750100"}), fake.looked);
    EXPECT_EQ(QStringList({"LookupPrice", "closeCompanyDatabase", "Reconectar", "LookupPrice"}),
              fake.calls.mid(fake.calls.indexOf("LookupPrice")));
    EXPECT_EQ(QStringLiteral("10.44"), text(screen().vPrecio));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_TRUE(window->tImagen().isEnabled());
}

TEST_F(ScanInputTest, AFailureOfTheRetryIsReportedAndTheNextScanStartsClean) {
    start();
    fake.lookup = [&](const QString& code) -> PriceResult {
        if (code == QStringLiteral("750100"))
            throw Error("conexión perdida");
        return notFound(code);
    };
    scan(QStringLiteral("750100"));
    EXPECT_EQ(QStringList{"conexión perdida"}, boxTexts());
    EXPECT_EQ(QString(), window->scanInput().Clave());
    EXPECT_TRUE(window->tImagen().isEnabled());
    scan(QStringLiteral("42"));
    EXPECT_EQ(QStringLiteral("42"), fake.looked.last());
}

} // namespace
} // namespace lz::test
