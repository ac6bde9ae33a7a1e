#include "tests/kiosk/KioskFixture.h"

#include "kiosk/Slideshow.h"
#include "settings/ArchivoConfig.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <functional>
#include <memory>

#include <atomic>
#include <set>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lz::test {
namespace {

// Messages the program logs while a test runs.
QStringList* logged = nullptr;
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (logged)
        logged->append(text);
}

class SlideshowTest : public KioskTest {
protected:
    QTemporaryDir tmp;
    QString pictures;
    QStringList log;
    QStringList fifos;
    QtMessageHandler previousHandler = nullptr;

    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        ArchivoConfig = tmp.filePath(QStringLiteral("LumbrazetalConfig.ini"));
        pictures = tmp.filePath(QStringLiteral("fotos"));
        QDir().mkpath(pictures);
        writeSettings(pictures, QStringLiteral("SegsEntre=4"));
        fake.results[QStringLiteral("750100")] =
            article(QStringLiteral("750100"), QStringLiteral("Jabón de tocador"),
                    QStringLiteral("PIEZA"), 104400);
        logged = &log;
        previousHandler = qInstallMessageHandler(recordMessage);
        start();
        // The window takes the whole screen first, as it does before any picture shows.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->tEntrada().isEnabled(); }, 5000));
    }
    void TearDown() override {
#ifdef Q_OS_UNIX
        // Lets go of any reader a FIFO of a test still holds, so the run can end.
        for (const QString& fifo : fifos) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
#endif
        qInstallMessageHandler(previousHandler);
        logged = nullptr;
        window.reset();
        ArchivoConfig.clear();
    }

    void writeSettings(const QString& folder, const QString& imagesSection) {
        QFile f(ArchivoConfig);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(
            ("[Lumbrazetal]\r\nimagenes=" + folder + "\r\n[Imagenes]\r\n" + imagesSection + "\r\n")
                .toUtf8());
    }
    // A picture of one colour, so the one shown can be told by its middle pixel.
    QString picture(const QString& name, const QColor& colour, QSize size = {320, 240},
                    const QString& folder = {}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = QDir(folder.isEmpty() ? pictures : folder).filePath(name);
        const QByteArray format = QFileInfo(name).suffix().toUpper().toLatin1();
        EXPECT_TRUE(image.save(path, format.isEmpty() ? "PNG" : format.constData()));
        return path;
    }
    Slideshow& slideshow() {
        return window->slideshow();
    }
    // A folder of its own for case n, holding one good (red) picture.
    QString folderWithOneGoodPicture(int n) {
        const QString folder = tmp.filePath(QStringLiteral("caso%1").arg(n));
        QDir().mkpath(folder);
        picture(QStringLiteral("buena.png"), Qt::red, {320, 240}, folder);
        return folder;
    }
    // A few changes, each showing the good picture and nothing else.
    void expectTheGoodPictureAtEveryChange() {
        for (int i = 0; i < 3; ++i) {
            tick();
            EXPECT_TRUE(pictureShown());
            EXPECT_EQ(QColor(Qt::red), shownColour());
        }
    }
    // A JPEG whose header claims the given size over the data of a small one.
    QByteArray jpegClaiming(int width, int height) {
        QImage small(64, 48, QImage::Format_RGB32);
        small.fill(Qt::gray);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(small.save(&buffer, "JPEG"));
        const qsizetype frame = bytes.indexOf(QByteArray("\xff\xc0", 2));
        EXPECT_GT(frame, 0);
        bytes[frame + 5] = char(height >> 8);
        bytes[frame + 6] = char(height & 0xff);
        bytes[frame + 7] = char(width >> 8);
        bytes[frame + 8] = char(width & 0xff);
        return bytes;
    }
    // One idle tick, with the seconds that pass before the next one.
    void tick() {
        window->tImagen().fire();
        slideshow().waitForDecoding();
    }
    bool pictureShown() {
        return screen().Imagen->isVisibleTo(window.get());
    }
    QColor shownColour() {
        const QImage& image = screen().Imagen->image();
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    }
};

TEST_F(SlideshowTest, OnlyPictureExtensionsInAnyCaseAreListed) {
    for (const char* name : {"a.jpg", "b.JPG", "c.Jpg", "d.bmp", "e.PNG", "f.jpeg", "g.gif", "h",
                             "i.png.txt", ".j.png", "k.pNg"})
        QFile(QDir(pictures).filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    QDir(pictures).mkdir(QStringLiteral("carpeta.png"));
    slideshow().LoadImageList();
    slideshow().waitForDecoding();
    const QStringList& list = window->state().Imagenes;
    std::set<QString> names;
    for (const QString& path : list) {
        EXPECT_TRUE(path.startsWith(pictures + QLatin1Char('/'))) << path.toStdString();
        names.insert(QFileInfo(path).fileName());
    }
    EXPECT_EQ((std::set<QString>{"a.jpg", "b.JPG", "c.Jpg", "d.bmp", "e.PNG", ".j.png", "k.pNg"}),
              names);
    EXPECT_EQ(7, list.size());
    // The folder's own listing order, not sorted by name.
    QStringList listed = QDir(pictures).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    listed.removeIf([](const QString& n) { return !Slideshow::isPicture(n); });
    for (qsizetype i = 0; i < list.size(); ++i)
        EXPECT_EQ(listed[i], QFileInfo(list[i]).fileName());
}

TEST_F(SlideshowTest, TheFolderValueIsMadeAFolderPath) {
    const struct {
        const char* value;
        const char* path;
    } cases[] = {
        {"/srv/fotos", "/srv/fotos/"},        {"/srv/fotos/", "/srv/fotos/"}, {".", "./"},
        {"fotos\\tienda", "fotos/tienda/"},   // written on Windows
        {"fotos\\tienda\\", "fotos/tienda/"}, // its trailing separator is kept, not doubled
    };
    for (const auto& c : cases)
        EXPECT_EQ(QString::fromLatin1(c.path), Slideshow::folderPath(QString::fromLatin1(c.value)))
            << c.value;

    // A folder written with Windows separators and no trailing one still lists.
    picture(QStringLiteral("uno.png"), Qt::red);
    const QString home = QDir::currentPath();
    QDir::setCurrent(tmp.path());
    writeSettings(QStringLiteral(".\\fotos"), {});
    slideshow().LoadImageList();
    slideshow().waitForDecoding();
    QDir::setCurrent(home);
    EXPECT_EQ(QStringList{"./fotos/uno.png"}, window->state().Imagenes);
}

TEST_F(SlideshowTest, ThePauseComesFromTheFileAtEveryChange) {
    const struct {
        const char* section;
        int ms;
    } cases[] = {
        {"SegsEntre=7", 7000},      {"SegsEntre=0", 50000}, {"", 35000},
        {"SegsEntre=siete", 35000}, {"SegsEntre=", 35000},
    };
    for (const auto& c : cases) {
        writeSettings(pictures, QString::fromLatin1(c.section));
        tick();
        EXPECT_EQ(c.ms, window->tImagen().interval()) << c.section;
        EXPECT_TRUE(window->tImagen().isEnabled());
    }
}

TEST_F(SlideshowTest, TwoPicturesAlternateAndOneRepeats) {
    picture(QStringLiteral("uno.png"), Qt::red);
    picture(QStringLiteral("dos.bmp"), Qt::blue);
    QList<QColor> shown;
    for (int i = 0; i < 4; ++i) {
        tick();
        ASSERT_TRUE(pictureShown());
        shown << shownColour();
    }
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_EQ(shown[0], shown[2]);
    EXPECT_EQ(shown[1], shown[3]);
    EXPECT_TRUE(shown[0] == QColor(Qt::red) || shown[0] == QColor(Qt::blue));

    QFile::remove(QDir(pictures).filePath(QStringLiteral("dos.bmp")));
    for (int i = 0; i < 2; ++i) {
        tick();
        EXPECT_EQ(QColor(Qt::red), shownColour());
    }
}

TEST_F(SlideshowTest, AShrinkingFolderStartsAgainAtTheFirstPicture) {
    for (const char* name : {"a.png", "b.png", "c.png"})
        picture(QString::fromLatin1(name), Qt::green);
    tick();
    tick();
    EXPECT_EQ(2, window->state().ImagenIdx);
    const QStringList before = window->state().Imagenes;
    QFile::remove(before[1]);
    QFile::remove(before[2]);
    tick();
    EXPECT_EQ(QStringList{before[0]}, window->state().Imagenes);
    EXPECT_EQ(1, window->state().ImagenIdx);
    EXPECT_TRUE(pictureShown());
}

TEST_F(SlideshowTest, AChangeShowsThePictureInFrontAndClearsResultAndSum) {
    picture(QStringLiteral("uno.png"), Qt::red, {3840, 2160});
    scan(QStringLiteral("750100"));
    scan(QStringLiteral("750100"));
    ASSERT_FALSE(screen().vAcumulados->text().isEmpty());
    tick();
    EXPECT_TRUE(pictureShown());
    EXPECT_EQ(screen().Imagen, window->childAt(window->width() / 2, window->height() / 2));
    for (ShadowLabel* l : {screen().vArt, screen().vPrecio, screen().vUnidad, screen().vDescuento,
                           screen().vAcumulados, screen().vTotal})
        EXPECT_EQ(QString(), l->text());
    EXPECT_FALSE(screen().vOferta->isVisibleTo(window.get()));
    EXPECT_FALSE(screen().lbQuelvara->isVisibleTo(window.get()));
    EXPECT_EQ(0, window->display().CantArticulos);
    // Decoded at the size it is shown, so drawing it scales nothing.
    EXPECT_EQ(PictureBox::proportionalFit({3840, 2160}, screen().Imagen->size()),
              screen().Imagen->image().size());
    EXPECT_EQ(screen().Imagen->image().size(), screen().Imagen->pictureRect().size());

    // A scan hides it; the next idle tick brings it back.
    scan(QStringLiteral("750100"));
    EXPECT_FALSE(pictureShown());
    EXPECT_EQ(QStringLiteral("Jabón de tocador"), screen().vArt->text());
    tick();
    EXPECT_TRUE(pictureShown());
}

TEST_F(SlideshowTest, AnEmptyOrMissingFolderKeepsTheResultButClearsTheSum) {
    // The last: the folder older settings files name, which exists nowhere.
    for (const QString& folder : {pictures, tmp.filePath(QStringLiteral("no-existe")),
                                  QStringLiteral("C:\\QuelvaraPV\\Imagenes")}) {
        writeSettings(folder, {});
        scan(QStringLiteral("750100"));
        scan(QStringLiteral("750100"));
        tick();
        EXPECT_FALSE(pictureShown());
        EXPECT_EQ(QStringLiteral("Jabón de tocador"), screen().vArt->text());
        EXPECT_EQ(QStringLiteral("10.44"), screen().vPrecio->text());
        EXPECT_EQ(QString(), screen().vAcumulados->text());
        EXPECT_EQ(QString(), screen().vTotal->text());
        EXPECT_EQ(0, window->display().CantArticulos);
        EXPECT_TRUE(window->tImagen().isEnabled());
        EXPECT_TRUE(boxes.boxes().isEmpty()) << folder.toStdString();
    }
}

TEST_F(SlideshowTest, ABrokenPictureIsSkippedAndLoggedOnce) {
    picture(QStringLiteral("buena.png"), Qt::red);
    QFile broken(QDir(pictures).filePath(QStringLiteral("rota.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no es una imagen");
    broken.close();
    for (int i = 0; i < 4; ++i) {
        tick();
        EXPECT_TRUE(pictureShown());
        EXPECT_EQ(QColor(Qt::red), shownColour());
    }
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(1, log.filter(QStringLiteral("rota.jpg")).size()) << log.join('\n').toStdString();

    // Only broken pictures: nothing shows and the result stays, as with none.
    QFile::remove(QDir(pictures).filePath(QStringLiteral("buena.png")));
    scan(QStringLiteral("750100"));
    tick();
    EXPECT_FALSE(pictureShown());
    EXPECT_EQ(QStringLiteral("Jabón de tocador"), screen().vArt->text());
    EXPECT_EQ(1, log.filter(QStringLiteral("rota.jpg")).size());
}

// Files a picture folder may hold that no decoder should be given, or that no
// screen needs: each is skipped and logged once, the show goes on, and none
// holds the worker.
TEST_F(SlideshowTest, BadFilesAreLoggedSkipsAndTheShowGoesOn) {
    const struct {
        const char* name;
        const char* file;
        std::function<void(const QString& path)> make;
    } cases[] = {
#ifdef Q_OS_UNIX
        {"a FIFO, which nobody writes", "a.jpg",
         [this](const QString& path) {
             ASSERT_EQ(0, ::mkfifo(QFile::encodeName(path).constData(), 0600));
             fifos << path;
         }},
#endif
        {"an empty JPEG", "vacia.jpg",
         [](const QString& path) { QFile(path).open(QIODevice::WriteOnly); }},
        {"a JPEG named .png", "disfrazada.png",
         [this](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(jpegClaiming(64, 48));
         }},
        {"a header claiming 60,000 x 60,000", "enorme.jpg",
         [this](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(jpegClaiming(60000, 60000));
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = folderWithOneGoodPicture(++n);
        c.make(QDir(folder).filePath(QString::fromLatin1(c.file)));
        writeSettings(folder, {});
        expectTheGoodPictureAtEveryChange();
        EXPECT_EQ(1, log.filter(QString::fromLatin1(c.file)).size())
            << log.join('\n').toStdString();
        EXPECT_EQ(2, window->state().Imagenes.size()); // still listed, only skipped
    }
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// Whatever the decoder does with a file, the show goes on with the next one.
TEST_F(SlideshowTest, ADecodeThatFailsInAnyWayNeverStopsTheShow) {
    const struct {
        const char* name;
        std::function<ScaledPicture()> failure;
    } cases[] = {
        {"throws an error", []() -> ScaledPicture { throw std::runtime_error("sin memoria"); }},
        {"throws something else", []() -> ScaledPicture { throw 42; }},
        {"returns nothing", [] { return ScaledPicture{}; }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = folderWithOneGoodPicture(++n);
        picture(QStringLiteral("mala.png"), Qt::blue, {320, 240}, folder);
        writeSettings(folder, {});
        slideshow().setDecoder(
            [&c](const QString& path, const QSize& box, const std::atomic_bool* stop) {
                if (path.endsWith(QLatin1String("mala.png")))
                    return c.failure();
                return ScaledPicture::read(path, box, stop);
            });
        expectTheGoodPictureAtEveryChange();
        EXPECT_EQ(1, log.filter(QStringLiteral("mala.png")).size()) << log.join('\n').toStdString();
        log.clear();
    }
}

// Ending the program does not wait for a decode under way: it is told to stop.
TEST_F(SlideshowTest, TheWindowGoingAwayStopsTheDecodeUnderWay) {
    picture(QStringLiteral("uno.png"), Qt::red);
    std::atomic_bool started = false;
    std::atomic_bool stopped = false;
    slideshow().setDecoder([&](const QString&, const QSize&, const std::atomic_bool* stop) {
        started = true;
        // A decode far slower than any real one, which only a stop cuts short.
        QDeadlineTimer bound(60000);
        while (!(stop && stop->load()) && !bound.hasExpired())
            QThread::msleep(1);
        stopped = stop && stop->load();
        return ScaledPicture{};
    });
    window->tImagen().fire();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 10000));
    window.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return stopped.load(); }, 10000));
}

// A share that stopped answering: its listing never returns. The window goes
// at once, and nothing the application waits for at its end is held (Qt waits
// for its global pool when the application object goes).
TEST_F(SlideshowTest, AListingThatNeverReturnsHoldsNeitherTheWindowNorTheExit) {
    // Shared with the stuck thread, which may outlive the test.
    const auto answer = std::make_shared<QSemaphore>();
    const auto asked = std::make_shared<std::atomic_bool>(false);
    slideshow().setLister([answer, asked](const QString&) {
        *asked = true;
        answer->acquire();
        return QStringList();
    });
    window->tImagen().fire();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked->load(); }, 10000));
    // The next change asks the folder no second time.
    window->tImagen().fire();
    QElapsedTimer closing;
    closing.start();
    window->end();
    window.reset();
    // A held exit waits forever; a window under Wine on a loaded machine
    // takes a second or two to go.
    EXPECT_LT(closing.elapsed(), 5000);
    EXPECT_EQ(0, QThreadPool::globalInstance()->activeThreadCount());
    answer->release();
}

TEST_F(SlideshowTest, APictureDecodedAheadIsNotShownWhenTheFolderChanged) {
    picture(QStringLiteral("uno.png"), Qt::red);
    picture(QStringLiteral("dos.png"), Qt::red);
    tick(); // the other red one is now decoded ahead
    const QString other = tmp.filePath(QStringLiteral("otra"));
    QDir().mkpath(other);
    picture(QStringLiteral("tres.png"), Qt::blue, {320, 240}, other);
    writeSettings(other, {});
    tick();
    EXPECT_EQ(QColor(Qt::blue), shownColour());
    EXPECT_EQ(QStringList{QDir(other).filePath("tres.png")}, window->state().Imagenes);

    // A picture rewritten under the same name is read again.
    picture(QStringLiteral("tres.png"), Qt::yellow, {330, 240}, other);
    tick();
    EXPECT_EQ(QColor(Qt::yellow), shownColour());
}

TEST_F(SlideshowTest, AScanBeforeThePictureIsDecodedKeepsTheResult) {
    picture(QStringLiteral("uno.jpg"), Qt::red, {3840, 2160});
    window->tImagen().fire(); // nothing decoded ahead yet: the picture comes later
    scan(QStringLiteral("750100"));
    slideshow().waitForDecoding();
    EXPECT_FALSE(pictureShown());
    EXPECT_EQ(QStringLiteral("Jabón de tocador"), screen().vArt->text());
    // The decoded picture is not wasted: the next change shows it.
    tick();
    EXPECT_TRUE(pictureShown());
}

TEST_F(SlideshowTest, APausedKioskIgnoresTheTick) {
    picture(QStringLiteral("uno.png"), Qt::red);
    window->state().VerificaForeground = false;
    const qint64 before = screen().Imagen->image().cacheKey();
    tick();
    EXPECT_EQ(before, screen().Imagen->image().cacheKey());
    EXPECT_TRUE(window->state().Imagenes.isEmpty());
}

} // namespace
} // namespace lz::test
