/*
 * Keeps a text record of the current run and reads back the one left by the run before. The
 * caller's thread changes m_record, which no lock guards, and write() hands its text to a detached
 * thread through Writer, whose mutex covers the shared state. That thread does the disk work with
 * the mutex released. The constructor must read the old file before its first write replaces it.
 */
#include "watchdog/LastRun.h"

#include "platform/FileReplace.h"

#include <QList>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace lz {

namespace {

constexpr char StartedKey[] = "inicio";
constexpr char SeenKey[] = "visto";
constexpr char EndKey[] = "fin";
constexpr char CleanText[] = "limpio";
constexpr char UncleanText[] = "ninguno";
constexpr char HungText[] = "bloqueo";
// A record is a few short lines; anything larger in its place is none.
constexpr std::size_t MaxBytes = 4096;

// Whole seconds without a zone: parseLastRun() reads the stamp back as local time.
QByteArray stamp(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
}

} // namespace

QByteArray lastRunText(const LastRunRecord& r) {
    const char* end = r.end == RunEnd::Clean  ? CleanText
                      : r.end == RunEnd::Hung ? HungText
                                              : UncleanText;
    return QByteArray(StartedKey) + '=' + stamp(r.started) + '\n' + SeenKey + '=' +
           stamp(r.lastSeen) + '\n' + EndKey + '=' + end + '\n';
}

// Lines may come in any order, unknown keys are skipped and a repeated key takes its last value.
// One bad date or end word rejects the whole text.
std::optional<LastRunRecord> parseLastRun(const QByteArray& text) {
    LastRunRecord r;
    bool started = false, seen = false, end = false;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq), value = line.mid(eq + 1).trimmed();
        if (key == StartedKey || key == SeenKey) {
            const QDateTime when = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODate);
            if (!when.isValid())
                return std::nullopt;
            (key == StartedKey ? r.started : r.lastSeen) = when;
            (key == StartedKey ? started : seen) = true;
        } else if (key == EndKey) {
            if (value == CleanText)
                r.end = RunEnd::Clean;
            else if (value == HungText)
                r.end = RunEnd::Hung;
            else if (value == UncleanText)
                r.end = RunEnd::Unclean;
            else
                return std::nullopt;
            end = true;
        }
    }
    // A text cut after its "visto" line has no end word, so it gives nothing rather than the
    // default Unclean.
    if (!started || !seen || !end)
        return std::nullopt;
    return r;
}

PreviousRun judgePreviousRun(const std::optional<LastRunRecord>& record, RestartCause cause) {
    PreviousRun p;
    // The guardian saw the kiosk end: its word wins over a record the kiosk
    // may not have had the time to write.
    p.unclean = cause != RestartCause::None || (record && record->end != RunEnd::Clean);
    if (!p.unclean)
        return p;
    // The record decides only when the guardian gave no cause: with Crash, a record that says Hung
    // still gives hung = false.
    p.hung = cause == RestartCause::Hang ||
             (cause == RestartCause::None && record && record->end == RunEnd::Hung);
    if (record)
        p.lastSeen = record->lastSeen;
    return p;
}

// The record's own thread and what it has still to write: only the latest
// text, a newer one taking the place of one not yet begun.
struct LastRun::Writer {
    std::filesystem::path file;
    std::mutex mutex;
    std::condition_variable changed;
    QByteArray pending;
    bool hasPending = false;
    bool stop = false;
    bool done = false;
    // Generations of text: asked counts the texts handed over, written is the last one dealt with.
    // If texts 2 and 3 arrive while 1 is being written, 2 is dropped and written goes from 1 to 3.
    std::uint64_t asked = 0, written = 0;

    void run() {
        std::unique_lock lock(mutex);
        while (true) {
            // A stop does not discard waiting text: it is written first, and the next pass ends
            // the loop.
            changed.wait(lock, [this] { return hasPending || stop; });
            if (!hasPending)
                break;
            const QByteArray text = std::move(pending);
            // Taken under the same lock as the text, so that written never covers a newer text
            // that arrives during the write.
            const std::uint64_t generation = asked;
            hasPending = false;
            // write() needs this mutex: held during a slow disk write, it would block the caller's
            // thread.
            lock.unlock();
            // A failed write leaves the last whole record; the next beat tries again.
            replaceFile(file, std::string_view(text.constData(), std::size_t(text.size())));
            lock.lock();
            // Advances after a failed write too, so flush() does not wait for a text that will not
            // be tried again.
            written = generation;
            changed.notify_all();
        }
        done = true;
        changed.notify_all();
    }
};

LastRun::LastRun(std::filesystem::path folder, QDateTime now)
    : m_writer(std::make_shared<Writer>()) {
    // Set before the thread starts, since the thread reads it without the lock.
    m_writer->file = folder / FileName;
    if (const std::optional<std::string> bytes = readFileInPlace(m_writer->file, MaxBytes))
        m_previous = parseLastRun(QByteArray::fromStdString(*bytes));
    m_record.started = now;
    m_record.lastSeen = now;
    m_record.end = RunEnd::Unclean;
    // The thread holds the writer, so a write stuck on a share outlives neither.
    std::thread([writer = m_writer] { writer->run(); }).detach();
    write();
}

LastRun::~LastRun() {
    std::unique_lock lock(m_writer->mutex);
    m_writer->stop = true;
    m_writer->changed.notify_all();
    // Waits at most ExitWait. A thread still stuck then goes on with its own share of the Writer,
    // so the Writer must not point back into this object.
    m_writer->changed.wait_for(lock, ExitWait, [this] { return m_writer->done; });
}

void LastRun::write() {
    std::lock_guard lock(m_writer->mutex);
    m_writer->pending = lastRunText(m_record);
    m_writer->hasPending = true;
    ++m_writer->asked;
    m_writer->changed.notify_all();
}

void LastRun::beat(const QDateTime& now) {
    // With the last write at 12:00:00, a beat at 12:00:59 is skipped and one at 12:01:00 is
    // written. A clock set back, or a record marked clean, is written at once.
    if (m_record.end == RunEnd::Unclean && m_record.lastSeen.secsTo(now) < 60 &&
        m_record.lastSeen <= now)
        return;
    m_record.lastSeen = now;
    m_record.end = RunEnd::Unclean;
    write();
}

bool LastRun::markCleanEnd(const QDateTime& now, std::chrono::milliseconds wait) {
    m_record.lastSeen = now;
    m_record.end = RunEnd::Clean;
    write();
    return flush(wait);
}

bool LastRun::flush(std::chrono::milliseconds wait) {
    std::unique_lock lock(m_writer->mutex);
    // Fixed at entry, so later writes do not lengthen the wait; the comparison is >= because
    // written can skip numbers.
    const std::uint64_t generation = m_writer->asked;
    return m_writer->changed.wait_for(lock, wait, [&] { return m_writer->written >= generation; });
}

bool LastRun::markHung(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / FileName;
    const std::optional<std::string> bytes = readFileInPlace(file, MaxBytes);
    if (!bytes)
        return false;
    std::optional<LastRunRecord> record = parseLastRun(QByteArray::fromStdString(*bytes));
    // A clean end stands, and without a readable record none is made up.
    if (!record || record->end == RunEnd::Clean)
        return false;
    record->end = RunEnd::Hung;
    const QByteArray text = lastRunText(*record);
    return replaceFile(file, std::string_view(text.constData(), std::size_t(text.size()))) == 0;
}

} // namespace lz
