// slideshow-bench: what a change of the idle picture costs the UI thread, from
// the timer's tick to the picture painted, for a 4K JPEG, a 1080p PNG and a
// 1080p BMP on a 1920 x 1080 window; beside it, the same pictures loaded and
// painted on the UI thread alone.
//
//   slideshow-bench [--changes N]
//
// The window is the real TfMain on the platform Qt picks (offscreen when there
// is no display). The seconds between changes are left out: the benchmark
// waits for the picture decoded ahead before it starts the clock. The folder is
// listed on a worker: a change ends when its listing is in and the picture
// painted; beside the wall time, the UI thread's own processor time shows what
// the window itself spent.

#include "bench/BenchSupport.h"
#include "kiosk/TfMain.h"
#include "platform/Error.h"
#include "screen/RecordingMessageService.h"
#include "settings/ArchivoConfig.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace lz;

namespace {

// Photo-like content: soft gradients, a few shapes and sensor noise, so JPEG
// and PNG compress as they do with real pictures.
QImage photoLike(QSize size, quint32 seed) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor::fromHsv(int(seed * 47 % 360), 120, 230));
    sky.setColorAt(1, QColor::fromHsv(int(seed * 91 % 360), 200, 90));
    p.fillRect(image.rect(), sky);
    QRandomGenerator rng(seed);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 40; ++i) {
        QRadialGradient blob(rng.bounded(size.width()), rng.bounded(size.height()),
                             rng.bounded(size.height() / 8, size.height() / 2));
        blob.setColorAt(0, QColor::fromHsv(rng.bounded(360), 160, 240, 160));
        blob.setColorAt(1, Qt::transparent);
        p.fillRect(image.rect(), blob);
    }
    p.end();
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int n = int(rng.bounded(17u)) - 8;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    return image;
}

struct Kind {
    const char* name;
    const char* format;
    QSize size;
};

// The processor time of the calling thread, in microseconds.
double threadMicros() {
#ifdef Q_OS_UNIX
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1000.0;
#else
    return 0;
#endif
}

struct Row {
    std::vector<double> ms;
    double p50() const { return bench::percentiles(ms).p50 / 1000.0; }
    double max() const { return *std::max_element(ms.begin(), ms.end()) / 1000.0; }
};

void paintNow() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void writeSettings(const QString& folder) {
    QFile f(ArchivoConfig);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error("cannot write the settings file");
    f.write(
        ("[Lumbrazetal]\r\nimagenes=" + folder + "\r\n[Imagenes]\r\nSegsEntre=35\r\n").toUtf8());
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreenWithoutDisplay();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int changes = bench::option(app.arguments(), "--changes", "40").toInt();

    QTemporaryDir tmp;
    ArchivoConfig = tmp.filePath(QStringLiteral("LumbrazetalConfig.ini"));
    const Kind kinds[] = {
        {"3840 x 2160 JPEG", "JPG", {3840, 2160}},
        {"1920 x 1080 PNG", "PNG", {1920, 1080}},
        {"1920 x 1080 BMP", "BMP", {1920, 1080}},
    };
    std::printf("making the pictures ...\n");
    std::fflush(stdout);
    QStringList folders;
    for (const Kind& k : kinds) {
        const QString folder = tmp.filePath(QString::fromLatin1(k.format));
        QDir().mkpath(folder);
        for (quint32 i = 1; i <= 2; ++i) {
            const QString path =
                QStringLiteral("%1/foto%2.%3").arg(folder).arg(i).arg(QLatin1String(k.format));
            if (!photoLike(k.size, i).save(path, k.format, 90))
                throw Error("cannot write " + path.toStdString());
        }
        folders << folder;
    }

    RecordingMessageService boxes;
    ScopedMessageService useBoxes(boxes);
    TfMain window([](TfMain&, KioskServices& s) {
        s.CargaConfig = [] { return true; };
        s.CheckMicrosipVersion = [] { return true; };
        s.InstallDiscountProcedure = [] {};
    });
    window.show();
    QElapsedTimer wait;
    wait.start();
    while ((!window.state().VerificaForeground || window.tEntrada().isEnabled()) &&
           wait.elapsed() < 10000)
        QApplication::processEvents();
    window.setGeometry(0, 0, 1920, 1080);
    paintNow();

    std::printf("UI thread per change of picture on a %d x %d window, %d changes each (ms)\n",
                window.width(), window.height(), changes);
    PictureBox* picture = window.elements().Imagen;
    for (qsizetype k = 0; k < folders.size(); ++k) {
        writeSettings(folders[k]);
        Row ahead, aheadCpu, plain;
        for (int i = -2; i < changes; ++i) {
            window.slideshow().waitForDecoding();
            QElapsedTimer t;
            t.start();
            const double cpu = threadMicros();
            window.tImagenTimer();
            window.slideshow().waitForListing();
            paintNow();
            if (i >= 0) {
                ahead.ms.push_back(double(t.nsecsElapsed()) / 1000.0);
                aheadCpu.ms.push_back(threadMicros() - cpu);
            }
        }
        const QStringList files = QDir(folders[k]).entryList(QDir::Files);
        for (int i = -2; i < changes; ++i) {
            QElapsedTimer t;
            t.start();
            picture->loadFromFile(QDir(folders[k]).filePath(files[(i + 2) % files.size()]));
            picture->setVisible(true);
            paintNow();
            if (i >= 0)
                plain.ms.push_back(double(t.nsecsElapsed()) / 1000.0);
        }
        std::printf("  %-18s decoded ahead  p50 %7.1f  max %7.1f  (UI-thread processor p50 %5.1f)"
                    "   loaded on the UI thread  p50 %7.1f  max %7.1f\n",
                    kinds[k].name, ahead.p50(), ahead.max(), aheadCpu.p50(), plain.p50(),
                    plain.max());
        std::fflush(stdout);
    }
    if (!boxes.boxes().isEmpty())
        std::fprintf(stderr, "a change showed a box: %s\n",
                     boxes.boxes()[0].text.toStdString().c_str());
    return 0;
}
