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
// The article's picture goes on and off in the same way, two scans on and two
// off, every article of the timed scans having a picture of its own in the
// database: what showing the pictures adds to Enter-to-price-painted is printed
// once while the pictures come from the server and once from the kiosk's caches.
// Before each timed scan the previous scan's picture has arrived, as between a
// shop's scans, which are seconds apart.
// The spoken answers go on and off in the same way, four scans on and four off,
// spoken at every scan as on a kiosk that speaks always, their sound written at
// a device's pace to a temporary folder: what speech adds to Enter-to-price-
// painted and to the UI thread's processor time is printed. Then, scans a
// second apart: from the Enter key to the first sound out of the engine, and
// from a new scan's Enter to the previous answer's sound stopped.
// Last, on a 1920 x 1080 window with an empty disk cache, through a relay of its
// own (port P + 3, the same delay as --relay-ms), 100 articles with a 1920 x 1080
// JPEG of 300 KB each are scanned: the time from the price painted to the
// picture painted, fetched and decoded, then from the disk cache and from the
// memory's; and what the UI thread spends swapping a ready picture in (the
// delivery, the element's repaint).
// The timings take the first 1,000 codes; then every code is scanned through
// the window, the tape cleared every 20 scans as the idle tick does between
// customers, and the growth of the resident memory after the first 1,000
// scans is printed: weeks of running must not grow it. Over all of it, the
// longest time the UI thread left its event loop unattended is printed: what
// systemd's watchdog would see of a healthy kiosk.

#include "bench/BenchSupport.h"
#include "bench/Relay.h"
#include "bench/StallMeter.h"
#include "fixture/Fixture.h"
#include "fixture/Pictures.h"
#include "journal/ScanJournal.h"
#include "kiosk/TfMain.h"
#include "pictures/ArticlePictures.h"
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
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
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

// The processor time of the calling thread: what the UI thread itself spent,
// whatever the other threads and processes took meanwhile.
double threadMicros() {
#ifdef Q_OS_UNIX
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1000.0;
#else
    return 0;
#endif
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
    std::filesystem::path pictureCache;
};

// Pricing on the database with a plain attach in place of the settings load.
void attachInstead(TfMain& w, KioskServices& s, const QString& database, const Access& access) {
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
}

// Until the window has started and laid itself out for its screen.
void waitStarted(TfMain& window) {
    QElapsedTimer wait;
    wait.start();
    while ((!window.state().VerificaForeground || window.tEntrada().isEnabled()) &&
           wait.elapsed() < 10000)
        QApplication::processEvents();
    if (!window.state().VerificaForeground)
        throw Error("the kiosk did not start");
}

void showPictures(TfMain& window, bool on) {
    window.state().MostrarFoto = on;
    window.elements().vFoto->setVisible(on);
}

// Every answer spoken, as on a kiosk that speaks always; or none.
void speakAnswers(TfMain& window, bool on) {
    speech::SpeechSettings s;
    s.on = on;
    s.always = true;
    window.state().Voz = s;
    window.speech().configure(s);
    if (on && !window.speech().speaker().waitOpened(10000))
        throw Error("the speech engine did not open");
    if (on && !window.speech().speaker().available())
        throw Error("no voice: " + window.speech().speaker().problem().toStdString());
}

// Scans a second apart, each answer spoken: from the Enter key to its first
// sound handed to the device, and from the next scan's Enter to its sound stopped.
void speechTimings(TfMain& window, const QStringList& codes) {
    speakAnswers(window, true);
    // One text per scan: no picture's words after the price.
    showPictures(window, false);
    // What the timed scans left being said ends first, and is not counted.
    window.speech().speaker().stop();
    QElapsedTimer drain;
    drain.start();
    while (drain.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::vector<speech::Spoken> said;
    const QMetaObject::Connection c =
        QObject::connect(&window.speech().speaker(), &speech::Speaker::finished,
                         [&](const speech::Spoken& s) { said.push_back(s); });
    constexpr int Scans = 40;
    std::vector<std::chrono::steady_clock::time_point> enter;
    for (int i = 0; i < Scans; ++i) {
        window.display().resetRunningSum();
        const QString& code = codes[i % codes.size()];
        for (QChar ch : code)
            sendKey(&window, ch.isDigit() ? ch.unicode() : int(Qt::Key_unknown), QString(ch));
        QCoreApplication::processEvents();
        enter.push_back(std::chrono::steady_clock::now());
        sendKey(&window, Qt::Key_Return, QStringLiteral("\r"));
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The last one is stopped too, and its end awaited.
    window.speech().speaker().stop();
    QElapsedTimer last;
    last.start();
    while (last.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QObject::disconnect(c);
    std::vector<double> firstSound, stop;
    for (const speech::Spoken& spoken : said) {
        // Each sound belongs to the last Enter before it.
        if (spoken.firstSound >= 0) {
            const auto after = std::upper_bound(enter.begin(), enter.end(), spoken.soundStarted);
            if (after != enter.begin())
                firstSound.push_back(
                    std::chrono::duration<double, std::micro>(spoken.soundStarted - after[-1])
                        .count());
        }
        if (spoken.stopDelay >= 0)
            stop.push_back(spoken.stopDelay * 1e6);
    }
    const Figures f = percentiles(firstSound), s = percentiles(stop);
    std::printf("  spoken answers, %zu sounds of scans a second apart (%s): Enter to first sound "
                "out of the "
                "engine p50 %.1f ms  p95 %.1f ms; a new scan to the sound stopped p50 %.1f ms  "
                "p95 %.1f ms (%zu cut)\n",
                firstSound.size(), window.speech().speaker().voice().toUtf8().constData(),
                f.p50 / 1000.0, f.p95 / 1000.0, s.p50 / 1000.0, s.p95 / 1000.0, stop.size());
}

void run(const Conditions& how, const QString& database, const Access& access,
         const QStringList& allCodes) {
    const QStringList codes = allCodes.mid(0, 1000);
    RecordingMessageService boxes;
    ScopedMessageService useBoxes(boxes);
    bool journalOn = true;
    TfMain window([&](TfMain& w, KioskServices& s) {
        w.setPictureCacheFolder(how.pictureCache);
        attachInstead(w, s, database, access);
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
    waitStarted(window);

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
        // Enter to result painted with the article's picture shown and without.
        Figures withPictures, withoutPictures;
        // The same, the UI thread's processor time only.
        Figures cpuWithPictures, cpuWithoutPictures;
        // Enter to result painted with the answers spoken and without, and the UI thread's time.
        Figures withSpeech, withoutSpeech, cpuWithSpeech, cpuWithoutSpeech;
        // The UI thread's processor time for the events handled after the paint,
        // where the spoken answer's words are made and handed to the speaker.
        Figures afterWithSpeech, afterWithoutSpeech;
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
        std::vector<double> picturesOn, picturesOff, cpuPicturesOn, cpuPicturesOff;
        std::vector<double> speechOn, speechOff, cpuSpeechOn, cpuSpeechOff, afterOn, afterOff;
        long long tripsWindow = 0, tripsAlone = 0;
        QElapsedTimer t;
        for (qsizetype i = -std::min<qsizetype>(codes.size(), 100); i < codes.size(); ++i) {
            const QString& code = codes[i < 0 ? i + std::min<qsizetype>(codes.size(), 100) : i];
            // The previous scan's picture is on the screen: a shop's scans are seconds apart.
            if (!window.pictures().waitIdle())
                throw Error("an article's picture did not come");
            const bool pictureOn = (i >> 1) & 1;
            showPictures(window, pictureOn);
            const bool speaking = (i >> 2) & 1;
            speakAnswers(window, speaking);
            for (QChar c : code)
                sendKey(&window, c.isDigit() ? c.unicode() : int(Qt::Key_unknown), QString(c));
            // The event loop runs between a scanner's keys: what they posted is
            // handled before the Enter key arrives.
            QCoreApplication::processEvents();
            const long long tripsBefore = trips();
            journalOn = how.journal && (i & 1);
            idle();
            const double cpuBefore = threadMicros();
            t.start();
            sendKey(&window, Qt::Key_Return, QStringLiteral("\r"));
            const double textsSet = double(t.nsecsElapsed()) / 1000.0;
            if (paint)
                QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
            const double w = double(t.nsecsElapsed()) / 1000.0;
            const double cpu = threadMicros() - cpuBefore;
            const long long tripsBetween = trips();
            const double cpuAfterPaint = threadMicros();
            QCoreApplication::processEvents();
            const double after = threadMicros() - cpuAfterPaint;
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
                (pictureOn ? picturesOn : picturesOff).push_back(w);
                (pictureOn ? cpuPicturesOn : cpuPicturesOff).push_back(cpu);
                (speaking ? speechOn : speechOff).push_back(w);
                (speaking ? cpuSpeechOn : cpuSpeechOff).push_back(cpu);
                (speaking ? afterOn : afterOff).push_back(after);
                tripsWindow += tripsBetween - tripsBefore;
                tripsAlone += trips() - tripsBetween;
            }
        }
        const double n = double(std::max<std::size_t>(1, viaWindow.size()));
        auto own = [](const std::vector<double>& via, const std::vector<double>& by) {
            return via.empty() ? 0.0 : percentiles(via).p50 - percentiles(by).p50;
        };
        return Pair{
            percentiles(viaWindow),     percentiles(alone),          percentiles(painting),
            double(tripsWindow) / n,    double(tripsAlone) / n,      own(windowOn, aloneOn),
            own(windowOff, aloneOff),   percentiles(picturesOn),     percentiles(picturesOff),
            percentiles(cpuPicturesOn), percentiles(cpuPicturesOff), percentiles(speechOn),
            percentiles(speechOff),     percentiles(cpuSpeechOn),    percentiles(cpuSpeechOff),
            percentiles(afterOn),       percentiles(afterOff)};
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
    auto pictures = [](const char* where, const Pair& f) {
        const Figures& off = f.withoutPictures;
        const Figures& on = f.withPictures;
        auto change = [](double with, double without) {
            return (with - without) / without * 100.0;
        };
        std::printf("  article's picture, %s: Enter to result painted\n"
                    "    without p50 %8.1f us   p95 %8.1f us   p99 %8.1f us\n"
                    "    with    p50 %8.1f us   p95 %8.1f us   p99 %8.1f us   p50 %+.1f %%   "
                    "p95 %+.1f %%   p99 %+.1f %%\n",
                    where, off.p50, off.p95, off.p99, on.p50, on.p95, on.p99,
                    change(on.p50, off.p50), change(on.p95, off.p95), change(on.p99, off.p99));
        std::printf("    UI thread's processor time: without p50 %.1f us  p95 %.1f us, with p50 "
                    "%.1f us  p95 %.1f us\n",
                    f.cpuWithoutPictures.p50, f.cpuWithoutPictures.p95, f.cpuWithPictures.p50,
                    f.cpuWithPictures.p95);
    };
    pictures("fetched from the server (list growing)", painted);
    pictures("from the kiosk's caches (list reset)", paintedReset);
    {
        const Pair& f = paintedReset;
        auto change = [](double with, double without) {
            return (with - without) / without * 100.0;
        };
        std::printf("  spoken answers (list reset): Enter to result painted without p50 %.1f us, "
                    "with p50 %.1f us: %+.1f %%\n"
                    "    UI thread's processor time, Enter to painted: without p50 %.1f us, with "
                    "p50 %.1f us: %+.1f %%\n"
                    "    UI thread's processor time after the paint (the words made and handed "
                    "over): without p50 %.1f us  p95 %.1f us, with p50 %.1f us  p95 %.1f us: "
                    "%.1f us per spoken answer (p50)\n",
                    f.withoutSpeech.p50, f.withSpeech.p50,
                    change(f.withSpeech.p50, f.withoutSpeech.p50), f.cpuWithoutSpeech.p50,
                    f.cpuWithSpeech.p50, change(f.cpuWithSpeech.p50, f.cpuWithoutSpeech.p50),
                    f.afterWithoutSpeech.p50, f.afterWithoutSpeech.p95, f.afterWithSpeech.p50,
                    f.afterWithSpeech.p95, f.afterWithSpeech.p50 - f.afterWithoutSpeech.p50);
    }
    speechTimings(window, codes);
    speakAnswers(window, false);
    journalOn = how.journal != nullptr;
    showPictures(window, true);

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

// When the pictures' deliveries begin: the worker hands each over as a queued call.
class DeliveryWatch : public QObject {
public:
    std::chrono::steady_clock::time_point began;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MetaCall)
            began = std::chrono::steady_clock::now();
        return QObject::eventFilter(watched, event);
    }
};

double microsSince(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - from)
        .count();
}

// One scan whose article has a picture, from the Enter key to the picture painted.
struct PictureScan {
    double afterPrice = 0; // price painted to picture painted
    double delivery = -1;  // the delivery and the element's repaint; -1: came with the price
    long long trips = 0;   // Enter to picture painted
};

PictureScan scanForPicture(TfMain& window, const QString& code, const DeliveryWatch& watch,
                           const bench::Relay& relay) {
    ArticlePictures& pictures = window.pictures();
    if (!pictures.waitIdle())
        throw Error("an article's picture did not come");
    for (QChar c : code)
        sendKey(&window, c.unicode(), QString(c));
    QCoreApplication::processEvents();
    QEventLoop loop;
    bool shown = false;
    bool delivered = false;
    const QMetaObject::Connection connection =
        QObject::connect(&pictures, &ArticlePictures::pictureShown, &loop, [&] {
            shown = true;
            loop.quit();
        });
    const long long tripsBefore = relay.roundTrips();
    sendKey(&window, Qt::Key_Return, QStringLiteral("\r"));
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
    const auto pricePainted = std::chrono::steady_clock::now();
    if (!shown) {
        delivered = true;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QObject::disconnect(connection);
    if (!shown)
        throw Error("the picture of " + code.toStdString() + " was not shown");
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
    PictureScan scan;
    scan.afterPrice = microsSince(pricePainted);
    if (delivered)
        scan.delivery = microsSince(watch.began);
    scan.trips = relay.roundTrips() - tripsBefore;
    return scan;
}

// The pictures on a 1920 x 1080 window: codes are distinct articles, each with
// a picture in the database and none in the disk cache yet.
void pictureTimings(const QString& database, const Access& access, const bench::Relay& relay,
                    const QStringList& codes) {
    RecordingMessageService boxes;
    ScopedMessageService useBoxes(boxes);
    QTemporaryDir cache;
    TfMain window([&](TfMain& w, KioskServices& s) {
        w.setPictureCacheFolder(cache.path().toStdU16String());
        attachInstead(w, s, database, access);
    });
    window.show();
    waitStarted(window);
    window.setGeometry(0, 0, 1920, 1080);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
    showPictures(window, true);
    DeliveryWatch watch;
    // The worker hands its results back through an object of its own: the
    // last queued call before the picture shows is the delivery.
    QCoreApplication::instance()->installEventFilter(&watch);

    // The first few attach the worker, as once at the kiosk's start.
    constexpr int WarmUp = 5;
    for (int i = 0; i < WarmUp; ++i)
        scanForPicture(window, codes[i], watch, relay);
    std::vector<double> fetched, fromDisk, fromMemory, delivery;
    std::vector<double> tripsFetched, tripsCached;
    for (qsizetype i = WarmUp; i < codes.size(); ++i) {
        const PictureScan s = scanForPicture(window, codes[i], watch, relay);
        fetched.push_back(s.afterPrice);
        tripsFetched.push_back(double(s.trips));
        delivery.push_back(s.delivery);
    }
    // Again, in the same order: each left the memory's last pictures long ago.
    for (qsizetype i = WarmUp; i < codes.size(); ++i) {
        const PictureScan disk = scanForPicture(window, codes[i], watch, relay);
        fromDisk.push_back(disk.afterPrice);
        tripsCached.push_back(double(disk.trips));
        if (disk.delivery >= 0)
            delivery.push_back(disk.delivery);
        // At once again: now it is among the memory's last pictures.
        fromMemory.push_back(scanForPicture(window, codes[i], watch, relay).afterPrice);
    }
    if (!boxes.boxes().isEmpty())
        throw Error("a scan showed a box: " + boxes.boxes()[0].text.toStdString());

    const QSize element = window.elements().vFoto->size();
    const QSize picture = window.elements().vFoto->image().size();
    std::printf("article's picture on a %d x %d window, element %d x %d, picture %d x %d "
                "(1920 x 1080 JPEG of 300 KB), %lld articles\n",
                window.width(), window.height(), element.width(), element.height(), picture.width(),
                picture.height(), static_cast<long long>(fetched.size()));
    auto row = [](const char* what, const std::vector<double>& us) {
        const Figures f = percentiles(us);
        std::printf("  %-52s p50 %8.2f ms   p95 %8.2f ms   max %8.2f ms\n", what, f.p50 / 1000.0,
                    f.p95 / 1000.0, f.max / 1000.0);
    };
    row("price painted to picture painted, from the server", fetched);
    row("price painted to picture painted, disk cache", fromDisk);
    row("price painted to picture painted, memory", fromMemory);
    const Figures d = percentiles(delivery);
    std::printf("  %-52s p50 %8.2f ms   p99 %8.2f ms   max %8.2f ms\n",
                "UI thread: a ready picture delivered and painted", d.p50 / 1000.0, d.p99 / 1000.0,
                d.max / 1000.0);
    std::printf("  round trips from Enter to picture painted (p50): %.0f from the server, %.0f "
                "from the disk cache: the picture's own %.0f\n",
                percentiles(tripsFetched).p50, percentiles(tripsCached).p50,
                percentiles(tripsFetched).p50 - percentiles(tripsCached).p50);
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
    // The spoken answers' sound goes to files, at the pace a device plays it.
    const QString sound = tmp.filePath(QStringLiteral("voz"));
    QDir().mkpath(sound);
    qputenv("LZ_SPEECH_CAPTURE", sound.toUtf8());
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
        const QStringList codes = randomCodes(scans, articles);
        // Every article of the timed scans has a picture; a hundred others have
        // a large one, for the pictures' own timings.
        const QSet<QString> timed(codes.begin(),
                                  codes.begin() + std::min<qsizetype>(codes.size(), 1000));
        QStringList pictureCodes;
        {
            Session s(path, server);
            generateCatalogue(s, articles);
            const QByteArray drawn =
                drawnPicture({640, 480}, QStringLiteral("Foto"), QColor(200, 30, 30));
            const QByteArray detailed = detailedPicture();
            for (int id = 1; id <= articles; ++id)
                if (timed.contains(catalogueCode(id)))
                    addArticlePicture(s, id, drawn);
            for (int id = articles; id > 0 && pictureCodes.size() < 100; --id)
                if (!timed.contains(catalogueCode(id))) {
                    addArticlePicture(s, id, detailed);
                    pictureCodes << catalogueCode(id);
                }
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
        QTemporaryDir journalFolder;
        std::optional<ScanJournal> journal;
        if (!args.contains(QStringLiteral("--no-journal"))) {
            journal.emplace(std::filesystem::path(journalFolder.path().toStdU16String()));
            how.journal = &*journal;
        }
        QTemporaryDir pictureCache;
        how.pictureCache = pictureCache.path().toStdU16String();
        std::optional<bench::StallMeter> stalls(std::in_place);
        run(how, prefix + path, user, codes);
        how.journal = nullptr;
        {
            bench::Relay pictureRelay(port + 3, port);
            pictureRelay.setDelay(std::chrono::microseconds(qRound64(relayMs * 500.0)));
            pictureTimings(QString::fromStdString(pictureRelay.prefix()) + path, user, pictureRelay,
                           pictureCodes);
        }
        std::printf("longest UI-thread stall over the scans and pictures above: %.1f ms "
                    "(systemd's watchdog allows 30,000 ms)\n",
                    double(stalls->longest().count()) / 1000.0);
        stalls.reset();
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
