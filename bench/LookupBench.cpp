// lookup-bench: how long a scan's lookup takes, against a large catalogue.
//
//   lookup-bench [--articles N] [--lookups M] [--port P] [--keep DIR]
//
// For the embedded engine and for a loopback server it times, over the same
// random mix of existing and missing codes:
//   a) LookupPrice as built;
//   b) LookupPrice with statement reuse off (every statement prepared again);
//   c) the floor: an already prepared trivial statement run as often, and in the
//      same shapes (selects and procedure calls), as the lookup runs its own.
// Then, through a relay of its own between the program and the loopback server
// (on port P + 1), it counts the round trips of a priced and of a not-found
// scan in a burst, and times each way of looking up with 0.5 ms and 2 ms added
// to every round trip, as on a shop's LAN and Wi-Fi; and the round trips of a
// scale label's scan. Last, through a relay on port P + 2, the round trips and
// time of fetching an article's ~300 KB JPEG from the company database: read
// the first time, found unchanged by its id after that, refused above a maximum;
// and the round trips of that picture brought by the kiosk's ArticlePictures for
// a first scan of the article, a second one, and a first one after a restart:
// a second scan of the same article fetches nothing.

#include "bench/BenchSupport.h"
#include "bench/Relay.h"
#include "db/StoredProc.h"
#include "fixture/Fixture.h"
#include "fixture/Pictures.h"
#include "pictures/ArticlePictures.h"
#include "pricing/ArticlePicture.h"
#include "pricing/DiscountProcedure.h"
#include "pricing/LookupPrice.h"
#include "pricing/PriceResult.h"
#include "screen/ArticlePhoto.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace lz;
using namespace lz::fixture;
using lz::bench::Figures;
using lz::bench::percentiles;

namespace {

struct Code {
    QString text;
    bool exists;
    bool customer = false;
};

std::vector<Code> randomCodes(int count, int articles, quint32 seed) {
    QRandomGenerator rng(seed);
    std::vector<Code> codes;
    for (int i = 0; i < count; ++i) {
        const int id = int(rng.bounded(articles)) + 1;
        switch (rng.bounded(4)) {
        case 3: // a customer's key, not an article's: its points are read
            if (rng.bounded(2) == 0) {
                codes.push_back({QStringLiteral("CLI%1").arg(rng.bounded(3) + 1), false, true});
                break;
            }
            [[fallthrough]];
        case 0: // missing
            codes.push_back(
                {QStringLiteral("99%1").arg(rng.bounded(100000000u), 11, 10, QChar(u'0')), false});
            break;
        case 1: // second key of an even article
            codes.push_back(
                {QStringLiteral("K%1").arg(id - id % 2 + 2 > articles ? 2 : id - id % 2 + 2),
                 true});
            break;
        default:
            codes.push_back({catalogueCode(id), true});
        }
    }
    return codes;
}

using Work = std::function<void(const Code&)>;

// Runs each code once through every variant and returns each variant's times,
// in µs. The variants take turns code by code (in rotating order), so drifts
// in the machine's speed fall on all of them alike.
std::vector<std::vector<double>> timeInterleaved(const std::vector<Code>& codes,
                                                 const std::vector<Work>& variants) {
    for (std::size_t i = 0; i < std::min<std::size_t>(codes.size(), 100); ++i)
        for (const Work& w : variants)
            w(codes[i]); // warm-up
    std::vector<std::vector<double>> us(variants.size());
    QElapsedTimer t;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        for (std::size_t k = 0; k < variants.size(); ++k) {
            const std::size_t v = (i + k) % variants.size();
            t.start();
            variants[v](codes[i]);
            us[v].push_back(double(t.nsecsElapsed()) / 1000.0);
        }
    }
    return us;
}

void attach(CompanyDatabase& company, const QString& database, const Access& access) {
    company.fbDatabase.setDatabaseName(database);
    company.fbDatabase.params() = access.params();
    company.fbDatabase.setConnected(true);
}

void runVariants(const char* where, const QString& database, const Access& access,
                 const std::vector<Code>& codes) {
    PricingContext ctx{1, 1, 1};
    std::printf(
        "\n%s (%zu lookups, %d%% existing)\n", where, codes.size(),
        int(100 *
            std::count_if(codes.begin(), codes.end(), [](const Code& c) { return c.exists; }) /
            codes.size()));

    CompanyDatabase built, unshared, floor;
    for (CompanyDatabase* db : {&built, &unshared, &floor})
        attach(*db, database, access);
    unshared.fbDatabase.setStatementReuse(false);

    // A priced lookup runs three selects and three procedure calls; a code
    // that is no key runs three selects (key, table test, customer key).
    EnsureCompanyTransactions(floor);
    auto& select = floor.Query;
    select.sql() << "select 1 from rdb$database";
    auto& call = floor.fbSP;
    call.setProcedureName(QStringLiteral("LZ_NOOP"));

    const auto us = timeInterleaved(
        codes, {[&](const Code& code) {
                    const PriceResult r = LookupPrice(built, code.text, ctx);
                    if (!r.ErrorText.isEmpty() || r.Found != code.exists) {
                        std::fprintf(stderr, "lookup of %s failed: %s\n", qPrintable(code.text),
                                     qPrintable(r.ErrorText));
                        std::exit(1);
                    }
                },
                [&](const Code& code) { LookupPrice(unshared, code.text, ctx); },
                [&](const Code& code) {
                    for (int i = 0; i < 3; ++i) {
                        select.execute();
                        select.field(0).asInt();
                        select.close();
                    }
                    if (code.exists)
                        for (int i = 0; i < 3; ++i) {
                            call.executeProcedure();
                            call.output(0).asInt();
                        }
                }});
    const Figures a = percentiles(us[0]), b = percentiles(us[1]), c = percentiles(us[2]);
    std::printf("  %-34s p50 %8.1f us   p99 %8.1f us\n", "a) LookupPrice", a.p50, a.p99);
    std::printf("  %-34s p50 %8.1f us   p99 %8.1f us\n", "b) LookupPrice, no statement reuse",
                b.p50, b.p99);
    std::printf("  %-34s p50 %8.1f us   p99 %8.1f us\n", "c) floor: prepared trivial calls", c.p50,
                c.p99);
    std::printf("  a/c (p50) = %.2f   b/a (p50) = %.2f\n", a.p50 / c.p50, b.p50 / a.p50);
}

struct Way {
    const char* name;
    std::function<PriceResult(CompanyDatabase&, const QString&, const PricingContext&)> lookup;
};

// The most round trips one scan of each kind took, over a burst of scans.
void countRoundTrips(bench::Relay& relay, CompanyDatabase& db, const Way& way,
                     const std::vector<Code>& codes) {
    const PricingContext ctx{1, 1, 1};
    long long priced = 0, customers = 0, missing = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const long long before = relay.roundTrips();
        const PriceResult r = way.lookup(db, codes[i].text, ctx);
        const long long trips = relay.roundTrips() - before;
        if (!r.ErrorText.isEmpty()) {
            std::fprintf(stderr, "lookup of %s failed: %s\n", qPrintable(codes[i].text),
                         qPrintable(r.ErrorText));
            std::exit(1);
        }
        if (i < 10)
            continue; // statements prepared, transactions started
        if (codes[i].customer && !r.Points) {
            std::fprintf(stderr, "customer key %s found no points\n", qPrintable(codes[i].text));
            std::exit(1);
        }
        long long& most = codes[i].exists ? priced : codes[i].customer ? customers : missing;
        most = std::max(most, trips);
    }
    std::printf("  %s\n    round trips per priced scan: %lld\n    round trips per customer scan: "
                "%lld\n    round trips per not-found scan: %lld\n",
                way.name, priced, customers, missing);
}

// A scale label's EAN-13: prefix 2, the article's six digits, an amount of 5, the check digit.
QString scaleLabel(int articleId, int amountCents) {
    const QString body = QStringLiteral("2%1%2")
                             .arg(articleId, 6, 10, QChar(u'0'))
                             .arg(amountCents, 5, 10, QChar(u'0'));
    return body + QString::number(eanCheckDigit(body));
}

// The most round trips a scale label's scan took: the label is read where it
// is scanned, and its article looked up as any code is.
void countLabelRoundTrips(bench::Relay& relay, CompanyDatabase& db, int articles) {
    // The catalogue's keys are "75" and 11 digits: "7500000" and the label's six.
    const ScaleLayouts scales = readScaleLayouts([](const QString& key) -> std::optional<QString> {
        if (key == u"Etiqueta1")
            return QStringLiteral("2AAAAAAIIIIIC");
        if (key == u"Clave1")
            return QStringLiteral("+7500000");
        return std::nullopt;
    });
    const PricingContext ctx{1, 1, 1};
    long long most = 0;
    QRandomGenerator rng(7);
    for (int i = 0; i < 60; ++i) {
        const int id = int(rng.bounded(std::min(articles, 999999))) + 1;
        const long long before = relay.roundTrips();
        const PriceResult r = LookupScan(db, scaleLabel(id, 100 + i), ctx, scales.layouts);
        const long long trips = relay.roundTrips() - before;
        if (!r.ErrorText.isEmpty() || !r.Found || !r.Scale) {
            std::fprintf(stderr, "the label of article %d was not priced: %s\n", id,
                         qPrintable(r.ErrorText));
            std::exit(1);
        }
        if (i >= 10)
            most = std::max(most, trips);
    }
    std::printf("    round trips per scale label scan: %lld\n", most);
}

void runThroughRelay(int relayPort, int serverPort, const QString& database, const Access& access,
                     const std::vector<Code>& codes, const std::vector<Way>& ways, int articles) {
    bench::Relay relay(relayPort, serverPort);
    const QString path = QString::fromStdString(relay.prefix()) + database;
    std::vector<std::unique_ptr<CompanyDatabase>> dbs;
    for (std::size_t i = 0; i < ways.size(); ++i) {
        dbs.push_back(std::make_unique<CompanyDatabase>());
        attach(*dbs.back(), path, access);
    }
    std::printf("\nthrough the relay (burst of %zu scans)\n", codes.size());
    for (std::size_t i = 0; i < ways.size(); ++i)
        countRoundTrips(relay, *dbs[i], ways[i], codes);
    countLabelRoundTrips(relay, *dbs.back(), articles);

    const std::vector<Code> timed(codes.begin(),
                                  codes.begin() + std::min<std::size_t>(codes.size(), 300));
    for (int perTripUs : {500, 2000}) {
        relay.setDelay(std::chrono::microseconds(perTripUs / 2));
        std::vector<Work> variants;
        for (std::size_t i = 0; i < ways.size(); ++i)
            variants.push_back([&, i](const Code& code) {
                ways[i].lookup(*dbs[i], code.text, {1, 1, 1});
            });
        const auto us = timeInterleaved(timed, variants);
        std::printf("  %.1f ms added per round trip (%zu lookups)\n", perTripUs / 1000.0,
                    timed.size());
        for (std::size_t i = 0; i < ways.size(); ++i) {
            const Figures f = percentiles(us[i]);
            std::printf("    %-32s p50 %8.1f us   p99 %8.1f us\n", ways[i].name, f.p50, f.p99);
        }
    }
}

void runPictureFetch(int relayPort, int serverPort, const QString& path, const Access& admin,
                     const Access& user) {
    QFile::remove(path);
    createCompany(path, admin);
    const QByteArray jpeg = detailedPicture();
    {
        Session s(path, admin);
        addArticle(s, {1, QStringLiteral("Café"), "Pieza", "10", {"750"}, {}});
        addArticlePicture(s, 1, jpeg);
        addArticle(s, {2, QStringLiteral("Té"), "Pieza", "10", {"751"}, {}});
        addArticlePicture(s, 2, drawnPicture({640, 480}, {}, QColor(30, 60, 220)));
    }
    bench::Relay relay(relayPort, serverPort);
    db::Connection conn;
    conn.setDatabaseName(QString::fromStdString(relay.prefix()) + path);
    conn.params() = user.params();
    conn.open();
    ArticlePictureSource source(conn);
    source.available(); // read once per attachment
    std::printf("\npicture fetch through the relay (a 1920x1080 JPEG of %lld bytes, %lld segments "
                "of 65535)\n",
                static_cast<long long>(jpeg.size()),
                static_cast<long long>((jpeg.size() + 65534) / 65535));
    const qint64 max = 8 << 20;
    std::optional<db::BlobId> known;
    for (int perTripUs : {0, 500, 2000}) {
        relay.setDelay(std::chrono::microseconds(perTripUs / 2));
        struct Kind {
            const char* name;
            std::function<PictureFetch()> fetch;
            PictureFetch::State expected;
        };
        const Kind kinds[] = {
            {"first fetch (bytes read)", [&] { return source.fetch(1, std::nullopt, max); },
             PictureFetch::State::Picture},
            {"unchanged (id known)", [&] { return source.fetch(1, known, max); },
             PictureFetch::State::Unchanged},
            {"refused (above maximum)", [&] { return source.fetch(1, std::nullopt, 1000); },
             PictureFetch::State::Refused},
        };
        std::printf("  %.1f ms added per round trip\n", perTripUs / 1000.0);
        for (const Kind& k : kinds) {
            std::vector<double> us;
            long long trips = 0;
            QElapsedTimer t;
            for (int i = 0; i < 20; ++i) {
                const long long before = relay.roundTrips();
                t.start();
                const PictureFetch f = k.fetch();
                us.push_back(double(t.nsecsElapsed()) / 1000.0);
                trips = std::max(trips, relay.roundTrips() - before);
                if (f.state != k.expected ||
                    (f.state == PictureFetch::State::Picture && f.bytes != jpeg)) {
                    std::fprintf(stderr, "picture fetch: %s gave state %d\n", k.name, int(f.state));
                    std::exit(1);
                }
                known = f.id;
            }
            const Figures f = percentiles(us);
            std::printf("    %-26s round trips %3lld   p50 %9.1f us   p99 %9.1f us\n", k.name,
                        trips, f.p50, f.p99);
        }
    }

    relay.setDelay({});
    QTemporaryDir cache;
    const ArticlePictures::Source from{conn.databaseName(), user.params(), QString()};
    ArticlePhoto photo;
    photo.resize(400, 400);
    photo.show();
    auto trips = [&](ArticlePictures& pictures, std::int32_t articleId, const char* code) {
        PriceResult result;
        result.Found = true;
        result.ArticleID = articleId;
        result.Code = QString::fromLatin1(code);
        PictureOutcome outcome = PictureOutcome::Unknown;
        const long long before = relay.roundTrips();
        pictures.request(result, from, [&outcome](PictureOutcome o) { outcome = o; });
        if (!pictures.waitIdle() || outcome != PictureOutcome::Found) {
            std::fprintf(stderr, "the picture of article %d did not come\n", int(articleId));
            std::exit(1);
        }
        return relay.roundTrips() - before;
    };
    std::printf("  the kiosk's pictures (ArticlePictures, %d x %d), round trips of the picture:\n",
                photo.width(), photo.height());
    {
        ArticlePictures pictures(
            photo, [] { return std::uint64_t(1); }, cache.path().toStdU16String());
        const long long attach = trips(pictures, 2, "751");
        const long long first = trips(pictures, 1, "750");
        const long long second = trips(pictures, 1, "750");
        std::printf("    %-44s %3lld\n    %-44s %3lld\n    %-44s %3lld\n",
                    "first scan, the worker attaching (a 640x480)", attach,
                    "first scan of the 300 KB picture", first, "second scan of the same article",
                    second);
    }
    ArticlePictures restarted(
        photo, [] { return std::uint64_t(1); }, cache.path().toStdU16String());
    std::printf("    %-44s %3lld\n", "first scan after a restart (disk cache)",
                trips(restarted, 1, "750"));
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreenWithoutDisplay();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const char* name, const QString& fallback) {
        return bench::option(args, name, fallback);
    };
    const int articles = option("--articles", "100000").toInt();
    const int lookups = option("--lookups", "2000").toInt();
    const int port = option("--port", "3058").toInt();

    QTemporaryDir tmp;
    const QString dir = option("--keep", tmp.path());
    QDir().mkpath(dir);
    const QString embedded = dir + "/catalogue.fdb";
    const QString served = dir + "/catalogue-server.fdb";
    try {
        if (!QFile::exists(embedded)) {
            std::printf("building a catalogue of %d articles in %s ...\n", articles,
                        qPrintable(embedded));
            std::fflush(stdout);
            QElapsedTimer t;
            t.start();
            createCompany(embedded, Access{});
            Session s(embedded, Access{});
            generateCatalogue(s, articles);
            for (int c = 1; c <= 3; ++c) {
                s.exec(QStringLiteral("INSERT INTO CLAVES_CLIENTES (CLAVE_CLIENTE, CLIENTE_ID) "
                                      "VALUES ('CLI%1', 1)")
                           .arg(c));
                s.exec(QStringLiteral("INSERT INTO QUELVARA_PUNTOS (CLIENTE_ID, NATURALEZA, "
                                      "VALOR_PUNTOS, TIPO_DOCTO) VALUES (1, 'E', %1, 'F')")
                           .arg(c * 100));
            }
            s.script(QStringLiteral(
                "SET TERM ^ ;\nCREATE PROCEDURE LZ_NOOP RETURNS (X INTEGER) AS BEGIN X = 1; END^\n"
                "SET TERM ; ^\n"));
            CompanyDatabase company;
            attach(company, embedded, Access{});
            InstallDiscountProcedure(company);
            std::printf("built in %.1f s\n", double(t.elapsed()) / 1000.0);
        }
        const std::vector<Code> codes = randomCodes(lookups, articles, 20261213);
        runVariants("embedded engine", embedded, Access{}, codes);

        // The server gets its own copy: an embedded process and a server may
        // not open one file at once.
        QFile::remove(served);
        QFile::copy(embedded, served);
        const QString serverDir = dir + "/server";
        const std::optional<Access> started = bench::startServer(serverDir, port);
        if (!started) {
            std::fprintf(stderr, "could not start the loopback server\n");
            return 1;
        }
        const Access server = *started;
        const Access user{"", server.user, server.password, ""};
        runVariants("loopback server", server.prefix + served, user, codes);
        runThroughRelay(port + 1, port, served, user, codes,
                        {{"step by step (before)", LookupPriceStepByStep},
                         {"LookupPrice (one block)", LookupPrice}},
                        articles);
        runPictureFetch(port + 2, port, dir + "/pictures-server.fdb", server, user);
        bench::firebirdServer({"stop", serverDir});
    } catch (const lz::Error& e) {
        std::fprintf(stderr, "lookup-bench: %s\n", e.what());
        bench::firebirdServer({"stop", dir + "/server"});
        return 1;
    }
    return 0;
}
