#include "tests/kiosk/KioskFixture.h"

#include "kiosk/CustomerNotice.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace lz::test {
namespace {

// The longest description a Microsip article holds (200 characters), in wide
// letters and long words, so that it needs both a smaller size and more lines.
QString longestDescription() {
    QString text;
    const QString words[] = {QStringLiteral("MANTEQUILLA"), QStringLiteral("WWW"),
                             QStringLiteral("ÁMBAR"),       QStringLiteral("EXTRAGRANDE"),
                             QStringLiteral("MMM"),         QStringLiteral("DESHIDRATADO")};
    for (int i = 0; text.size() < 200; ++i)
        text += words[i % 6] + QLatin1Char(' ');
    return text.left(200);
}

// A price of 99,999.99 in ten-thousandths.
constexpr std::int64_t Largest = 999999900;

struct Screen {
    const char* name;
    int width;
    int height;
    // The device-pixel ratio the row is for: its size is in device pixels.
    qreal ratio = 1;
};

class ScreenFitTest : public KioskTest, public ::testing::WithParamInterface<Screen> {
protected:
    // The kiosk started and laid out for the screen of the row, in logical pixels,
    // with the large faces a shop sets for its prices.
    void startOn(const Screen& row) {
        start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->tEntrada().isEnabled(); }, 5000));
        const KioskScreen& s = screen();
        const struct {
            ShadowLabel* label;
            int points;
        } faces[] = {{s.vArt, 26},    {s.vPrecio, 60}, {s.vOferta, 26},    {s.vDescuento, 20},
                     {s.vUnidad, 18}, {s.vTotal, 16},  {s.vAcumulados, 16}};
        for (const auto& f : faces)
            f.label->setFont(QFont(QStringLiteral("Liberation Sans"), f.points));
        // The article's picture has its place whether an article has one or
        // not. Turned on as the settings load does: where the window already
        // has the screen's size (a kiosk full screen), no resize follows.
        window->state().MostrarFoto = true;
        s.vFoto->setVisible(false);
        s.vFoto->setVisible(true);
        // And the search button, as a kiosk with the search by name shows it.
        window->state().Buscar = true;
        s.bBuscar->setVisible(true);
        window->setGeometry(0, 0, qRound(row.width / row.ratio), qRound(row.height / row.ratio));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window->width() == qRound(row.width / row.ratio); }, 2000));
    }

    // Every shown element inside the client area, and every text's drawing
    // inside its element.
    void expectInside(const char* when) {
        SCOPED_TRACE(when);
        const QRect client = window->rect();
        for (QWidget* e : screen().inOrder()) {
            if (!e->isVisibleTo(window.get()) || e == screen().vClave)
                continue;
            SCOPED_TRACE(e->objectName().toStdString());
            EXPECT_TRUE(client.contains(e->geometry()))
                << "client " << client.width() << "x" << client.height() << ", element at "
                << e->x() << "," << e->y() << " " << e->width() << "x" << e->height();
            if (auto* label = qobject_cast<ShadowLabel*>(e)) {
                // The ink rectangle is what a repaint must cover: a pixel
                // wider on each side than the glyphs' antialiased edges.
                const QRect ink = label->inkRect().adjusted(1, 1, -1, -1);
                EXPECT_TRUE(ink.isEmpty() || label->rect().contains(ink))
                    << "text drawn over " << ink.x() << "," << ink.y() << " " << ink.width() << "x"
                    << ink.height() << " in " << e->width() << "x" << e->height();
            }
        }
    }
};

TEST_P(ScreenFitTest, EverythingTheCustomerNeedsShowsWholeInsideTheScreen) {
    const Screen& row = GetParam();
    if (!qFuzzyCompare(qApp->primaryScreen()->devicePixelRatio(), row.ratio))
        GTEST_SKIP() << "runs where the screen's device-pixel ratio is " << row.ratio;
    startOn(row);
    const KioskScreen& s = screen();
    expectInside("at start");

    // An offer with the longest description and the largest price.
    fake.results[QStringLiteral("1")] = article(QStringLiteral("1"), longestDescription(),
                                                QStringLiteral("PIEZA"), Largest, Largest, true);
    fake.results[QStringLiteral("2")] =
        article(QStringLiteral("2"), QStringLiteral("Aceite"), QStringLiteral("LITRO"), Largest);
    scan(QStringLiteral("1"));
    ASSERT_EQ(longestDescription(), text(s.vArt));
    ASSERT_TRUE(s.vOferta->isVisible());
    expectInside("on an offer");

    // A list of 40 articles: its newest lines show above the total, the total
    // is the sum of all of them, and the list stays clear of the price.
    for (int i = 1; i < 40; ++i)
        scan(QStringLiteral("2"));
    EXPECT_EQ(QStringLiteral("= 3,999,999.60\r"), text(s.vTotal));
    expectInside("with a list of 40 articles");
    for (ShadowLabel* result : {s.vPrecio, s.vUnidad, s.vOferta, s.vDescuento})
        EXPECT_FALSE(s.vAcumulados->geometry().intersects(result->geometry()))
            << result->objectName().toStdString();
    EXPECT_TRUE(s.vTotal->isVisible());

    // The article's picture stands clear of all of it, large enough to tell one
    // brand from another.
    for (QWidget* other : std::initializer_list<QWidget*>{s.vArt, s.vPrecio, s.vUnidad, s.vOferta,
                                                          s.vDescuento, s.vAcumulados, s.vTotal})
        EXPECT_FALSE(s.vFoto->geometry().intersects(other->geometry()))
            << other->objectName().toStdString();
    // A clear share of the screen, next to the price's text: on its left on a
    // wide screen, under it on a tall one.
    const QRect photo = s.vFoto->geometry();
    const QRect priceInk = s.vPrecio->inkRect().translated(s.vPrecio->pos());
    const int W = window->width(), H = window->height();
    if (W > H) {
        EXPECT_GE(std::min(photo.width(), photo.height()), std::ceil(0.35 * H))
            << photo.width() << "x" << photo.height() << " on " << W << "x" << H;
        EXPECT_LT(photo.right(), priceInk.left());
        EXPECT_TRUE(photo.top() <= priceInk.bottom() && priceInk.top() <= photo.bottom());
    } else {
        EXPECT_GE(std::min(photo.width(), photo.height()), std::ceil(0.30 * W))
            << photo.width() << "x" << photo.height() << " on " << W << "x" << H;
        EXPECT_TRUE(photo.left() <= priceInk.right() && priceInk.left() <= photo.right());
    }
    // A button has room under the picture, in the bottom band of the screen.
    const QRect band(0, H - H / 8, photo.right() + 1, H / 8);
    for (QWidget* other : std::initializer_list<QWidget*>{s.vArt, s.vPrecio, s.vUnidad, s.vOferta,
                                                          s.vDescuento, s.vAcumulados, s.vFoto})
        EXPECT_FALSE(band.intersects(other->geometry())) << other->objectName().toStdString();
    // The search button is that button: whole inside the band, high enough for a finger.
    const QRect search = s.bBuscar->geometry();
    EXPECT_TRUE(band.contains(search)) << search.x() << "," << search.y() << " " << search.width()
                                       << "x" << search.height() << " on " << W << "x" << H;
    EXPECT_GE(search.height(), 40);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenFitTest,
    ::testing::Values(Screen{"1920x1080", 1920, 1080}, Screen{"1366x768", 1366, 768},
                      Screen{"1280x800", 1280, 800}, Screen{"1024x768", 1024, 768},
                      Screen{"1280x1024", 1280, 1024}, Screen{"1080x1920", 1080, 1920},
                      Screen{"768x1366", 768, 1366},
                      Screen{"1920x1080_ratio_1_5", 1920, 1080, 1.5}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lz::test
