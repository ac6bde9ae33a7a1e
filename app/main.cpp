#include "app/CommandLine.h"
#include "db/ClientLibrary.h"
#include "journal/ScanJournal.h"
#include "kiosk/TfMain.h"
#include "platform/Error.h"
#include "platform/Program.h"
#include "pricing/Clock.h"
#include "screen/Application.h"
#include "screen/EndSignals.h"
#include "screen/MessageBox.h"
#include "screen/QtTranslation.h"
#include "service/Events.h"
#include "service/LogFile.h"
#include "service/TechnicianLog.h"
#include "settings/ArchivoConfig.h"
#include "settings/DataFolder.h"
#include "setup/TfConecta.h"
#include "splash/TfPresentacion.h"
#include "watchdog/LastRun.h"
#include "watchdog/SystemdNotify.h"
#ifdef _WIN32
#include "watchdog/Guardian.h"
#endif

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QTimer>

#include <optional>

namespace {

QString versionText() {
    const std::optional<lz::FileVersion> v = lz::programVersion();
    if (!v)
        return QStringLiteral("(desconocida)");
    return QStringLiteral("%1.%2.%3.%4").arg(v->major).arg(v->minor).arg(v->release).arg(v->build);
}

QString pathText(const std::filesystem::path& path) {
    return QDir::toNativeSeparators(QString::fromStdU16String(path.u16string()));
}

#ifdef _WIN32
// The data folder claimInstance below is given, so that guardian and kiosk
// agree on their session's keys.
QString guardedDataFolder() {
    try {
        return QString::fromStdU16String(lz::dataFolder().u16string());
    } catch (const lz::Error&) {
        return {};
    }
}
#endif

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The Startup link's and the Start menu's start: no window of its own, it
    // starts the kiosk and watches it.
    if (lz::cli::asksForGuardian(argc, argv))
        return lz::runGuardian(lz::app::instanceKey(guardedDataFolder()));
#endif
    // Help, version, the report and a mistyped option end here, with no window.
    if (const std::optional<int> status = lz::cli::answerCommandLine(argc, argv))
        return *status;
    lz::app::blockEndSignals();
    lz::app::rememberStart(argc, argv);
    lz::app::setSupervised(lz::cli::underGuardian(argc, argv));
    lz::app::confineCodeSearch();
    // A second start (autostart and a double-click) brings the running kiosk
    // forward and ends before it writes anything.
    try {
        if (!lz::app::claimInstance(QString::fromStdU16String(lz::dataFolder().u16string())))
            return lz::app::exitStatus(0);
    } catch (const lz::Error&) {
        // Without its own path the program cannot tell its installation: it runs.
    }
    std::optional<lz::app::LogFile> logFile;
    if (const QString path = qEnvironmentVariable("LZ_LOG_FILE"); !path.isEmpty()) {
        logFile.emplace(path);
        // The file is what a driving script reads: it gets the state lines
        // too, and whatever LZ_LOG_RULES asks for besides. (Wine passes no QT_
        // variable to a Windows program, so QT_LOGGING_RULES cannot reach it.)
        if (logFile->isOpen())
            QLoggingCategory::setFilterRules(
                QStringLiteral("lz.state.debug=true\n") +
                qEnvironmentVariable("LZ_LOG_RULES").replace(';', '\n'));
    }
    QApplication application(argc, argv);
    lz::app::installQtTranslation();
    const lz::app::EndSignalForwarding endSignals;
    lz::app::watchSessionEnd();
    QApplication::setApplicationDisplayName(lz::app::Title);
    QApplication::setQuitOnLastWindowClosed(true);
    // The technician's log lies beside the settings in use.
    std::optional<lz::app::TechnicianLog> technicianLog;
    QString settingsFile;
    try {
        const std::filesystem::path folder = lz::dataFolder();
        // A script that reads LZ_LOG_FILE finds the technician's lines there too.
        technicianLog.emplace(pathText(folder / lz::app::TechnicianLog::FileName),
                              lz::app::TechnicianLog::Limits{}, logFile && logFile->isOpen());
        settingsFile = pathText(folder / lz::settingsFileName);
    } catch (const lz::Error& e) {
        qWarning("Sin carpeta de datos, no hay registro del técnico: %s", e.what());
    }
    // Without a Firebird client no price can be read: say what is missing and
    // where the program looked, and end.
    if (const auto& client = lz::db::processClientLibrary(); !client.masterEntry()) {
        lz::event::clientMissing(versionText(), settingsFile, client.problem());
        lz::showMessage(client.problem(), lz::app::Title, lz::mb::IconError);
        lz::app::instanceClosing();
        lz::event::ended(1);
        return lz::app::endForGood(1);
    } else {
        lz::event::started(versionText(), settingsFile, pathText(client.file()));
    }
    // Before the window, so that it outlives every scan the window answers. Its
    // thread removes the old day files, at start and each day after: a share
    // that stopped answering holds neither the start nor the window.
    lz::ScanJournal journal(lz::dataFolder(), [] { return lz::localNow().date(); });
    // Alive means the UI thread runs its events: systemd's watchdog pings and
    // the record of the last run both come from timers of this loop.
    lz::SystemdNotify systemd;
    std::optional<lz::LastRun> lastRun;
    try {
        lastRun.emplace(lz::dataFolder(), lz::localNow());
    } catch (const lz::Error& e) {
        qWarning("Sin carpeta de datos, no hay registro de la última ejecución: %s", e.what());
    }
    if (lastRun) {
        const lz::PreviousRun previous = lz::judgePreviousRun(
            lastRun->previous(), lz::cli::kioskRequest(argc, argv).restartCause);
        if (previous.unclean) {
            const QDateTime seen = previous.lastSeen.value_or(QDateTime());
            lz::event::previousRunUnclean(previous.hung, seen);
            journal.record(lz::restartRecord(lz::localNow(), seen, previous.hung));
        }
    }
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::VeryCoarseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&lastRun] { lastRun->beat(lz::localNow()); });
    if (lastRun)
        heartbeat.start(std::chrono::seconds(10));
    lz::TfMain window([&journal](lz::TfMain&, lz::KioskServices& services) {
        services.showSplash = lz::showSplash;
        services.scanAnswered = [&journal](const lz::PriceResult& result,
                                           const lz::ScanAnswer& answer) {
            lz::ScanRecord record = lz::scanRecordOf(result, answer.when);
            record.picture = answer.picture == lz::PictureOutcome::Found ? lz::PictureMark::Shown
                             : answer.picture == lz::PictureOutcome::Missing
                                 ? lz::PictureMark::Missing
                                 : lz::PictureMark::Unknown;
            record.byName = answer.byName;
            journal.record(record);
        };
        services.searchAnswered = [&journal](const lz::SearchAnswer& answer) {
            journal.record(
                lz::searchRecord(answer.when, answer.typed, answer.results, answer.chosenId));
        };
        services.scanUnanswered = [&journal] {
            journal.record(lz::unavailableRecord(lz::localNow()));
        };
    });
    window.services().createSetupDialog = [&window]() -> std::unique_ptr<lz::SetupDialog> {
        return std::make_unique<lz::TfConecta>(window);
    };
    window.services().kioskRunning = [&systemd] { systemd.ready(); };
    // A restart's new instance reads the record at once: this one's clean end
    // is written first. Under systemd the unit starts the kiosk again
    // (Restart=), so the program only ends: an instance of its own would die
    // with the unit's compositor.
    window.services().startAnotherInstance = [&systemd, &lastRun] {
        if (lastRun)
            lastRun->markCleanEnd(lz::localNow());
        if (systemd.supervised()) {
            lz::event::restartingByService();
            return true;
        }
        if (lz::app::startAgain())
            return true;
        if (lastRun)
            lastRun->beat(lz::localNow());
        return false;
    };
    window.show();
    lz::app::publishInstanceWindow(static_cast<std::uintptr_t>(window.winId()));
    lz::app::setFrontRequestHandler([&window] { window.bringToFront(); });
    const int status = QApplication::exec();
    // What is left (the window's connections, the journal's and the log's last
    // writes) may take seconds: a start meanwhile waits for it to finish.
    lz::app::instanceClosing();
    // The program ends of its own accord, whatever its status: no crash.
    if (lastRun)
        lastRun->markCleanEnd(lz::localNow());
    lz::event::ended(status);
    return lz::app::exitStatus(status);
}
