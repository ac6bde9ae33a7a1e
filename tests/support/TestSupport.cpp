/*
 * Shared helpers for tests that need a real Firebird server, the technician's log or a disk that
 * refuses writes. The server helpers find the server through the port and password files in its
 * state folder, and start or stop it through a script in the source tree. Their failures are
 * recorded without ending the test, so the caller runs on.
 */
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace lz::test {

namespace {

// A file that cannot be opened reads as empty, which server() then reports. Trimming drops the
// line end after the value.
QString readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

// Waits up to 60 seconds; a script that cannot start fails the wait as well. Its output goes
// straight into the test's own.
void runServerScript(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(sourceDir() + "/scripts/firebird-server", args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        ADD_FAILURE() << "firebird-server " << args.join(' ').toStdString() << " failed";
}

} // namespace

QString ServerInfo::prefix() const {
    return QStringLiteral("127.0.0.1/%1:").arg(port);
}

// A missing or unreadable port becomes 0 through toInt(), so one check covers both an absent file
// and bad content.
ServerInfo server() {
    ServerInfo info;
    info.dir = QStringLiteral(LZ_FB_SERVER_DIR);
    info.port = readFile(info.dir + "/port").toInt();
    info.sysdbaPassword = readFile(info.dir + "/password");
    if (info.port == 0 || info.sysdbaPassword.isEmpty())
        ADD_FAILURE() << "the test Firebird server is not running in " << LZ_FB_SERVER_DIR;
    return info;
}

void stopServer() {
    runServerScript({"stop", QStringLiteral(LZ_FB_SERVER_DIR)});
}

// The port is read from the state folder at this moment, in a restart after the stop, so the file
// must outlive the server.
void startServer() {
    runServerScript({"start", QStringLiteral(LZ_FB_SERVER_DIR), QString::number(server().port)});
}

void restartServer() {
    stopServer();
    startServer();
}

void useNetworkProviderOnly() {
    // Lives as long as the process: the library reads it when it loads.
    static QTemporaryDir conf;
    QFile f(conf.filePath("firebird.conf"));
    if (!f.open(QIODevice::WriteOnly) || f.write("Providers = Remote\n") < 0)
        ADD_FAILURE() << "cannot write " << f.fileName().toStdString();
    // Closing flushes the buffered text, so the file is complete before the variable points the
    // library to its folder.
    f.close();
    qputenv("FIREBIRD", conf.path().toLocal8Bit());
}

QString sourceDir() {
    return QStringLiteral(LZ_SOURCE_DIR);
}

QStringList technicianLogEvents(const QString& path) {
    static const QRegularExpression stamped(
        QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  (.*)$)"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList events;
    for (QString line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        // The file is split at \n alone, so a Windows line end would leave its \r at the end of
        // the event.
        if (line.endsWith(u'\r'))
            line.chop(1);
        const auto match = stamped.match(line);
        events << (match.hasMatch() ? match.captured(1)
                                    : QStringLiteral("(no date and time) ") + line);
    }
    return events;
}

#ifndef _WIN32
FileSizeLimit::FileSizeLimit(long bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_old = limit.rlim_cur;
    // The signal would end the process; the write then fails with EFBIG instead.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may raise
    // the soft one again.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Undoes the constructor in reverse: the limit goes back up before the signal gets its old
// handler.
FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(m_old);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_oldHandler);
}
#endif

std::filesystem::path fsPath(const QString& path) {
    // Going through UTF-16 lets the path convert to the system's own form, so accented names do
    // not depend on a Windows code page.
    return std::filesystem::path(path.toStdU16String());
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

} // namespace lz::test
