// startup-bench: from process start to the kiosk running (its start sequence
// done: settings loaded, company and metadata attached, version checked,
// discount procedures installed), on the embedded demo installation.
//
//   startup-bench [--runs N]
//
// Each run starts this program again as a child that builds the real kiosk
// window on the offscreen platform and says when it runs; the parent times
// from just before the process is created to that line. The splash window,
// which shows for 2 s, is not part of it.

#include "bench/BenchSupport.h"
#include "fixture/Fixture.h"
#include "kiosk/TfMain.h"
#include "screen/RecordingMessageService.h"
#include "settings/ArchivoConfig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lz;

namespace {

QString milliseconds(qint64 ns) {
    return QString::number(double(ns) / 1e6, 'f', 1);
}

int child(const QString& settingsPath) {
    RecordingMessageService boxes;
    ScopedMessageService useBoxes(boxes);
    // Where the time goes, step by step of the start sequence.
    QElapsedTimer clock;
    clock.start();
    QStringList steps;
    auto timed = [&](const char* name, auto step) {
        return [&steps, &clock, name, step] {
            // Written down as the step returns, whatever it returns.
            struct Record {
                QStringList& steps;
                const QElapsedTimer& clock;
                const char* name;
                qint64 before;
                ~Record() {
                    steps << QStringLiteral("%1 %2 ms")
                                 .arg(QLatin1String(name),
                                      milliseconds(clock.nsecsElapsed() - before));
                }
            } record{steps, clock, name, clock.nsecsElapsed()};
            return step();
        };
    };
    TfMain window([&](TfMain& w, KioskServices& s) {
        w.settingsLoad().setPathResolver([settingsPath] { ArchivoConfig = settingsPath; });
        s.terminate = [] {};
        s.CargaConfig = timed("settings load", s.CargaConfig);
        s.CheckMicrosipVersion = timed("version check", s.CheckMicrosipVersion);
        s.InstallDiscountProcedure = timed("procedure install", s.InstallDiscountProcedure);
    });
    steps << QStringLiteral("window built at %1 ms").arg(milliseconds(clock.nsecsElapsed()));
    window.show();
    QElapsedTimer limit;
    limit.start();
    while (!window.state().VerificaForeground && limit.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!boxes.boxes().isEmpty()) {
        std::printf("box: %s\n", qPrintable(boxes.boxes()[0].text));
        return 1;
    }
    std::printf("running (%s)\n", qPrintable(steps.join(", ")));
    std::fflush(stdout);
    return window.state().VerificaForeground ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == "--child")
        return child(args[2]);
    const int runs = bench::option(args, "--runs", QStringLiteral("10")).toInt();

    QTemporaryDir dir;
    const QString base =
        fixture::createInstallation(dir.filePath("datos"), fixture::Access{}, {"DEMO"});
    {
        fixture::Session s(base + "DEMO.fdb", fixture::Access{});
        fixture::fillDemo(s);
    }
    const QString settings = dir.filePath("LumbrazetalConfig.ini");
    QFile f(settings);
    f.open(QIODevice::WriteOnly);
    f.write(("[Lumbrazetal]\nEmpresa=DEMO\nDB=" + base + "DEMO.fdb\nDBM=" + base +
             "System/Metadatos.fdb\nUsuario=U1lTREJB\npassw=\nPrecio=Precio de lista\nClienteID=1\n"
             "MostrarSuma=S\n")
                .toUtf8());
    f.close();

    std::vector<double> ms;
    QByteArray lastSteps;
    for (int r = 0; r < runs; ++r) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(app.applicationFilePath(), {"--child", settings});
        bool running = false;
        while (p.waitForReadyRead(20000)) {
            const QByteArray out = p.readAll();
            if (out.contains("running")) {
                running = true;
                lastSteps = out.trimmed();
                break;
            }
        }
        const double elapsed = double(t.nsecsElapsed()) / 1e6;
        p.waitForFinished(20000);
        if (!running) {
            std::fprintf(stderr, "the kiosk did not start: %s\n",
                         p.readAllStandardError().constData());
            return 1;
        }
        ms.push_back(elapsed);
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "process start to kiosk running, embedded demo, %d runs: p50 %.0f ms, max %.0f ms\n", runs,
        ms[ms.size() / 2], ms.back());
    std::printf("last run: %s\n", lastSteps.constData());
    return 0;
}
