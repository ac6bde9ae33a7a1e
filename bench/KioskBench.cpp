// kiosk-bench: how long a scan takes through the kiosk window, from the Enter
// key to the result painted, against the same lookups through LookupPrice alone.
//
//   kiosk-bench [--articles N] [--scans M] [--port P] [--relay-ms D] [--idle-us W]
//               [--no-journal]
//
// With --relay-ms, the window and the lookup alone both reach the server
// through the relay of bench/Relay (on port P + 2), which adds D milliseconds
// to every round trip, as on a shop's network.
// With --idle-us, the thread sleeps W microseconds, untimed, before each timed
// scan and each timed lookup: what the same work costs once the processor has
// been left idle for a while, as it is between a shop's scans, without the
// network in the way.
//
// The window is the real TfMain on the platform Qt picks (offscreen when there
// is no display), pricing on a loopback server; its settings load is replaced
// by a plain attach so the figures hold the window's own cost only.
// The technician's log runs beside the window as in the program, and the
// UI thread's cost of one of its lines is printed: a line must not wait on the disk.
// The scan journal writes to a temporary folder as the program does, for every
// other scan of the timings only: the scans with and without it alternate in
// the same run, so that a change of the machine's load falls on both alike, and
// what the journal adds to the window's own cost is printed (--no-journal: off
// for every scan).
// The timings take the first 1,000 codes; then every code is scanned through
// the window, the tape cleared every 20 scans as the idle tick does between
// customers, and the growth of the resident memory after the first 1,000
// scans is printed: weeks of running must not grow it.

#include "bench/BenchSupport.h"
#include "bench/Relay.h"
#include "fixture/Fixture.h"
#include "journal/ScanJournal.h"
#include "kiosk/TfMain.h"
#include "platform/Error.h"
#include "pricing/Clock.h"
#include "pricing/DiscountProcedure.h"
#include "pricing/LookupPrice.h"
#include "screen/RecordingMessageService.h"
#include "service/Events.h"
#include "service/TechnicianLog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace lz;
using namespace lz::fixture;
using lz::bench::Figures;
using lz::bench::percentiles;

namespace {

QStringList randomCodes(int count, int articles) {
    QRandomGenerator rng(20261213);
    QStringList codes;
    for (int i = 0; i < count; ++i)
        codes << (rng.bounded(4) == 0 ? QStringLiteral("99%1").arg(rng.bounded(100000000u))
                                      : catalogueCode(int(rng.bounded(articles)) + 1));
    return codes;
}

void sendKey(QWidget* w, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void scanThrough(QWidget& window, const QString& code) {
    for (QChar c : code)
        sendKey(&window, c.isDigit() ? c.unicode() : int(Qt::Key_unknown), QString(c));
    sendKey(&window, Qt::Key_Return, QStringLiteral("\r"));
    // Back to the event loop, as the program is between two scans: every
    // posted event is handled, not only the window's repaint.
    QCoreApplication::processEvents();
}

struct Conditions {
    std::string through; // how the server is reached, for the heading
    const bench::Relay* relay = nullptr;
    std::chrono::microseconds idle{0};
    ScanJournal* journal = nullptr;
};

void run(const Conditions& how, const QString& database, const Access& access,
           const QStringList& allCodes) {
    const QStringList codes = allCodes.mid(0, 1000);
    RecordingMessageService boxes;
    ScopedMessageService useBoxes(boxes);
    bool journalOn = true;
    TfMain window([&](TfMain& w, KioskServices& s) {
        s.CargaConfig = [&w, database, access] {
            CompanyDatabase& db = w.companyDatabase();
            db.fbDatabase.setDatabaseName(database);
            db.fbDatabase.params() = access.params();
            db.fbDatabase.open();
            w.pricingContext() = {1, 1, 1};
            w.state().Configurado = true;
            return true;
        };
        s.CheckMicrosipVersion = [] { return true; };
        s.terminate = [] {};
        s.restart = [] {};
        if (ScanJournal* journal = how.journal) {
            s.scanAnswered = [journal, &journalOn](const PriceResult& result,
                                                   const ScanAnswer& answer) {
                if (journalOn)
                    journal->record(scanRecordOf(result, answer.when));
            };
            s.scanUnanswered = [journal, &journalOn] {
                if (journalOn)
                    journal->record(unavailableRecord(localNow()));
            };
        }
    });
    window.show();
    QElapsedTimer wait;
    wait.start();
    while (!window.state().VerificaForeground && wait.elapsed() < 10000)
        QApplication::processEvents();
    if (!window.state().VerificaForeground)
        throw Error("the kiosk did not start");

    CompanyDatabase company;
    company.fbDatabase.setDatabaseName(database);
    company.fbDatabase.params() = access.params();
    company.fbDatabase.open();
    const PricingContext ctx{1, 1, 1};

    // Each code is scanned through the window and looked up alone, one after
    // the other, so drifts in the machine's speed fall on both alike.
    // paint: the changed elements are painted before the clock stops.
    // reset: the running list starts again after each scan, as when the idle
    // delay passes between customers; otherwise it grows by one line a scan.
    // painting: the part of the window's time spent painting after the texts were set.
    struct Pair {
        Figures window, alone, painting;
        double tripsWindow = 0, tripsAlone = 0;
        // The window's own cost (p50) of the scans the journal kept, and of the others.
        double ownWithJournal = 0, ownWithoutJournal = 0;
    };
    auto trips = [&] { return how.relay ? how.relay->roundTrips() : 0; };
    auto idle = [&] {
        if (how.idle.count() > 0)
            std::this_thread::sleep_for(how.idle);
    };
    auto throughWindow = [&](bool paint, bool reset) {
        window.display().resetRunningSum();
        std::vector<double> viaWindow, alone, painting;
        std::vector<double> windowOn, aloneOn, windowOff, aloneOff;
        long long tripsWindow = 0, tripsAlone = 0;
        QElapsedTimer t;
        for (qsizetype i = -std::min<qsizetype>(codes.size(), 100); i < codes.size(); ++i) {
            const QString& code = codes[i < 0 ? i + std::min<qsizetype>(codes.size(), 100) : i];
            for (QChar c : code)
                sendKey(&window, c.isDigit() ? c.unicode() : int(Qt::Key_unknown), QString(c));
            // The event loop runs between a scanner's keys: what they posted is
            // handled before the Enter key arrives.
            QCoreApplication::processEvents();
            const long long tripsBefore = trips();
            journalOn = how.journal && (i & 1);
            idle();
            t.start();
            sendKey(&window, Qt::Key_Return, QStringLiteral("\r"));
            const double textsSet = double(t.nsecsElapsed()) / 1000.0;
            if (paint)
                QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
            const double w = double(t.nsecsElapsed()) / 1000.0;
            const long long tripsBetween = trips();
            if (reset)
                window.display().resetRunningSum();
            idle();
            t.start();
            LookupPrice(company, code, ctx);
            const double a = double(t.nsecsElapsed()) / 1000.0;
            if (i >= 0) { // the first hundred warm up
                viaWindow.push_back(w);
                alone.push_back(a);
                painting.push_back(w - textsSet);
                (journalOn ? windowOn : windowOff).push_back(w);
                (journalOn ? aloneOn : aloneOff).push_back(a);
                tripsWindow += tripsBetween - tripsBefore;
                tripsAlone += trips() - tripsBetween;
            }
        }
        const double n = double(std::max<std::size_t>(1, viaWindow.size()));
        auto own = [](const std::vector<double>& via, const std::vector<double>& by) {
            return via.empty() ? 0.0 : percentiles(via).p50 - percentiles(by).p50;
        };
        return Pair{percentiles(viaWindow),
                    percentiles(alone),
                    percentiles(painting),
                    double(tripsWindow) / n,
                    double(tripsAlone) / n,
                    own(windowOn, aloneOn),
                    own(windowOff, aloneOff)};
    };
    const Pair painted = throughWindow(true, false);
    const Pair paintedReset = throughWindow(true, true);
    const Pair textsSet = throughWindow(false, true);
    if (!boxes.boxes().isEmpty())
        throw Error("a scan showed a box: " + boxes.boxes()[0].text.toStdString());

    std::printf("%lld scans on the loopback server%s, %s, each also looked up alone\n",
                static_cast<long long>(codes.size()), how.through.c_str(),
                how.journal ? "every other one kept by the scan journal"
                            : "without the scan journal");
    auto row = [&](const char* what, const Pair& f) {
        std::printf("  %-44s p50 %8.1f us   p99 %8.1f us   alone p50 %8.1f us   p50 / alone %.2f"
                    "   painting p50 %6.1f us\n",
                    what, f.window.p50, f.window.p99, f.alone.p50, f.window.p50 / f.alone.p50,
                    f.painting.p50);
    };
    row("Enter to result painted, list reset", paintedReset);
    row("Enter to result painted, list growing", painted);
    row("Enter to texts set (no paint), list reset", textsSet);
    std::printf("  window's own cost per scan (Enter to painted minus the lookup alone, p50): "
                "%.1f us\n",
                paintedReset.window.p50 - paintedReset.alone.p50);
    if (how.relay)
        std::printf(
            "  round trips per scan through the relay: %.2f through the window, %.2f alone\n",
            paintedReset.tripsWindow, paintedReset.tripsAlone);
    if (how.journal)
        std::printf("  scan journal: window's own cost per scan (p50, list reset) %.1f us without, "
                    "%.1f us with: %+.1f %%\n",
                    paintedReset.ownWithoutJournal, paintedReset.ownWithJournal,
                    (paintedReset.ownWithJournal - paintedReset.ownWithoutJournal) /
                        paintedReset.ownWithoutJournal * 100.0);
    journalOn = how.journal != nullptr;

    constexpr int WarmUp = 1000;
    long before = 0;
    for (qsizetype i = 0; i < allCodes.size(); ++i) {
        if (i == WarmUp)
            before = residentKiB();
        scanThrough(window, allCodes[i]);
        if (i % 20 == 19)
            window.display().resetRunningSum();
    }
    if (allCodes.size() > WarmUp)
        std::printf(
            "%lld scans through the window: rss growth: %ld KiB after a warm-up of %d scans\n",
            static_cast<long long>(allCodes.size()), residentKiB() - before, WarmUp);
    if (!boxes.boxes().isEmpty())
        throw Error("a scan showed a box: " + boxes.boxes()[0].text.toStdString());
}

// What logging one event costs the thread that logs it, the writing left to the log's own thread.
void logLineCost(app::TechnicianLog& log) {
    constexpr int Lines = 2000;
    std::vector<double> cost;
    QElapsedTimer t;
    for (int i = 0; i < Lines; ++i) {
        t.start();
        event::lookupFailed(QStringLiteral("7501%1").arg(i, 9, 10, QChar(u'0')), 335544721,
                            QStringLiteral("Unable to complete network request to host"));
        cost.push_back(double(t.nsecsElapsed()) / 1000.0);
        if (i % 100 == 99)
            log.flush(); // the writer keeps up between a shop's scans
    }
    const Figures f = percentiles(cost);
    std::printf("%d lines of the technician's log: UI thread p50 %.1f us   p99 %.1f us\n", Lines,
                f.p50, f.p99);
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreenWithoutDisplay();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = app.arguments();
    auto option = [&](const char* name, const QString& fallback) {
        return bench::option(args, name, fallback);
    };
    const int articles = option("--articles", "10000").toInt();
    const int scans = option("--scans", "1000").toInt();
    const int port = option("--port", "3059").toInt();
    const double relayMs = option("--relay-ms", "0").toDouble();
    Conditions how;
    how.idle = std::chrono::microseconds(option("--idle-us", "0").toInt());

    QTemporaryDir tmp;
    app::TechnicianLog log(tmp.filePath(app::TechnicianLog::FileName));
    const QString serverDir = tmp.filePath(QStringLiteral("server"));
    try {
        const std::optional<Access> started = bench::startServer(serverDir, port);
        if (!started) {
            std::fprintf(stderr, "could not start the loopback server\n");
            return 1;
        }
        const Access server = *started;
        const QString path = tmp.filePath(QStringLiteral("catalogue.fdb"));
        std::printf("building a catalogue of %d articles ...\n", articles);
        std::fflush(stdout);
        createCompany(path, server);
        {
            Session s(path, server);
            generateCatalogue(s, articles);
        }
        const Access user{QString(), server.user, server.password, QString()};
        {
            CompanyDatabase company;
            company.fbDatabase.setDatabaseName(server.prefix + path);
            company.fbDatabase.params() = user.params();
            company.fbDatabase.open();
            InstallDiscountProcedure(company);
        }
        std::unique_ptr<bench::Relay> relay;
        QString prefix = server.prefix;
        if (relayMs > 0) {
            relay = std::make_unique<bench::Relay>(port + 2, port);
            relay->setDelay(std::chrono::microseconds(qRound64(relayMs * 500.0)));
            prefix = QString::fromStdString(relay->prefix());
            char text[64];
            std::snprintf(text, sizeof text, " through the relay, %.2f ms per round trip", relayMs);
            how.through = text;
            how.relay = relay.get();
        }
        if (how.idle.count() > 0)
            how.through += ", " + std::to_string(how.idle.count()) + " us idle before each";
        const QStringList codes = randomCodes(scans, articles);
        QTemporaryDir journalFolder;
        std::optional<ScanJournal> journal;
        if (!args.contains(QStringLiteral("--no-journal"))) {
            journal.emplace(std::filesystem::path(journalFolder.path().toStdU16String()));
            how.journal = &*journal;
        }
        run(how, prefix + path, user, codes);
        how.journal = nullptr;
        logLineCost(log);
        journal.reset();
        qint64 written = 0;
        for (const QFileInfo& f : QDir(journalFolder.path()).entryInfoList(QDir::Files))
            written += f.size();
        if (written > 0)
            std::printf("scan journal: %lld bytes written\n", static_cast<long long>(written));
        relay.reset();
        bench::firebirdServer({"stop", serverDir});
    } catch (const lz::Error& e) {
        std::fprintf(stderr, "kiosk-bench: %s\n", e.what());
        bench::firebirdServer({"stop", serverDir});
        return 1;
    }
    return 0;
}
