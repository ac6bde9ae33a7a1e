#include "screen/Application.h"

#include "platform/Error.h"
#include "platform/Program.h"
#include "platform/SharedLibrary.h"
#include "screen/MessageBox.h"
#include "service/Events.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QProcess>

namespace lz::app {

namespace {
Q_LOGGING_CATEGORY(lzRestart, "lz.restart", QtWarningMsg)

bool g_terminating = false;
QString g_program;
QStringList g_arguments;

// Status of a program that asked for its own restart and could not start it.
constexpr int RestartFailed = 3;
} // namespace

void rememberStart(int argc, char** argv) {
    try {
        g_program = QString::fromStdU16String(programPath().u16string());
    } catch (const Error& e) {
        qCWarning(lzRestart).noquote() << e.what();
    }
    g_arguments.clear();
    for (int i = 1; i < argc; ++i)
        g_arguments << QString::fromLocal8Bit(argv[i]);
}

void confineCodeSearch() {
    restrictLibrarySearch();
#ifdef _WIN32
    qunsetenv("QT_PLUGIN_PATH");
    qunsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
    QCoreApplication::setLibraryPaths(
        {QDir::fromNativeSeparators(QString::fromStdU16String(programPath().parent_path().u16string()))});
#endif
}

void processEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void terminate(int exitCode) {
    g_terminating = true;
    // Queued, so a call made before the loop starts (or inside a nested one)
    // still ends the main loop.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [exitCode] { QCoreApplication::exit(exitCode); },
        Qt::QueuedConnection);
}

bool terminating() {
    return g_terminating;
}

void cancelTerminate() {
    g_terminating = false;
}

void restart(const QString& program) {
    const QString path = program.isEmpty() ? executablePath() : program;
    QProcess process;
    process.setProgram(path);
    process.setArguments(g_arguments);
    event::restarting(path);
    if (!process.startDetached()) {
        event::restartFailed(path, process.errorString());
        terminate(RestartFailed);
        return;
    }
    terminate();
}

QString executablePath() {
    return g_program.isEmpty() ? QCoreApplication::applicationFilePath() : g_program;
}

bool reportErrors(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const Error& e) {
        showMessage(QString::fromUtf8(e.what()), Title, mb::IconError);
        return false;
    }
}

} // namespace lz::app
