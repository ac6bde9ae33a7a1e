#include "tests/kiosk/KioskFixture.h"

#include "platform/ProfileString.h"
#include "screen/Application.h"
#include "screen/Cursor.h"
#include "screen/WindowsColor.h"
#include "settings/ArchivoConfig.h"

#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <algorithm>

namespace lz::test {
namespace {

// The sections a written placement file holds, in this order.
const QStringList WrittenSections = {
    "Imagen",     "vArt",   "vPrecio",     "vUnidad", "vClave", "vOferta", "lbQuelvara",
    "vDescuento", "vTotal", "vAcumulados", "bCerrar", "vFoto",  "bBuscar"};

class PlacementTest : public KioskTest {
protected:
    void writePlacement(const QByteArray& text) {
        QFile f(QString::fromStdU16String(placementFile().u16string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The file's text with its line ends made line feeds.
    QString placementText() const {
        QFile f(QString::fromStdU16String(placementFile().u16string()));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    std::optional<QString> saved(const QString& section, const char16_t* key) const {
        const auto v = readProfileValue(placementFile(), section.toStdU16String(), key);
        return v ? std::optional(QString::fromStdU16String(*v)) : std::nullopt;
    }
    QRect savedBounds(const QString& section) const {
        auto n = [&](const char16_t* key) { return saved(section, key).value_or("-1").toInt(); };
        return {n(u"Left"), n(u"Top"), n(u"Width"), n(u"Height")};
    }
    // Sizes the shown window's client area and waits for the resize to arrive.
    void resizeTo(int width, int height) {
        window->resize(width, height);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(width, height); }, 2000));
    }
    // Every file section header in the order the file lists them.
    QStringList sectionsInFile() const {
        QStringList names;
        const QRegularExpression header(QStringLiteral("^\\[(.*)\\]$"),
                                        QRegularExpression::MultilineOption);
        for (auto it = header.globalMatch(placementText()); it.hasNext();)
            names << it.next().captured(1);
        return names;
    }
};

// Where the layout ends inside the client area it is the same at any height;
// on a shorter screen its places and heights shrink alike so that it ends inside.
TEST_F(PlacementTest, WithoutAPlacementFileTheLabelsScaleWithTheClientWidth) {
    const struct {
        int width;
        int height;
        QRect vArt, vPrecio, vUnidad, vOferta, vDescuento;
        QPoint vAcumulados, bCerrar;
    } cases[] = {
        {1920,
         1080,
         {128, 93, 1280, 250},
         {288, 363, 960, 130},
         {288, 513, 960, 130},
         {448, 663, 640, 115},
         {448, 779, 640, 60},
         {1819, 363},
         {1820, 0}},
        {761,
         1080,
         {50, 93, 504, 250},
         {113, 363, 378, 130},
         {113, 513, 378, 130},
         {176, 663, 252, 115},
         {176, 779, 252, 60},
         {660, 363},
         {661, 0}},
        {1280,
         1080,
         {85, 93, 852, 250},
         {191, 363, 639, 130},
         {191, 513, 639, 130},
         {297, 663, 426, 115},
         {297, 779, 426, 60},
         {1179, 363},
         {1180, 0}},
        {1366,
         768,
         {91, 85, 908, 228},
         {204, 332, 681, 118},
         {204, 469, 681, 118},
         {317, 606, 454, 105},
         {317, 713, 454, 54},
         {1265, 332},
         {1266, 0}},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        screen().vTotal->setText(QStringLiteral("= 1.00"));
        resizeTo(c.width, c.height);
        const KioskScreen& s = screen();
        EXPECT_EQ(c.vArt, s.vArt->geometry());
        EXPECT_EQ(c.vPrecio, s.vPrecio->geometry());
        EXPECT_EQ(c.vUnidad, s.vUnidad->geometry());
        EXPECT_EQ(c.vOferta, s.vOferta->geometry());
        EXPECT_EQ(c.vDescuento, s.vDescuento->geometry());
        EXPECT_EQ(QRect(c.vAcumulados, QSize(91, 40)), s.vAcumulados->geometry());
        EXPECT_EQ(QRect(c.bCerrar, QSize(100, 100)), s.bCerrar->geometry());
        EXPECT_EQ(QString(), text(s.vTotal));
    }
    // Back on a tall screen after a short one, the worked layout again.
    resizeTo(1920, 1080);
    EXPECT_EQ(cases[0].vArt, screen().vArt->geometry());
    EXPECT_EQ(cases[0].vDescuento, screen().vDescuento->geometry());
}

// With the pictures on, the result makes room for the picture beside the
// price's text: the price, the unit and the normal price keep to the notice's
// width, and the column moves right only as far as the picture needs. With
// them off again the layout is as before.
TEST_F(PlacementTest, ThePictureTakesItsShareBesideTheResultWhileItHasItsPlace) {
    const struct {
        int width;
        int height;
        QRect vFoto;
        int shift;
    } cases[] = {
        {1920, 1080, {10, 363, 428, 428}, 0},
        {1366, 768, {10, 332, 297, 297}, 0},
        {1024, 768, {10, 332, 269, 269}, 51},
    };
    start();
    const KioskScreen& s = screen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        resizeTo(c.width, c.height);
        const QRect notice = s.vOferta->geometry();
        const QRect unit = s.vUnidad->geometry();
        // As the settings load turns the pictures on.
        window->state().MostrarFoto = true;
        s.vFoto->setVisible(false);
        s.vFoto->setVisible(true);
        EXPECT_EQ(c.vFoto, s.vFoto->geometry());
        const QRect moved = notice.translated(c.shift, 0);
        EXPECT_EQ(moved, s.vOferta->geometry());
        EXPECT_EQ(QRect(moved.x(), s.vPrecio->y(), moved.width(), s.vPrecio->height()),
                  s.vPrecio->geometry());
        EXPECT_EQ(QRect(moved.x(), unit.y(), moved.width(), unit.height()), s.vUnidad->geometry());
        window->state().MostrarFoto = false;
        s.vFoto->setVisible(false);
        EXPECT_EQ(notice, s.vOferta->geometry());
        EXPECT_EQ(unit, s.vUnidad->geometry());
    }
}

TEST_F(PlacementTest, WithAPlacementFileAResizeMovesOnlyTheExitZone) {
    writePlacement("[vArt]\nTop=40\nLeft=30\nWidth=300\nHeight=90\n");
    start();
    const QList<QWidget*> elements = window->elements().inOrder();
    screen().vTotal->setText(QStringLiteral("= 1.00"));
    QList<QRect> before;
    for (QWidget* e : elements)
        before << e->geometry();
    EXPECT_EQ(QRect(30, 40, 300, 90), screen().vArt->geometry());

    resizeTo(1920, 1080);
    for (qsizetype i = 0; i < elements.size(); ++i) {
        QWidget* e = elements[i];
        SCOPED_TRACE(e->objectName().toStdString());
        if (e == screen().bCerrar) {
            EXPECT_EQ(QRect(1820, 0, 100, 100), e->geometry());
        } else if (e == screen().Imagen || e == screen().ImagenFdo) {
            EXPECT_EQ(window->rect(), e->geometry());
        } else if (e == screen().vFoto) {
            // A file from before the picture leaves it to stand beside the price.
            EXPECT_EQ(screen().vPrecio->x() - 10, e->x() + e->width());
            EXPECT_EQ(screen().vPrecio->y(), e->y());
        } else if (e == screen().bBuscar) {
            // Nor did it place the search button: it keeps the bottom-left corner.
            EXPECT_EQ(QPoint(10, window->height() - 10 - e->height()), e->pos());
        } else if (e != screen().bSavePos) {
            EXPECT_EQ(before[i], e->geometry());
        }
    }
    EXPECT_EQ(QStringLiteral("= 1.00"), text(screen().vTotal));
}

TEST_F(PlacementTest, APictureThePlacementFilePlacesStaysWhereItWasPut) {
    writePlacement("[vFoto]\nTop=400\nLeft=500\nWidth=200\nHeight=150\n");
    start();
    resizeTo(1920, 1080);
    EXPECT_EQ(QRect(500, 400, 200, 150), screen().vFoto->geometry());
    window->end();
    EXPECT_EQ(QRect(500, 400, 200, 150), savedBounds("vFoto"));
}

TEST_F(PlacementTest, TheTotalFollowsTheTapeExceptInLayoutMode) {
    start();
    ShadowLabel* tape = screen().vAcumulados;
    ShadowLabel* total = screen().vTotal;
    // A large face: the total reaches 30 pixels up into the tape's empty last line.
    QFont large = tape->font();
    large.setPixelSize(48);
    tape->setFont(large);
    auto glued = [&] {
        const QRect t = tape->geometry();
        return QRect(t.left(), t.bottom() + 1 - 30, t.width(), total->height());
    };
    EXPECT_EQ(glued(), total->geometry());
    // The tape grows with every line and may be dragged elsewhere.
    tape->setText(QStringLiteral("+ 12.50\r+ 1,003.00\r+ 7.25\r–––––––––\r"));
    EXPECT_EQ(glued(), total->geometry());
    tape->move(100, 120);
    EXPECT_EQ(glued(), total->geometry());

    screen().bSavePos->setVisible(true);
    const QRect kept = total->geometry();
    tape->move(300, 200);
    tape->setText(QStringLiteral("Suma1"));
    EXPECT_EQ(kept, total->geometry());
}

// With a face whose lines are under 30 pixels high the total would sit on the
// rule above the tape's empty last line: it starts below the rule instead.
TEST_F(PlacementTest, TheTotalStaysUnderTheTapesRuleWhateverItsFace) {
    start();
    ShadowLabel* tape = screen().vAcumulados;
    ShadowLabel* total = screen().vTotal;
    for (const int pixels : {11, 16, 24, 29}) {
        SCOPED_TRACE(pixels);
        QFont face = tape->font();
        face.setPixelSize(pixels);
        tape->setFont(face);
        tape->setText(QStringLiteral("+ 87.75\r+ 53.59\r––––––––\r"));
        const QRect t = tape->geometry();
        const int emptyLine = QFontMetrics(face).lineSpacing();
        EXPECT_GE(total->geometry().top(), t.bottom() + 1 - emptyLine);
        EXPECT_LE(total->geometry().top(), t.bottom() + 1);
    }
}

TEST_F(PlacementTest, ReadingTakesIntegersKeepsTheRestAndWritingKeepsOtherLines) {
    writePlacement("; arranged by hand\n"
                   "[vArt]\nTop=abc\nLeft=12\nWidth=\nHeight=$20\n"
                   "[ImagenFdo]\nTop=5\nLeft=6\nWidth=70\nHeight=80\n"
                   "[vPrecio]\nLeft= 7 \nTop=1.5\n"
                   "[bSavePos]\nLeft=1\n"
                   "[Otro]\nClave=valor\n");
    TfMain& w = create();
    const KioskScreen& s = w.elements();
    EXPECT_EQ(QRect(12, 93, 569, 32), s.vArt->geometry());
    EXPECT_EQ(QRect(6, 5, 70, 80), s.ImagenFdo->geometry());
    EXPECT_EQ(QRect(7, 303, 205, 113), s.vPrecio->geometry());
    EXPECT_EQ(QRect(728, 503, 33, 33), s.bSavePos->geometry());

    s.vUnidad->setGeometry(11, 22, 33, 44);
    w.end();
    EXPECT_EQ(QRect(11, 22, 33, 44), savedBounds("vUnidad"));
    EXPECT_EQ(QRect(12, 93, 569, 32), savedBounds("vArt"));
    // The hand-written background section and every foreign line stay as they were.
    const QString text = placementText();
    EXPECT_TRUE(text.startsWith("; arranged by hand\n"));
    EXPECT_TRUE(text.contains("[ImagenFdo]\nTop=5\nLeft=6\nWidth=70\nHeight=80\n"));
    EXPECT_TRUE(text.contains("[bSavePos]\nLeft=1\n"));
    EXPECT_TRUE(text.contains("[Otro]\nClave=valor\n"));
    // A second window starts where the first one left off.
    KioskTest::window.reset();
    TfMain& again = create();
    EXPECT_EQ(QRect(11, 22, 33, 44), again.elements().vUnidad->geometry());
}

// A new installation's first start ends in the setup before the kiosk ever
// ran: its design places are no arrangement, and keeping them would stop every
// later start from laying the screen out for its size.
TEST_F(PlacementTest, AFirstStartThatNeverRanLeavesNoPlacementFile) {
    fake.loadOk = false;
    fake.attached = false;
    start();
    ASSERT_EQ(1, dialog.shown);
    window->end();
    EXPECT_EQ(0, fake.calls.count("WriteControlPlacement"));
    EXPECT_FALSE(std::filesystem::exists(placementFile()));
}

TEST_F(PlacementTest, AnExitWritesThirteenSectionsOfFourKeysInOrder) {
    start();
    resizeTo(1280, 1024);
    window->end();
    EXPECT_EQ(WrittenSections, sectionsInFile());
    const QRegularExpression section(QStringLiteral("\\[(\\w+)\\]\nTop=-?\\d+\nLeft=-?\\d+\n"
                                                    "Width=\\d+\nHeight=\\d+\n"));
    EXPECT_EQ(13, placementText().count(section));
    EXPECT_EQ(QRect(85, 93, 852, 250), savedBounds("vArt"));
    EXPECT_EQ(QRect(1180, 0, 100, 100), savedBounds("bCerrar"));
    EXPECT_EQ(QRect(0, 0, 1280, 1024), savedBounds("Imagen"));
}

// The program may end without its window being closed: a restart after a
// save, or a request to end. The connections close first, then the placement
// is written, once.
TEST_F(PlacementTest, TheProgramsEndWritesThePlacementOnceAfterClosingTheConnections) {
    const struct {
        const char* name;
        std::function<void()> end;
    } cases[] = {
        {"restart", [] { app::restart(QStringLiteral("/bin/true")); }},
        {"terminate", [] { app::terminate(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(placementFile());
        fake.calls.clear();
        start();
        resizeTo(1920, 1080);
        c.end();
        EXPECT_EQ(0, QCoreApplication::exec());
        app::cancelTerminate();
        EXPECT_EQ(QStringList({"closeConnections", "WriteControlPlacement"}),
                  fake.calls.mid(fake.calls.indexOf("closeConnections")));
        EXPECT_EQ(WrittenSections, sectionsInFile());
        EXPECT_EQ(QRect(1820, 0, 100, 100), savedBounds("bCerrar"));
        window->end();
        EXPECT_EQ(1, fake.calls.count("WriteControlPlacement"));
        window.reset();
    }
}

class DragTest : public PlacementTest {
protected:
    // A mouse event on the element at a point given in the element's own coordinates.
    void send(QWidget* element, QEvent::Type type, QPoint local, Qt::MouseButton button,
              Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent e(type, local, element->mapToGlobal(local), button, buttons, modifiers);
        QApplication::sendEvent(element, &e);
    }
    void press(QWidget* e, QPoint at, Qt::MouseButton b = Qt::LeftButton) {
        send(e, QEvent::MouseButtonPress, at, b, b);
    }
    void move(QWidget* e, QPoint at, Qt::KeyboardModifiers m = Qt::NoModifier,
              Qt::MouseButtons held = Qt::NoButton) {
        send(e, QEvent::MouseMove, at, Qt::NoButton, held, m);
    }
    void release(QWidget* e, QPoint at, Qt::MouseButton b = Qt::LeftButton) {
        send(e, QEvent::MouseButtonRelease, at, b, Qt::NoButton);
    }
};

TEST_F(DragTest, AnyButtonDragsEachMovableLabelUntilItIsLetGo) {
    start();
    const KioskScreen& s = screen();
    for (ShadowLabel* label :
         {s.vAcumulados, s.vPrecio, s.vArt, s.vOferta, s.vUnidad, s.vDescuento})
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            SCOPED_TRACE(label->objectName().toStdString() + " " + std::to_string(int(button)));
            const QPoint start = label->pos();
            press(label, {5, 5}, button);
            EXPECT_TRUE(window->state().inReposition);
            EXPECT_EQ(label, QWidget::mouseGrabber());
            // Moves act while the drag lasts, with or without a button held.
            move(label, {35, 15}, Qt::NoModifier, button);
            EXPECT_EQ(start + QPoint(30, 10), label->pos());
            EXPECT_EQ(ScreenCursor::Move, screenCursor());
            move(label, {5, 5});
            EXPECT_EQ(start + QPoint(30, 10), label->pos());
            release(label, {5, 5}, button);
            EXPECT_FALSE(window->state().inReposition);
            EXPECT_EQ(nullptr, QWidget::mouseGrabber());
            EXPECT_EQ(ScreenCursor::Default, screenCursor());
            move(label, {45, 45});
            EXPECT_EQ(start + QPoint(30, 10), label->pos());
            label->move(start);
        }
    // The total and the exit zone do not move.
    const QPoint total = s.vTotal->pos();
    press(s.vTotal, {5, 5});
    move(s.vTotal, {50, 50});
    EXPECT_EQ(total, s.vTotal->pos());
    EXPECT_FALSE(window->state().inReposition);
}

TEST_F(DragTest, ShiftResizesButNeverToTwentyPixelsOrLessOnEitherAxis) {
    start();
    ShadowLabel* label = screen().vPrecio;
    label->setGeometry(100, 100, 200, 120);
    const struct {
        QPoint at;
        QSize size;
    } steps[] = {
        {{150, 10}, {150, 120}}, // y at or under 20: the height stays
        {{20, 60}, {150, 60}},   // x at 20: the width stays
        {{21, 21}, {21, 21}},    {{-30, -30}, {21, 21}}, {{400, 300}, {400, 300}},
    };
    press(label, {5, 5});
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.at.x() << "," << step.at.y());
        move(label, step.at, Qt::ShiftModifier);
        EXPECT_EQ(step.size, label->size());
        EXPECT_EQ(QPoint(100, 100), label->pos());
        EXPECT_EQ(ScreenCursor::SizeDiagonal, screenCursor());
    }
    release(label, {5, 5});
    EXPECT_EQ(ScreenCursor::Default, screenCursor());
}

TEST_F(DragTest, LettingGoOfShiftMidResizeJumpsByTheTravelSinceTheLastMoveStep) {
    start();
    ShadowLabel* label = screen().vArt;
    label->setGeometry(100, 100, 200, 120);
    press(label, {10, 10});
    move(label, {20, 20});
    EXPECT_EQ(QPoint(110, 110), label->pos());
    move(label, {150, 90}, Qt::ShiftModifier);
    EXPECT_EQ(QSize(150, 90), label->size());
    // The last move step was at (20, 20) of the label then at (100, 100).
    const QPoint lastStep = QPoint(100, 100) + QPoint(20, 20);
    const QPoint now = QPoint(110, 110) + QPoint(60, 70);
    move(label, {60, 70});
    EXPECT_EQ(QPoint(110, 110) + (now - lastStep), label->pos());
    release(label, {0, 0});
}

TEST_F(PlacementTest, EnterInLayoutModeShowsThePreviewAndPausesTheKiosk) {
    start();
    screen().bSavePos->setVisible(true);
    screen().vTotal->setText(QStringLiteral("= 3.00"));
    scan(QStringLiteral("7501000000005"));
    EXPECT_TRUE(fake.looked.isEmpty());
    const KioskScreen& s = screen();
    EXPECT_EQ(QStringLiteral("Descripción"), text(s.vArt));
    EXPECT_EQ(QStringLiteral("Suma1"), text(s.vAcumulados));
    EXPECT_EQ(QStringLiteral("00.00"), text(s.vPrecio));
    EXPECT_EQ(QStringLiteral("Precio Normal"), text(s.vDescuento));
    EXPECT_EQ(QStringLiteral("Unidad"), text(s.vUnidad));
    EXPECT_EQ(QStringLiteral("* OFERTA *"), text(s.vOferta));
    EXPECT_TRUE(s.vOferta->isVisible());
    for (ShadowLabel* framed : {s.vArt, s.vOferta, s.vPrecio, s.vDescuento, s.vUnidad})
        EXPECT_EQ(toQColor(0xFF00001A), framed->frameColor()) << framed->objectName().toStdString();
    EXPECT_FALSE(s.vAcumulados->frameColor().isValid());
    EXPECT_FALSE(s.Imagen->isVisible());
    EXPECT_FALSE(s.lbQuelvara->isVisible());
    EXPECT_EQ(QString(), text(s.vTotal));
    EXPECT_FALSE(window->state().VerificaForeground);
    // Paused: the slideshow stands still.
    s.Imagen->setVisible(true);
    window->tImagen().fire();
    EXPECT_EQ(QStringLiteral("Descripción"), text(s.vArt));
}

TEST_F(PlacementTest, TheSaveButtonLeavesLayoutModeKeepsThePlacesAndRestarts) {
    QTemporaryDir settingsDir;
    ArchivoConfig = settingsDir.filePath(QString::fromLatin1(settingsFileName));
    {
        QFile f(ArchivoConfig);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Lumbrazetal]\nEmpresa=DEMO\nMoverElementos=S\n");
    }
    start();
    screen().bSavePos->setVisible(true);
    resizeTo(1280, 1024);
    screen().vPrecio->move(40, 50);
    fake.calls.clear();
    QTest::mouseClick(screen().bSavePos, Qt::LeftButton);
    EXPECT_EQ(QStringList({"WriteControlPlacement", "restart"}), fake.calls);
    const std::filesystem::path settings(ArchivoConfig.toStdU16String());
    EXPECT_EQ(u"N", readProfileValue(settings, u"Lumbrazetal", u"MoverElementos"));
    EXPECT_EQ(u"DEMO", readProfileValue(settings, u"Lumbrazetal", u"Empresa"));
    EXPECT_EQ(QRect(40, 50, 639, 130), savedBounds("vPrecio"));
    ArchivoConfig.clear();
}

TEST_F(PlacementTest, SavedValuesBeyondAFewScreenSizesAreTakenWithinThem) {
    writePlacement("[vArt]\nTop=2147483647\nLeft=-2147483648\nWidth=2147483647\n"
                   "Height=-2147483648\n"
                   "[vPrecio]\nTop=-2147483648\nLeft=2147483647\nWidth=-2147483648\n"
                   "Height=2147483647\n"
                   "[vAcumulados]\nTop=2147483647\nLeft=2147483647\nWidth=2147483647\n"
                   "Height=2147483647\n");
    start();
    resizeTo(1280, 800);
    fake.results[QStringLiteral("1")] =
        article(QStringLiteral("1"), QStringLiteral("Aceite"), QStringLiteral("LITRO"), 895000);
    scan(QStringLiteral("1"));
    scan(QStringLiteral("1"));
    // Everything still lays out and paints.
    EXPECT_FALSE(window->grab().isNull());
    int side = 1920;
    for (const QScreen* s : QGuiApplication::screens())
        side = std::max({side, s->geometry().width(), s->geometry().height()});
    // Places and sizes each within four screen sides: a list, which keeps its
    // right edge, and the total under it may stand up to twice as far.
    const QRect few(-8 * side, -8 * side, 16 * side + 1, 16 * side + 1);
    for (QWidget* e : window->elements().inOrder()) {
        SCOPED_TRACE(e->objectName().toStdString());
        EXPECT_TRUE(few.contains(e->geometry().topLeft()))
            << e->x() << "," << e->y() << " " << e->width() << "x" << e->height();
        EXPECT_LE(e->width(), 4 * side);
        EXPECT_LE(e->height(), 4 * side);
    }
}

// The full-window picture's section records the client size an arrangement
// was made on; on another size every element is scaled to it, and back.
TEST_F(PlacementTest, AnArrangementSavedOnAnotherScreenSizeIsScaledToThisOne) {
    writePlacement("[Imagen]\nTop=0\nLeft=0\nWidth=1920\nHeight=1080\n"
                   "[vPrecio]\nTop=363\nLeft=288\nWidth=960\nHeight=130\n"
                   "[vDescuento]\nTop=1000\nLeft=1200\nWidth=640\nHeight=60\n");
    start();
    const struct {
        const char* name;
        QSize client;
        QRect vPrecio;
        QRect vDescuento;
    } rows[] = {
        {"the size it was made on", {1920, 1080}, {288, 363, 960, 130}, {1200, 1000, 640, 60}},
        {"a smaller screen", {1280, 720}, {192, 242, 640, 87}, {800, 667, 427, 40}},
        {"turned upright", {1080, 1920}, {162, 645, 540, 231}, {675, 1778, 360, 107}},
        {"back to the size it was made on",
         {1920, 1080},
         {288, 363, 960, 130},
         {1200, 1000, 640, 60}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        resizeTo(row.client.width(), row.client.height());
        EXPECT_EQ(row.vPrecio, screen().vPrecio->geometry());
        EXPECT_EQ(row.vDescuento, screen().vDescuento->geometry());
    }
    // What the operator arranges on this screen is kept as made here.
    resizeTo(1280, 720);
    screen().vPrecio->setGeometry(10, 20, 300, 100);
    window->end();
    EXPECT_EQ(QRect(0, 0, 1280, 720), savedBounds("Imagen"));
    EXPECT_EQ(QRect(10, 20, 300, 100), savedBounds("vPrecio"));
}

// Pictures cover the whole window; the save button must stay clickable above them.
TEST_F(PlacementTest, TheSaveButtonLiesAboveThePictures) {
    start();
    screen().bSavePos->setVisible(true);
    resizeTo(1280, 800);
    const QRect button = screen().bSavePos->geometry();
    EXPECT_EQ(QRect(1247, 767, 33, 33), button);
    EXPECT_EQ(screen().bSavePos, window->childAt(button.center()));
}

} // namespace
} // namespace lz::test
