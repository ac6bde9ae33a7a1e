/*
 * Runs the price lookup against real Firebird databases that the fixture helpers create in
 * temporary folders. A test writes articles, customers, policies and points through a Session,
 * then scans codes through a separate CompanyDatabase connection and checks the PriceResult,
 * including the stage the lookup reached. The Lookup tests share one database, while the later
 * ones create their own because they need another form of the procedures, no points table or no
 * discount procedure. Connection parameters are set before connecting, and the discount procedure
 * is installed after it. The last tests compare the lookup done in one block with the same lookup
 * done in steps.
 */
#include "pricing/LookupPrice.h"
#include "fixture/Fixture.h"
#include "pricing/Clock.h"
#include "pricing/CustomerPoints.h"
#include "pricing/DiscountProcedure.h"
#include "tests/pricing/DbLog.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

using namespace lz;
using namespace lz::fixture;

namespace {

// One company database for the whole suite; each test adds articles with ids
// and keys of its own.
class Lookup : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The clock is fixed here, so prices do not
    // depend on the day the tests run.
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        path = dir->filePath("EMPRESA.fdb");
        createCompany(path, Access{});
        setClockForTesting([] { return QDateTime(QDate(2026, 12, 13), QTime(12, 0)); });
    }
    // Gives the real clock back to the tests that follow, then deletes the folder and the database
    // in it. The connections are members of each test's own object, so they are gone by now.
    static void TearDownTestSuite() {
        setClockForTesting({});
        delete dir;
    }
    // Each test gets fresh connections to the shared file: company plays the kiosk, and data is a
    // second connection that writes what the kiosk is to find.
    void SetUp() override {
        company.fbDatabase.setDatabaseName(path);
        company.fbDatabase.params() = Access{}.params();
        company.fbDatabase.setConnected(true);
        InstallDiscountProcedure(company);
        data = std::make_unique<Session>(path, Access{});
    }
    PriceResult lookup(const QString& code) { return LookupPrice(company, code, context); }

    // A pointer, so that the folder's life is bounded by the suite's set up and tear down and not
    // by that of a static object.
    static inline QTemporaryDir* dir = nullptr;
    static inline QString path;
    CompanyDatabase company;
    // The first number is the customer; customer 1 is priced from list 1, as the test of
    // customers' lists shows.
    PricingContext context{1, 1, 1};
    std::unique_ptr<Session> data;
};

} // namespace

TEST_F(Lookup, PricesTheWorkedExample) {
    // The values are the article's id, description, unit, net price, keys and tax percentages.
    addArticle(*data, {100, QString::fromUtf8("Café de olla"), "Bolsa", "10", {"A100"}, {"16"}});
    Policy p;
    p.percent = "10";
    p.articleId = 100;
    addPolicy(*data, p);

    const PriceResult r = lookup("A100");
    EXPECT_EQ(r.ErrorText, "");
    EXPECT_EQ(r.Code, "A100");
    EXPECT_EQ(r.Stage, LookupStage::PriceFinal);
    EXPECT_TRUE(r.Found);
    EXPECT_EQ(r.ArticleID, 100);
    EXPECT_EQ(r.PriceListID, 1);
    EXPECT_EQ(r.Description, QString::fromUtf8("Café de olla"));
    EXPECT_EQ(r.Unit, "Bolsa");
    // Counts are ten-thousandths: 10 is 100000, 16 percent of it is 16000, and the sum is 116000.
    // The discount is taken from the taxed price, so 10 percent off leaves 104400.
    EXPECT_EQ(r.NetPrice.count(), 100000);
    EXPECT_EQ(r.TaxAmount.count(), 16000);
    EXPECT_EQ(r.NormalPrice.count(), 116000);
    EXPECT_DOUBLE_EQ(r.DiscountPercent, 10.0);
    EXPECT_TRUE(r.OnOffer);
    EXPECT_EQ(r.FinalPrice.count(), 104400);
    EXPECT_FALSE(r.Points.has_value());
}

TEST_F(Lookup, SumsTaxRowsRoundingAfterEachAddition) {
    // Net 0.5000: 0.0002 and 0.0004 give whole counts, 0.0001 gives half a count.
    addArticle(*data, {110, "Odd", "Pieza", "0.5", {"T110"}, {"0.02", "0.01"}});
    // The net is 5000 counts. For T110 the first tax gives 1 and the second makes 1.5, which
    // rounds to 2; for T111 they give 2 and then 2.5, which also rounds to 2. Halves thus go to
    // the even count. Rounding each tax by itself before adding would fail here: to even, T110
    // would end at 1; upwards, T111 would end at 3.
    addArticle(*data, {111, "Even", "Pieza", "0.5", {"T111"}, {"0.04", "0.01"}});
    addArticle(*data, {112, "No tax", "Pieza", "7.25", {"T112"}, {}});
    struct Case {
        const char* code;
        std::int64_t tax;
    };
    for (const Case c : {Case{"T110", 2}, Case{"T111", 2}, Case{"T112", 0}}) {
        const PriceResult r = lookup(c.code);
        EXPECT_EQ(r.ErrorText, "") << c.code;
        EXPECT_EQ(r.TaxAmount.count(), c.tax) << c.code;
        EXPECT_EQ(r.NormalPrice, r.NetPrice + r.TaxAmount) << c.code;
        // With no policy for the article the final price must equal the normal one, not stay at
        // zero.
        EXPECT_FALSE(r.OnOffer) << c.code;
        EXPECT_EQ(r.FinalPrice, r.NormalPrice) << c.code;
    }
}

TEST_F(Lookup, UsesTheCustomersOwnListWhenItHasOne) {
    addArticle(*data, {120, "Lista", "Pieza", "20", {"L120"}, {}});
    // A second price for the same article, 15 in list 2, which is the list that the customer type
    // Mayoreo leads to.
    data->exec("INSERT INTO PRECIOS_ARTICULOS VALUES (120, 2, 1, 15)");
    data->exec("INSERT INTO CLIENTES VALUES (20, 'Mayorista', 'Mayoreo')");
    // This customer names a list that does not exist. The lookup does not fall back to list 1: it
    // answers list 0 and a net of 0, with no error, and still runs to the last stage.
    data->exec("INSERT INTO CLIENTES VALUES (21, 'Lista perdida', 'No existe')");
    struct Case {
        int customer;
        int list;
        std::int64_t net;
    };
    for (const Case c : {Case{1, 1, 200000}, Case{20, 2, 150000}, Case{21, 0, 0}}) {
        PricingContext ctx{c.customer, 1, 1};
        const PriceResult r = LookupPrice(company, "L120", ctx);
        EXPECT_EQ(r.ErrorText, "") << c.customer;
        EXPECT_EQ(r.PriceListID, c.list) << c.customer;
        EXPECT_EQ(r.NetPrice.count(), c.net) << c.customer;
        EXPECT_EQ(r.Stage, LookupStage::PriceFinal);
    }
}

TEST_F(Lookup, FullDiscountAndNoArticleRow) {
    addArticle(*data, {130, "Gratis", "Pieza", "3", {"F130"}, {"16"}});
    Policy p;
    p.percent = "100";
    p.articleId = 130;
    addPolicy(*data, p);
    PriceResult r = lookup("F130");
    EXPECT_TRUE(r.OnOffer);
    EXPECT_EQ(r.FinalPrice.count(), 0);
    // 3 plus 16 percent is 3.48, or 34800 counts. A full discount brings only the final price to
    // zero; the normal price remains to be shown beside it.
    EXPECT_EQ(r.NormalPrice.count(), 34800);

    // A key whose article row is missing gives empty texts and no price.
    data->exec("INSERT INTO CLAVES_ARTICULOS (CLAVE_ARTICULO, ARTICULO_ID) VALUES ('GHOST', 999)");
    // The key alone makes the code found: a zero price here comes with Found set and no error, so
    // neither can be read as a sign that there is a price.
    r = lookup("GHOST");
    EXPECT_EQ(r.ErrorText, "");
    EXPECT_TRUE(r.Found);
    EXPECT_EQ(r.Description, "");
    EXPECT_EQ(r.NetPrice.count(), 0);
    EXPECT_EQ(r.Stage, LookupStage::PriceFinal);
}

TEST_F(Lookup, CustomerKeysShowPointsAndArticleKeysWin) {
    // The blanks after the name are part of the test: the result must carry it without them.
    data->exec(QString::fromUtf8("INSERT INTO CLIENTES VALUES (30, 'Ana Núñez   ', NULL)"));
    data->exec("INSERT INTO CLIENTES VALUES (31, 'Sin Puntos', NULL)");
    data->exec("INSERT INTO CLAVES_CLIENTES (CLAVE_CLIENTE, CLIENTE_ID) VALUES ('C30', 30)");
    data->exec("INSERT INTO CLAVES_CLIENTES (CLAVE_CLIENTE, CLIENTE_ID) VALUES ('C31', 31)");
    // The same key belongs to customer 30 and, further down, to article 140, which sets the two
    // searches against each other.
    data->exec("INSERT INTO CLAVES_CLIENTES (CLAVE_CLIENTE, CLIENTE_ID) VALUES ('B140', 30)");
    // Type F entries count: E adds, and S subtracts. The 1000 of type X is left out, and the entry
    // with a null nature is subtracted like an S. So 100 - 30.5 - 4 gives 65.50.
    const char* entries[][3] = {
        {"E", "100", "F"}, {"S", "30.5", "F"}, {"E", "1000", "X"}, {nullptr, "4", "F"}};
    for (auto& e : entries)
        data->exec("INSERT INTO QUELVARA_PUNTOS (CLIENTE_ID, NATURALEZA, VALOR_PUNTOS, TIPO_DOCTO)"
                   " VALUES (30, ?, ?, ?)",
                   {e[0] ? QVariant(QString(e[0])) : QVariant(), QString(e[1]), QString(e[2])});
    addArticle(*data, {140, "Ambos", "Pieza", "1", {"B140"}, {}});

    PriceResult r = lookup("C30");
    EXPECT_EQ(r.ErrorText, "");
    EXPECT_FALSE(r.Found);
    // A customer's key ends the lookup at the key search: Found speaks of articles only, and the
    // points come beside it.
    EXPECT_EQ(r.Stage, LookupStage::KeySearched);
    ASSERT_TRUE(r.Points.has_value());
    EXPECT_EQ(r.Points->CustomerName, QString::fromUtf8("Ana Núñez"));
    EXPECT_EQ(r.Points->PointsText, "65.50");

    r = lookup("C31");
    // A customer without entries still has Points, with a zero total; an absent Points means that
    // no customer was answered.
    ASSERT_TRUE(r.Points.has_value());
    EXPECT_EQ(r.Points->PointsText, "0.00");

    r = lookup("B140");
    EXPECT_TRUE(r.Found);
    // The article's key is decisive: once it is found, the customer's points are not reported.
    EXPECT_FALSE(r.Points.has_value());
    EXPECT_EQ(r.Stage, LookupStage::PriceFinal);
}

TEST_F(Lookup, OutsideInputIsAPlainNotFound) {
    addArticle(*data, {150, "Real", "Pieza", "1", {"REAL150"}, {}});
    // Each code must come back unchanged in Code and, save the last, be not found without an
    // error. The set covers quotes, wildcards, control characters with an embedded null, letters
    // outside ASCII and texts longer than the key column.
    const QString codes[] = {
        "",
        "NOPE",
        "' or 1=1 --",
        "REAL150' --",
        "%",
        "REAL%",
        "a;b; drop table articulos;",
        QString::fromUtf8("ñandú"),
        QString::fromUtf8("中文😀"),
        QString("\x01\x02\t\x7f") + QChar(0),
        "\"quoted\"",
        "123456789012345678901", // 21 characters, more than the key column holds
        QString(300, u'9'),
        "REAL150" + QString(30, u' '), // blanks past the column's length are ignored
    };
    for (const QString& code : codes) {
        const PriceResult r = lookup(code);
        EXPECT_EQ(r.ErrorText, "") << code.toStdString();
        EXPECT_EQ(r.Code, code);
        // Only the last code starts this way: the other two that begin with REAL150 have a quote
        // next, or no such prefix at all.
        if (code.startsWith("REAL150 ")) {
            EXPECT_TRUE(r.Found);
            continue;
        }
        EXPECT_FALSE(r.Found) << code.toStdString();
        EXPECT_EQ(r.Stage, LookupStage::KeySearched);
        EXPECT_FALSE(r.Points.has_value());
    }
    // One of the codes held a drop statement for this table, so its presence shows that the text
    // was not run as SQL.
    EXPECT_TRUE(TableExists(company, "ARTICULOS"));
}

TEST_F(Lookup, TableTestIgnoresCaseBlanksAndLineBreaks) {
    struct Case {
        const char* name;
        bool exists;
    };
    // Blanks and line breaks are dropped inside the name as well as around it, so the second
    // spelling reads as quelvara_puntos. A longer name or one with a quote must not match.
    for (const Case c : {Case{"quelvara_puntos", true}, Case{" quelvara\r\n_pun tos ", true},
                         Case{"QUELVARA_PUNTOS2", false}, Case{"x' or '1'='1", false}})
        EXPECT_EQ(TableExists(company, c.name), c.exists) << c.name;
}

// A kiosk scanning without pause while a till writes: within seconds the
// server's oldest snapshot passes every transaction the kiosk had open.
TEST_F(Lookup, ABusyKioskHoldsNoTransactionForLong) {
    addArticle(*data, {80, "Busy", "Pieza", "10", {"BUSY"}, {}});
    // A first lookup puts the connection into the state of a kiosk that has already scanned,
    // before its transaction number is read.
    ASSERT_EQ(lookup("BUSY").ErrorText, "");
    company.Query.clear();
    company.Query.sql() << "select current_transaction from rdb$database";
    company.Query.execute();
    // Transaction numbers grow, so this one marks the time: whatever the kiosk had open by now has
    // this number or a lower one.
    const qint64 first = company.Query.field(0).asInt64();
    company.Query.close();

    // A connection of its own, so that committing after each reading touches neither the kiosk's
    // transactions nor the writer's.
    Session monitor(path, Access{});
    QElapsedTimer busy;
    busy.start();
    qint64 oldest = 0;
    // A transaction left open since the start would hold the oldest snapshot at or below first,
    // and the loop would end only at the 30 second limit, failing the check after it.
    while (oldest <= first && busy.elapsed() < 30000) {
        ASSERT_EQ(lookup("BUSY").ErrorText, "");
        data->exec("UPDATE ARTICULOS SET UNIDAD_VENTA = 'Caja' WHERE ARTICULO_ID = 80");
        oldest = monitor.scalar("select mon$oldest_snapshot from mon$database").toLongLong();
        monitor.tra.commit(); // the monitoring tables are a snapshot per transaction
        QThread::msleep(20);
    }
    EXPECT_GT(oldest, first) << "still held after " << busy.elapsed() << " ms of scanning";
}

TEST(LookupOnOlderMicrosip, FailureAtTheDiscountStepKeepsTheStagesBefore) {
    // Where GET_DSCTO_MAX_ART has one output only the _ANT variant installs, so
    // the discount step cannot run.
    QTemporaryDir dir;
    const QString path = dir.filePath("ANTIGUA.fdb");
    // OneOutput creates the older form of Microsip's procedures.
    createCompany(path, Access{}, {MaxDiscountForm::OneOutput, true});
    Session s(path, Access{});
    addArticle(s, {160, "Sin descuento", "Pieza", "10", {"D160"}, {"16"}});
    CompanyDatabase company;
    company.fbDatabase.setDatabaseName(path);
    company.fbDatabase.params() = Access{}.params();
    company.fbDatabase.setConnected(true);
    InstallDiscountProcedure(company);
    const PriceResult r = LookupPrice(company, "D160", {1, 1, 1});
    EXPECT_TRUE(r.ErrorText.contains("QUELVARA_GET_DSCTO_ART")) << r.ErrorText.toStdString();
    EXPECT_FALSE(r.Unreachable); // the server answered: an error of the database, not an outage
    // The last stage completed is the taxed price, so the description and the normal price are
    // good while FinalPrice is still at its zero and must not be taken for a price.
    EXPECT_EQ(r.Stage, LookupStage::PriceTaxed);
    EXPECT_EQ(r.Description, "Sin descuento");
    EXPECT_EQ(r.NormalPrice.count(), 116000);
    EXPECT_EQ(r.FinalPrice.count(), 0);
    EXPECT_FALSE(r.OnOffer);
}

// A shop's own in-store codes often start as its scale labels do (20 to 29):
// a code that is an article's own key is that article, whether it reads as a
// label or as a misread one; any other label is still the label. Both in the
// one call and step by step (the older procedures' database prices no
// discount, but finds the same article).
TEST(LookupScan, AnArticlesOwnKeyWinsOverAScaleLayoutsPrefix) {
    setClockForTesting([] { return QDateTime(QDate(2026, 12, 13), QTime(12, 0)); });
    const std::vector<ScaleLayout> layouts =
        readScaleLayouts([](const QString& key) -> std::optional<QString> {
            if (key == u"Etiqueta1")
                return QStringLiteral("20AAAAAPPPPPC");
            return std::nullopt;
        }).layouts;
    ASSERT_EQ(layouts.size(), 1u);
    struct Row {
        const char* name;
        const char* code;
        int article;     // 0: none found
        bool fromLabel;  // priced as the label (Code: the label's key)
        const char* key; // the Code answered
        bool misread;
    };
    // 2012345005006 splits into 20, key 12345, weight 00500 and check digit 6, which fits the
    // digits before it. Ending in 9 it is a misread label. 2012345000007 would need a 1 at its
    // end, so as a label it is misread too, but it is an article's own key and that comes first.
    const Row rows[] = {
        {"own key, a misread label's digits", "2012345000007", 1, false, "2012345000007", false},
        {"own key, a readable label naming another", "2012345010000", 2, false, "2012345010000",
         false},
        {"a scale label", "2012345005006", 3, true, "12345", false},
        {"a scale label naming no article", "2054321005006", 0, true, "54321", false},
        {"a misread label, no key", "2012345005009", 0, false, "2012345005009", true},
    };
    for (const MaxDiscountForm form : {MaxDiscountForm::TwoOutputs, MaxDiscountForm::OneOutput}) {
        const bool oneCall = form == MaxDiscountForm::TwoOutputs;
        SCOPED_TRACE(oneCall ? "in one call" : "step by step");
        QTemporaryDir dir;
        const QString path = dir.filePath("TIENDA.fdb");
        createCompany(path, Access{}, {form, true});
        {
            Session s(path, Access{});
            addArticle(s, {1, "Queso de la casa", "Pieza", "50", {"2012345000007"}, {}});
            addArticle(s, {2, "Pan de la casa", "Pieza", "12", {"2012345010000"}, {}});
            addArticle(s, {3, "Jamón", "Kg", "100", {"12345"}, {}});
        }
        CompanyDatabase company;
        company.fbDatabase.setDatabaseName(path);
        company.fbDatabase.params() = Access{}.params();
        company.fbDatabase.setConnected(true);
        InstallDiscountProcedure(company);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            const PriceResult r =
                LookupScan(company, QString::fromLatin1(row.code), {1, 1, 1}, layouts);
            EXPECT_EQ(r.Found, row.article != 0);
            EXPECT_EQ(r.ArticleID, row.article);
            EXPECT_EQ(r.FromLabel, row.fromLabel);
            EXPECT_EQ(r.Misread, row.misread);
            // A label answers with the key inside it even when no article has that key, as with
            // 54321; a misread one answers with the whole code.
            EXPECT_EQ(r.Code.toStdString(), row.key);
            EXPECT_FALSE(r.Points.has_value());
            // On the older form the discount step fails, so a found article carries an error text;
            // only what was settled before that step is compared there.
            if (oneCall) {
                EXPECT_EQ(r.ErrorText, "");
                EXPECT_EQ(r.Scale.has_value(), row.fromLabel && row.article != 0);
            }
        }
        // Shows that each round really took the path named in its trace.
        EXPECT_EQ(company.lookupBlock.available(), oneCall);
        if (oneCall) {
            // The label's half kilo at 100 a kilo; the own key at its own price.
            EXPECT_EQ(LookupScan(company, "2012345005006", {1, 1, 1}, layouts).Scale->amount,
                      Money::fromScaled(5000, 2));
            EXPECT_EQ(LookupScan(company, "2012345010000", {1, 1, 1}, layouts).FinalPrice,
                      Money::fromScaled(12, 0));
        }
    }
    setClockForTesting({});
}

TEST(LookupWithoutPoints, NotFoundRunsOnlyTheTableTest) {
    QTemporaryDir dir;
    const QString path = dir.filePath("SINPUNTOS.fdb");
    // The false leaves out the points table.
    createCompany(path, Access{}, {MaxDiscountForm::TwoOutputs, false});
    Session s(path, Access{});
    // C1 is a customer's key, so the lookup has a customer to find and yet must answer a plain not
    // found, with neither points nor an error about the absent table.
    s.exec("INSERT INTO CLAVES_CLIENTES (CLAVE_CLIENTE, CLIENTE_ID) VALUES ('C1', 1)");
    CompanyDatabase company;
    company.fbDatabase.setDatabaseName(path);
    company.fbDatabase.params() = Access{}.params();
    company.fbDatabase.setConnected(true);
    const PriceResult r = LookupPrice(company, "C1", {1, 1, 1});
    EXPECT_EQ(r.ErrorText, "");
    EXPECT_FALSE(r.Found);
    EXPECT_FALSE(r.Points.has_value());
}

namespace {

// Compares two results field by field, so a failure names the field that differs. The error text
// is included: a lookup that fails must fail with the same words on both paths.
void expectSameResult(const PriceResult& a, const PriceResult& b) {
    EXPECT_EQ(a.Code, b.Code);
    EXPECT_EQ(a.Stage, b.Stage);
    EXPECT_EQ(a.Found, b.Found);
    EXPECT_EQ(a.ArticleID, b.ArticleID);
    EXPECT_EQ(a.PriceListID, b.PriceListID);
    EXPECT_EQ(a.Description, b.Description);
    EXPECT_EQ(a.Unit, b.Unit);
    EXPECT_EQ(a.NetPrice, b.NetPrice);
    EXPECT_EQ(a.TaxAmount, b.TaxAmount);
    EXPECT_EQ(a.NormalPrice, b.NormalPrice);
    EXPECT_EQ(a.DiscountPercent, b.DiscountPercent);
    EXPECT_EQ(a.OnOffer, b.OnOffer);
    EXPECT_EQ(a.FinalPrice, b.FinalPrice);
    // Leaves the function when only one side has points; otherwise the lines below would read an
    // empty optional.
    ASSERT_EQ(a.Points.has_value(), b.Points.has_value());
    if (a.Points) {
        EXPECT_EQ(a.Points->CustomerName, b.Points->CustomerName);
        EXPECT_EQ(a.Points->PointsText, b.Points->PointsText);
    }
    EXPECT_EQ(a.ErrorText, b.ErrorText);
}

} // namespace

// The lookup gathered into one block answers exactly as the steps do, on both
// forms of Microsip's procedures (on the older one the block cannot be
// prepared and the steps report the failure).
TEST(LookupInOneCall, GivesTheStepByStepResultForEveryKindOfCode) {
    setClockForTesting([] { return QDateTime(QDate(2026, 12, 13), QTime(12, 0)); });
    for (const MaxDiscountForm form : {MaxDiscountForm::TwoOutputs, MaxDiscountForm::OneOutput}) {
        SCOPED_TRACE(form == MaxDiscountForm::TwoOutputs ? "two outputs" : "one output");
        QTemporaryDir dir;
        const QString path = dir.filePath("EMPRESA.fdb");
        createCompany(path, Access{}, {form, true});
        {
            Session s(path, Access{});
            addArticle(s, {1, QString::fromUtf8("Café de olla"), "Bolsa", "10", {"A1"}, {"16"}});
            // Two keys lead to this article. Its policies of 10 and 5 percent make 15 added or
            // 14.5 compounded, both above the maximum of 12 set below, so the limit has something
            // to cut.
            addArticle(s, {2, "Capped", "Pieza", "0.5", {"B2", "K2"}, {"0.02", "0.01", "8"}});
            addArticle(s, {3, "Five taxes", "Pieza", "7.25", {"T3"}, {"1", "2", "3", "4", "5"}});
            addArticle(s, {4, "Listed", "Pieza", "20", {"L4"}, {}});
            // Article 4 costs 20 in list 1 and 15 in list 2, so L4 gives different prices for the
            // two customers of the loop.
            s.exec("INSERT INTO PRECIOS_ARTICULOS VALUES (4, 2, 1, 15)");
            s.exec("INSERT INTO CLIENTES VALUES (20, 'Mayorista', 'Mayoreo')");
            s.exec(QString::fromUtf8("INSERT INTO CLIENTES VALUES (30, 'Ana Núñez', NULL)"));
            s.exec("INSERT INTO CLAVES_CLIENTES (CLAVE_CLIENTE, CLIENTE_ID) VALUES ('C30', 30)");
            s.exec("INSERT INTO QUELVARA_PUNTOS (CLIENTE_ID, NATURALEZA, VALOR_PUNTOS, TIPO_DOCTO) "
                   "VALUES (30, 'E', 250, 'F')");
            s.exec(
                "INSERT INTO CLAVES_ARTICULOS (CLAVE_ARTICULO, ARTICULO_ID) VALUES ('GHOST', 999)");
            for (const char* pct : {"10", "5"}) {
                Policy p;
                p.percent = pct;
                p.articleId = 2;
                addPolicy(s, p);
            }
            Policy offer;
            offer.percent = "10";
            offer.articleId = 1;
            addPolicy(s, offer);
            setMaxDiscount(s, 2, "12");
        }
        // inPlace runs our discount body inside its own statements, as a kiosk
        // does where another kiosk holds a body it could not replace.
        CompanyDatabase one, steps, inPlace;
        inPlace.discount.installed = DiscountBody::Installed::Other;
        for (CompanyDatabase* db : {&one, &steps, &inPlace}) {
            db->fbDatabase.setDatabaseName(path);
            db->fbDatabase.params() = Access{}.params();
            db->fbDatabase.setConnected(true);
        }
        // Installed through one connection but kept in the database, so steps finds the procedure
        // as well.
        InstallDiscountProcedure(one);
        const QString codes[] = {"A1",
                                 "B2",
                                 "K2",
                                 "T3",
                                 "L4",
                                 "GHOST",
                                 "NO-EXISTE",
                                 "C30",
                                 "",
                                 "  A1",
                                 "A1       ",
                                 "ñandú",
                                 QString(40, u'9'),
                                 QString::fromUtf8("€uro"),
                                 "x'; drop table articulos; --"};
        for (const int customer : {1, 20}) {
            for (const QString& code : codes) {
                SCOPED_TRACE(code.toStdString() + " for customer " + std::to_string(customer));
                const PricingContext ctx{customer, 1, 1};
                // The expected result is computed anew for each code and customer, so the test
                // holds no prices of its own: it proves that the paths agree, not that the price
                // is right.
                const PriceResult expected = LookupPriceStepByStep(steps, code, ctx);
                expectSameResult(LookupPrice(one, code, ctx), expected);
                // The body run in place is compared only on the newer form, both in the block and
                // in steps.
                if (form == MaxDiscountForm::TwoOutputs) {
                    expectSameResult(LookupPrice(inPlace, code, ctx), expected);
                    expectSameResult(LookupPriceStepByStep(inPlace, code, ctx), expected);
                }
            }
        }
        // Without this check the test could pass with the block never used, since a fallback to
        // the steps would compare the steps with themselves.
        EXPECT_EQ(one.lookupBlock.available(), form == MaxDiscountForm::TwoOutputs);
        if (form == MaxDiscountForm::TwoOutputs) {
            EXPECT_TRUE(inPlace.lookupBlock.available());
        }
    }
    setClockForTesting({});
}

// A block that could not be built (here: the discount procedure was not there
// yet) is tried again later, and the fallback is logged once.
TEST(LookupInOneCall, IsTriedAgainAfterAFailureAndTheFallbackIsLoggedOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath("EMPRESA.fdb");
    createCompany(path, Access{});
    {
        Session s(path, Access{});
        addArticle(s, {1, "A", "Pieza", "10", {"A1"}, {}});
    }
    // Made before the first lookup, so that it catches the line logged at the first fallback.
    test::DbLog log;
    CompanyDatabase kiosk;
    kiosk.fbDatabase.setDatabaseName(path);
    kiosk.fbDatabase.params() = Access{}.params();
    kiosk.fbDatabase.setConnected(true);
    // No wait between attempts: each lookup tries to build the block again, and the test needs no
    // sleep.
    kiosk.lookupBlock.retryAfterMs = 0;
    for (int scan = 0; scan < 2; ++scan) {
        // The steps need the discount procedure too, so both scans end with an error. The second
        // one fails again but must not log the fallback again.
        EXPECT_FALSE(LookupPrice(kiosk, "A1", {1, 1, 1}).ErrorText.isEmpty());
        EXPECT_FALSE(kiosk.lookupBlock.available());
    }
    EXPECT_EQ(log.lines().filter("paso a paso").size(), 1) << log.lines().join('|').toStdString();

    // The procedure is installed through another connection, as when a different kiosk does it;
    // nothing is reset on the first one, which must recover by its own retry.
    CompanyDatabase other;
    other.fbDatabase.setDatabaseName(path);
    other.fbDatabase.params() = Access{}.params();
    other.fbDatabase.setConnected(true);
    InstallDiscountProcedure(other);
    const PriceResult r = LookupPrice(kiosk, "A1", {1, 1, 1});
    EXPECT_EQ(r.ErrorText, "");
    // 10 with no tax and no policy: 100000 counts.
    EXPECT_EQ(r.FinalPrice.count(), 100000);
    EXPECT_TRUE(kiosk.lookupBlock.available());
}
