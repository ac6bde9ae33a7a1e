/*
 * Scans codes into the real window, which prices them from a database file, and compares the texts
 * on its labels with worked amounts. The suite set-up fills one company that most of these tests
 * share; a test that needs a company in another state builds its own file. A test first calls
 * startOn, because the window exists only from then on, and scans afterwards. Rows of a step table
 * run against one window and one running sum, so their order is part of what they expect.
 */
#include "tests/kiosk/KioskFixture.h"

#include "kiosk/CustomerNotice.h"

#include "fixture/Fixture.h"

#include "pricing/ScaleLabel.h"

#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace lz::test {
namespace {

using namespace lz::fixture;

// Ends each line of the two sum labels, so the expected texts have to carry it too.
const QChar CR(13);

// 10.00 plus 16 % tax, on offer at 10 % in the suite's company.
Article coffee() {
    // The offer comes off before tax: 10.00 less 10 % is 9.00, and 9.00 × 1.16 = 10.44. Without it
    // the price is 10.00 × 1.16 = 11.60, the figure shown beside an offer.
    return {100,
            QStringLiteral("Café de olla"),
            QStringLiteral("Bolsa"),
            QStringLiteral("10"),
            {QStringLiteral("A100")},
            {QStringLiteral("16")}};
}

// Draws the rule under the addends, made of en dashes (U+2013) and not hyphens. In the expected
// lists it is as long as the last addend: 7 for "+ 25.00", 10 for "+ 1,200.00".
QString dashes(int n) {
    return QString(n, QChar(0x2013));
}

// The kiosk window pricing with the real engine on an embedded stand-in
// company. The settings load is stood in for by attaching the company with
// the walk-in customer 1, price list 1 and currency 1.
class KioskDbTest : public KioskTest {
protected:
    // GoogleTest calls this once before the first test of the suite, so what is added here is seen
    // by each test that starts on path.
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        path = dir->filePath(QStringLiteral("TIENDA.fdb"));
        createCompany(path, Access{});
        Session s(path, Access{});
        addArticle(s, coffee());
        Policy offer;
        offer.percent = QStringLiteral("10");
        offer.articleId = 100;
        addPolicy(s, offer);
        addArticle(s, {200,
                       QStringLiteral("Piñata mediana"),
                       QStringLiteral("Pieza"),
                       QStringLiteral("25"),
                       {QStringLiteral("B200")},
                       {}});
        addArticle(s, {300,
                       QStringLiteral("Licuadora"),
                       QStringLiteral("Pieza"),
                       QStringLiteral("1200"),
                       {QStringLiteral("C300")},
                       {}});
        // Sold by weight, under the scale labels' keys.
        addArticle(s, {400,
                       QStringLiteral("Queso Oaxaca"),
                       QStringLiteral("Kg"),
                       QStringLiteral("159.50"),
                       {QStringLiteral("0042"), QStringLiteral("400")},
                       {}});
        addArticle(s, {500,
                       QStringLiteral("Jamón de pavo"),
                       QStringLiteral("Kg"),
                       QStringLiteral("100"),
                       {QStringLiteral("0500")},
                       {QStringLiteral("16")}});
        // A second policy, bound to article 500 alone, so that a label sold by weight can be
        // checked with an offer as well.
        Policy ham;
        ham.percent = QStringLiteral("10");
        ham.articleId = 500;
        addPolicy(s, ham);
        addArticle(s, {600,
                       QStringLiteral("Bolsa de hielo"),
                       QStringLiteral("Kg"),
                       QStringLiteral("0"),
                       {QStringLiteral("600")},
                       {}});
        s.exec(QStringLiteral("INSERT INTO CLIENTES VALUES (30, 'Ana Núñez', NULL)"));
        s.exec(QStringLiteral("INSERT INTO CLAVES_CLIENTES (CLAVE_CLIENTE, CLIENTE_ID) "
                              "VALUES ('C30', 30)"));
        // The customer's two entries have to net to the balance the test expects: 'E' adds 250 and
        // 'S' takes off 75.5, which leaves 174.50.
        s.exec(QStringLiteral("INSERT INTO QUELVARA_PUNTOS (CLIENTE_ID, NATURALEZA, VALOR_PUNTOS, "
                              "TIPO_DOCTO) VALUES (30, 'E', 250, 'F')"));
        s.exec(QStringLiteral("INSERT INTO QUELVARA_PUNTOS (CLIENTE_ID, NATURALEZA, VALOR_PUNTOS, "
                              "TIPO_DOCTO) VALUES (30, 'S', 75.5, 'F')"));
    }
    // Deleting the QTemporaryDir also removes the folder and the database in it, which is why it
    // is held by pointer and not left to the end of the program.
    static void TearDownTestSuite() { delete dir; }

    void startOn(const QString& database, const std::function<void(TfMain&)>& adjust = {}) {
        startOnCompany(database, Access{}.params(), adjust);
    }

    // Static because the suite-wide set-up runs without a fixture object.
    static inline QTemporaryDir* dir = nullptr;
    static inline QString path;
};

TEST_F(KioskDbTest, ScansArePricedShownAndSummed) {
    startOn(path);
    // One running sum goes through the rows. The list and total stay empty until a second article
    // is priced, and the unknown code between adds nothing: 10.44 + 25.00 = 35.44, then + 1,200.00
    // = 1,235.44.
    const struct {
        const char* code;
        const char* art;
        const char* price;
        bool offer;
        QString list;
        QString total;
    } steps[] = {
        {"A100", "Café de olla", "10.44", true, QString(), QString()},
        {"NO-EXISTE", "* No encontrado *", "", false, QString(), QString()},
        {"B200", "Piñata mediana", "25.00", false,
         "+ 10.44" + QString(CR) + "+ 25.00" + CR + dashes(7) + CR, "= 35.44" + QString(CR)},
        {"C300", "Licuadora", "1,200.00", false,
         "+ 10.44" + QString(CR) + "+ 25.00" + CR + "+ 1,200.00" + CR + dashes(10) + CR,
         "= 1,235.44" + QString(CR)},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.code);
        scan(QString::fromLatin1(s.code));
        EXPECT_EQ(QString::fromUtf8(s.art), text(screen().vArt));
        EXPECT_EQ(QString::fromUtf8(s.price), text(screen().vPrecio));
        EXPECT_EQ(s.offer, screen().vOferta->isVisible());
        // Only an offer fills this label, with the price before the discount; for other articles
        // it has to be emptied, or the last offer's figure would remain.
        EXPECT_EQ(s.offer ? QStringLiteral("11.60") : QString(), text(screen().vDescuento));
        EXPECT_EQ(s.list, text(screen().vAcumulados));
        EXPECT_EQ(s.total, text(screen().vTotal));
    }
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxTexts().join('|').toStdString();
}

// Two layouts: a weight with its verifier after 21, an amount after 2.
TEST_F(KioskDbTest, ScaleLabelsArePricedByWeightOrAmountAndSummed) {
    startOn(path);
    // The letters mark digit positions. 2100421012342 splits into 21, article 0042, verifier 1,
    // weight 01234 (1.234 kg) and check digit 2. 2000400050009 splits into 2, article 000400,
    // amount 05000 (50.00) and check digit 9. "sin ceros" makes the second layout look up 400
    // instead of 000400, while the first keeps its zeros; the cheese has both keys.
    const QMap<QString, QString> keys = {{"Etiqueta1", "21AAAAVPPPPPC"},
                                         {"Etiqueta2", "2AAAAAAIIIIIC"},
                                         {"Clave2", "sin ceros"}};
    // The reader asks for each setting by name, so a map can take the place of the settings file.
    // An absent key must come back as nullopt, which differs from a key that is present but empty.
    window->state().Basculas =
        readScaleLayouts([&](const QString& k) -> std::optional<QString> {
            return keys.contains(k) ? std::optional(keys.value(k)) : std::nullopt;
        }).layouts;
    // Each total builds on the row before and adds the rounded price: 10.44 + 196.82 = 207.26, +
    // 50.00 = 257.26, + 78.30 = 335.56, + 15.00 = 350.56. The misread differs from the first
    // cheese label only in its check digit, 3 for 2. The row after it has a correct check digit
    // but an article, 0999, that does not exist.
    const struct {
        const char* code;
        const char* art;
        const char* unit;
        const char* price;
        const char* normal; // shown struck through with the offer notice
        const char* total;
    } steps[] = {
        {"A100", "Café de olla", "Bolsa", "10.44", "11.60", ""},
        // 1.234 kg × 159.50 = 196.823
        {"2100421012342", "Queso Oaxaca", "1.234 kg × 159.50 / kg", "196.82", "", "= 207.26"},
        // 50.00 at 159.50 per kg is 0.31348 kg
        {"2000400050009", "Queso Oaxaca", "≈ 0.313 kg × 159.50 / kg", "50.00", "", "= 257.26"},
        // 116.00 less 10 % = 104.40 per kg; 0.750 kg of it, normally 0.750 × 116.00
        {"2105009007505", "Jamón de pavo", "0.750 kg × 104.40 / kg", "78.30", "87.00", "= 335.56"},
        // Priced 0 per kg: the label's amount, no weight.
        {"2000600015006", "Bolsa de hielo", "0.00 / kg", "15.00", "", "= 350.56"},
        // A misread prices nothing and leaves the sum alone.
        {"2100421012343", "Vuelva a escanear la etiqueta", "", "", "", "= 350.56"},
        {"2109994010007", "* No encontrado *", "", "", "", "= 350.56"},
        // A code with a 2 that is no layout's label, as any code.
        {"B200", "Piñata mediana", "Pieza", "25.00", "", "= 375.56"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.code);
        scan(QString::fromLatin1(s.code));
        EXPECT_EQ(QString::fromUtf8(s.art), text(screen().vArt));
        EXPECT_EQ(QString::fromUtf8(s.unit), text(screen().vUnidad));
        EXPECT_EQ(QString::fromUtf8(s.price), text(screen().vPrecio));
        // Tests the first character, so an empty normal price means that no offer notice may show.
        EXPECT_EQ(*s.normal != 0, screen().vOferta->isVisible());
        EXPECT_EQ(QString::fromUtf8(s.normal), text(screen().vDescuento));
        // The line end is dropped from a copy of the label's text, which lets the table give plain
        // totals.
        EXPECT_EQ(QString::fromUtf8(s.total), text(screen().vTotal).remove(CR));
    }
    // A weighed price and a label's own amount stand in the list as equal addends, in scan order.
    EXPECT_TRUE(text(screen().vAcumulados).contains("+ 196.82" + QString(CR) + "+ 50.00"));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxTexts().join('|').toStdString();
}

TEST_F(KioskDbTest, ACustomerKeyShowsThePointsBalance) {
    startOn(path);
    // A customer's key goes through the same scan as an article's; the result reuses the article
    // labels, with the balance in place of the price and "puntos" in place of the unit.
    scan(QStringLiteral("C30"));
    EXPECT_EQ(QStringLiteral("Cliente: Ana Núñez"), text(screen().vArt));
    EXPECT_EQ(QStringLiteral("174.50"), text(screen().vPrecio));
    EXPECT_EQ(QStringLiteral("puntos"), text(screen().vUnidad));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxTexts().join('|').toStdString();
}

TEST_F(KioskDbTest, WithoutTheDiscountProcedureTheCustomerSeesTheNoticeAndTheFailureIsLogged) {
    QTemporaryDir bare;
    // A file of its own, since another test's start may already have installed the procedure in
    // the shared company.
    const QString barePath = bare.filePath(QStringLiteral("SINPROC.fdb"));
    createCompany(barePath, Access{});
    {
        // The inner block ends the session before the window attaches to the same file.
        Session s(barePath, Access{});
        addArticle(s, coffee());
    }
    // The start sequence would install the procedure itself, so the install is replaced by one
    // that does nothing; the first lookup then fails inside the database.
    startOn(barePath, [](TfMain& w) { w.services().InstallDiscountProcedure = [] {}; });
    // A Qt message handler is a plain function pointer, so the lambda cannot capture and the list
    // must be static. Being static it outlives the test, hence the clear before use.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& line) { logged << line; });
    scan(QStringLiteral("A100"));
    // Restored before the first check, so that only lines logged during the scan are collected.
    qInstallMessageHandler(previous);
    // No mix of this scan's description with an earlier figure.
    EXPECT_EQ(UnavailableNotice, text(screen().vArt));
    EXPECT_EQ(QString(), text(screen().vUnidad));
    EXPECT_EQ(QString(), text(screen().vPrecio));
    EXPECT_EQ(1, window->display().CantArticulos);
    EXPECT_EQ(Money(), window->display().Total);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxTexts().join('|').toStdString();
    // The failure itself is logged once, with the code scanned (the note that
    // lookups run step by step for now is a line of its own).
    const QRegularExpression lookupFailure(
        QString::fromUtf8("^Consulta fallida del código «A100».*QUELVARA_GET_DSCTO_ART"),
        QRegularExpression::DotMatchesEverythingOption);
    EXPECT_EQ(1, logged.filter(lookupFailure).size()) << logged.join('|').toStdString();
    EXPECT_TRUE(window->tImagen().isEnabled());
}

TEST_F(KioskDbTest, TheCompanyTransactionsEndWhenTheIdleTimerTicksAndStartAgainOnTheNextScan) {
    startOn(path);
    CompanyDatabase& db = window->companyDatabase();
    WindowTimer& idle = window->idleEnd();
    // The unknown code is included because a lookup that finds nothing starts transactions too,
    // and they have to end the same way.
    for (const char* code : {"A100", "NO-EXISTE"}) {
        SCOPED_TRACE(code);
        scan(QString::fromLatin1(code));
        EXPECT_TRUE(db.fbUpdateTrans.active());
        EXPECT_TRUE(idle.isEnabled());
        EXPECT_LE(idle.interval(), 5000);
        EXPECT_GT(idle.remainingTime(), idle.interval() - 1000); // counted from this scan

        // Runs the tick at once instead of waiting out the interval; it ends both transactions and
        // switches the timer off until another scan.
        idle.fire();
        EXPECT_FALSE(db.fbUpdateTrans.active());
        EXPECT_FALSE(db.fbViewTrans.active());
        EXPECT_FALSE(idle.isEnabled());
    }
    scan(QStringLiteral("A100"));
    EXPECT_EQ(QStringLiteral("10.44"), text(screen().vPrecio));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxTexts().join('|').toStdString();
}

TEST_F(KioskDbTest, TheIdleTickLeavesTheTransactionsToAnOpenSettingsEditor) {
    startOn(path);
    scan(QStringLiteral("A100"));
    bool editorSawTransaction = false;
    // The script's operate runs inside showModal, so the tick falls while the editor is open.
    // Returning false then cancels the editor.
    dialog.operate = [&](FakeSetupDialog&) {
        window->idleEnd().fire();
        editorSawTransaction = window->companyDatabase().fbUpdateTrans.active();
        return false;
    };
    window->EditaConfig();
    EXPECT_TRUE(editorSawTransaction);
    EXPECT_TRUE(window->idleEnd().isEnabled()); // armed again once the editor is closed
}

TEST_F(KioskDbTest, ClosingTheWindowDetachesTheCompany) {
    startOn(path);
    // Checked first, since a company that was never attached would make the last check pass for
    // nothing.
    ASSERT_TRUE(window->companyDatabase().fbDatabase.connected());
    // Closing asks first and the recording double answers No by default, so the Yes has to be
    // queued before the click.
    boxes.queueAnswer(mb::IdYes);
    window->bCerrarClick();
    EXPECT_FALSE(window->companyDatabase().fbDatabase.connected());
}

} // namespace
} // namespace lz::test
