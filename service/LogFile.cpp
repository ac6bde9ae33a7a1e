/*
 * Copies the program's Qt log messages to a file while a LogFile exists, then passes each on to
 * the handler installed before. The file and that handler are shared globals, so only one LogFile
 * should be open at a time.
 */
#include "service/LogFile.h"

#include "platform/FileReplace.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <filesystem>
#include <memory>

namespace lz::app {

namespace {

QMutex g_mutex;
QFile* g_file = nullptr;
QtMessageHandler g_previous = nullptr;

void copyToFile(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        const QMutexLocker lock(&g_mutex);
        if (g_file)
            g_file->write(qFormatLogMessage(type, context, message).toUtf8().append('\n'));
    }
    // Called after the lock is released, since a handler that logged in turn would otherwise block
    // on the mutex.
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

LogFile::LogFile(const QString& path) {
    auto file = std::make_unique<QFile>();
    // Never through a link in the file's place (platform/FileReplace.h).
    int error = 0;
    const int fd = openForAppend(std::filesystem::path(path.toStdU16String()), 0666, error);
    if (fd < 0 || !file->open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                              QFileDevice::AutoCloseHandle)) {
        qWarning("No se puede escribir el archivo de registro %s: %s", qUtf8Printable(path),
                 fd < 0 ? systemErrorText(error).c_str() : qUtf8Printable(file->errorString()));
        // A failed open() leaves the descriptor with us, so it is closed here.
        if (fd >= 0)
            closeDescriptor(fd);
        return;
    }
    {
        const QMutexLocker lock(&g_mutex);
        g_file = file.release();
    }
    g_previous = qInstallMessageHandler(copyToFile);
    m_open = true;
}

LogFile::~LogFile() {
    if (!m_open)
        return;
    // The handler goes first, then the file under the lock: a thread still inside copyToFile
    // finishes its write or finds null.
    qInstallMessageHandler(g_previous);
    const QMutexLocker lock(&g_mutex);
    delete g_file;
    g_file = nullptr;
}

} // namespace lz::app
