#include "journal/ScanJournal.h"

#include "platform/FileReplace.h"
#include "service/Events.h"

#include <QDir>
#include <QFile>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace lz {

namespace {

// A kiosk that nobody scans at for a while still looks at the date this often.
constexpr auto IdleLook = std::chrono::hours(1);

QString qtPath(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

// Opens the day's file to append to it, made when missing. The folder is
// writable by the kiosk's group (Windows: its users): a link put in the file's
// place would have the kiosk write wherever it points, and a FIFO would hold
// the journal's thread for good.
bool openDayFile(QFile& file, const QString& path, QString& why) {
    const std::filesystem::path where(path.toStdU16String());
    int error = 0;
    const int fd = openForAppend(where, 0666, error);
    if (fd < 0) {
        const FileKind kind = fileKindAt(where);
        why = kind == FileKind::Link ? QStringLiteral("en su lugar hay un enlace, que no se sigue")
              : kind == FileKind::Other
                  ? QStringLiteral("en su lugar hay algo que no es un archivo "
                                   "común, que no se abre")
                  : QString::fromStdString(systemErrorText(error));
        return false;
    }
    // The descriptor appends by itself.
    if (file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        return true;
    why = file.errorString();
    closeDescriptor(fd);
    return false;
}

} // namespace

struct ScanJournal::Writer {
    Writer(std::filesystem::path folder, std::function<QDate()> today, std::size_t maxQueued)
        : folder(std::move(folder)), today(std::move(today)), maxQueued(maxQueued) {}

    const std::filesystem::path folder;
    const std::function<QDate()> today;
    const std::size_t maxQueued;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable drained;
    // Rows are turned into text on the journal's thread, not the kiosk's.
    std::deque<ScanRecord> queue;
    // Rows are being dropped, the queue being full, until it has emptied.
    bool dropping = false;
    // The first removal of old files counts as work in hand.
    bool busy = true;
    bool stop = false;
    // The thread has left run(): nothing of it touches the program any more.
    bool finished = false;
    std::condition_variable done;

    // The thread's own.
    // Said once per spell of failures, not once per scan.
    bool failing = false;
    QDate swept;

    void run() {
        if (today)
            sweep(today());
        std::unique_lock lock(mutex);
        busy = false;
        drained.notify_all();
        while (true) {
            wake.wait_for(lock, IdleLook, [this] { return stop || !queue.empty(); });
            if (queue.empty() && stop)
                return;
            std::optional<ScanRecord> row;
            if (!queue.empty()) {
                row = std::move(queue.front());
                queue.pop_front();
                if (queue.empty())
                    dropping = false;
            } else if (!today) {
                continue;
            }
            busy = true;
            lock.unlock();
            if (row) {
                sweep(row->when.date());
                write(*row);
            } else {
                sweep(today());
            }
            lock.lock();
            busy = false;
            if (queue.empty())
                drained.notify_all();
        }
    }

    // Once per day the journal sees.
    void sweep(QDate day) {
        if (!day.isValid() || (swept.isValid() && day <= swept))
            return;
        swept = day;
        removeOld(folder, day);
    }

    void write(const ScanRecord& row) {
        const QDate day = row.when.date();
        const QByteArray line = journalLine(row);
        const QString path =
            QDir(qtPath(folder)).filePath(journalFileName(day.year(), day.month(), day.day()));
        QFile file;
        QString why;
        bool ok = openDayFile(file, path, why);
        if (ok) {
            const qint64 before = file.size();
            // A new day's file starts with the byte-order mark Excel needs to read
            // UTF-8, and the column names.
            const QByteArray text =
                before == 0 ? QByteArrayLiteral("\xEF\xBB\xBF") + journalHeader() + line : line;
            ok = file.write(text) == text.size();
            if (!ok) {
                why = file.errorString();
                file.resize(before);
            }
        }
        if (!ok && !failing)
            event::journalWriteFailed(QDir::toNativeSeparators(path), why);
        else if (ok && failing)
            event::journalWritten(QDir::toNativeSeparators(path));
        failing = !ok;
    }
};

ScanJournal::ScanJournal(std::filesystem::path folder, std::function<QDate()> today,
                         std::size_t maxQueued)
    : m_folder(std::move(folder)),
      m_writer(std::make_shared<Writer>(m_folder, std::move(today), maxQueued)) {
    try {
        m_thread = std::thread([writer = m_writer] {
            writer->run();
            std::lock_guard lock(writer->mutex);
            writer->finished = true;
            writer->done.notify_all();
        });
    } catch (const std::system_error& e) {
        // No thread, no journal: the kiosk prices all the same.
        m_writer.reset();
        event::journalWriteFailed(QDir::toNativeSeparators(qtPath(m_folder)),
                                  QString::fromLocal8Bit(e.what()));
    }
}

ScanJournal::~ScanJournal() {
    if (!m_writer)
        return;
    const auto deadline = std::chrono::steady_clock::now() + ExitWait;
    std::unique_lock lock(m_writer->mutex);
    m_writer->drained.wait_until(lock, deadline,
                                 [this] { return m_writer->queue.empty() && !m_writer->busy; });
    m_writer->stop = true;
    m_writer->wake.notify_one();
    // A thread that ends in time is joined: it is gone, thread-local data and
    // all, before the program's own end tears down what it uses. One held by a
    // folder that stopped answering keeps the writer it holds, not the end of
    // the program: it ends once the queue is written, or with the process.
    const bool finished =
        m_writer->done.wait_until(lock, deadline, [this] { return m_writer->finished; });
    lock.unlock();
    if (finished)
        m_thread.join();
    else
        m_thread.detach();
}

void ScanJournal::record(const ScanRecord& record) {
    if (!m_writer)
        return;
    bool full = false;
    {
        std::lock_guard lock(m_writer->mutex);
        if (m_writer->queue.size() >= m_writer->maxQueued) {
            // A disk or a share that does not keep up must not take the
            // kiosk's memory: the row is dropped, said once until the queue empties.
            full = !std::exchange(m_writer->dropping, true);
        } else {
            m_writer->queue.push_back(record);
        }
    }
    if (full)
        event::journalQueueFull(QDir::toNativeSeparators(qtPath(m_folder)),
                                static_cast<int>(m_writer->maxQueued));
    else
        m_writer->wake.notify_one();
}

bool ScanJournal::flush(std::chrono::milliseconds timeout) {
    if (!m_writer)
        return true;
    std::unique_lock lock(m_writer->mutex);
    return m_writer->drained.wait_for(
        lock, timeout, [this] { return m_writer->queue.empty() && !m_writer->busy; });
}

void ScanJournal::removeOld(const std::filesystem::path& folder, QDate today, int keepDays) {
    const QDate oldest = today.addDays(-keepDays);
    const QDir dir(qtPath(folder));
    // The names are picked by journalFileDate, not by a name filter: a filter
    // is a regular expression, whose per-thread state the journal's thread
    // would leave to its own end, where the MinGW runtime crashed on it (seen
    // under Wine).
    const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const auto day = journalFileDate(name);
        if (day && *day < oldest && !QFile::remove(dir.filePath(name)))
            event::journalRemoveFailed(QDir::toNativeSeparators(dir.filePath(name)));
    }
}

} // namespace lz
