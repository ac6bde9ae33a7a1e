/*
 * Turns raw timings into percentiles, reads benchmark options and runs the script behind the
 * loopback server, whose directory also holds the password startServer() reads back.
 */
#include "bench/BenchSupport.h"

#include <QFile>
#include <QProcess>

#include <algorithm>

namespace lz::bench {

Figures percentiles(std::vector<double> us) {
    if (us.empty())
        return {};
    std::sort(us.begin(), us.end());
    auto at = [&](double q) {
        // The position is cut to a whole index: with 10 timings p50 reads us[5], while p95 and p99
        // both read us[9].
        return us[std::min(us.size() - 1, std::size_t(q * double(us.size())))];
    };
    return {at(0.50), at(0.99), at(0.95), us.back()};
}

void offscreenWithoutDisplay() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString option(const QStringList& args, const char* name, const QString& fallback) {
    const qsizetype i = args.indexOf(QLatin1String(name));
    // Index 0 is the program's name and -1 means absent; a name with nothing after it also gives
    // the fallback.
    return i > 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

int firebirdServer(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral(LZ_SOURCE_DIR "/scripts/firebird-server"), args);
    p.waitForFinished(60000);
    return p.exitCode();
}

std::optional<fixture::Access> startServer(const QString& dir, int port) {
    if (firebirdServer({"start", dir, QString::number(port)}) != 0)
        return std::nullopt;
    QFile f(dir + "/password");
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    fixture::Access access;
    access.prefix = QStringLiteral("127.0.0.1/%1:").arg(port);
    access.password = QString::fromUtf8(f.readAll()).trimmed();
    return access;
}

} // namespace lz::bench
