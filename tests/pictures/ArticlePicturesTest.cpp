#include "tests/kiosk/KioskFixture.h"

#include "fixture/Fixture.h"
#include "fixture/Pictures.h"
#include "pictures/PictureCache.h"
#include "pricing/Clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace lz::test {
namespace {

using namespace lz::fixture;

const QColor Red(200, 30, 30);
const QColor Blue(30, 60, 220);
const QColor Green(30, 170, 30);

// The articles and where their pictures are: the database, the folder of
// pictures by code or by another key, both (the database wins), or nowhere.
class ArticlePicturesTest : public KioskTest {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        path = dir->filePath(QStringLiteral("TIENDA.fdb"));
        createCompany(path, Access{});
        Session s(path, Access{});
        auto article = [&](int id, const char* name, QStringList keys) {
            addArticle(s, {id,
                           QString::fromUtf8(name),
                           QStringLiteral("Pieza"),
                           QStringLiteral("10"),
                           std::move(keys),
                           {}});
        };
        article(1, "Café en grano", {QStringLiteral("7501")});
        redPicture = addArticlePicture(s, 1, drawnPicture({800, 600}, {}, Red));
        article(2, "Chocolate", {QStringLiteral("7502")});
        article(3, "Galletas", {QStringLiteral("7503"), QStringLiteral("GALLETA-3")});
        article(4, "Jabón", {QStringLiteral("7504")});
        addArticlePicture(s, 4, brokenPicture());
        article(5, "Cerillos", {QStringLiteral("7505")});
        article(6, "Escoba", {QStringLiteral("../escoba")});
        article(7, "Atún", {QStringLiteral("7507")});
        addArticlePicture(s, 7, drawnPicture({300, 300}, {}, Red));
        // Keys that are Windows' devices: their names open no file there.
        article(8, "Tapas", {QStringLiteral("NUL")});
        article(9, "Foco", {QStringLiteral("com1.foto")});
    }
    static void TearDownTestSuite() { delete dir; }

    void SetUp() override {
        QDir(folder.path()).mkdir(QStringLiteral("fotos"));
        photos = folder.filePath(QStringLiteral("fotos"));
        writePicture(photos + "/7502.jpg", Blue);
        writePicture(photos + "/GALLETA-3.png", Green);
        writePicture(photos + "/7507.jpg", Blue);
        // Outside the folder: no code may reach it.
        writePicture(folder.filePath(QStringLiteral("escoba.jpg")), Blue);
#ifndef Q_OS_WIN
        // Files elsewhere; on Windows these names would open the devices.
        writePicture(photos + "/NUL.jpg", Blue);
        writePicture(photos + "/com1.foto.png", Green);
#endif
    }
    void TearDown() override {
        setClockForTesting({});
    }

    static void writePicture(const QString& file, const QColor& color) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(drawnPicture({400, 400}, {}, color,
                               file.endsWith(QLatin1String(".png")) ? "png" : "jpeg"));
    }

    void startKiosk() {
        startOnCompany(path, Access{}.params(), [this](TfMain& w) {
            w.setPictureCacheFolder(cache.path().toStdU16String());
            w.services().scanAnswered = [this](const PriceResult& r, const ScanAnswer& a) {
                answers.insert(r.Code, a.picture);
            };
        });
        window->state().MostrarFoto = true;
        window->state().CarpetaFotos = photos;
        screen().vFoto->setVisible(true);
        // Laid out for its screen: the pictures are kept for the element's size.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->tEntrada().isEnabled(); }, 5000));
        QCoreApplication::processEvents();
        box = screen().vFoto->size();
    }

    // Scans the code and waits for everything its picture asked.
    void scanAndWait(const QString& code) {
        scan(code);
        ASSERT_TRUE(window->pictures().waitIdle());
        ASSERT_EQ(box, screen().vFoto->size());
    }

    // The colour in the middle of the picture shown, or an invalid one when none is.
    QColor shownColour() {
        const QImage& image = screen().vFoto->image();
        if (image.isNull())
            return {};
        return image.pixelColor(image.width() / 2, image.height() / 3);
    }

    static bool near(const QColor& a, const QColor& b) {
        return a.isValid() && std::abs(a.red() - b.red()) < 30 &&
               std::abs(a.green() - b.green()) < 30 && std::abs(a.blue() - b.blue()) < 30;
    }

    QTemporaryDir folder;
    QTemporaryDir cache;
    QSize box;
    QString photos;
    QMap<QString, PictureOutcome> answers;
    static inline QTemporaryDir* dir = nullptr;
    static inline QString path;
    static inline int redPicture = 0;
};

TEST_F(ArticlePicturesTest, ThePictureComesFromTheDatabaseThenTheFolderAndOnlyFromThere) {
    startKiosk();
    const struct {
        const char* code;
        QColor colour; // invalid: the element stays empty
        PictureOutcome journal;
    } rows[] = {
        {"7501", Red, PictureOutcome::Found},        // the database's
        {"7502", Blue, PictureOutcome::Found},       // the folder's, by the code scanned
        {"GALLETA-3", Green, PictureOutcome::Found}, // the folder's, by that key
        {"7503", Green, PictureOutcome::Found},      // the folder's, by another key of the article
        {"7507", Red, PictureOutcome::Found},        // in both: the database's
        {"7505", {}, PictureOutcome::Missing},       // nowhere
        {"7504", {}, PictureOutcome::Missing},       // broken in the database
        {"../escoba", {}, PictureOutcome::Missing},  // a key that would leave the folder
        {"NUL", {}, PictureOutcome::Missing},        // a device's name
        {"com1.foto", {}, PictureOutcome::Missing},  // the same with an extension
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        scanAndWait(QString::fromLatin1(row.code));
        if (row.colour.isValid())
            EXPECT_TRUE(near(row.colour, shownColour())) << shownColour().name().toStdString();
        else
            EXPECT_TRUE(screen().vFoto->image().isNull());
        EXPECT_EQ(row.journal, answers.value(QString::fromLatin1(row.code)));
    }
    // Scaled to its box, proportions kept: the 800 x 600 picture in its element.
    scanAndWait(QStringLiteral("7501"));
    const QSize shown = screen().vFoto->image().size();
    EXPECT_TRUE(shown.width() == box.width() || shown.height() == box.height());
    EXPECT_LE(shown.width(), box.width());
    EXPECT_LE(shown.height(), box.height());
    EXPECT_NEAR(double(shown.width()) / shown.height(), 800.0 / 600.0, 0.02);
    // A code no article has takes the picture away.
    scanAndWait(QStringLiteral("NO-EXISTE"));
    EXPECT_TRUE(screen().vFoto->image().isNull());
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxTexts().join('|').toStdString();
}

TEST_F(ArticlePicturesTest, ARepeatedScanFetchesNothingNotEvenAfterARestart) {
    startKiosk();
    scanAndWait(QStringLiteral("7501"));
    scanAndWait(QStringLiteral("7505"));
    const std::uint64_t fetched = window->pictures().fetches();
    EXPECT_GE(fetched, 2u);
    scanAndWait(QStringLiteral("7501"));
    scanAndWait(QStringLiteral("7505"));
    EXPECT_EQ(fetched, window->pictures().fetches());

    // A new start finds both on the disk, the picture and its absence.
    window.reset();
    startKiosk();
    scanAndWait(QStringLiteral("7501"));
    EXPECT_TRUE(near(Red, shownColour()));
    scanAndWait(QStringLiteral("7505"));
    EXPECT_EQ(PictureOutcome::Missing, answers.value(QStringLiteral("7505")));
    EXPECT_EQ(0u, window->pictures().fetches());
}

TEST_F(ArticlePicturesTest, APictureChangedInMicrosipShowsOnceADayHasPassed) {
    QDateTime now(QDate(2026, 12, 15), QTime(9, 0));
    setClockForTesting([&now] { return now; });
    startKiosk();
    scanAndWait(QStringLiteral("7501"));
    ASSERT_TRUE(near(Red, shownColour()));
    {
        Session s(path, Access{});
        replaceArticlePicture(s, redPicture, drawnPicture({800, 600}, {}, Green));
    }
    // Within the day the kept picture stands, and nothing is asked.
    now = now.addSecs(23 * 3600);
    const std::uint64_t fetched = window->pictures().fetches();
    scanAndWait(QStringLiteral("7501"));
    EXPECT_TRUE(near(Red, shownColour()));
    EXPECT_EQ(fetched, window->pictures().fetches());
    // A day after it was checked, the database is asked whether it is the same.
    now = now.addSecs(2 * 3600);
    scanAndWait(QStringLiteral("7501"));
    EXPECT_TRUE(near(Green, shownColour()));
    EXPECT_EQ(fetched + 1, window->pictures().fetches());
    // Unchanged a day later: one question, the same picture.
    now = now.addSecs(25 * 3600);
    scanAndWait(QStringLiteral("7501"));
    EXPECT_TRUE(near(Green, shownColour()));
    EXPECT_EQ(fetched + 2, window->pictures().fetches());
    {
        Session s(path, Access{});
        replaceArticlePicture(s, redPicture, drawnPicture({800, 600}, {}, Red));
    }
}

// The database may give a deleted picture's blob id to another picture: the
// same id with another length is no proof of the same picture.
TEST_F(ArticlePicturesTest, TheSameIdWithAnotherLengthIsFetchedAgain) {
    QDateTime now(QDate(2026, 12, 15), QTime(9, 0));
    setClockForTesting([&now] { return now; });
    startKiosk();
    scanAndWait(QStringLiteral("7501"));
    ASSERT_TRUE(near(Red, shownColour()));
    window.reset();
    {
        PictureCache kept(cache.path());
        std::optional<CachedPicture> entry = kept.find(path, 1, box);
        ASSERT_TRUE(entry);
        entry->source = entry->source.section(u':', 0, 1) + QStringLiteral(":1");
        entry->image.fill(Green);
        kept.store(path, 1, box, *entry);
    }
    now = now.addSecs(25 * 3600);
    startKiosk();
    scanAndWait(QStringLiteral("7501"));
    EXPECT_TRUE(near(Red, shownColour())) << shownColour().name().toStdString();
    EXPECT_EQ(2u, window->pictures().fetches());
}

// A restart's new instance opens an embedded database only once the old one
// has let go of it: the pictures' own attachment too.
TEST_F(ArticlePicturesTest, ClosingTheKioskLetsGoOfThePicturesAttachment) {
    startKiosk();
    scanAndWait(QStringLiteral("7501"));
    Session s(path, Access{});
    // The monitoring tables hold still for a transaction: each look has its own.
    auto look = [&](const QString& sql) {
        const QString value = s.scalar(sql);
        s.tra.commit();
        return value;
    };
    // The newest attachment before this one is the pictures', made at the scan.
    const QString pictures = look(QStringLiteral(
        "SELECT MAX(MON$ATTACHMENT_ID) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 "
        "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
    const QString stillThere =
        QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ") +
        pictures;
    ASSERT_EQ(QStringLiteral("1"), look(stillThere));
    window->end();
    EXPECT_EQ(QStringLiteral("0"), look(stillThere));
}

} // namespace
} // namespace lz::test
