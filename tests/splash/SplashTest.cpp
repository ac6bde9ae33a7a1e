/*
 * Checks the splash window in three steps: its layout as constructed, its closing by itself after
 * a real wait, and its web link. The first test never shows the window, so it sees the state
 * before the timer starts and before the version is filled in. The last one swaps the desktop's
 * opener for a script that records its arguments, and ends the wait by firing the close timer by
 * hand.
 */
#include "splash/TfPresentacion.h"

#include "platform/ShellOpen.h"
#include "screen/Maker.h"
#include "screen/PictureBox.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <stdlib.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace lz {
namespace {

TEST(Splash, IsBuiltAsDesigned) {
    TfPresentacion splash;
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(QSize(357, 361), splash.size());
    EXPECT_EQ(QColor(Qt::white), splash.palette().color(QPalette::Window));
    EXPECT_EQ(QStringLiteral("Tahoma"), splash.font().family());
    EXPECT_EQ(11, splash.font().pixelSize());
    // Centred on the whole screen, not on the area left free by panels or task bars.
    EXPECT_EQ(splash.screen()->geometry().center(), splash.geometry().center());
    EXPECT_EQ(QString(), splash.windowTitle());

    EXPECT_EQ(QRect(0, 0, 357, 361), splash.Shape1->geometry());
    EXPECT_EQ(QRect(76, 229, 193, 75), splash.vrs->geometry());
    EXPECT_EQ(QRect(28, 9, 300, 199), splash.Image1->geometry());
    EXPECT_FALSE(splash.vrs->image().isNull());
    EXPECT_FALSE(splash.Image1->image().isNull());
    const struct {
        const char* name;
        QLabel* label;
        QRect bounds;
        int pixels;
        bool bold;
        QString text;
    } labels[] = {
        {"lbVersion", splash.lbVersion, {36, 310, 285, 16}, 13, false, "Versión 1.0.0.0"},
        {"Label1", splash.Label1, {91, 204, 178, 19}, 16, true, "Lumbrazetal de Precios"},
        {"Label2", splash.Label2, {91, 204, 178, 19}, 16, true, "Lumbrazetal de Precios"},
        {"lbWeb", splash.lbWeb, {116, 334, 124, 16}, 13, false, MakerWebAddress},
    };
    // Top and height must match the design exactly, while the width may only grow, and must be
    // enough for the text in the font actually found.
    for (const auto& l : labels) {
        SCOPED_TRACE(l.name);
        // Widened about the same centre when the face draws the text wider.
        const QRect r = l.label->geometry();
        EXPECT_EQ(l.bounds.top(), r.top());
        EXPECT_EQ(l.bounds.height(), r.height());
        // Integer centres can shift by one pixel when the width changes parity: 124 wide from x
        // 116 has its centre at 177, 125 wide from the same x at 178.
        EXPECT_LE(std::abs(l.bounds.center().x() - r.center().x()), 1);
        EXPECT_GE(r.width(), l.bounds.width());
        EXPECT_LE(l.label->fontMetrics().horizontalAdvance(l.label->text()), r.width());
        EXPECT_EQ(QStringLiteral("Tahoma"), l.label->font().family());
        EXPECT_EQ(l.pixels, l.label->font().pixelSize());
        EXPECT_EQ(l.bold, l.label->font().bold());
        EXPECT_EQ(l.text, l.label->text());
    }
    EXPECT_EQ(QColor(Qt::darkBlue), splash.Label2->palette().color(QPalette::WindowText));
    EXPECT_EQ(QColor(192, 192, 192), splash.Label1->palette().color(QPalette::WindowText));
    EXPECT_TRUE(splash.lbVersion->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(Qt::PointingHandCursor, splash.lbWeb->cursor().shape());
    // The navy name is drawn over the silver one: whatever lies there is Label2.
    EXPECT_EQ(splash.Label1->geometry(), splash.Label2->geometry());
    // Both name labels share one rectangle, so childAt returns whichever is on top; a changed
    // stacking order would show the silver text instead.
    EXPECT_EQ(splash.Label2, splash.childAt(splash.Label2->geometry().center()));
    EXPECT_EQ(splash.lbWeb, splash.childAt(splash.lbWeb->geometry().center()));
    // The countdown must not run before the window is shown, or time spent between building and
    // showing would shorten the display.
    EXPECT_FALSE(splash.tClose().isEnabled());
    EXPECT_EQ(2000, splash.tClose().interval());
}

TEST(Splash, ClosesItselfTwoSecondsAfterShowingWithTheVersion) {
    TfPresentacion splash;
    QElapsedTimer clock;
    clock.start();
    splash.exec(); // the real wait: the modal show returns once the timer closed it
    const qint64 elapsed = clock.elapsed();
    // The lower bound allows for a timer firing slightly early, the upper one for a slow machine.
    EXPECT_GE(elapsed, 1950);
    EXPECT_LT(elapsed, 6000);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(splash.tClose().isEnabled());
    // The build stamps the project's version in; Windows reads its version record.
    QString version = QStringLiteral(LZ_PROJECT_VERSION);
    while (version.count(QLatin1Char('.')) < 3)
        version += QStringLiteral(".0");
    EXPECT_EQ(version, versionText());
    EXPECT_EQ(QStringLiteral("Versión ") + version, splash.lbVersion->text());
}

// The address is handed to a recorder script in place of the desktop's opener;
// Windows opens it with the shell's own handler, which takes no stand-in.
#ifndef _WIN32
TEST(Splash, TheLinkUnderlinesUnderThePointerAndOpensTheAddress) {
    QTemporaryDir dir;
    const QString recorder = dir.filePath(QStringLiteral("opener"));
    const QString record = dir.filePath(QStringLiteral("args"));
    {
        // The inner scope closes the script before it is run: its text must be flushed, and a file
        // still open for writing may be refused execution.
        QFile f(recorder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes each argument on its own line to a side file and then renames it, so the record
        // appears only when complete and the wait below cannot read half of it.
        f.write(
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"%1.tmp\"\nmv \"%1.tmp\" \"%1\"\n")
                .arg(record)
                .toUtf8());
    }
    ASSERT_EQ(0, chmod(QFile::encodeName(recorder).constData(), 0700));
    setShellOpener(QFile::encodeName(recorder).toStdString());

    TfPresentacion splash;
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    QLabel* link = splash.lbWeb;
    EXPECT_FALSE(link->font().underline());
    // Enter and leave are sent directly to the label, so the result does not depend on where the
    // real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), link->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(link, &enter);
    EXPECT_TRUE(link->font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_FALSE(link->font().underline());

    // A click on the window elsewhere does nothing; a click on the link opens it.
    QTest::mouseClick(splash.Label2, Qt::LeftButton);
    QTest::mouseClick(link, Qt::LeftButton);
    // The opener is a separate process, so its record turns up some time after the click; the wait
    // allows five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 5000));
    QFile got(record);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    // The exact match also shows that the address was passed as a single argument, since a second
    // one would add a line.
    EXPECT_EQ(MakerWebLink + QLatin1Char('\n'), QString::fromUtf8(got.readAll()));
    // The opener is not part of the window and would outlast this test, so the usual command is
    // put back.
    setShellOpener("xdg-open");
    // The window still closes by itself.
    EXPECT_TRUE(splash.tClose().isEnabled());
    splash.tClose().fire();
    EXPECT_FALSE(splash.isVisible());
}
#endif

} // namespace
} // namespace lz
