#include "screen/ShadowLabel.h"

#include "screen/GlyphCache.h"
#include "tests/screen/Backdrop.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

#include <cstdio>
#include <optional>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lz {
namespace {

using test::arialPixels;
using test::darkBounds;
using test::setBackdrop;

const QColor Ink(0, 0, 255);
const QColor Backdrop(255, 0, 0);

// A label on a red backdrop, drawn without antialiasing so every pixel is
// exactly the ink, the shadow, the frame or what lies behind.
struct Scene {
    QWidget parent;
    ShadowLabel* label;

    explicit Scene(const QString& text) {
        parent.resize(200, 200);
        setBackdrop(parent, Backdrop);
        label = new ShadowLabel(&parent);
        QFont font = arialPixels(30);
        font.setStyleStrategy(QFont::NoAntialias);
        label->setFont(font);
        label->setTextColor(Ink);
        label->setText(text);
        label->setGeometry(10, 10, 150, 150);
    }

    QImage render() { return label->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

QRect boundsOf(const QImage& image, const QColor& color) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) == color)
                r |= QRect(x, y, 1, 1);
    return r;
}

// Rows that carry ink, as bands of consecutive rows.
int inkBands(const QImage& image) {
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = QColor(image.pixel(x, y)) == Ink;
        if (ink && !inBand)
            ++bands;
        inBand = ink;
    }
    return bands;
}

TEST(ShadowLabel, ShadowFallsToTheLowerRightBySizeAndNoneAtZero) {
    for (int size : {0, 2, 5}) {
        SCOPED_TRACE(size);
        Scene scene(QStringLiteral("HI"));
        scene.label->setShadowSize(size);
        const QImage image = scene.render();
        const QRect ink = boundsOf(image, Ink);
        const QRect shadow = boundsOf(image, scene.label->shadowColor());
        ASSERT_FALSE(ink.isEmpty());
        if (size == 0) {
            EXPECT_TRUE(shadow.isEmpty());
        } else {
            EXPECT_EQ(shadow.bottomRight(), ink.bottomRight() + QPoint(size, size));
            EXPECT_EQ(QColor(128, 128, 128), scene.label->shadowColor());
        }
    }
}

// Large text is drawn from glyph images of our own; it must land where Qt's
// own text drawing puts it.
TEST(ShadowLabel, TextLandsWhereQtWouldDrawItAtEverySize) {
    const QString texts[] = {QStringLiteral("1,234.56 Ñú"),
                             QStringLiteral("+ 10.44\r+ 1,200.00\r= 1,210.44\r")};
    for (const QString& text : texts)
        for (int pixels : {20, 37, 63, 64, 96, 140}) {
            for (Qt::Alignment align :
                 {Qt::AlignHCenter | Qt::AlignTop, Qt::AlignRight | Qt::AlignVCenter,
                  Qt::AlignLeft | Qt::AlignBottom}) {
                SCOPED_TRACE(testing::Message() << text.size() << " characters, " << pixels
                                                << " px, alignment " << int(align));
                const QFont font = arialPixels(pixels);
                ShadowLabel label;
                label.setFont(font);
                label.setTextColor(Qt::black);
                label.setAlignment(align);
                label.setText(text);
                label.setGeometry(0, 0, 900, 600);
                QImage mine(900, 600, QImage::Format_RGB32);
                mine.fill(Qt::white);
                label.render(&mine);

                QImage qt(900, 600, QImage::Format_RGB32);
                qt.fill(Qt::white);
                QPainter p(&qt);
                p.setFont(font);
                p.setPen(Qt::black);
                p.drawText(QRect(0, 0, 900, 600), int(align), ShadowLabel::displayText(text));
                p.end();

                const QRect a = darkBounds(mine);
                const QRect b = darkBounds(qt);
                ASSERT_FALSE(b.isEmpty());
                EXPECT_LE(std::abs(a.left() - b.left()), 2) << a.left() << " vs " << b.left();
                EXPECT_LE(std::abs(a.right() - b.right()), 2) << a.right() << " vs " << b.right();
                EXPECT_LE(std::abs(a.top() - b.top()), 2) << a.top() << " vs " << b.top();
                EXPECT_LE(std::abs(a.bottom() - b.bottom()), 2)
                    << a.bottom() << " vs " << b.bottom();
            }
        }
}

TEST(ShadowLabel, TransparentShowsWhatLiesBehindAndOpaqueFillsItsRectangle) {
    Scene scene(QStringLiteral("HI"));
    EXPECT_EQ(Backdrop, QColor(scene.render().pixel(140, 140)));
    scene.label->setTransparent(false);
    EXPECT_EQ(scene.label->palette().color(QPalette::Window),
              QColor(scene.render().pixel(140, 140)));
}

TEST(ShadowLabel, StrikeOutAndUnderlineCrossTheWholeText) {
    // "..." has no ink of its own above the dots or below the baseline, so a long
    // row of ink there can only be the font's line.
    struct Case {
        const char* what;
        bool strike, underline;
    };
    for (const Case c : {Case{"plain", false, false}, Case{"struck", true, false},
                         Case{"underlined", false, true}}) {
        Scene scene(QStringLiteral("......"));
        scene.label->setShadowSize(0);
        QFont font = scene.label->font();
        font.setStrikeOut(c.strike);
        font.setUnderline(c.underline);
        scene.label->setFont(font);
        const QImage image = scene.render();
        const int baseline = QFontMetrics(font).ascent();
        auto longestRun = [&](int fromY, int toY) {
            int longest = 0;
            for (int y = std::max(0, fromY); y < std::min(image.height(), toY); ++y) {
                int run = 0;
                for (int x = 0; x < image.width(); ++x) {
                    run = QColor(image.pixel(x, y)) == Ink ? run + 1 : 0;
                    longest = std::max(longest, run);
                }
            }
            return longest;
        };
        const int textWidth = QFontMetrics(font).horizontalAdvance(QStringLiteral("......"));
        const bool struck = longestRun(0, baseline - 5) > textWidth * 3 / 4;
        const bool underlined = longestRun(baseline + 1, image.height()) > textWidth * 3 / 4;
        EXPECT_EQ(struck, c.strike) << c.what;
        EXPECT_EQ(underlined, c.underline) << c.what;
    }
}

TEST(ShadowLabel, FrameIsDrawnOnlyWhenItsColourIsSet) {
    Scene scene(QStringLiteral("HI"));
    const QColor frame(0, 255, 0);
    EXPECT_TRUE(boundsOf(scene.render(), frame).isEmpty());
    scene.label->setFrameColor(frame);
    EXPECT_EQ(QRect(0, 0, 150, 150), boundsOf(scene.render(), frame));
}

TEST(ShadowLabel, CarriageReturnAloneBreaksTheLine) {
    const struct {
        const char* text;
        int lines;
    } cases[] = {{"AB", 1}, {"A\rB", 2}, {"A\r\nB", 2}, {"A\nB", 2}, {"A\rB\rC", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Scene scene(QString::fromLatin1(c.text));
        EXPECT_EQ(c.lines, inkBands(scene.render()));
    }
}

TEST(ShadowLabel, AutoSizeFitsTheTextAndARightAlignedLabelKeepsItsRightEdge) {
    Scene scene(QStringLiteral("Suma"));
    scene.label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    scene.label->setAutoSize(true);
    scene.label->setGeometry(100, 10, 60, 40);
    scene.label->setText(QStringLiteral("+ 1,200.00\r= 1,235.44\r"));
    EXPECT_EQ(159, scene.label->geometry().right());
    EXPECT_GT(scene.label->width(), 60);
    EXPECT_GT(scene.label->height(), 60);
    const int wide = scene.label->width();
    scene.label->setText(QStringLiteral("1"));
    EXPECT_EQ(159, scene.label->geometry().right());
    EXPECT_LT(scene.label->width(), wide);
}

// A list keeps each line's width between changes: in another font every line
// is measured again, so the list still fits its maximum width.
TEST(ShadowLabel, AListGivenALargerFontStillFitsItsMaximumWidth) {
    Scene scene{QString()};
    ShadowLabel& list = *scene.label;
    list.setAutoSize(true);
    list.setFont(arialPixels(10));
    list.setMaximumExtent({200, QWIDGETSIZE_MAX});
    const QString line = QStringLiteral("Aceite de girasol 946 ml + 53.00");
    QString text;
    for (int i = 0; i < 30; ++i) {
        text += line + QLatin1Char('\r');
        list.setText(text);
    }
    ASSERT_EQ(list.drawnFont().pixelSize(), 10);
    list.setFont(arialPixels(40));
    EXPECT_LT(list.drawnFont().pixelSize(), 40);
    EXPECT_LE(QFontMetricsF(list.drawnFont()).horizontalAdvance(line), 200 - list.shadowSize());
    EXPECT_LE(list.width(), 200);
}

TEST(ShadowLabel, ClickedOnlyWhenTheLeftButtonIsLetGoInside) {
    Scene scene{QString()};
    scene.parent.show();
    QSignalSpy clicked(scene.label, &ShadowLabel::clicked);
    QTest::mouseClick(scene.label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(1, clicked.count());
    QTest::mouseClick(scene.label, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mousePress(scene.label, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(scene.label, Qt::LeftButton, {}, QPoint(170, 5));
    EXPECT_EQ(1, clicked.count());
}

QImage renderSample(int pixels) {
    ShadowLabel label;
    label.setFont(arialPixels(pixels));
    label.setShadowSize(2);
    label.setTextColor(QColor(0, 0, 128));
    label.setWordWrap(true);
    label.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label.setText(QStringLiteral("Café de grano 1,234.56"));
    label.setGeometry(0, 0, 700, 260);
    QImage image(700, 260, QImage::Format_RGB32);
    image.fill(Qt::white);
    label.render(&image);
    return image;
}

// Images drawn before sizes were fitted to the screen.
TEST(ShadowLabel, SaneSizesLookExactlyAsTheyAlwaysHave) {
    for (int pixels : {37, 96}) {
        SCOPED_TRACE(pixels);
        const QImage before(QStringLiteral(LZ_SCREEN_TEST_DATA "/label-%1.png").arg(pixels));
        ASSERT_FALSE(before.isNull());
        EXPECT_EQ(before.convertToFormat(QImage::Format_RGB32), renderSample(pixels));
    }
}

// A label in black Arial of the given point size, with the kiosk's shadow, in a
// parent the size of the screen.
ShadowLabel* screenWideLabel(QWidget& parent, int points) {
    parent.resize(QGuiApplication::primaryScreen()->geometry().size());
    auto* label = new ShadowLabel(&parent);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(points);
    label->setFont(font);
    label->setShadowSize(2);
    label->setTextColor(Qt::black);
    return label;
}

// A size typed with two zeros too many must neither exhaust the memory nor
// draw nothing: it draws at the largest size whose lines fit the screen.
TEST(ShadowLabel, ASizeTallerThanTheScreenDrawsAtTheLargestThatFits) {
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QWidget parent;
    ShadowLabel* label = screenWideLabel(parent, 7200);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(QStringLiteral("WÑ 1,234.56 Café de grano molido"));
    label->setGeometry(QRect(QPoint(0, 0), screen));
    QImage image(screen, QImage::Format_RGB32);
    image.fill(Qt::white);
    label->render(&image);
    EXPECT_LE(GlyphCache::instance().bytes(), GlyphCache::ByteLimit);
    EXPECT_LE(QFontMetricsF(label->drawnFont()).lineSpacing(), screen.height());

    EXPECT_GT(darkBounds(image).height(), screen.height() / 2);

    // Sized to its text, it stays within the screen's height too.
    label->setAutoSize(true);
    label->setText(QStringLiteral("1"));
    EXPECT_LE(label->height(), screen.height() + label->shadowSize());
}

// The heap in use now, when the C library can tell: what the glyphs kept take,
// whoever holds them.
std::optional<qint64> heapInUse() {
#if defined(__GLIBC__)
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
#else
    return std::nullopt;
#endif
}

// A description font typed as SizeFontNom=720 draws glyphs of hundreds of
// pixels: over many descriptions, the labels' own lists of a text's glyphs must
// not keep images the cache has let go, or memory grows with every new text.
TEST(ShadowLabel, KeptGlyphsStayWithinTheCapAt720Points) {
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QWidget parent;
    ShadowLabel* label = screenWideLabel(parent, 720);
    label->setGeometry(QRect(QPoint(0, 0), screen));
    QImage image(screen, QImage::Format_RGB32);
    // Descriptions over the letters an article's name can hold, so the glyphs
    // made outgrow the cap and the cache lets its images go again and again.
    QString letters;
    for (int c = 0x21; c <= 0xff; ++c)
        if (c < 0x7f || c >= 0xc0)
            letters += QChar(c);
    const std::optional<qint64> before = heapInUse();
    qint64 mostKept = 0;
    for (int i = 0; i < 300; ++i) {
        QString text;
        for (int j = 0; j < 24; ++j)
            text += letters[(i * 37 + j * 11) % letters.size()];
        label->setText(text);
        label->render(&image);
        ASSERT_LE(GlyphCache::instance().bytes(), GlyphCache::ByteLimit);
        if (before) {
            const qint64 kept = *heapInUse() - *before;
            mostKept = std::max(mostKept, kept);
            ASSERT_LT(kept, 2 * GlyphCache::ByteLimit) << "after description " << i;
        }
    }
    std::printf("720-point descriptions: glyph cache holds %lld bytes; heap grew by at most %lld "
                "bytes over 300 descriptions (cap %lld)\n",
                qlonglong(GlyphCache::instance().bytes()), qlonglong(mostKept),
                qlonglong(GlyphCache::ByteLimit));
}

// Kept glyph lists draw a text with the font's lines (a normal price is struck
// out) exactly as the layout drawn glyph by glyph, and cover the same pixels.
TEST(ShadowLabel, KeptGlyphsDrawTheFontsLinesAsTheLayoutDoes) {
    GlyphCache& cache = GlyphCache::instance();
    for (int lines = 1; lines < 8; ++lines)
        for (int shadow : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "lines " << lines << ", shadow " << shadow);
            QFont font = arialPixels(40);
            font.setStrikeOut(lines & 1);
            font.setUnderline(lines & 2);
            font.setOverline(lines & 4);
            QTextLayout layout(QStringLiteral("Antes 1,234.56 Ñu"), font);
            layout.beginLayout();
            layout.createLine().setLineWidth(600);
            layout.endLayout();
            const GlyphCache::Shadow shade{QColor(128, 128, 128), shadow};
            const QPointF origin(10.5, 20);
            const GlyphCache::Prepared kept = cache.prepare(layout, Qt::darkRed, shade);
            ASSERT_TRUE(kept.complete);
            QImage direct(640, 120, QImage::Format_RGB32);
            direct.fill(Qt::white);
            QImage fromKept = direct;
            {
                QPainter p(&direct);
                cache.draw(p, layout, origin, Qt::darkRed, shade);
            }
            {
                QPainter p(&fromKept);
                kept.draw(p, origin);
            }
            EXPECT_EQ(direct, fromKept);
            EXPECT_EQ(cache.bounds(layout, origin, Qt::darkRed, shade), kept.bounds(origin));
        }
}

// Records what each paint of the label covers.
class PaintRecorder : public ShadowLabel {
public:
    using ShadowLabel::ShadowLabel;
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* event) override {
        painted += event->region();
        ShadowLabel::paintEvent(event);
    }
};

// What the screen shows of the window is what a whole repaint of it gives.
void expectShownAsWhole(QWidget& window) {
    EXPECT_EQ(window.grab().toImage().convertToFormat(QImage::Format_RGB32),
              window.screen()
                  ->grabWindow(window.winId())
                  .toImage()
                  .convertToFormat(QImage::Format_RGB32));
}

TEST(ShadowLabel, AGrowingListPaintsOnlyFromItsFirstChangedLine) {
    QWidget window;
    window.resize(400, 700);
    setBackdrop(window, Qt::white);
    auto* tape = new PaintRecorder(&window);
    const QFont font = arialPixels(20);
    tape->setFont(font);
    tape->setAlignment(Qt::AlignRight);
    tape->setAutoSize(true);
    tape->setShadowSize(2);
    tape->setGeometry(250, 10, 100, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QChar cr(13);
    const QString rule(7, QChar(0x2013));
    QString list;
    auto grow = [&](int lines) {
        for (int i = 0; i < lines; ++i)
            list += QStringLiteral("+ 10.44") + cr;
        tape->setText(list + rule + cr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    };
    grow(12);
    const int right = tape->geometry().right();
    tape->painted = {};
    grow(1);
    const qreal spacing = QFontMetricsF(font).lineSpacing();
    EXPECT_EQ(right, tape->geometry().right());
    ASSERT_FALSE(tape->painted.isEmpty());
    // Line 12 (the old rule) is the first that changed; nothing is painted above
    // the line before it.
    EXPECT_GE(tape->painted.boundingRect().top(), int(11 * spacing) - 2);

    expectShownAsWhole(window);

    // A change of width (a longer line) paints the label whole.
    tape->painted = {};
    list += QStringLiteral("+ 1,200.00") + cr;
    tape->setText(list + rule + cr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    EXPECT_EQ(right, tape->geometry().right());
    EXPECT_EQ(0, tape->painted.boundingRect().top());
    expectShownAsWhole(window);
}

TEST(ShadowLabel, ATextChangedPartwayDrawsAsTheSameTextSetAtOnce) {
    // Each step changes the text of the step before: at the end, in the middle,
    // across a CR LF pair, or into fewer lines.
    const char* steps[] = {
        "a\rbb\rccc",
        "a\rbb\rccc\rdd",
        "a\r\nbb\rccc\rdd",
        "a\r\nbb\n\nccc",
        "a\r\nbx\n\nccc",
        "a\r",
        "a\r\r\rb",
        "",
        "x\ry",
    };
    Scene changed(QString{});
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        const QString text = QString::fromLatin1(step);
        changed.label->setText(text);
        Scene fresh(text);
        EXPECT_EQ(fresh.render(), changed.render());
    }
}

// A label that keeps its bounds paints again only what its old and new texts
// cover, and the screen still shows what a whole repaint gives.
TEST(ShadowLabel, ATextChangePaintsOnlyWhatTheTextsCover) {
    struct Case {
        const char* what;
        Qt::Alignment align;
        bool wrap, frame, opaque, underline;
        int shadow;
    };
    const Case cases[] = {
        {"centred", Qt::AlignHCenter | Qt::AlignTop, false, false, false, false, 2},
        {"wrapped", Qt::AlignHCenter | Qt::AlignTop, true, false, false, false, 2},
        {"right, middle", Qt::AlignRight | Qt::AlignVCenter, false, false, false, false, 0},
        {"bottom, framed", Qt::AlignLeft | Qt::AlignBottom, false, true, false, false, 5},
        {"opaque, underlined", Qt::AlignLeft | Qt::AlignTop, false, false, true, true, 2},
    };
    const QString texts[] = {QStringLiteral("Café 1,234.56"), QStringLiteral("Ñu"),
                             QStringLiteral("Agua natural de manantial 600 ml"),
                             QStringLiteral("x\ry"), QString()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.resize(500, 400);
        setBackdrop(window, Qt::white);
        auto* label = new PaintRecorder(&window);
        QFont font = arialPixels(37);
        font.setUnderline(c.underline);
        label->setFont(font);
        label->setAlignment(c.align);
        label->setWordWrap(c.wrap);
        label->setShadowSize(c.shadow);
        label->setTransparent(!c.opaque);
        if (c.frame)
            label->setFrameColor(Qt::green);
        label->setGeometry(20, 30, 420, 300);
        label->setText(QStringLiteral("Descripción"));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            label->painted = {};
            label->setText(text);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            EXPECT_LT(label->painted.boundingRect().height(), label->height() / 2);
            expectShownAsWhole(window);
        }
    }
}

} // namespace
} // namespace lz
