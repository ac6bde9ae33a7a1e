// search-bench: the search by name against a large catalogue.
//
//   search-bench [--articles N] [--port P] [--relay-port R] [--keep DIR]
//
// On a catalogue of N articles (100,000 by default) whose names are made of
// some 140 common words, as a shop's are:
//   a) the index built from the loopback server, through a relay of its own
//      (on port R, by default P + 1): the time from attaching to the index
//      ready, the round trips the read took, and the time again with 1 ms
//      added to each round trip;
//   b) the index's memory: what the heap grew by while it was built and the
//      catalogue read was let go of, and the index's own reckoning;
//   c) a key typed to the results painted: the search screen of a 1366 x 768
//      window answering each key of many names typed letter by letter, the
//      rows painted before the time is taken;
//   d) the prices of the rows on the screen in one call of the block that
//      prices several articles, its round trips and time.

#include "bench/BenchSupport.h"
#include "bench/Relay.h"
#include "db/Connection.h"
#include "fixture/Fixture.h"
#include "pricing/Catalogue.h"
#include "pricing/CompanyDatabase.h"
#include "pricing/DiscountProcedure.h"
#include "pricing/LookupBlock.h"
#include "search/SearchIndex.h"
#include "search/SearchScreen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace lz;
using namespace lz::fixture;

namespace {

// Words of a grocery's and a hardware shop's names, some with accents.
const char* const Words[] = {
    "Café",     "molido",       "soluble",     "Jabón",       "tocador",    "líquido",
    "Arroz",    "integral",     "Frijol",      "negro",       "bayo",       "Aceite",
    "vegetal",  "oliva",        "Azúcar",      "estándar",    "morena",     "Leche",
    "entera",   "deslactosada", "Galletas",    "marías",      "chocolate",  "vainilla",
    "Refresco", "cola",         "naranja",     "limón",       "Agua",       "natural",
    "mineral",  "Pan",          "blanco",      "tostado",     "Tortillas",  "maíz",
    "harina",   "trigo",        "Queso",       "fresco",      "panela",     "Jamón",
    "pavo",     "Salchicha",    "Atún",        "aceite",      "Sardina",    "tomate",
    "Chile",    "jalapeño",     "chipotle",    "Salsa",       "picante",    "Mayonesa",
    "Mostaza",  "Cereal",       "avena",       "Granola",     "miel",       "Yogur",
    "fresa",    "durazno",      "Mantequilla", "Crema",       "ácida",      "Huevo",
    "rojo",     "Papel",        "higiénico",   "Servilletas", "Detergente", "polvo",
    "Cloro",    "Suavizante",   "Shampoo",     "anticaspa",   "Pasta",      "dental",
    "Cepillo",  "suave",        "Desodorante", "Tornillo",    "madera",     "Clavo",
    "acero",    "Foco",         "LED",         "ahorrador",   "Pila",       "alcalina",
    "Cinta",    "aislante",     "Pegamento",   "blanca",      "Brocha",     "Pintura",
    "vinílica", "Manguera",     "jardín",      "Escoba",      "Trapeador",  "Cubeta",
    "Bolsa",    "basura",       "Vaso",        "desechable",  "Plato",      "Cuchara",
    "Veladora", "Cerillos",     "Encendedor",  "Manzana",     "Plátano",    "Piña",
    "Papaya",   "Cebolla",      "Papa",        "Zanahoria",   "Pepino",     "Calabaza",
    "Aguacate", "Nopal",        "Cilantro",    "Ajo",         "Jícama"};
constexpr int WordCount = int(std::size(Words));

std::size_t heapInUse() {
#if defined(__GLIBC__)
    return mallinfo2().uordblks;
#else
    return 0;
#endif
}

void buildCatalogue(const QString& path, int articles) {
    createCompany(path, Access{});
    Session s(path, Access{});
    generateCatalogue(s, articles);
    s.exec(QStringLiteral("CREATE TABLE BENCH_PALABRAS (N INTEGER NOT NULL PRIMARY KEY, P "
                          "VARCHAR(20))"));
    for (int i = 0; i < WordCount; ++i)
        s.exec(QStringLiteral("INSERT INTO BENCH_PALABRAS VALUES (?, ?)"),
               {i, QString::fromUtf8(Words[i])});
    // Three words and a size: some 2 million names to draw from.
    s.exec(QStringLiteral(
               "UPDATE ARTICULOS a SET NOMBRE = "
               "(SELECT P FROM BENCH_PALABRAS WHERE N = MOD(a.ARTICULO_ID * 7, %1)) || ' ' || "
               "(SELECT P FROM BENCH_PALABRAS WHERE N = MOD(a.ARTICULO_ID / %1 * 13 + "
               "a.ARTICULO_ID, %1)) || ' ' || "
               "(SELECT P FROM BENCH_PALABRAS WHERE N = MOD(a.ARTICULO_ID / 17, %1)) || ' ' || "
               "(MOD(a.ARTICULO_ID, 40) * 25 + 25) || IIF(MOD(a.ARTICULO_ID, 2) = 0, ' g', ' ml')")
               .arg(WordCount));
    // Every 50th article a short key of its own, as fruit and vegetables have.
    s.exec(QStringLiteral("INSERT INTO CLAVES_ARTICULOS (CLAVE_ARTICULO, ARTICULO_ID) SELECT "
                          "CAST(3000 + ARTICULO_ID / 50 AS VARCHAR(20)), ARTICULO_ID FROM "
                          "ARTICULOS WHERE MOD(ARTICULO_ID, 50) = 0"));
    CompanyDatabase company;
    company.fbDatabase.setDatabaseName(path);
    company.fbDatabase.params() = Access{}.params();
    company.fbDatabase.setConnected(true);
    InstallDiscountProcedure(company);
}

struct Read {
    Catalogue catalogue;
    double ms = 0;
    long long trips = 0;
};

Read readThrough(bench::Relay& relay, const QString& database, const Access& user) {
    Read out;
    const long long before = relay.roundTrips();
    QElapsedTimer t;
    t.start();
    db::Connection c;
    c.setDatabaseName(QString::fromStdString(relay.prefix()) + database);
    c.params() = user.params();
    c.open();
    out.catalogue = ReadCatalogue(c, 1);
    c.close();
    out.ms = double(t.nsecsElapsed()) / 1e6;
    out.trips = relay.roundTrips() - before;
    return out;
}

// What customers type: the start of one or two words of names in the index,
// and short keys, each letter by letter.
std::vector<QString> typedTexts(const search::SearchIndex& index, int count) {
    QRandomGenerator rng(20270104);
    std::vector<QString> out;
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 9) {
            out.push_back(QString::number(3000 + rng.bounded(1, int(index.size() / 50))));
            continue;
        }
        const search::SearchIndex::Entry& e = index.entry(rng.bounded(quint32(index.size())));
        const QStringList words = e.name.split(u' ');
        QString typed = words[0].left(int(rng.bounded(3, 7)));
        if (i % 2 == 0 && words.size() > 1)
            typed += u' ' + words[1].left(int(rng.bounded(2, 5)));
        out.push_back(typed.toUpper());
    }
    return out;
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
    const int port = option("--port", "3163").toInt();
    const int relayPort = option("--relay-port", QString::number(port + 1)).toInt();
    QTemporaryDir tmp;
    const QString dir = option("--keep", tmp.path());
    QDir().mkpath(dir);
    const QString embedded = dir + "/search-catalogue.fdb";
    const QString served = dir + "/search-catalogue-server.fdb";
    const QString serverDir = dir + "/server";
    try {
        if (!QFile::exists(embedded)) {
            std::printf("building a catalogue of %d articles in %s ...\n", articles,
                        qPrintable(embedded));
            std::fflush(stdout);
            buildCatalogue(embedded, articles);
        }
        QFile::remove(served);
        QFile::copy(embedded, served);
        const std::optional<Access> started = bench::startServer(serverDir, port);
        if (!started) {
            std::fprintf(stderr, "could not start the loopback server\n");
            return 1;
        }
        const Access user{"", started->user, started->password, ""};
        bench::Relay relay(relayPort, port);

        // a) and b): the first read warms the server's cache, as the kiosk's
        // own lookups have by the time of the night's build.
        readThrough(relay, served, user);
        std::vector<double> buildMs;
        long long trips = 0;
        std::size_t heapGrowth = 0;
        std::shared_ptr<const search::SearchIndex> index;
        for (int run = 0; run < 5; ++run) {
            index.reset();
            const std::size_t heapBefore = heapInUse();
            QElapsedTimer t;
            t.start();
            Read read = readThrough(relay, served, user);
            const std::size_t articlesRead = read.catalogue.articles.size();
            index = std::make_shared<const search::SearchIndex>(std::move(read.catalogue));
            buildMs.push_back(double(t.nsecsElapsed()) / 1e6);
            trips = std::max(trips, read.trips);
            heapGrowth = heapInUse() - heapBefore;
            if (run == 0)
                std::printf("\nindex of %zu articles (%zu read) from the loopback server\n",
                            index->size(), articlesRead);
        }
        const bench::Figures built = bench::percentiles(buildMs);
        std::printf("  a) build: p50 %.0f ms, max %.0f ms over %zu builds; %lld round trips\n",
                    built.p50, built.max, buildMs.size(), trips);
        // The same read where each round trip takes 1 ms more, as on a shop's LAN.
        relay.setDelay(std::chrono::microseconds(500));
        {
            QElapsedTimer t;
            t.start();
            Read read = readThrough(relay, served, user);
            const search::SearchIndex slow(std::move(read.catalogue));
            std::printf("     with 1 ms added to each round trip: %.0f ms\n",
                        double(t.nsecsElapsed()) / 1e6);
        }
        relay.setDelay({});
        std::printf("  b) memory: heap grew %.1f MB; the index's own reckoning %.1f MB\n",
                    double(heapGrowth) / 1048576.0, double(index->memoryBytes()) / 1048576.0);

        // c) key to results painted.
        QWidget window;
        window.resize(1366, 768);
        search::SearchScreen screen(window, {});
        screen.setIndex(index);
        window.show();
        screen.open();
        QCoreApplication::processEvents();
        const std::vector<QString> texts = typedTexts(*index, 400);
        std::vector<double> keyUs;
        std::size_t listed = 0, keys = 0;
        QElapsedTimer t;
        for (const QString& text : texts) {
            screen.open();
            for (QChar c : text) {
                t.start();
                screen.keyText(QString(c));
                screen.repaint();
                keyUs.push_back(double(t.nsecsElapsed()) / 1000.0);
                listed += screen.shownRows().size();
                ++keys;
            }
        }
        const bench::Figures k = bench::percentiles(keyUs);
        std::printf("\n  c) key to results painted (%zu keys of %zu texts, %d rows fit, %.1f "
                    "listed a key): p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                    keys, texts.size(), screen.rowsThatFit(), double(listed) / double(keys),
                    k.p50 / 1000.0, k.p99 / 1000.0, k.max / 1000.0);

        // d) the prices of the rows on the screen.
        CompanyDatabase company;
        company.fbDatabase.setDatabaseName(QString::fromStdString(relay.prefix()) + served);
        company.fbDatabase.params() = user.params();
        company.fbDatabase.setConnected(true);
        const PricingContext context{1, 1, 1};
        std::vector<double> priceMs;
        long long priceTrips = 0;
        for (int i = 0; i < 50; ++i) {
            const std::vector<std::uint32_t> found =
                index->find(texts[std::size_t(i)], std::size_t(screen.rowsThatFit()));
            std::vector<std::int32_t> ids;
            for (std::uint32_t p : found)
                ids.push_back(index->entry(p).id);
            const long long before = relay.roundTrips();
            t.start();
            const auto prices = company.lookupBlock.runMany(company, ids, context);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            if (!prices || prices->size() != ids.size()) {
                std::fprintf(stderr, "the prices of %s were not read\n",
                             qPrintable(texts[std::size_t(i)]));
                return 1;
            }
            if (i < 2)
                continue; // the block prepared, its transaction started
            priceMs.push_back(ms);
            priceTrips = std::max(priceTrips, relay.roundTrips() - before);
        }
        const bench::Figures p = bench::percentiles(priceMs);
        std::printf("  d) prices of the rows shown: %lld round trip(s) a call; p50 %.2f ms, p99 "
                    "%.2f ms\n",
                    priceTrips, p.p50, p.p99);
        EndCompanyTransactions(company);
        company.fbDatabase.close();
        bench::firebirdServer({"stop", serverDir});
    } catch (const lz::Error& e) {
        std::fprintf(stderr, "search-bench: %s\n", e.what());
        bench::firebirdServer({"stop", serverDir});
        return 1;
    }
    return 0;
}
