#pragma once

#include <QString>

#include <memory>

namespace lz::app {

// How much the technician's log keeps and how it behaves when the disk fails it.
struct TechnicianLogLimits {
    qint64 maxBytes = 1024 * 1024;
    int files = 5;
    // After a failed write, lines are dropped (and counted) until then.
    int retryAfterMs = 60 * 1000;
    // Lines waiting for the writer beyond this are dropped (and counted).
    int maxQueued = 10000;
};

// The log a technician reads to learn what the kiosk went through while nobody
// watched: the lines of the lz.evento category (service/Events.h), each with
// its date and time, appended to a file in the data folder.
//
// A scan must never wait on the disk: a line is only queued on the calling
// thread, and a thread of the log's own writes it. A log that cannot be
// written (read-only folder, full disk) drops its lines and tries again a while
// later; it never stops or slows the program.
//
// Bounded: when a line would take the file past maxBytes, the file is renamed
// with ".1" before its extension (lumbrazetal.1.log), the older ones move up to
// ".(files - 1)" and the oldest goes.
class TechnicianLog {
public:
    using Limits = TechnicianLogLimits;

    // The log's file name in the data folder.
    static constexpr char FileName[] = "lumbrazetal.log";

    // Takes the lz.evento lines from now on; the other lines go on to the
    // handler that was in place. The information events go on too only when
    // asked: Qt's own handler writes to the standard error while the caller
    // waits, which a scan must not. The warnings (trouble the kiosk goes on
    // through, rare) always go on: systemd's journal, where a technician looks
    // first, shows them too.
    explicit TechnicianLog(const QString& path, Limits limits = {}, bool passEventsOn = false);
    // Writes what is queued, waiting for it a bounded time, and gives the
    // messages back to the handler it had before.
    ~TechnicianLog();
    TechnicianLog(const TechnicianLog&) = delete;
    TechnicianLog& operator=(const TechnicianLog&) = delete;

    // The name the n-th older file has (0: the log itself).
    static QString rolledName(const QString& path, int n);

    // Waits (up to timeoutMs) until every line queued so far has been handled.
    bool flush(int timeoutMs = 5000);

    struct Writer;

private:
    std::shared_ptr<Writer> m_writer;
};

} // namespace lz::app
