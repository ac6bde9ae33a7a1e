#include "journal/ScanJournal.h"

#include "service/Events.h"

#include <QDir>
#include <QFile>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace lz {

namespace {

// A kiosk that nobody scans at for a while still looks at the date this often.
constexpr auto IdleLook = std::chrono::hours(1);

QString qtPath(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

// Opens the day's file to append to it, made when missing.
bool openForAppend(QFile& file, const QString& path, QString& why) {
#ifdef _WIN32
    file.setFileName(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return true;
    why = file.errorString();
    return false;
#else
    // The folder is writable by the kiosk's group: a link put in the file's
    // place would have the kiosk write wherever it points.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        why = error == ELOOP ? QStringLiteral("en su lugar hay un enlace, que no se sigue")
                             : QString::fromLocal8Bit(std::strerror(error));
        return false;
    }
    // The descriptor appends by itself; Qt's Append would also seek, which a
    // file that is no plain file refuses.
    if (file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        return true;
    why = file.errorString();
    ::close(fd);
    return false;
#endif
}

} // namespace

struct ScanJournal::Writer {
    Writer(std::filesystem::path folder, std::function<QDate()> today)
        : folder(std::move(folder)), today(std::move(today)) {}

    const std::filesystem::path folder;
    const std::function<QDate()> today;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable drained;
    // Rows are turned into text on the journal's thread, not the kiosk's.
    std::deque<ScanRecord> queue;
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
        bool ok = openForAppend(file, path, why);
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

ScanJournal::ScanJournal(std::filesystem::path folder, std::function<QDate()> today)
    : m_folder(std::move(folder)), m_writer(std::make_shared<Writer>(m_folder, std::move(today))) {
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
    {
        std::lock_guard lock(m_writer->mutex);
        m_writer->queue.push_back(record);
    }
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
