/*
 * Runs PictureCache against real files in a temporary folder and checks what survives when the
 * cache object is gone. An entry is stored under a scope, an article number and a box size, and
 * comes back as an image with its source and the time it was checked. A restart is played by
 * making a second cache on the same folder, so whatever it answers must have come from the disk.
 * The fixture takes over Qt's message handler, which lets tests count what the cache logs. The
 * tests about links and folder permissions are built on Unix alone.
 */
#include "pictures/PictureCache.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <functional>
#include <tuple>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace lz::test {
namespace {

const QString Scope = QStringLiteral("tienda:C:/Microsip datos/ABARROTES.FDB");
const QSize Box(120, 80);

// Messages the program logs while a test runs.
QStringList* logged = nullptr;
// Qt's handler is one for the whole process and takes a plain function, so the list is reached
// through a global pointer. Type and category are ignored: a message of either kind counts.
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (logged)
        logged->append(text);
}

// Left half one colour, right half another, so a flip or a mix-up shows.
QImage halves(QSize size, const QColor& left, const QColor& right,
              QImage::Format format = QImage::Format_RGB32) {
    QImage image(size, format);
    image.fill(right);
    QPainter p(&image);
    // Source mode replaces the pixels. The default mode would blend, and a transparent left half
    // would leave the right half's colour showing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(0, 0, size.width() / 2, size.height(), left);
    return image;
}

::testing::AssertionResult near(const QColor& expected, QRgb actual) {
    const QColor got = QColor::fromRgba(actual);
    // The worst of the four channels decides, alpha included, so a lost transparency fails even
    // where the colours agree. A difference of 6 passes and 7 does not.
    const int off = std::max(
        {std::abs(expected.red() - got.red()), std::abs(expected.green() - got.green()),
         std::abs(expected.blue() - got.blue()), std::abs(expected.alpha() - got.alpha())});
    if (off <= 6)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected " << expected.name(QColor::HexArgb).toStdString() << ", got "
           << got.name(QColor::HexArgb).toStdString();
}

class PictureCacheTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString folder;
    QStringList log;
    QtMessageHandler previousHandler = nullptr;

    // The folder is named but not made: the cache has to create it when it first stores.
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        folder = tmp.filePath(QStringLiteral("cache-fotos"));
        logged = &log;
        previousHandler = qInstallMessageHandler(recordMessage);
    }
    void TearDown() override {
        // The list belongs to this fixture and dies with it, so the handler is put back and the
        // pointer cleared before that.
        qInstallMessageHandler(previousHandler);
        logged = nullptr;
    }

    QStringList files() const {
        // System makes Qt list dangling links on Unix and Hidden the dot files, so a stray
        // leftover cannot pass for an empty folder.
        return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    }
    qint64 bytesOnDisk() const {
        // Added up from the files themselves, to hold against the cache's own count.
        qint64 total = 0;
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
            total += f.size();
        return total;
    }
    static CachedPicture picture(const QImage& image, const QString& source) {
        // The time ends in 123 milliseconds so that rounding to whole seconds on disk would show.
        return {image, source, QDateTime::fromMSecsSinceEpoch(1765800000123, Qt::UTC)};
    }
};

TEST_F(PictureCacheTest, WhatIsStoredComesBackScaledWithItsSourceAndCheckTimeAfterARestart) {
    // The third picture must shrink to fit: 120/600 is 0.2 and 80/200 is 0.4, the smaller wins,
    // and 600 x 200 becomes 120 x 40.
    const struct {
        const char* name;
        QImage image;
        QSize shown; // null: no picture
        QColor left, right;
    } cases[] = {
        {"opaque, the box's size", halves(Box, Qt::red, Qt::blue), Box, Qt::red, Qt::blue},
        {"shows through",
         halves(Box, Qt::transparent, Qt::green, QImage::Format_ARGB32_Premultiplied), Box,
         Qt::transparent, Qt::green},
        {"larger than the box",
         halves({600, 200}, Qt::yellow, Qt::darkCyan),
         {120, 40},
         Qt::yellow,
         Qt::darkCyan},
        {"no picture", QImage(), QSize(), {}, {}},
    };
    {
        PictureCache cache(folder);
        for (int i = 0; i < int(std::size(cases)); ++i)
            cache.store(
                Scope, 100 + i, Box,
                picture(cases[i].image, QStringLiteral("db:%1").arg(i, 16, 10, QChar('0'))));
    }
    PictureCache first(folder);
    PictureCache restarted(folder);
    for (PictureCache* cache : {&first, &restarted}) {
        for (int i = 0; i < int(std::size(cases)); ++i) {
            const auto& c = cases[i];
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(cache->contains(Scope, 100 + i, Box));
            const std::optional<CachedPicture> found = cache->find(Scope, 100 + i, Box);
            ASSERT_TRUE(found);
            EXPECT_EQ(QStringLiteral("db:%1").arg(i, 16, 10, QChar('0')), found->source);
            EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(1765800000123, Qt::UTC), found->checked);
            if (!c.shown.isValid()) {
                // Having no picture is an answer worth keeping: find returns an entry whose image
                // is null, which differs from returning no entry.
                EXPECT_TRUE(found->image.isNull());
                continue;
            }
            ASSERT_EQ(c.shown, found->image.size());
            // Sampled at x 30 and 90 of 120, well away from the seam at 60, where scaling may mix
            // the two colours.
            const int y = c.shown.height() / 2;
            EXPECT_TRUE(near(c.left, found->image.pixel(c.shown.width() / 4, y)));
            EXPECT_TRUE(near(c.right, found->image.pixel(c.shown.width() * 3 / 4, y)));
        }
    }
    // Another box, article or company is another entry.
    for (const auto& [scope, id, box] :
         {std::tuple{Scope, 100, QSize(121, 80)}, std::tuple{Scope, 100, QSize(120, 81)},
          std::tuple{Scope, 999, Box}, std::tuple{Scope + QLatin1Char('2'), 100, Box}}) {
        EXPECT_FALSE(restarted.contains(scope, id, box));
        EXPECT_FALSE(restarted.find(scope, id, box));
    }
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
}

TEST_F(PictureCacheTest, AMarkedEntryKeepsItsPictureAndSourceWithTheNewTime) {
    const QDateTime later = QDateTime::fromMSecsSinceEpoch(1765900000456, Qt::UTC);
    {
        PictureCache cache(folder);
        cache.store(Scope, 7, Box, picture(halves(Box, Qt::red, Qt::blue), "db:00000000000000a1"));
        cache.markChecked(Scope, 7, Box, later);
        // Nothing to mark: no entry is made.
        cache.markChecked(Scope, 8, Box, later);
        EXPECT_FALSE(cache.contains(Scope, 8, Box));
    }
    // Read through a new cache, so the new time must have reached the disk and not just the first
    // object's memory.
    const auto found = PictureCache(folder).find(Scope, 7, Box);
    ASSERT_TRUE(found);
    EXPECT_EQ(later, found->checked);
    EXPECT_EQ(QStringLiteral("db:00000000000000a1"), found->source);
    ASSERT_EQ(Box, found->image.size());
    EXPECT_TRUE(near(Qt::red, found->image.pixel(20, 40)));
}

TEST_F(PictureCacheTest, TheLeastRecentlyUsedGoFirstAndTheOrderOutlivesARestart) {
    const QImage image = halves({64, 64}, Qt::magenta, Qt::darkGreen);
    const QSize box(64, 64);
    // The size of one entry is measured in a folder of its own, so the bounds below follow the
    // file format instead of fixing a number.
    qint64 entrySize = 0;
    {
        QTemporaryDir other;
        PictureCache probe(other.filePath(QStringLiteral("c")));
        probe.store(Scope, 1, box, picture(image, QStringLiteral("db:1")));
        entrySize = probe.bytesKept();
    }
    // At 1000 bytes an entry, the first bound is 3500: three entries take 3000 and a fourth would
    // make 4000. Image size and source length stay equal so that the entries weigh the same.
    ASSERT_GT(entrySize, 0);
    // Room for three entries, not four.
    const qint64 bound = entrySize * 7 / 2;
    // Asks with contains because a find counts as a use and would disturb the order being tested.
    // The list comes out by article number, not by age.
    auto present = [&](PictureCache& cache) {
        QList<int> ids;
        for (int id = 1; id <= 6; ++id)
            if (cache.contains(Scope, id, box))
                ids << id;
        return ids;
    };
    {
        PictureCache cache(folder, bound);
        for (int id = 1; id <= 3; ++id)
            cache.store(Scope, id, box, picture(image, QStringLiteral("db:%1").arg(id)));
        // This use moves 1 behind 2 and 3, leaving 2 the oldest, so storing 4 drops 2 and not 1.
        ASSERT_TRUE(cache.find(Scope, 1, box));
        cache.store(Scope, 4, box, picture(image, QStringLiteral("db:4")));
        EXPECT_EQ(QList<int>({1, 3, 4}), present(cache));
        // A replaced entry counts once.
        cache.store(Scope, 3, box, picture(image, QStringLiteral("db:3")));
        EXPECT_EQ(QList<int>({1, 3, 4}), present(cache));
        // Had the replaced copy of 3 still been counted, the total would have passed the bound and
        // another entry would have gone.
        EXPECT_EQ(3, files().size());
        EXPECT_LE(bytesOnDisk(), bound);
        EXPECT_EQ(bytesOnDisk(), cache.bytesKept());
    }
    // Files last used hours apart; a find after the restart makes 1 the newest.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const int hoursAgo[] = {3, 2, 1};
    const int ids[] = {1, 3, 4};
    // Entries written moments apart could carry nearly equal times, so clear ones are set: 1 is
    // the oldest, then 3, then 4. If no name matches, value(0) is empty, the path is the folder
    // and the open fails the test.
    for (int i = 0; i < 3; ++i) {
        QFile f(QDir(folder).filePath(files().filter(QStringLiteral("_%1_").arg(ids[i])).value(0)));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            f.setFileTime(now.addSecs(-3600 * hoursAgo[i]), QFileDevice::FileModificationTime));
    }
    // This cache lives for one statement, so the use must be recorded on disk. The order becomes
    // 3, 4, 1, and storing 5 in the next cache drops 3.
    ASSERT_TRUE(PictureCache(folder, bound).find(Scope, 1, box));
    PictureCache restarted(folder, bound);
    restarted.store(Scope, 5, box, picture(image, QStringLiteral("db:5")));
    EXPECT_EQ(QList<int>({1, 4, 5}), present(restarted));
    // A smaller bound on the next start leaves what fits.
    PictureCache smaller(folder, entrySize * 3 / 2);
    const QList<int> kept = present(smaller);
    ASSERT_EQ(1, kept.size());
    EXPECT_LE(bytesOnDisk(), entrySize * 3 / 2);
    // A picture too large for the bound even alone is not kept, and takes out
    // the entry it was to replace.
    QImage noise(box, QImage::Format_RGB32);
    // Neighbouring pixels differ almost everywhere, so this compresses far worse than two flat
    // halves and outgrows a bound of one and a half such entries.
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y) % 253, (x ^ y) * 3));
    smaller.store(Scope, kept[0], box, picture(noise, QStringLiteral("db:nuevo")));
    EXPECT_FALSE(smaller.contains(Scope, kept[0], box));
    EXPECT_TRUE(files().isEmpty());
}

#ifdef Q_OS_UNIX
TEST_F(PictureCacheTest, WhatOthersPutInTheFolderIsNeverFollowedNorShown) {
    // A genuine entry, kept aside to be planted under other names.
    QString genuine;
    QString nameOf40x40;
    {
        PictureCache cache(folder);
        cache.store(Scope, 1, Box, picture(halves(Box, Qt::red, Qt::blue), "db:1"));
        cache.store(Scope, 2, QSize(40, 40), picture(QImage(), "db:2"));
        genuine = QDir(folder).filePath(files().filter(QStringLiteral("_1_")).value(0));
        nameOf40x40 = files().filter(QStringLiteral("_2_")).value(0);
    }
    const QString outside = tmp.filePath(QStringLiteral("afuera.foto"));
    // The copy is a valid entry, so a link to it would show a good picture if followed; only its
    // being a link can rule it out.
    ASSERT_TRUE(QFile::copy(genuine, outside));
    const QByteArray outsideBytes = [&] {
        QFile f(outside);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Borrows a name the cache made and swaps the article and box in it: article 10 in 120 x 80
    // turns _2_40x40 into _10_120x80. The rest of the name stays as the cache wrote it.
    auto entryFor = [&](int id, QSize box) {
        return QDir(folder)
            .filePath(nameOf40x40)
            .replace(QStringLiteral("_2_40x40"),
                     QStringLiteral("_%1_%2x%3").arg(id).arg(box.width()).arg(box.height()));
    };
    const struct {
        const char* name;
        int id;
        QSize box;
        std::function<void(const QString& path)> plant;
    } cases[] = {
        {"a link to a good entry", 10, Box,
         [&](const QString& path) { ASSERT_TRUE(QFile::link(outside, path)); }},
        {"garbage", 11, Box,
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // The length is given because the text holds zero bytes; without it the write would
             // stop after the first 8 of the 24.
             f.write("LZFOTO1\n\0\0\0\x05{}{}xxxxxxxx", 24);
         }},
        {"cut short", 14, Box,
         [&](const QString& path) {
             ASSERT_TRUE(QFile::copy(genuine, path));
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.resize(f.size() - 64));
         }},
        {"a picture larger than its box", 12, QSize(40, 40),
         [&](const QString& path) { ASSERT_TRUE(QFile::copy(genuine, path)); }},
        {"larger than the bound", 13, Box,
         [](const QString& path) {
             // 300 << 20 is 314,572,800 bytes, measured against the default bound, since the cache
             // below is made without one.
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_TRUE(f.resize(qint64(300) << 20)); // sparse: no real disk space
         }},
    };
    for (const auto& c : cases)
        c.plant(entryFor(c.id, c.box));
    // What a write cut short by a power cut leaves, and a file nobody knows.
    const QString leftover = entryFor(20, Box) + QStringLiteral(".Xy12Ab");
    // Both this copy and the notes hold good contents, so only their names can decide that one is
    // cleared away and the other left.
    QFile::copy(genuine, leftover);
    const QString notes = QDir(folder).filePath(QStringLiteral("notas.txt"));
    QFile::copy(genuine, notes);

    PictureCache cache(folder);
    // The folder is read at the first call.
    EXPECT_TRUE(cache.contains(Scope, 1, Box));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_FALSE(QFileInfo::exists(entryFor(13, Box)));
    EXPECT_TRUE(QFileInfo::exists(notes));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(cache.find(Scope, c.id, c.box));
        // exists() follows links and says no for a dangling one, so isSymLink() is asked as well.
        // A refused entry must also be gone from the folder.
        EXPECT_FALSE(QFileInfo(entryFor(c.id, c.box)).exists() ||
                     QFileInfo(entryFor(c.id, c.box)).isSymLink());
    }

    // A link planted over an entry after the folder was read is not followed
    // either, by a find or by a store.
    ASSERT_TRUE(cache.find(Scope, 1, Box));
    ASSERT_TRUE(QFile::remove(genuine));
    ASSERT_TRUE(QFile::link(outside, genuine));
    // The cache has just read this entry and the link's target holds the same bytes, so the file
    // must be looked at again on each find. The refusal also removes the link, or the next
    // QFile::link would fail on a taken name.
    EXPECT_FALSE(cache.find(Scope, 1, Box));
    EXPECT_FALSE(QFileInfo(genuine).isSymLink());
    ASSERT_TRUE(QFile::link(outside, genuine));
    // The store must put a file in the link's place; writing through the link would change the
    // bytes outside, which are compared below.
    cache.store(Scope, 1, Box, picture(QImage(), "db:gone"));
    EXPECT_FALSE(QFileInfo(genuine).isSymLink());
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(outsideBytes, f.readAll());

    // A link in the folder's own place is taken away, its target left alone.
    const QString elsewhere = tmp.filePath(QStringLiteral("otra"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString linkedFolder = tmp.filePath(QStringLiteral("enlazada"));
    ASSERT_TRUE(QFile::link(elsewhere, linkedFolder));
    PictureCache linked(linkedFolder);
    linked.store(Scope, 1, Box, picture(QImage(), "db:1"));
    EXPECT_FALSE(QFileInfo(linkedFolder).isSymLink());
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    EXPECT_TRUE(linked.contains(Scope, 1, Box));
}

TEST_F(PictureCacheTest, AFolderItCannotWriteOnlyCostsALogLine) {
    // Permission bits do not stop root, so the stores expected to fail would succeed.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes in any folder";
    PictureCache cache(folder);
    cache.store(Scope, 1, Box, picture(halves(Box, Qt::red, Qt::blue), "db:1"));
    cache.store(Scope, 2, Box, picture(halves(Box, Qt::red, Qt::blue), "db:2"));
    // Without write permission on the folder its files can still be listed and read, but none can
    // be created, renamed or deleted there.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    cache.store(Scope, 3, Box, picture(halves(Box, Qt::red, Qt::blue), "db:3"));
    cache.store(Scope, 4, Box, picture(QImage(), "db:4"));
    // An entry kept before is still read, but a newer picture that could not
    // replace it means it is out of date: it is not shown again.
    EXPECT_TRUE(cache.find(Scope, 1, Box));
    // The old file of 2 cannot be deleted now, so the cache itself has to remember not to serve
    // it.
    cache.store(Scope, 2, Box, picture(halves(Box, Qt::green, Qt::blue), "db:2b"));
    EXPECT_FALSE(cache.find(Scope, 2, Box));
    EXPECT_FALSE(cache.contains(Scope, 3, Box));
    cache.markChecked(Scope, 1, Box, QDateTime::currentDateTimeUtc());
    EXPECT_TRUE(cache.find(Scope, 1, Box));
    // Given back before the next ASSERT, which may leave the test early, so that the temporary
    // folder can be deleted.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Several stores failed above, yet one line is logged: a full or locked disk must not fill the
    // log with a line per scan.
    ASSERT_EQ(1, log.size()) << log.join('\n').toStdString();
    EXPECT_TRUE(
        log[0].startsWith(QStringLiteral("No se pudo guardar en la caché de imágenes ") + folder))
        << log[0].toStdString();

    // Nor is a folder it cannot make.
    const QString locked = tmp.filePath(QStringLiteral("cerrada"));
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    // The cache's folder would have to be made inside one that takes no new files. The store must
    // return quietly and the find come back empty.
    PictureCache unmade(locked + QStringLiteral("/cache-fotos"));
    unmade.store(Scope, 1, Box, picture(QImage(), "db:1"));
    EXPECT_FALSE(unmade.find(Scope, 1, Box));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
#endif

} // namespace
} // namespace lz::test
