#include "tests/kiosk/KioskFixture.h"

#include "kiosk/Slideshow.h"
#include "settings/ArchivoConfig.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <set>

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
    Slideshow& slideshow() { return window->slideshow(); }
    // One idle tick, with the seconds that pass before the next one.
    void tick() {
        window->tImagen().fire();
        slideshow().waitForDecoding();
    }
    bool pictureShown() { return screen().Imagen->isVisibleTo(window.get()); }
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
    for (const QString& folder : {pictures, tmp.filePath(QStringLiteral("no-existe"))}) {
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
