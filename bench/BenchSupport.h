#pragma once

// What the benchmarks share: percentiles of timings and the throw-away server.

#include <QString>
#include <QStringList>

#include <vector>

namespace lz::bench {

struct Figures {
    double p50 = 0, p99 = 0;
};

Figures percentiles(std::vector<double> us);

// The value after "--name" on the command line, or the fallback.
QString option(const QStringList& args, const char* name, const QString& fallback);

// Runs scripts/firebird-server with the arguments; returns its exit code.
int firebirdServer(const QStringList& args);
// The SYSDBA password of the server started in dir.
QString serverPassword(const QString& dir);

} // namespace lz::bench
