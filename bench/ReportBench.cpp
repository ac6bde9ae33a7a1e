// report-bench: the manager's report over a year of a busy kiosk.
//
//   report-bench [--lines N] [--days D]
//
// Writes D day files (365 unless told) holding N journal rows in all
// (1,000,000 unless told) into a temporary folder: nine scans in ten are
// articles out of 20,000, the rest codes not found out of 5,000 and customers;
// every 30th day the server is down from 15:00 to 15:20. Pictures are switched on at mid-year:
// from then on one article in eight has none, and half of those get theirs in the last month.
// Then times `--reporte` over the whole year, as the program runs it, and prints the figure with
// the line count.

#include "journal/ScanRecord.h"
#include "report/ReportCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <filesystem>

using namespace lz;

namespace {

QString option(const QStringList& args, const char* name, const QString& fallback) {
    const qsizetype i = args.indexOf(QString::fromLatin1(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 lines = option(args, "--lines", "1000000").toLongLong();
    const int days = option(args, "--days", "365").toInt();
    QTemporaryDir dir;
    const QDate last(2026, 12, 14);
    const QDate first = last.addDays(-(days - 1));
    QRandomGenerator rng(20261214);
    std::printf("writing %lld journal lines over %d day files ...\n", static_cast<long long>(lines),
                days);
    std::fflush(stdout);
    qint64 bytes = 0, written = 0;
    for (int d = 0; d < days; ++d) {
        const QDate day = first.addDays(d);
        const qint64 today = lines * (d + 1) / days - lines * d / days;
        QByteArray text = "\xEF\xBB\xBF" + journalHeader();
        // The shop opens from 8:00 to 21:00.
        for (qint64 i = 0; i < today; ++i) {
            const int second = 8 * 3600 + int(i * 13 * 3600 / std::max<qint64>(today, 1));
            ScanRecord r;
            r.when = QDateTime(day, QTime(second / 3600, second / 60 % 60, second % 60));
            const quint32 roll = rng.bounded(100u);
            if (d % 30 == 0 && second >= 15 * 3600 && second < 15 * 3600 + 20 * 60) {
                r.kind = ScanKind::Unavailable;
                r.code = QStringLiteral("7501000000005");
            } else if (roll < 90) {
                const int id = int(rng.bounded(20000u)) + 1;
                r.kind = ScanKind::Article;
                r.code = QStringLiteral("7501%1").arg(id, 9, 10, QLatin1Char('0'));
                r.articleId = id;
                r.description = QStringLiteral("Artículo de prueba número %1, pieza").arg(id);
                r.finalPrice = Money::fromCount(qint64(id % 997 + 1) * 1250);
                r.offer = id % 7 == 0;
                if (d >= days / 2)
                    r.picture = id % 8 != 0 || (id % 16 == 0 && d >= days - 30)
                                    ? PictureMark::Shown
                                    : PictureMark::Missing;
            } else if (roll < 97) {
                r.kind = ScanKind::NotFound;
                r.code = QStringLiteral("99%1").arg(rng.bounded(5000u));
            } else {
                r.kind = ScanKind::Customer;
            }
            text += journalLine(r);
        }
        QFile f(QDir(dir.path()).filePath(journalFileName(day.year(), day.month(), day.day())));
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
            std::fprintf(stderr, "report-bench: cannot write %s\n", qPrintable(f.fileName()));
            return 1;
        }
        bytes += text.size();
        written += today;
    }
    const QString page = QDir(dir.path()).filePath(QStringLiteral("reporte.html"));
    const ReportRequest request{first, last, page, false};
    QElapsedTimer t;
    const std::clock_t cpu = std::clock();
    t.start();
    const ReportOutcome outcome = writeReport(
        request, std::filesystem::path(dir.path().toStdU16String()), QDateTime::currentDateTime());
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    const double cpuSeconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
    if (!outcome.ok) {
        std::fprintf(stderr, "report-bench: %s\n", qPrintable(outcome.problem));
        return 1;
    }
    std::printf("report over %lld journal lines (%d files, %.1f MB): %.2f s (processor time "
                "%.2f s), %lld rows read; page %lld KB\n",
                static_cast<long long>(written), days, double(bytes) / 1e6, seconds, cpuSeconds,
                static_cast<long long>(outcome.rows),
                static_cast<long long>(QFileInfo(page).size() / 1024));
    return 0;
}
