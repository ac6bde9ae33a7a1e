/*
 * Types characters and Enter into the kiosk window and follows each code to where it ends: the
 * settings dialog, the layout preview, or the price lookup with its retry, log and journal. The
 * tests put their own functions into the fake lookup, the dialog and the window's services, then
 * compare the order of calls and the state left behind. Typed characters collect in a buffer that
 * Enter hands over and empties. A lookup can fail in two ways, by throwing, which leads to a
 * reconnection and a second attempt, or by returning a result with an error text, which is shown
 * as a notice.
 */
#include "tests/kiosk/KioskFixture.h"

#include "journal/ScanRecord.h"
#include "kiosk/CustomerNotice.h"
#include "platform/Error.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>

namespace lz::test {
namespace {

using ScanInputTest = KioskTest;

// A code opens the settings when it begins with the four letters, in any mix of cases and with
// anything after them, as in "CONF9". Shorter text, or the letters further in as in "xconf" and "
// conf", goes to the lookup as an ordinary code.
TEST_F(ScanInputTest, ConfInAnyCaseOpensTheSettingsInsteadOfALookup) {
    const struct {
        const char* typed;
        bool opens;
    } cases[] = {{"conf", true},       {"Conf", true}, {"configure", true}, {"CONF9", true},
                 {"cOnFiGuRaR", true}, {"con", false}, {"xconf", false},    {" conf", false}};
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // One window serves all the cases, so what the fakes recorded is cleared before each.
        fake.looked.clear();
        fake.calls.clear();
        dialog.shown = 0;
        bool pausedWhileOpen = false;
        // Runs while the dialog is open, the only moment at which the pause can be seen: both the
        // foreground check and the idle timer must be off. Returning false closes the dialog as a
        // cancel.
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
        // Holds on both paths: the buffer is emptied whether the code opened the settings or was
        // looked up.
        EXPECT_EQ(QString(), window->scanInput().Clave());
    }
}

// After the dialog closes, the kiosk runs on only if the company database is attached and the
// kiosk is configured. Either one missing ends the program, and both missing still end it just
// once.
TEST_F(ScanInputTest, ConfWithoutTheCompanyDatabaseOrSettingsEndsTheProgram) {
    const struct {
        bool attached, configured;
        int terminations;
    } cases[] = {{true, true, 0}, {false, true, 1}, {true, false, 1}, {false, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attached << c.configured);
        // The old window is destroyed before the fake is replaced, and a new one is started on the
        // fresh fake, so no state passes from case to case.
        window.reset();
        fake = {};
        start();
        // Drops the calls made during the start. The two conditions are set only after it, so they
        // bear on the scan and not on the start.
        fake.calls.clear();
        fake.attached = c.attached;
        window->state().Configurado = c.configured;
        scan(QStringLiteral("conf"));
        EXPECT_EQ(c.terminations, fake.calls.count("terminate"));
    }
}

// The buffer keeps the first 21 UTF-16 code units and drops the rest without ending the code. Of
// 25 digits the last four are lost, and the accented text is cut after "12345", since its letters
// and hyphens take 16 places.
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
        // Typing and Enter are separate here so that the buffer can be read before Enter empties
        // it.
        type(c.typed);
        EXPECT_EQ(c.looked, window->scanInput().Clave());
        enter();
        EXPECT_EQ(QStringList{c.looked}, fake.looked);
        EXPECT_EQ(QString(), window->scanInput().Clave());
    }
    EXPECT_EQ(QStringLiteral("* No encontrado *"), text(screen().vArt));
}

TEST_F(ScanInputTest, EnterWithoutItsCharacterEndsTheCode) {
    // Qt's evdev keyboard (a scanner read from its input device) sends the
    // Enter keys with no text; the keypad's Enter is a scanner's suffix too.
    start();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        fake.looked.clear();
        type(QStringLiteral("7501"));
        // The event carries an empty text, so the code can be ended only by looking at the key
        // itself. It is sent straight to the window for both Enter keys.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString());
        QApplication::sendEvent(window.get(), &press);
        EXPECT_EQ(QStringList{"7501"}, fake.looked);
        EXPECT_EQ(QString(), window->scanInput().Clave());
    }
}

// Only Enter ends a code. A line feed that comes after it is a character like the others and
// becomes the first one of the next code.
TEST_F(ScanInputTest, ALineFeedAfterEnterBeginsTheNextCode) {
    start();
    scan(QStringLiteral("7501"));
    scan(QStringLiteral("\n7502"));
    EXPECT_EQ(QStringList({"7501", "\n7502"}), fake.looked);
}

TEST_F(ScanInputTest, InLayoutModeEnterShowsThePreviewAndConfStillOpensTheSettings) {
    start();
    // Layout mode follows from this button being visible; the assertion below confirms it before
    // the scans rely on it.
    screen().bSavePos->setVisible(true);
    ASSERT_TRUE(window->layoutMode());
    scan(QStringLiteral("750100"));
    EXPECT_TRUE(fake.looked.isEmpty());
    EXPECT_EQ(1, fake.calls.count("ShowLayoutPreview"));
    EXPECT_EQ(QString(), window->scanInput().Clave());
    // The settings word is tested before layout mode is considered. The preview count stays at 1,
    // so this Enter opened the dialog and showed no second preview.
    scan(QStringLiteral("CONF"));
    EXPECT_EQ(1, dialog.shown);
    EXPECT_EQ(1, fake.calls.count("ShowLayoutPreview"));
}

TEST_F(ScanInputTest, TheIdleCountdownStopsForTheLookupAndRestartsAfterAFailedOne) {
    start();
    // Seconds, set after the start: the interval of 8000 ms below shows that the value is read
    // again when the countdown restarts.
    window->state().TiempoProtector = 8;
    bool offDuringLookup = false;
    // Looks at the timer from inside the lookup, where it must be off, so that no idle tick can
    // clear the sum halfway through a scan.
    fake.lookup = [&](const QString& code) {
        offDuringLookup = !window->tImagen().isEnabled();
        PriceResult r = notFound(code);
        r.ErrorText = QStringLiteral("Error 335544726\rconexión perdida");
        return r;
    };
    scan(QStringLiteral("750100"));
    EXPECT_TRUE(offDuringLookup);
    EXPECT_EQ(8000, window->tImagen().interval());
    EXPECT_TRUE(window->tImagen().isEnabled());
    // The countdown began anew after the failure instead of going on from what was left. The
    // second of slack allows for the time the test itself takes.
    EXPECT_GT(window->tImagen().remainingTime(), 7000);
}

// Collects what the program writes to its log while it lives.
class LogCapture {
public:
    // Starts with an empty list, so a capture holds only what is logged after its construction.
    // The list is shared by all captures: a second one made while the first lives would clear the
    // first one's lines.
    LogCapture() {
        s_lines.clear();
        // Qt takes a plain function pointer here, so the lambda can capture nothing and has to
        // write to a static list. The former handler is kept for the destructor.
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& line) { s_lines << line; });
    }
    // Gives the log back to the former handler even when an assertion leaves the test early.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static QStringList lines() { return s_lines; }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

// A failure shows the customer the notice alone, never beside the figures of
// an earlier scan; the reason goes to the log with its time, not to a box that
// would take the next scan. The next priced scan replaces the notice.
TEST_F(ScanInputTest, AFailedLookupShowsTheNoticeAloneUntilTheNextScanIsPriced) {
    start();
    const KioskScreen& s = screen();
    // An offer fills price, unit, normal price and offer mark, so whatever a later failure fails
    // to clear would show.
    fake.results[QStringLiteral("1")] = article(QStringLiteral("1"), QStringLiteral("Aceite"),
                                                QStringLiteral("LITRO"), 895000, 1190000, true);
    fake.results[QStringLiteral("2")] =
        article(QStringLiteral("2"), QStringLiteral("Azúcar"), QStringLiteral("KILO"), 250000);
    const struct {
        const char* name;
        LookupStage stage;
        const char* logged;
    } rows[] = {{"before the key", LookupStage::Started,
                 "Consulta fallida de un código aún sin identificar (no se anota: podría ser la "
                 "clave de un cliente): "},
                {"after the article was read", LookupStage::ArticleRead,
                 "Consulta fallida del código «3»: "},
                {"at the discount", LookupStage::PriceTaxed, "Consulta fallida del código «3»: "}};
    // Each round goes from a priced offer to a failure and on to another priced article, so the
    // notice is checked both as it appears and as it is replaced.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        scan(QStringLiteral("1"));
        ASSERT_EQ(QStringLiteral("89.50"), text(s.vPrecio));
        PriceResult failed =
            article(QStringLiteral("3"), QStringLiteral("Chocolate"), QStringLiteral("PIEZA"), 0);
        // The prepared article is turned into a failure: it keeps its description and unit, which
        // must not reach the screen. It counts as found from the key search on, and the log line
        // names the code only in those rows.
        failed.Stage = row.stage;
        failed.Found = row.stage >= LookupStage::KeySearched;
        failed.ErrorText = QStringLiteral("Dynamic SQL Error\rProcedure unknown");
        fake.results[QStringLiteral("3")] = failed;
        // Made after the first scan, so that only the failing scan and the one after it are
        // recorded.
        LogCapture log;
        scan(QStringLiteral("3"));
        EXPECT_EQ(UnavailableNotice, text(s.vArt));
        for (ShadowLabel* figure : {s.vPrecio, s.vUnidad, s.vDescuento})
            EXPECT_EQ(QString(), text(figure)) << figure->objectName().toStdString();
        EXPECT_FALSE(s.vOferta->isVisible());
        EXPECT_TRUE(boxes.boxes().isEmpty());
        // Filtering by the error text leaves other log lines out of the count; the failure must be
        // logged exactly once.
        const QStringList logged = LogCapture::lines().filter(QStringLiteral("Procedure unknown"));
        ASSERT_EQ(1, logged.size());
        EXPECT_EQ(logged[0], QString::fromUtf8(row.logged) +
                                 QStringLiteral("Dynamic SQL Error\rProcedure unknown"));

        scan(QStringLiteral("2"));
        EXPECT_EQ(QStringLiteral("Azúcar"), text(s.vArt));
        EXPECT_EQ(QStringLiteral("25.00"), text(s.vPrecio));
    }
}

// A lookup that throws closes the database, reconnects and asks again for the same code, without
// the customer scanning twice. The second answer is shown as usual, with no notice and no box.
TEST_F(ScanInputTest, AFailureTheLookupLetsThroughReconnectsAndRetriesTheSameCode) {
    start();
    fake.results[QStringLiteral("750100")] =
        article(QStringLiteral("750100"), QStringLiteral("Jabón"), QStringLiteral("PIEZA"), 104400);
    int attempts = 0;
    fake.lookup = [&](const QString& code) {
        fake.calls << QStringLiteral("LookupPrice");
        // Only the first attempt throws, so the retry finds the article.
        if (++attempts == 1)
            throw Error("conexión perdida");
        return fake.results.value(code, notFound(code));
    };
    scan(QStringLiteral("750100"));
    EXPECT_EQ(QStringList({"750100", "750100"}), fake.looked);
    // Calls before the first lookup belong to the start and are cut off; what remains is the exact
    // order of the recovery.
    EXPECT_EQ(QStringList({"LookupPrice", "closeCompanyDatabase", "Reconectar", "LookupPrice"}),
              fake.calls.mid(fake.calls.indexOf("LookupPrice")));
    EXPECT_EQ(QStringLiteral("10.44"), text(screen().vPrecio));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_TRUE(window->tImagen().isEnabled());
}

TEST_F(ScanInputTest, AFailureOfTheRetryIsLoggedAndNoticedAndTheNextScanStartsClean) {
    start();
    fake.lookup = [&](const QString& code) -> PriceResult {
        // The throw depends on the code and not on a counter, so the retry fails as well, while
        // the scan of 42 gets its answer.
        if (code == QStringLiteral("750100"))
            throw Error("conexión perdida");
        return notFound(code);
    };
    {
        LogCapture log;
        scan(QStringLiteral("750100"));
        // One line for each of the two attempts.
        EXPECT_EQ(2, LogCapture::lines().filter(QStringLiteral("conexión perdida")).size());
    }
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(UnavailableNotice, text(screen().vArt));
    EXPECT_EQ(QString(), window->scanInput().Clave());
    EXPECT_TRUE(window->tImagen().isEnabled());
    // Were anything of the failed code still in the buffer, the lookup would receive more than
    // "42".
    scan(QStringLiteral("42"));
    EXPECT_EQ(QStringLiteral("42"), fake.looked.last());
}

// The journal hears of every scan the kiosk answers, once the answer is
// painted, and of a scan that met the database out of reach; "conf" is no scan.
TEST_F(ScanInputTest, TheJournalHearsOfEveryAnsweredScanButConf) {
    start();
    QStringList heard;
    // Writes down code and description, with a hyphen for a code not found, so that one list shows
    // both the order and the content of the reports.
    window->services().scanAnswered = [&](const PriceResult& r, const ScanAnswer&) {
        heard << "answered:" + r.Code + ":" + (r.Found ? r.Description : QStringLiteral("-"));
    };
    window->services().scanUnanswered = [&] { heard << "unanswered"; };
    fake.results[QStringLiteral("750100")] =
        article(QStringLiteral("750100"), QStringLiteral("Jabón"), QStringLiteral("PIEZA"), 104400);
    int attempts = 0;
    fake.lookup = [&](const QString& code) {
        // The code is compared first, so the counter moves only for 750200: its first lookup
        // throws and its retry is answered. That scan is heard twice, as unanswered and then as
        // answered, and as not found, since it has no stored result.
        if (code == QStringLiteral("750200") && ++attempts == 1)
            throw Error("conexión perdida");
        return fake.results.value(code, notFound(code));
    };
    dialog.operate = [](FakeSetupDialog&) { return false; };
    for (const char* code : {"750100", "conf", "999", "750200"}) {
        scan(QString::fromLatin1(code));
        // Lets pending events run, so that a report waiting for the paint arrives before the next
        // scan.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(
        QStringList({"answered:750100:Jabón", "answered:999:-", "unanswered", "answered:750200:-"}),
        heard);
}

// A code is an article's only once the key search found it; until then it may
// be a customer's key, and a failure then leaves it out of the journal's row
// and of the log's line, out of the message quoted there too. The server's own
// messages are made to quote the code here, as a conversion error would.
TEST_F(ScanInputTest, AFailedScanKeepsItsCodeOnlyWhenItWasKnownForAnArticles) {
    start();
    const QString code = QStringLiteral("2000004471");
    const QString quoting = QStringLiteral("conversion error from string \"%1\"").arg(code);
    // Builds a lookup that failed at a given stage. Found and stage are set independently because
    // the stage does not settle the matter: after the key search the code may be an article's or
    // still a customer's.
    const auto failing = [&](LookupStage stage, bool found, bool unreachable) {
        PriceResult r = found ? article(code, QStringLiteral("Café"), QStringLiteral("KILO"), 0)
                              : notFound(code);
        r.Stage = stage;
        r.Found = found;
        r.ErrorText = quoting;
        r.Unreachable = unreachable;
        return r;
    };
    struct Case {
        const char* name;
        std::function<PriceResult(const QString&)> lookup;
        QStringList kinds; // of the journal's rows, in order
        bool codeKept;
    };
    // The code is kept exactly in the cases where the article was found. The row's kind depends on
    // something else: "sin servicio" when the server was out of reach, "error" when it answered
    // with a failure.
    const Case cases[] = {
        {"server gone before any lookup (it throws, twice)",
         [&](const QString&) -> PriceResult { throw Error(quoting.toStdString()); },
         {"sin servicio"},
         false},
        {"server gone at the key search",
         [&](const QString&) { return failing(LookupStage::Started, false, true); },
         {"sin servicio"},
         false},
        {"error in the key search",
         [&](const QString&) { return failing(LookupStage::Started, false, false); },
         {"error"},
         false},
        {"error in the customer search",
         [&](const QString&) { return failing(LookupStage::KeySearched, false, false); },
         {"error"},
         false},
        {"server gone in the customer search, then back",
         [&, calls = 0](const QString&) mutable -> PriceResult {
             // The counter lives in the lambda, hence mutable. The first call throws and gives one
             // row; the retry returns an unreachable result and gives the second. Two throws in a
             // row, as in the first case, leave a single row.
             if (++calls == 1)
                 throw Error(quoting.toStdString());
             return failing(LookupStage::KeySearched, false, true);
         },
         {"sin servicio", "sin servicio"},
         false},
        {"error after the article was found",
         [&](const QString&) { return failing(LookupStage::KeySearched, true, false); },
         {"error"},
         true},
        {"server gone at the discount",
         [&](const QString&) { return failing(LookupStage::PriceTaxed, true, true); },
         {"sin servicio"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QByteArray> rows;
        const QDateTime at(QDate(2026, 12, 14), QTime(9, 0));
        // As the program hands them to the journal.
        window->services().scanAnswered = [&](const PriceResult& r, const ScanAnswer&) {
            // Rows are built by the journal's own functions, so what is checked is the text that
            // would be written, including any message quoted in it.
            rows << journalLine(scanRecordOf(r, at));
        };
        window->services().scanUnanswered = [&] { rows << journalLine(unavailableRecord(at)); };
        fake.lookup = c.lookup;
        LogCapture log;
        scan(code);
        QCoreApplication::processEvents();
        // Stops the case if the number of rows differs, since the loop below uses the same index
        // for both lists.
        ASSERT_EQ(rows.size(), c.kinds.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // The kind is the fourth field of the comma-separated row.
            EXPECT_EQ(rows[i].split(',')[3], c.kinds[i].toUtf8());
            EXPECT_EQ(rows[i].contains(code.toUtf8()), c.codeKept) << rows[i].toStdString();
        }
        const QStringList failures = LogCapture::lines().filter(QStringLiteral("Consulta fallida"));
        // Without a failure line the loop below would check nothing and still pass.
        ASSERT_FALSE(failures.isEmpty());
        // Checks every failure line, the retry's too. The error text quotes the code, so leaving
        // it out of the sentence before the message is not enough.
        for (const QString& line : failures)
            EXPECT_EQ(line.contains(code), c.codeKept) << line.toStdString();
    }
}

} // namespace
} // namespace lz::test
