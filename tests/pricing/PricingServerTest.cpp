/*
 * Runs price lookups against a real Firebird server, where restarts, other users, competing kiosks
 * and the network come into play. Each test gets a fresh company database holding one discounted
 * article, attaches to it and compares the looked-up price, which stays the same however the
 * connection or the discount procedure was disturbed. A second fixture puts a relay between client
 * and server, so that round trips can be counted and the link cut or silenced. The order matters
 * throughout: the database exists before anything attaches, and counts and logs start after the
 * preparation they must leave out.
 */
#include "bench/Relay.h"
#include "fixture/Fixture.h"
#include "fixture/Pictures.h"
#include "pricing/ArticlePicture.h"
#include "pricing/Clock.h"
#include "pricing/DiscountProcedure.h"
#include "pricing/LookupPrice.h"
#include "tests/pricing/DbLog.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <QTemporaryDir>
#include <atomic>
#include <thread>

using namespace lz;
using namespace lz::fixture;

namespace {

// Creates the company database anew for each test and keeps the administrator's access to it. Its
// one article costs 10 plus 16 % tax, 11.60, and the 10 % policy brings that to 10.44; this is the
// 104400 counts the tests expect.
class ServerPricing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        info = test::server();
        admin.prefix = info.prefix();
        admin.password = info.sysdbaPassword;
        path = dir.filePath("EMPRESA.fdb");
        createCompany(path, admin);
        Session s(path, admin);
        addArticle(s, {1, QString::fromUtf8("Azúcar"), "Kilo", "10", {"750"}, {"16"}});
        Policy p;
        p.percent = "10";
        p.articleId = 1;
        addPolicy(s, p);
    }
    // Opens the company under the given access. The server prefix comes from the access and not
    // from the fixture, so the same path can be reached directly, as another user or through a
    // relay.
    void attach(CompanyDatabase& company, const Access& access) {
        company.fbDatabase.setDatabaseName(access.prefix + path);
        company.fbDatabase.params() = access.params();
        company.fbDatabase.setConnected(true);
    }

    QTemporaryDir dir;
    test::ServerInfo info;
    Access admin;
    QString path;
};

} // namespace

TEST_F(ServerPricing, NextLookupAfterAServerRestartReattachesAndPrices) {
    CompanyDatabase company;
    attach(company, admin);
    InstallDiscountProcedure(company);
    PriceResult r = LookupPrice(company, "750", {1, 1, 1});
    ASSERT_EQ(r.ErrorText, "");
    EXPECT_EQ(r.FinalPrice.count(), 104400);

    // The company stays attached across the restart, so the next lookup starts from a dead
    // connection and has to replace it itself.
    test::restartServer();

    r = LookupPrice(company, "750", {1, 1, 1});
    EXPECT_EQ(r.ErrorText, "");
    EXPECT_EQ(r.FinalPrice.count(), 104400);
    EXPECT_EQ(r.Description, QString::fromUtf8("Azúcar"));
}

TEST_F(ServerPricing, LookupWhileTheServerIsDownReportsThenRecovers) {
    CompanyDatabase company;
    attach(company, admin);
    InstallDiscountProcedure(company);
    ASSERT_EQ(LookupPrice(company, "750", {1, 1, 1}).ErrorText, "");

    test::stopServer();
    const PriceResult down = LookupPrice(company, "750", {1, 1, 1});
    // A non-fatal check: an ASSERT would leave the test here with the server still stopped, and
    // the tests after it would fail as well.
    EXPECT_FALSE(down.ErrorText.isEmpty());
    test::startServer();

    const PriceResult up = LookupPrice(company, "750", {1, 1, 1});
    EXPECT_EQ(up.ErrorText, "");
    EXPECT_EQ(up.FinalPrice.count(), 104400);
}

TEST_F(ServerPricing, AUserOtherThanTheOwnerRunsTheDiscountThroughTheRole) {
    {
        Session s(path, admin);
        // Users belong to the server and outlive the temporary database, so a repeated run must
        // accept one that already exists.
        s.exec("CREATE OR ALTER USER KIOSCO PASSWORD 'caja2026'");
        s.exec("GRANT USUARIO_MICROSIP TO KIOSCO");
    }
    CompanyDatabase owner;
    attach(owner, admin);
    InstallDiscountProcedure(owner);
    owner.fbDatabase.close();

    Access kiosk = admin;
    kiosk.user = "KIOSCO";
    kiosk.password = "caja2026";
    // In Firebird a role granted to a user gives its rights only once it is in force, so the
    // attachment names it.
    kiosk.role = "USUARIO_MICROSIP";
    CompanyDatabase company;
    attach(company, kiosk);
    const PriceResult r = LookupPrice(company, "750", {1, 1, 1});
    EXPECT_EQ(r.ErrorText, "");
    EXPECT_TRUE(r.OnOffer);
    EXPECT_EQ(r.FinalPrice.count(), 104400);
}

namespace {

// An older program's QUELVARA_GET_DSCTO_ART: half off everything.
const char* const ForeignBody =
    "CREATE OR ALTER PROCEDURE QUELVARA_GET_DSCTO_ART (V_CLIENTE_ID INTEGER, V_ARTICULO_ID "
    "INTEGER, V_FECHA_VENTA DATE, V_HORA_VENTA TIME, V_UNIDADES NUMERIC(18,5)) RETURNS (DESCUENTO "
    "NUMERIC(9,6), FUE_TOPADO CHAR(1), DESCUENTO_CLI NUMERIC(9,6), DESCUENTO_VOL NUMERIC(9,6), "
    "DESCUENTO_PROMO NUMERIC(9,6)) AS BEGIN DESCUENTO = 50; FUE_TOPADO = 'N'; DESCUENTO_CLI = 50; "
    "DESCUENTO_VOL = 0; DESCUENTO_PROMO = 0; END";

} // namespace

TEST_F(ServerPricing, AKioskThatCannotReplaceAnotherDiscountBodyPricesWithItsOwn) {
    {
        Session s(path, admin);
        s.exec(ForeignBody);
        s.exec("GRANT EXECUTE ON PROCEDURE QUELVARA_GET_DSCTO_ART TO USUARIO_MICROSIP");
    }
    // Another kiosk prices with the older body and so holds it.
    CompanyDatabase other;
    attach(other, admin);
    // The foreign body takes 50 %: 116000 becomes 58000. This proves that the older procedure is
    // really in use before the kiosk tries to replace it.
    ASSERT_EQ(LookupPrice(other, "750", {1, 1, 1}).FinalPrice.count(), 58000);

    // Starts after the other kiosk's lookup, so the lines counted below come from this kiosk
    // alone.
    test::DbLog log;
    CompanyDatabase kiosk;
    attach(kiosk, admin);
    InstallDiscountProcedure(kiosk);
    EXPECT_EQ(kiosk.discount.installed, DiscountBody::Installed::Other);
    kiosk.discount.retryAfterMs = 0; // every lookup tries the install again
    for (int scan = 0; scan < 2; ++scan) {
        SCOPED_TRACE(scan);
        const PriceResult r = LookupPrice(kiosk, "750", {1, 1, 1});
        EXPECT_EQ(r.ErrorText, "");
        EXPECT_EQ(r.FinalPrice.count(), 104400);
        // The step-by-step way must avoid the foreign body too; with it the price would be 58000.
        EXPECT_EQ(LookupPriceStepByStep(kiosk, "750", {1, 1, 1}).FinalPrice.count(), 104400);
    }
    // The first install and the retries during both scans all fail for the same reason, yet leave
    // one line between them. Fatal, because the next check reads that line by index.
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join('|').toStdString();
    EXPECT_TRUE(log.lines()[0].contains("in use")) << log.lines()[0].toStdString();

    // Once the other kiosk lets go, the next try installs our body.
    other.fbDatabase.close();
    EXPECT_EQ(LookupPrice(kiosk, "750", {1, 1, 1}).FinalPrice.count(), 104400);
    EXPECT_EQ(kiosk.discount.installed, DiscountBody::Installed::Ours);
    // A new attachment that installs nothing explicitly shows that the body stored in the database
    // has changed, not just the first kiosk's way of pricing.
    CompanyDatabase later;
    attach(later, admin);
    EXPECT_EQ(LookupPrice(later, "750", {1, 1, 1}).FinalPrice.count(), 104400);
}

TEST_F(ServerPricing, KiosksInstallingTogetherAllEndWithOurBodyAndLogNothing) {
    test::DbLog log;
    constexpr int Kiosks = 4;
    std::vector<std::unique_ptr<CompanyDatabase>> kiosks;
    for (int i = 0; i < Kiosks; ++i) {
        kiosks.push_back(std::make_unique<CompanyDatabase>());
        attach(*kiosks.back(), admin);
    }
    std::vector<std::thread> starts;
    std::atomic<int> ready{0};
    for (auto& k : kiosks)
        starts.emplace_back([&ready, db = k.get()] {
            ++ready;
            // Holds each thread until all four have started, so that the installs really overlap
            // instead of running one after another.
            while (ready.load() < Kiosks) {
            }
            InstallDiscountProcedure(*db);
        });
    // The threads write to the company objects read below and hold a reference to the ready
    // counter, so all must end first.
    for (auto& t : starts)
        t.join();
    for (auto& k : kiosks) {
        EXPECT_EQ(k->discount.installed, DiscountBody::Installed::Ours);
        EXPECT_EQ(LookupPrice(*k, "750", {1, 1, 1}).FinalPrice.count(), 104400);
    }
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('|').toStdString();
}

namespace {

// Through a relay of our own, as from a till across the shop's network.
class RelayedPricing : public ServerPricing {
protected:
    // The base set-up comes first because it creates the database and fills in the access copied
    // here. The owner installs the procedure over a direct connection, which keeps that traffic
    // out of the relay's count.
    void SetUp() override {
        ServerPricing::SetUp();
        CompanyDatabase owner;
        attach(owner, admin);
        InstallDiscountProcedure(owner);
        relay = std::make_unique<bench::Relay>(info.port + 1, info.port);
        Access through = admin;
        through.prefix = QString::fromStdString(relay->prefix());
        attach(company, through);
    }
    // Counts one lookup as the difference between two readings of the relay's running total, so
    // earlier traffic doesn't matter. The result is handed out only when asked for.
    long long tripsOf(const QString& code, PriceResult* out = nullptr) {
        const long long before = relay->roundTrips();
        const PriceResult r = LookupPrice(company, code, {1, 1, 1});
        if (out)
            *out = r;
        return relay->roundTrips() - before;
    }

    std::unique_ptr<bench::Relay> relay;
    // Declared after the relay and therefore destroyed before it, so the attachment closes while
    // its relay still exists.
    CompanyDatabase company;
};

} // namespace

TEST_F(RelayedPricing, AScanTakesAtMostTwoRoundTripsAndOneMoreAfterAnIdlePause) {
    // The first scans of an attachment prepare their statements.
    LookupPrice(company, "750", {1, 1, 1});
    // The unknown code is warmed up as well, so that statements used only when nothing is found
    // are not charged to the measured scans.
    LookupPrice(company, "NO-EXISTE", {1, 1, 1});
    ASSERT_TRUE(company.lookupBlock.available());
    const struct {
        const char* code;
        bool found;
    } codes[] = {{"750", true}, {"NO-EXISTE", false}, {"750", true}, {"", false}};
    for (const auto& c : codes) {
        SCOPED_TRACE(c.code);
        PriceResult r;
        EXPECT_LE(tripsOf(c.code, &r), 2);
        EXPECT_EQ(r.ErrorText, "");
        EXPECT_EQ(r.Found, c.found);

        // Called outside the measurement, so its own trips don't count. The next lookup is allowed
        // one trip more than the two of a scan within open transactions.
        EndCompanyTransactions(company);
        EXPECT_LE(tripsOf(c.code), 3);
    }
    PriceResult r;
    tripsOf("750", &r);
    EXPECT_EQ(r.FinalPrice.count(), 104400);
}

TEST_F(RelayedPricing, EveryScanIsPricedWhenTheLinkIsCutEveryHundredScans) {
    qint64 longest = 0;
    QElapsedTimer t;
    for (int i = 0; i < 1000; ++i) {
        if (i > 0 && i % 100 == 0)
            relay->cutAll();
        t.start();
        const PriceResult r = LookupPrice(company, "750", {1, 1, 1});
        longest = std::max(longest, t.elapsed());
        ASSERT_EQ(r.ErrorText, "") << "scan " << i;
        ASSERT_EQ(r.FinalPrice.count(), 104400) << "scan " << i;
    }
    // Cuts fall at scans 100, 200 and so on to 900: nine reconnections besides the first
    // connection make ten.
    EXPECT_GE(relay->accepted(), 10);
    EXPECT_LT(longest, 5000); // a reattach, never the reconnect loop's waits
}

// The network falls silent mid-commit: the relay keeps the connection and
// accepts new ones but passes nothing on.
TEST_F(RelayedPricing, EndingTheTransactionsReturnsWhenTheNetworkFallsSilent) {
    ASSERT_EQ(LookupPrice(company, "750", {1, 1, 1}).ErrorText, "");
    // Without an open transaction there would be nothing to commit, and the call could return at
    // once without touching the silent network.
    ASSERT_TRUE(company.fbUpdateTrans.active());
    relay->setSilent(true);
    std::atomic<bool> ended{false};
    // Runs in a thread of its own so that the test can give up waiting after 30 seconds instead of
    // hanging with the call.
    std::thread idleEnd([&] {
        EndCompanyTransactions(company);
        ended = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!ended && waited.elapsed() < 30000)
        QThread::msleep(10);
    // Taken before the network comes back: a commit that ends only because the silence was lifted
    // must not pass as one that ended by itself.
    const bool endedWhileSilent = ended;
    relay->setSilent(false); // lets a commit without a bound finish
    idleEnd.join();
    EXPECT_TRUE(endedWhileSilent) << "still waiting after " << waited.elapsed() << " ms";

    const PriceResult r = LookupPrice(company, "750", {1, 1, 1});
    EXPECT_EQ(r.ErrorText, "");
    EXPECT_EQ(r.FinalPrice.count(), 104400);
}

// A picture crosses the network in segments as large as the client takes; a
// picture already known, or too large, costs only the id's one statement.
TEST_F(RelayedPricing, APictureTakesOneRoundTripPerSegmentAndAKnownOneNone) {
    const QByteArray jpeg = detailedPicture();
    {
        Session s(path, admin);
        addArticlePicture(s, 1, jpeg);
    }
    db::Connection conn;
    conn.setDatabaseName(QString::fromStdString(relay->prefix()) + path);
    conn.params() = admin.params();
    conn.open();
    ArticlePictureSource source(conn);
    ASSERT_TRUE(source.available());
    auto trips = [&](std::optional<db::BlobId> known, qint64 max, PictureFetch* out) {
        const long long before = relay->roundTrips();
        *out = source.fetch(1, known, max);
        return relay->roundTrips() - before;
    };
    // Division rounded up: 65535 bytes make one segment, 65536 make two.
    const long long segments = (jpeg.size() + 65534) / 65535;
    PictureFetch f;
    // Start, the id's statement, opening the blob, its segments, closing it, commit.
    EXPECT_LE(trips(std::nullopt, 1 << 20, &f), segments + 5);
    ASSERT_EQ(f.state, PictureFetch::State::Picture);
    EXPECT_EQ(f.bytes, jpeg);
    // The id from the first fetch is copied into the parameter before the result overwrites f, so
    // f can serve as both.
    EXPECT_LE(trips(f.id, 1 << 20, &f), 3);
    EXPECT_EQ(f.state, PictureFetch::State::Unchanged);
    // The limit is one byte below the picture's size and no id is given, so only the size can
    // cause the refusal.
    EXPECT_LE(trips(std::nullopt, jpeg.size() - 1, &f), 3);
    EXPECT_EQ(f.state, PictureFetch::State::Refused);
}
