#include "service/TechnicianLog.h"

#include "platform/FileReplace.h"
#include "service/Events.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace lz::app {

namespace {

#ifdef _WIN32
// Notepad is what a technician opens it with.
constexpr char LineEnd[] = "\r\n";
#else
constexpr char LineEnd[] = "\n";
#endif

// How long the end of the program waits for the last lines to reach the disk.
constexpr auto ExitWait = std::chrono::seconds(2);

struct Entry {
    qint64 when; // milliseconds since the epoch
    QString text;
};

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

QByteArray formatLine(const Entry& e) {
    QString text = e.text;
    // One event, one line, whatever the message it quotes holds.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return (QDateTime::fromMSecsSinceEpoch(e.when).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
            QLatin1String("  ") + text.trimmed())
        .toUtf8()
        .append(LineEnd);
}

} // namespace

struct TechnicianLog::Writer {
    Writer(const QString& path, Limits limits) : path(path), limits(limits) {}

    const QString path;
    const Limits limits;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable handledMore;
    std::deque<Entry> queue;
    quint64 queuedTotal = 0;  // every line given, dropped or not
    quint64 handledTotal = 0; // written or dropped
    quint64 droppedFull = 0;  // dropped because the queue was full
    bool stop = false;

    // The writer thread's own.
    QFile file;
    quint64 lost = 0;
    // A failed write may have left half a line behind.
    bool checkEnd = false;
    std::chrono::steady_clock::time_point quietUntil{};

    void append(Entry entry) {
        {
            const std::lock_guard lock(mutex);
            ++queuedTotal;
            if (queue.size() >= static_cast<size_t>(limits.maxQueued)) {
                ++droppedFull;
                ++handledTotal;
                return;
            }
            queue.push_back(std::move(entry));
        }
        wake.notify_one();
    }

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || !queue.empty(); });
            if (queue.empty())
                break;
            std::deque<Entry> batch;
            batch.swap(queue);
            lost += std::exchange(droppedFull, 0);
            lock.unlock();
            write(batch);
            lock.lock();
            handledTotal += batch.size();
            handledMore.notify_all();
        }
        file.close();
    }

    // Never through a link in the log's place: the data folder is writable by
    // the kiosk's group, and the program may run as root (platform/FileReplace.h).
    bool open() {
        int error = 0;
        const int fd = openForAppend(fsPath(path), 0666, error);
        if (fd < 0)
            return false;
        if (file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                      QFileDevice::AutoCloseHandle))
            return true;
        closeDescriptor(fd);
        return false;
    }

    // Gives up writing for a while: a full disk or a read-only folder is not
    // asked again at every line.
    void fail(size_t lines) {
        file.close();
        lost += lines;
        checkEnd = true;
        quietUntil =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.retryAfterMs);
    }

    void write(const std::deque<Entry>& batch) {
        if (std::chrono::steady_clock::now() < quietUntil) {
            lost += batch.size();
            return;
        }
        if (!file.isOpen() && !open()) {
            fail(batch.size());
            return;
        }
        QByteArray pending;
        if (checkEnd && !endsWithLineEnd())
            pending = LineEnd;
        checkEnd = false;
        if (lost > 0)
            pending += formatLine({QDateTime::currentMSecsSinceEpoch(), lostLines(lost)});
        size_t written = 0;
        for (size_t i = 0; i < batch.size(); ++i) {
            const QByteArray line = formatLine(batch[i]);
            if (file.size() + pending.size() + line.size() > limits.maxBytes &&
                file.size() + pending.size() > 0) {
                if (!writeOut(pending)) {
                    fail(batch.size() - written);
                    return;
                }
                written = i;
                pending.clear();
                if (!rollOver()) {
                    fail(batch.size() - written);
                    return;
                }
            }
            pending += line;
        }
        if (!writeOut(pending)) {
            fail(batch.size() - written);
            return;
        }
        lost = 0;
    }

    bool endsWithLineEnd() {
        if (fileKindAt(fsPath(path)) != FileKind::Regular)
            return true;
        QFile read(path);
        if (!read.open(QIODevice::ReadOnly) || read.size() == 0)
            return true;
        read.seek(read.size() - 1);
        char last = 0;
        return read.getChar(&last) && last == '\n';
    }

    bool writeOut(const QByteArray& bytes) {
        return bytes.isEmpty() || file.write(bytes) == bytes.size();
    }

    bool rollOver() {
        file.close();
        // A rename moves a link itself; QFile::rename would copy what a link
        // points to when the rename fails.
        QFile::remove(rolledName(path, limits.files - 1));
        for (int n = limits.files - 2; n >= 0; --n)
            if (fileKindAt(fsPath(rolledName(path, n))) != FileKind::Absent)
                renameReplacing(fsPath(rolledName(path, n)), fsPath(rolledName(path, n + 1)));
        if (!open())
            return false;
        // A file another program holds open (Windows) cannot be renamed: it is
        // emptied instead, so the log stays bounded.
        if (file.size() > 0 && !file.resize(0))
            return false;
        return true;
    }
};

namespace {

std::mutex g_handlerMutex;
std::shared_ptr<TechnicianLog::Writer> g_writer;
QtMessageHandler g_previous = nullptr;
bool g_passEventsOn = false;

bool forTheLog(const char* category) {
    return category && std::strcmp(category, EventCategoryName) == 0;
}

void takeEvents(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (forTheLog(context.category)) {
        std::shared_ptr<TechnicianLog::Writer> writer;
        {
            const std::lock_guard lock(g_handlerMutex);
            writer = g_writer;
        }
        if (writer)
            writer->append({QDateTime::currentMSecsSinceEpoch(), message});
        // (QtMsgType is no scale: QtInfoMsg comes after QtFatalMsg.)
        const bool trouble = type == QtWarningMsg || type == QtCriticalMsg;
        if (!g_passEventsOn && !trouble)
            return;
    }
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

TechnicianLog::TechnicianLog(const QString& path, Limits limits, bool passEventsOn)
    : m_writer(std::make_shared<Writer>(path, limits)) {
    try {
        std::thread([writer = m_writer] { writer->run(); }).detach();
    } catch (const std::system_error&) {
        // No thread, no log: the kiosk runs without one.
        m_writer.reset();
        return;
    }
    {
        const std::lock_guard lock(g_handlerMutex);
        g_writer = m_writer;
    }
    g_passEventsOn = passEventsOn;
    g_previous = qInstallMessageHandler(takeEvents);
}

TechnicianLog::~TechnicianLog() {
    if (!m_writer)
        return;
    qInstallMessageHandler(g_previous);
    {
        const std::lock_guard lock(g_handlerMutex);
        g_writer.reset();
    }
    flush(static_cast<int>(std::chrono::milliseconds(ExitWait).count()));
    {
        const std::lock_guard lock(m_writer->mutex);
        m_writer->stop = true;
    }
    // The thread holds the writer: a disk that stopped answering keeps it,
    // not the end of the program.
    m_writer->wake.notify_one();
}

bool TechnicianLog::flush(int timeoutMs) {
    if (!m_writer)
        return false;
    std::unique_lock lock(m_writer->mutex);
    const quint64 target = m_writer->queuedTotal;
    return m_writer->handledMore.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                          [&] { return m_writer->handledTotal >= target; });
}

QString TechnicianLog::rolledName(const QString& path, int n) {
    if (n == 0)
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
    const QString name = suffix.isEmpty() ? QStringLiteral("%1.%2").arg(stem).arg(n)
                                          : QStringLiteral("%1.%2.%3").arg(stem).arg(n).arg(suffix);
    return info.dir().filePath(name);
}

} // namespace lz::app
