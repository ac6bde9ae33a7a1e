#include "journal/ScanJournal.h"

#include "service/Events.h"

#include <QDir>
#include <QFile>

#include <system_error>

namespace lz {

namespace {

QString qtPath(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

} // namespace

ScanJournal::ScanJournal(std::filesystem::path folder)
    : m_folder(std::move(folder)), m_thread([this] { run(); }) {}

ScanJournal::~ScanJournal() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void ScanJournal::record(const ScanRecord& record) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(record);
    }
    m_wake.notify_one();
}

void ScanJournal::flush() {
    std::unique_lock lock(m_mutex);
    m_drained.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void ScanJournal::run() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_queue.empty() && m_stop)
            return;
        const ScanRecord row = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        lock.unlock();
        write(row);
        lock.lock();
        m_busy = false;
        if (m_queue.empty())
            m_drained.notify_all();
    }
}

void ScanJournal::write(const ScanRecord& row) {
    const QDate day = row.when.date();
    const QByteArray line = journalLine(row);
    const QString path =
        QDir(qtPath(m_folder)).filePath(journalFileName(day.year(), day.month(), day.day()));
    QFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    if (ok) {
        const qint64 before = file.size();
        // A new day's file starts with the byte-order mark Excel needs to read
        // UTF-8, and the column names.
        const QByteArray text =
            before == 0 ? QByteArrayLiteral("\xEF\xBB\xBF") + journalHeader() + line : line;
        ok = file.write(text) == text.size();
        if (!ok)
            file.resize(before);
    }
    if (!ok && !m_failing)
        event::journalWriteFailed(QDir::toNativeSeparators(path), file.errorString());
    else if (ok && m_failing)
        event::journalWritten(QDir::toNativeSeparators(path));
    m_failing = !ok;
}

void ScanJournal::removeOld(const std::filesystem::path& folder, QDate today, int keepDays) {
    const QDate oldest = today.addDays(-keepDays);
    const QDir dir(qtPath(folder));
    const QStringList names =
        dir.entryList({QStringLiteral("consultas-*.csv")}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const auto day = journalFileDate(name);
        if (day && *day < oldest && !QFile::remove(dir.filePath(name)))
            event::journalRemoveFailed(QDir::toNativeSeparators(dir.filePath(name)));
    }
}

} // namespace lz
