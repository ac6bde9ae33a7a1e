/*
 * Checks where pictureRect puts a picture for each mix of settings, whether painting a parent
 * window shows it there, and what loadFromFile does with good and bad files. The pictures are
 * plain single-colour images, so size and position can be read from a rectangle or a few pixels. A
 * last test checks that the mouse setting reaches Qt's widget attribute.
 */
#include "screen/PictureBox.h"
#include "platform/Error.h"
#include "tests/screen/Backdrop.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

namespace lz {
namespace {

QImage solid(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

TEST(PictureBox, PlacesThePictureByStretchProportionAndCentre) {
    const struct {
        const char* name;
        // Proportional without stretch can shrink but not enlarge: 40 x 20 keeps its size, while
        // 400 x 400 becomes 100 x 100 and is centred at x = (200 - 100) / 2 = 50. With stretch it
        // also grows, as 40 x 40 does.
        bool stretch, proportional, center;
        QSize picture;
        QRect expected; // in a 200 x 100 box
    } cases[] = {
        {"as is", false, false, false, {40, 20}, {0, 0, 40, 20}},
        {"centred", false, false, true, {40, 20}, {80, 40, 40, 20}},
        {"stretched", true, false, false, {40, 20}, {0, 0, 200, 100}},
        {"stretched, proportional, centred", true, true, true, {40, 40}, {50, 0, 100, 100}},
        {"proportional only leaves a small picture", false, true, true, {40, 20}, {80, 40, 40, 20}},
        {"proportional only shrinks a big one", false, true, true, {400, 400}, {50, 0, 100, 100}},
        {"wide picture, proportional, centred", true, true, true, {400, 100}, {0, 25, 200, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureBox box;
        box.resize(200, 100);
        box.setStretch(c.stretch);
        box.setProportional(c.proportional);
        box.setCenter(c.center);
        box.setImage(solid(c.picture.width(), c.picture.height(), Qt::blue));
        EXPECT_EQ(c.expected, box.pictureRect());
    }
}

TEST(PictureBox, DrawsThePictureWhereItLands) {
    QWidget parent;
    parent.resize(200, 100);
    test::setBackdrop(parent, Qt::white);
    auto* box = new PictureBox(&parent);
    box->setGeometry(0, 0, 200, 100);
    box->setStretch(true);
    box->setProportional(true);
    box->setCenter(true);
    box->setImage(solid(10, 10, Qt::blue));
    const QImage shot = parent.grab().toImage();
    // The 10 x 10 picture grows to 100 x 100 and covers x from 50 to 149, so 20 and 180 fall on
    // the backdrop at either side.
    EXPECT_EQ(QColor(Qt::white), QColor(shot.pixel(20, 50)));
    EXPECT_EQ(QColor(Qt::blue), QColor(shot.pixel(100, 50)));
    EXPECT_EQ(QColor(Qt::white), QColor(shot.pixel(180, 50)));
}

TEST(PictureBox, LoadsTheKioskFormatsAndRefusesWhatItCannotRead) {
    QTemporaryDir dir;
    for (const char* format : {"png", "jpg", "bmp"}) {
        SCOPED_TRACE(format);
        const QString path = dir.filePath(QStringLiteral("pic.") + QLatin1String(format));
        ASSERT_TRUE(solid(30, 20, Qt::green).save(path, format));
        PictureBox box;
        box.loadFromFile(path);
        EXPECT_EQ(QSize(30, 20), box.image().size());
    }

    PictureBox box;
    // A known picture first, so that after each failed load the size can show it was kept, still 5
    // x 5.
    box.setImage(solid(5, 5, Qt::red));
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    for (const QString& path : {broken, dir.filePath(QStringLiteral("missing.jpg"))}) {
        try {
            box.loadFromFile(path);
            // Reached only when loadFromFile returns without throwing.
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const Error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path)) << e.what();
        }
        EXPECT_EQ(QSize(5, 5), box.image().size());
    }
}

TEST(PictureBox, ADisabledPictureLetsTheMouseThrough) {
    PictureBox box;
    box.setMouseTransparent(true);
    EXPECT_TRUE(box.testAttribute(Qt::WA_TransparentForMouseEvents));
}

} // namespace
} // namespace lz
