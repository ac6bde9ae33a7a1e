// picture-cache-bench: what the article pictures' disk cache costs its worker
// for 400 x 400 photo-like pictures: a find (read and decode), a store (encode,
// write, flush, rename), a mark of a check (a rewrite without decoding), and
// the first look at a folder that holds many entries.
//
//   picture-cache-bench [--entries N] [--finds N]

#include "bench/BenchSupport.h"
#include "pictures/PictureCache.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lz;

namespace {

// Soft shapes and sensor noise, so JPEG compresses as with a real photo.
QImage photoLike(QSize size, quint32 seed) {
    // The picture depends on size and seed alone, so each run of the bench encodes the same
    // pixels.
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    image.fill(QColor::fromHsv(rng.bounded(360), 80, 220));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 12; ++i) {
        p.setBrush(QColor::fromHsv(rng.bounded(360), 160, rng.bounded(80, 250)));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(rng.bounded(size.width()), rng.bounded(size.height())),
                      rng.bounded(20, 160), rng.bounded(20, 160));
    }
    // The painter has to let go of the image before its pixels are written directly through
    // scanLine.
    p.end();
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // bounded(13u) gives 0 to 12, so n runs from -6 to 6. One n serves all three channels,
            // which shifts the brightness rather than the hue; the clamp keeps 253 + 6 at 255
            // instead of spilling into the next channel.
            const int n = int(rng.bounded(13u)) - 6;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    return image;
}

void print(const char* what, const std::vector<double>& us) {
    const bench::Figures f = bench::percentiles(us);
    std::printf("  %-34s p50 %8.0f us  p99 %8.0f us\n", what, f.p50, f.p99);
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreenWithoutDisplay();
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int entries = bench::option(args, "--entries", QStringLiteral("2000")).toInt();
    const int finds = bench::option(args, "--finds", QStringLiteral("1000")).toInt();
    const QSize box(400, 400);
    const QString scope = QStringLiteral("servidor:C:/Microsip datos/ABARROTES.FDB");

    // Declared before both caches, so the folder is removed only after they are destroyed.
    QTemporaryDir tmp;
    const QString folder = tmp.filePath(QStringLiteral("cache-fotos"));
    std::vector<QImage> pictures;
    // Sixteen pictures, seeds 1 to 16, are drawn up front and reused, which keeps drawing out of
    // the store times and memory use independent of the number of entries.
    for (quint32 i = 0; i < 16; ++i)
        pictures.push_back(photoLike(box, i + 1));

    std::vector<double> storeUs, findUs, markUs;
    QElapsedTimer clock;
    {
        PictureCache cache(folder);
        for (int id = 0; id < entries; ++id) {
            // Built before the clock starts. Id 17, for example, takes picture 1 and the tag
            // "db:0000000000000011", its id as 16 hex digits.
            const CachedPicture picture{pictures[std::size_t(id) % pictures.size()],
                                        QStringLiteral("db:%1").arg(id, 16, 16, QChar('0')),
                                        QDateTime::currentDateTimeUtc()};
            clock.start();
            cache.store(scope, id, box, picture);
            storeUs.push_back(double(clock.nsecsElapsed()) / 1000.0);
        }
        std::printf("%d entries of %d x %d, %.1f KiB each on average\n", entries, box.width(),
                    box.height(), double(cache.bytesKept()) / entries / 1024.0);
    }

    // The cache that did the storing is gone by now, so this new one has to learn of the entries
    // from the folder. Asking for bytesKept inside the timed span counts the scan even if the
    // constructor puts it off.
    clock.start();
    PictureCache cache(folder);
    (void)cache.bytesKept();
    const double scanMs = double(clock.nsecsElapsed()) / 1e6;

    // A fixed seed repeats the same sequence of ids from run to run. Ids may recur, and all lie in
    // 0 to entries - 1, the range stored above.
    QRandomGenerator rng(7);
    for (int i = 0; i < finds; ++i) {
        const int id = int(rng.bounded(quint32(entries)));
        clock.start();
        const auto found = cache.find(scope, id, box);
        // Taken before the result is checked, so the check adds nothing to the figure.
        findUs.push_back(double(clock.nsecsElapsed()) / 1000.0);
        // A miss or a picture of another size ends the run with code 1, since a quick failure
        // would otherwise count as a fast find.
        if (!found || found->image.size() != box) {
            std::fprintf(stderr, "entry %d not found whole\n", id);
            return 1;
        }
    }
    // Marks each id once, from 0 up; the smaller of the two counts keeps to ids that were stored.
    // By default that is 0 to 999 of 2000.
    for (int i = 0; i < std::min(finds, entries); ++i) {
        clock.start();
        cache.markChecked(scope, i, box, QDateTime::currentDateTimeUtc());
        markUs.push_back(double(clock.nsecsElapsed()) / 1000.0);
    }

    std::printf("picture cache on its worker\n");
    print("store (encode, write, flush)", storeUs);
    print("find (read, decode)", findUs);
    print("mark checked (rewrite)", markUs);
    std::printf("  %-34s %8.1f ms for %d entries\n", "first look at the folder", scanMs, entries);
    return 0;
}
