/*
 * Runs ArticlePictureSource against Firebird databases made in temporary directories, then checks
 * the fixture's picture generators and demo data. In the fixture-based tests one attachment writes
 * rows through Session while the source reads through another. A fetch takes an article id, the
 * picture id already known, if there is one, and a byte limit, and the tests expect None, Picture,
 * Unchanged or Refused back. Several tests finish by counting the transactions of other
 * attachments, because reading a picture must not leave one open.
 */
#include "pricing/ArticlePicture.h"
#include "fixture/Fixture.h"
#include "fixture/Pictures.h"
#include "service/Events.h"
#include "tests/pricing/DbLog.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

using namespace lz;
using namespace lz::fixture;
using State = PictureFetch::State;

namespace {

// The technician's log lines written while it lives.
class EventLog : public lz::test::CategoryLog {
public:
    EventLog() : CategoryLog(app::EventCategoryName) {}
};

// 1,048,576 bytes, well above the pictures fetched with it here, so size does not decide those
// results.
constexpr qint64 Max = 1 << 20;

// A company database and a second attachment to it for the pictures, as the
// kiosk's worker thread has.
class Pictures : public ::testing::Test {
protected:
    // Also called again by tests that need another table layout. The ASSERT inside returns from
    // this function alone, so a caller carries on after it fails.
    void create(const CompanyOptions& options = {}) {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("EMPRESA.fdb");
        createCompany(path, Access{}, options);
        session = std::make_unique<Session>(path, Access{});
        for (int id = 1; id <= 3; ++id)
            addArticle(*session, {id,
                                  QStringLiteral("Artículo %1").arg(id),
                                  "Pieza",
                                  "10",
                                  {QStringLiteral("K%1").arg(id)},
                                  {}});
        conn.setDatabaseName(path);
        conn.params() = Access{}.params();
        conn.open();
        source = std::make_unique<ArticlePictureSource>(conn);
    }
    void SetUp() override { create(); }

    // Transactions of every attachment but the session's: the source must
    // leave none behind.
    int othersTransactions() {
        const int n =
            session
                ->scalar(QStringLiteral(
                    "SELECT COUNT(*) FROM MON$TRANSACTIONS T JOIN MON$ATTACHMENTS A"
                    " ON A.MON$ATTACHMENT_ID = T.MON$ATTACHMENT_ID"
                    " WHERE A.MON$SYSTEM_FLAG = 0 AND A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION"))
                .toInt();
        // Firebird's monitoring tables are frozen at their first read in a transaction. Without
        // this commit a later call would return the old count again.
        session->tra.commit();
        return n;
    }

    // The order matters because members are destroyed in reverse: the source goes before the
    // connection it was built on, and both attachments close before the directory is removed with
    // the database file in it.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Session> session;
    db::Connection conn;
    std::unique_ptr<ArticlePictureSource> source;
};

} // namespace

// Three layouts count as having no pictures: the table is absent, its IMAGEN column is missing, or
// that column is not a blob. They must answer None, as for an article without a picture, and not
// fail.
TEST_F(Pictures, ADatabaseWithoutThePictureTableHasNonesAndTheLogSaysSoOnce) {
    const struct {
        const char* name;
        const char* table; // created in a company without the usual one
    } cases[] = {
        {"no table", nullptr},
        {"no IMAGEN column", "CREATE TABLE IMAGENES_ARTICULOS (ARTICULO_ID INTEGER, FOTO BLOB);"},
        {"IMAGEN not a blob", "CREATE TABLE IMAGENES_ARTICULOS (ARTICULO_ID INTEGER, IMAGEN "
                              "VARCHAR(200));"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The source is dropped before its connection, and both attachments are closed before the
        // directory goes, so that no open handle keeps the database file in place.
        source.reset();
        conn.close();
        session.reset();
        dir.remove();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        CompanyOptions options;
        options.pictureTable = false;
        create(options);
        if (c.table)
            session->script(QString::fromLatin1(c.table));

        EventLog log;
        EXPECT_FALSE(source->available());
        EXPECT_EQ(source->fetch(1, std::nullopt, Max).state, State::None);
        // A new attachment must neither change the answer nor log again: two rounds of available()
        // and fetch() still add up to one line.
        conn.reattach();
        EXPECT_FALSE(source->available());
        EXPECT_EQ(source->fetch(1, std::nullopt, Max).state, State::None);
        ASSERT_EQ(log.lines().size(), 1) << log.lines().join('|').toStdString();
        EXPECT_TRUE(log.lines()[0].contains("IMAGENES_ARTICULOS")) << log.lines()[0].toStdString();
        EXPECT_EQ(othersTransactions(), 0);
    }
}

TEST_F(Pictures, APictureIsReadOnceAndThenKnownUnchangedByItsId) {
    EventLog log;
    ASSERT_TRUE(source->available());
    const QByteArray bytes = detailedPicture(100 * 1024, QSize(640, 480));
    addArticlePicture(*session, 1, bytes);

    const PictureFetch first = source->fetch(1, std::nullopt, Max);
    ASSERT_EQ(first.state, State::Picture);
    EXPECT_EQ(first.bytes, bytes);
    EXPECT_EQ(first.size, bytes.size());
    EXPECT_EQ(othersTransactions(), 0);

    // Handing back the id from the first fetch turns the answer into Unchanged, with the same id
    // and no bytes, so a caller must keep its own copy of the picture.
    const PictureFetch again = source->fetch(1, first.id, Max);
    EXPECT_EQ(again.state, State::Unchanged);
    EXPECT_EQ(again.id, first.id);
    EXPECT_TRUE(again.bytes.isEmpty());

    // An article with no row, and one whose only row holds no picture.
    session->exec(QStringLiteral("INSERT INTO IMAGENES_ARTICULOS (ARTICULO_ID) VALUES (3)"));
    for (int article : {2, 3}) {
        const PictureFetch none = source->fetch(article, std::nullopt, Max);
        EXPECT_EQ(none.state, State::None) << article;
        EXPECT_TRUE(none.id.isNull()) << article;
    }
    // A new attachment reads the same id.
    conn.reattach();
    EXPECT_EQ(source->fetch(1, first.id, Max).state, State::Unchanged);
    EXPECT_EQ(othersTransactions(), 0);
    EXPECT_TRUE(log.lines().isEmpty());
}

// What lets a cache trust the id: Firebird gives the column a new blob when it
// is given new bytes, and keeps it when only the row's other columns change.
TEST_F(Pictures, ReplacedBytesGetANewIdWhileOtherColumnsKeepIt) {
    const int row = addArticlePicture(*session, 1, "first");
    const PictureFetch first = source->fetch(1, std::nullopt, Max);
    ASSERT_EQ(first.state, State::Picture);

    session->exec(QStringLiteral("UPDATE IMAGENES_ARTICULOS SET NOMBRE = 'otro nombre'"));
    EXPECT_EQ(source->fetch(1, first.id, Max).state, State::Unchanged);

    replaceArticlePicture(*session, row, "second");
    const PictureFetch changed = source->fetch(1, first.id, Max);
    ASSERT_EQ(changed.state, State::Picture);
    EXPECT_NE(changed.id, first.id);
    EXPECT_EQ(changed.bytes, "second");

    // Even the same bytes written again are a new blob.
    replaceArticlePicture(*session, row, "second");
    // A new id therefore means that the blob was written again, not that its content differs; the
    // cost is one needless read.
    EXPECT_EQ(source->fetch(1, changed.id, Max).state, State::Picture);
}

// The rows go in as 20, 10, 30, so the two rules disagree: the lowest key picks 10, the first
// stored picks 20. Fetching three times shows that the choice is stable.
TEST_F(Pictures, OfSeveralRowsTheSameOneIsTakenEveryTime) {
    const struct {
        const char* name;
        const char* table; // null: the fixture's, keyed by IMAGEN_ARTICULO_ID alone
        const char* expected;
    } cases[] = {
        {"single-column key: the lowest", nullptr, "key 10"},
        {"two-column key: the first stored",
         "CREATE TABLE IMAGENES_ARTICULOS (IMAGEN_ARTICULO_ID INTEGER NOT NULL, ARTICULO_ID "
         "INTEGER NOT NULL, NOMBRE VARCHAR(100), IMAGEN BLOB, PRIMARY KEY (ARTICULO_ID, "
         "IMAGEN_ARTICULO_ID));",
         "key 20"},
        {"no key: the first stored",
         "CREATE TABLE IMAGENES_ARTICULOS (IMAGEN_ARTICULO_ID INTEGER, ARTICULO_ID INTEGER, NOMBRE "
         "VARCHAR(100), IMAGEN BLOB);",
         "key 20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        source.reset();
        conn.close();
        session.reset();
        dir.remove();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        CompanyOptions options;
        options.pictureTable = c.table == nullptr;
        create(options);
        if (c.table)
            session->script(QString::fromLatin1(c.table));
        // This row has article 1's lowest key and is also stored first, so it would win under
        // either rule if rows without a picture were not passed over.
        session->exec(QStringLiteral("INSERT INTO IMAGENES_ARTICULOS (IMAGEN_ARTICULO_ID, "
                                     "ARTICULO_ID) VALUES (5, 1)")); // no picture: skipped
        addArticlePicture(*session, 1, "key 20", 20);
        addArticlePicture(*session, 1, "key 10", 10);
        addArticlePicture(*session, 1, "key 30", 30);
        addArticlePicture(*session, 2, "other article", 1);
        for (int i = 0; i < 3; ++i) {
            const PictureFetch f = source->fetch(1, std::nullopt, Max);
            ASSERT_EQ(f.state, State::Picture);
            EXPECT_EQ(f.bytes, c.expected);
        }
    }
}

TEST_F(Pictures, APictureAboveTheMaximumIsRefusedUnreadWithItsSize) {
    addArticlePicture(*session, 1, QByteArray(123456, 'x'));
    // The limit is inclusive: 123,456 bytes are refused at 123,455 and accepted at 123,456, as the
    // last line checks.
    const PictureFetch refused = source->fetch(1, std::nullopt, 123455);
    EXPECT_EQ(refused.state, State::Refused);
    EXPECT_TRUE(refused.bytes.isEmpty());
    // The refusal still carries id and size, so a caller can tell which picture was refused and
    // report it without the bytes.
    EXPECT_FALSE(refused.id.isNull());
    EXPECT_EQ(refused.size, 123456);
    EXPECT_TRUE(refused.why.contains("123,456")) << refused.why.toStdString();
    EXPECT_EQ(othersTransactions(), 0);
    EXPECT_EQ(source->fetch(1, std::nullopt, 123456).state, State::Picture);
}

TEST_F(Pictures, AnArticlesKeysComeInTheirTextsOrder) {
    session->exec(QStringLiteral(
        "INSERT INTO CLAVES_ARTICULOS (CLAVE_ARTICULO, ARTICULO_ID) VALUES ('7501000000001', 1)"));
    // The numeric key was inserted after K1, so insertion order would give the reverse; in text
    // order '7' comes before 'K'.
    EXPECT_EQ(source->articleKeys(1), QStringList({"7501000000001", "K1"}));
    EXPECT_EQ(source->articleKeys(99), QStringList());
    EXPECT_EQ(othersTransactions(), 0);
}

TEST(PictureMakers, DrawnPicturesDecodeToTheirSizeAndColour) {
    for (const char* format : {"jpeg", "png"}) {
        SCOPED_TRACE(format);
        const QColor red(200, 30, 30);
        const QImage image =
            QImage::fromData(drawnPicture(QSize(320, 200), QStringLiteral("Café"), red, format));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(320, 200));
        const QColor centre = image.pixelColor(160, 60);
        // The tolerance of 8 per channel leaves room for JPEG's lossy coding; PNG gets the same
        // allowance.
        EXPECT_NEAR(centre.red(), red.red(), 8);
        EXPECT_NEAR(centre.green(), red.green(), 8);
        EXPECT_NEAR(centre.blue(), red.blue(), 8);
    }
    EXPECT_EQ(QImage::fromData(largePicture()).size(), QSize(4000, 3000));
    const QByteArray detailed = detailedPicture();
    // The default size is approximate: 307,200 bytes give or take 30,720, so 276,480 to 337,920
    // pass.
    EXPECT_NEAR(double(detailed.size()), 300 * 1024, 30 * 1024);
    EXPECT_EQ(QImage::fromData(detailed).size(), QSize(1920, 1080));
    const QByteArray broken = brokenPicture();
    // The data starts with a JPEG signature but does not decode, so a test of the first bytes
    // alone would take it for a picture.
    EXPECT_TRUE(broken.startsWith("\xff\xd8\xff"));
    EXPECT_TRUE(QImage::fromData(broken).isNull());
}

// The demo's table of pictures is what its database holds.
TEST(DemoPictures, TheDemoHoldsThePicturesItsTableNames) {
    QTemporaryDir dir;
    const QString base = createInstallation(dir.path(), Access{}, {"DEMO"});
    {
        Session s(base + "DEMO.fdb", Access{});
        fillDemo(s);
    }
    db::Connection conn;
    conn.setDatabaseName(base + "DEMO.fdb");
    conn.params() = Access{}.params();
    conn.open();
    ArticlePictureSource source(conn);
    for (const DemoPicture& p : DemoPictures) {
        SCOPED_TRACE(p.articleId);
        EXPECT_TRUE(source.articleKeys(p.articleId).contains(QString::fromLatin1(p.key)));
        const PictureFetch f = source.fetch(p.articleId, std::nullopt, 64 << 20);
        if (p.kind == DemoPicture::Kind::Absent) {
            EXPECT_EQ(f.state, State::None);
            continue;
        }
        // A broken picture is still fetched as Picture: the source hands over the stored bytes,
        // and the failure appears on decoding.
        ASSERT_EQ(f.state, State::Picture);
        const QImage image = QImage::fromData(f.bytes);
        if (p.kind == DemoPicture::Kind::Broken) {
            EXPECT_TRUE(image.isNull());
            continue;
        }
        ASSERT_FALSE(image.isNull());
        if (p.kind == DemoPicture::Kind::Large) {
            EXPECT_EQ(image.size(), QSize(4000, 3000));
        }
        const QColor c = image.pixelColor(image.width() / 2, image.height() / 4);
        const QColor want = QColor::fromRgb(p.color);
        EXPECT_NEAR(c.red(), want.red(), 8);
        EXPECT_NEAR(c.green(), want.green(), 8);
        EXPECT_NEAR(c.blue(), want.blue(), 8);
    }
}
