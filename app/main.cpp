#include "db/ClientLibrary.h"
#include "journal/ScanJournal.h"
#include "kiosk/TfMain.h"
#include "pricing/Clock.h"
#include "report/ReportCommand.h"
#include "screen/Application.h"
#include "screen/EndSignals.h"
#include "screen/LogFile.h"
#include "screen/MessageBox.h"
#include "settings/DataFolder.h"
#include "setup/TfConecta.h"
#include "splash/TfPresentacion.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <optional>

int main(int argc, char** argv) {
    // The manager's report reads the journal only: no window, no database.
    if (lz::asksForReport(argc, argv)) {
        const QCoreApplication core(argc, argv);
        return lz::runReportCommand(QCoreApplication::arguments().mid(1), lz::dataFolder(),
                                    lz::localNow());
    }
    lz::app::blockEndSignals();
    lz::app::rememberStart(argc, argv);
    std::optional<lz::app::LogFile> logFile;
    if (const QString path = qEnvironmentVariable("LZ_LOG_FILE"); !path.isEmpty()) {
        logFile.emplace(path);
        // The file is what a driving script reads: it gets the state lines
        // too, and whatever LZ_LOG_RULES asks for besides. (Wine passes no QT_
        // variable to a Windows program, so QT_LOGGING_RULES cannot reach it.)
        if (logFile->isOpen())
            QLoggingCategory::setFilterRules(QStringLiteral("lz.state.debug=true\n") +
                                             qEnvironmentVariable("LZ_LOG_RULES").replace(';', '\n'));
    }
    QApplication application(argc, argv);
    const lz::app::EndSignalForwarding endSignals;
    QApplication::setApplicationDisplayName(lz::app::Title);
    QApplication::setQuitOnLastWindowClosed(true);
    // Without a Firebird client no price can be read: say what is missing and
    // where the program looked, and end.
    if (const auto& client = lz::db::processClientLibrary(); !client.masterEntry()) {
        lz::showMessage(client.problem(), lz::app::Title, lz::mb::IconError);
        return 1;
    }
    // Before the window, so that it outlives every scan the window answers.
    lz::ScanJournal journal(lz::dataFolder());
    lz::ScanJournal::removeOld(journal.folder(), lz::localNow().date());
    lz::TfMain window([&journal](lz::TfMain&, lz::KioskServices& services) {
        services.showSplash = lz::showSplash;
        services.scanAnswered = [&journal](const lz::PriceResult& result) {
            journal.record(lz::scanRecordOf(result, lz::localNow()));
        };
        services.scanUnanswered = [&journal](const QString& code) {
            journal.record(lz::unavailableRecord(code, lz::localNow()));
        };
    });
    window.services().createSetupDialog = [&window]() -> std::unique_ptr<lz::SetupDialog> {
        return std::make_unique<lz::TfConecta>(window);
    };
    window.show();
    return QApplication::exec();
}
