#include "screen/Application.h"

#include "platform/Error.h"
#include "screen/MessageBox.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>

namespace lz::app {

namespace {
bool g_terminating = false;
}

void processEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void terminate() {
    g_terminating = true;
    // Queued, so a call made before the loop starts (or inside a nested one)
    // still ends the main loop.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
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
    if (!QProcess::startDetached(path, {}))
        throw Error(QStringLiteral("No se pudo iniciar \"%1\"").arg(path).toStdString());
    terminate();
}

QString executablePath() {
    return QCoreApplication::applicationFilePath();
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
