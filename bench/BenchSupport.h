#pragma once

// What the benchmarks share: percentiles of timings and the throw-away server.

#include "fixture/Fixture.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lz::bench {

struct Figures {
    double p50 = 0, p99 = 0, p95 = 0, max = 0;
};

Figures percentiles(std::vector<double> us);

// For a benchmark that shows windows: with no display to show them on, Qt's
// offscreen platform. Call before the application is made.
void offscreenWithoutDisplay();

// The value after "--name" on the command line, or the fallback.
QString option(const QStringList& args, const char* name, const QString& fallback);

// Runs scripts/firebird-server with the arguments; returns its exit code.
int firebirdServer(const QStringList& args);
// Starts the throw-away server in dir on the port and returns how to reach it
// as SYSDBA, or nothing when it did not start.
std::optional<fixture::Access> startServer(const QString& dir, int port);

} // namespace lz::bench
