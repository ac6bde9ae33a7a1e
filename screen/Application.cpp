#include "screen/Application.h"

#include "platform/Error.h"
#include "platform/InstanceLock.h"
#include "platform/Program.h"
#include "platform/SharedLibrary.h"
#include "screen/MessageBox.h"
#include "service/Events.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QProcess>
#include <QSessionManager>

#include <memory>

namespace lz::app {

namespace {
Q_LOGGING_CATEGORY(lzRestart, "lz.restart", QtWarningMsg)

bool g_terminating = false;
bool g_sessionEnding = false;
QString g_program;
QStringList g_arguments;

std::string g_instanceKey;
std::unique_ptr<InstanceLock> g_instance;
std::function<void()> g_frontHandler;

bool g_supervised = false;
bool g_handedToSupervisor = false;
} // namespace

// The same installation in the same session gives the same key. A POSIX
// session is told by its display; Windows keeps each session's names apart.
std::string instanceKey(const QString& dataFolder) {
    QString folder = dataFolder;
#ifdef Q_OS_WIN
    folder = folder.toLower();
#else
    folder +=
        u'|' + qEnvironmentVariable("WAYLAND_DISPLAY") + u'|' + qEnvironmentVariable("DISPLAY");
#endif
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (QChar c : folder) {
        hash ^= c.unicode();
        hash *= 1099511628211ull;
    }
    return QString::number(hash, 16).toStdString();
}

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
    QCoreApplication::setLibraryPaths({QDir::fromNativeSeparators(
        QString::fromStdU16String(programPath().parent_path().u16string()))});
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

bool sessionEnding() {
    return g_sessionEnding;
}

void watchSessionEnd() {
    // Asked before the session ends (on Windows at WM_QUERYENDSESSION); what
    // closes then is the system's end, which no password holds back.
#ifndef QT_NO_SESSIONMANAGER
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(gui, &QGuiApplication::commitDataRequest, gui,
                         [](QSessionManager&) { g_sessionEnding = true; });
#endif
}

void cancelTerminate() {
    g_terminating = false;
    g_handedToSupervisor = false;
}

void setSupervised(bool supervised) {
    g_supervised = supervised;
}

int exitStatus(int status) {
    if (!g_supervised || status != 0)
        return status;
    // The end of a kiosk whose restart is the guardian's must not read as
    // the operator's exit.
    return g_handedToSupervisor ? guardian::RestartRequested : guardian::EndedForGood;
}

int endForGood(int status) {
    return g_supervised ? guardian::EndedForGood : status;
}

bool startAgain(const QString& program) {
    const QString path = program.isEmpty() ? executablePath() : program;
    if (g_supervised) {
        // The guardian starts the new kiosk once this one has ended, so the
        // two never run at once.
        g_handedToSupervisor = true;
        event::restarting(path);
        return true;
    }
    QProcess process;
    process.setProgram(path);
    process.setArguments(g_arguments);
    // The new instance must find the session free, or it would only bring
    // this one forward and end.
    const bool claimed = g_instance != nullptr;
    g_instance.reset();
    event::restarting(path);
    if (process.startDetached())
        return true;
    event::restartFailed(path, process.errorString());
    if (claimed)
        g_instance = std::make_unique<InstanceLock>(g_instanceKey);
    return false;
}

void restart(const QString& program) {
    terminate(startAgain(program) ? 0 : RestartFailed);
}

bool claimInstance(const QString& dataFolder) {
    g_instanceKey = instanceKey(dataFolder);
    // A kiosk that is closing (up to the log's and the journal's last writes,
    // about 2 s each) is waited for: the start after it must not end silently.
    auto lock = std::make_unique<InstanceLock>(g_instanceKey, std::chrono::seconds(5));
    if (!lock->held()) {
        lock->askHolderToFront();
        return false;
    }
    g_instance = std::move(lock);
    return true;
}

void instanceClosing() {
    if (g_instance)
        g_instance->closing();
}

void publishInstanceWindow(std::uintptr_t window) {
    if (g_instance)
        g_instance->publishWindow(window);
}

void setFrontRequestHandler(std::function<void()> handler) {
    g_frontHandler = std::move(handler);
}

void frontRequested() {
    if (g_frontHandler)
        g_frontHandler();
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
