#include "journal/ScanJournal.h"
#include "service/Events.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lz {
namespace {

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

ScanRecord notFoundAt(QDate day, int second, const char* code = "9999") {
    ScanRecord row = unavailableRecord(QDateTime(day, QTime(10, 0, second)));
    row.code = QString::fromLatin1(code);
    return row;
}

void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::System, QDir::Name);
}

// Collects what the journal says in the log, from whichever thread.
class JournalMessages {
public:
    JournalMessages() {
        s_self = this;
        m_previous = qInstallMessageHandler(&JournalMessages::handle);
    }
    ~JournalMessages() {
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
    }
    QStringList warnings() {
        std::lock_guard lock(m_mutex);
        return m_warnings;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg && qstrcmp(context.category, app::EventCategoryName) == 0) {
            std::lock_guard lock(s_self->m_mutex);
            s_self->m_warnings << text;
        }
    }
    static inline JournalMessages* s_self = nullptr;
    QtMessageHandler m_previous = nullptr;
    std::mutex m_mutex;
    QStringList m_warnings;
};

TEST(ScanJournal, OneFilePerDayWithMarkHeaderAndOneLinePerScan) {
    QTemporaryDir dir;
    const QDate monday(2026, 12, 14), tuesday(2026, 12, 15);
    {
        ScanJournal journal(fsPath(dir.path()));
        journal.record(notFoundAt(monday, 1, "A"));
        journal.record(notFoundAt(monday, 2, "B"));
        journal.record(notFoundAt(tuesday, 3, "C"));
    }
    const QByteArray header = "\xEF\xBB\xBF" + journalHeader();
    EXPECT_EQ(read(dir.filePath("consultas-2026-12-14.csv")),
              header + "2026-12-14,10:00:01,\"=\"\"A\"\"\",sin servicio,,,,no,,,,\r\n"
                       "2026-12-14,10:00:02,\"=\"\"B\"\"\",sin servicio,,,,no,,,,\r\n");
    EXPECT_EQ(read(dir.filePath("consultas-2026-12-15.csv")),
              header + "2026-12-15,10:00:03,\"=\"\"C\"\"\",sin servicio,,,,no,,,,\r\n");
    // A second run appends to the day's file without a second header.
    {
        ScanJournal journal(fsPath(dir.path()));
        journal.record(notFoundAt(tuesday, 4, "D"));
    }
    EXPECT_EQ(read(dir.filePath("consultas-2026-12-15.csv")),
              header + "2026-12-15,10:00:03,\"=\"\"C\"\"\",sin servicio,,,,no,,,,\r\n"
                       "2026-12-15,10:00:04,\"=\"\"D\"\"\",sin servicio,,,,no,,,,\r\n");
}

TEST(ScanJournal, UnwritableFolderIsSaidOnceAndWritingResumes) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("datos");
    JournalMessages messages;
    ScanJournal journal(fsPath(folder)); // not there yet: nothing can be written
    const QDate day(2026, 12, 14);
    for (int i = 0; i < 5; ++i)
        journal.record(notFoundAt(day, i));
    journal.flush();
    EXPECT_EQ(messages.warnings().size(), 1) << messages.warnings().join('\n').toStdString();
    ASSERT_TRUE(QDir().mkpath(folder));
    journal.record(notFoundAt(day, 30));
    journal.flush();
    EXPECT_TRUE(read(folder + "/consultas-2026-12-14.csv")
                    .endsWith("10:00:30,\"=\"\"9999\"\"\",sin servicio,,,,no,,,,\r\n"));
    EXPECT_EQ(messages.warnings().size(), 1);
}

#ifndef _WIN32
// A full disk takes back the part of a row it let through, so the rows after it
// are whole again once there is room.
TEST(ScanJournal, FullDiskLeavesNoHalfRow) {
    QTemporaryDir dir;
    JournalMessages messages;
    const QDate day(2026, 12, 14);
    const QString file = dir.filePath("consultas-2026-12-14.csv");
    ScanJournal journal(fsPath(dir.path()));
    journal.record(notFoundAt(day, 1));
    journal.flush();
    const qint64 before = QFileInfo(file).size();
    {
        const test::FileSizeLimit full(before + 10);
        journal.record(notFoundAt(day, 2));
        journal.flush();
    }
    EXPECT_EQ(QFileInfo(file).size(), before);
    EXPECT_EQ(messages.warnings().size(), 1);
    journal.record(notFoundAt(day, 3));
    journal.flush();
    const QList<QByteArray> lines = read(file).split('\n');
    ASSERT_EQ(lines.size(), 4); // header, two rows, the empty rest after the last line end
    EXPECT_TRUE(lines[2].startsWith("2026-12-14,10:00:03,"));
}
#endif

TEST(ScanJournal, DayFilesOlderThanNinetyDaysGoAtStart) {
    QTemporaryDir dir;
    const QDate today(2026, 12, 14);
    const QStringList names = {journalFileName(2026, 9, 14),  // 91 days back: goes
                               journalFileName(2026, 9, 15),  // 90 days back: stays
                               journalFileName(2026, 12, 14), // today: stays
                               "reporte-consultas-no-encontrados.csv", "consultas-viejas.csv"};
    for (const QString& name : names) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ScanJournal::removeOld(fsPath(dir.path()), today);
    QStringList left = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, QStringList({"consultas-2026-09-15.csv", "consultas-2026-12-14.csv",
                                 "consultas-viejas.csv", "reporte-consultas-no-encontrados.csv"}));
}

// A kiosk that runs for months keeps 90 days: the files that fall out go at
// start and again whenever the date moves on, not only at the next start.
TEST(ScanJournal, OldDayFilesGoAtStartAndOnceEachLaterDay) {
    QTemporaryDir dir;
    const QDate today(2026, 12, 14);
    for (const QString& name :
         {journalFileName(2026, 9, 14), journalFileName(2026, 9, 15), journalFileName(2026, 9, 16)})
        touch(dir.filePath(name));
    ScanJournal journal(fsPath(dir.path()), [today] { return today; });
    ASSERT_TRUE(journal.flush());
    EXPECT_EQ(filesIn(dir.path()),
              QStringList({"consultas-2026-09-15.csv", "consultas-2026-09-16.csv"}));
    journal.record(notFoundAt(today, 1));
    ASSERT_TRUE(journal.flush());
    EXPECT_EQ(filesIn(dir.path()).size(), 3);
    journal.record(notFoundAt(today.addDays(1), 2));
    ASSERT_TRUE(journal.flush());
    EXPECT_EQ(filesIn(dir.path()),
              QStringList({"consultas-2026-09-16.csv", "consultas-2026-12-14.csv",
                           "consultas-2026-12-15.csv"}));
}

// The journal's thread held (here: in the clock it asks first) does not hold
// the kiosk: past the bound, rows are dropped, said once, and taken again once
// the queue has emptied.
TEST(ScanJournal, RowsBeyondTheBoundAreDroppedAndSaidOnce) {
    QTemporaryDir dir;
    const QDate day(2026, 12, 14);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    JournalMessages messages;
    ScanJournal journal(
        fsPath(dir.path()),
        [released, day] {
            released.wait();
            return day;
        },
        3);
    for (int second = 1; second <= 5; ++second)
        journal.record(notFoundAt(day, second));
    EXPECT_FALSE(journal.flush(std::chrono::milliseconds(50)));
    ASSERT_EQ(messages.warnings().size(), 1);
    EXPECT_TRUE(messages.warnings()[0].contains(QStringLiteral("3 consultas esperan")))
        << messages.warnings()[0].toStdString();
    release.set_value();
    ASSERT_TRUE(journal.flush());
    journal.record(notFoundAt(day, 6));
    ASSERT_TRUE(journal.flush());
    const QByteArray text = read(dir.filePath(journalFileName(2026, 12, 14)));
    for (const char* kept : {"10:00:01", "10:00:02", "10:00:03", "10:00:06"})
        EXPECT_TRUE(text.contains(kept)) << kept;
    for (const char* dropped : {"10:00:04", "10:00:05"})
        EXPECT_FALSE(text.contains(dropped)) << dropped;
    EXPECT_EQ(messages.warnings().size(), 1);
}

// Work that does not return (a share that stopped answering; here the clock
// the journal asks first) holds the journal's end only as long as the log's
// end waits: the program ends, and the thread writes the row whenever it is free.
TEST(ScanJournal, AHeldThreadHoldsTheEndOnlyAWhile) {
    QTemporaryDir dir;
    const QDate day(2026, 12, 14);
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    auto journal = std::make_unique<ScanJournal>(fsPath(dir.path()), [released, day] {
        released.wait();
        return day;
    });
    journal->record(notFoundAt(day, 1));
    EXPECT_FALSE(journal->flush(std::chrono::milliseconds(300)));
    auto ended = std::make_shared<std::promise<void>>();
    std::future<void> done = ended->get_future();
    std::thread([journal = std::move(journal), ended]() mutable {
        journal.reset();
        ended->set_value();
    }).detach();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the journal's end waited for the held thread";
    release->set_value();
    const QString file = dir.filePath(journalFileName(2026, 12, 14));
    QByteArray text;
    for (int i = 0; i < 600 && !text.endsWith("\r\n"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        text = read(file);
    }
    EXPECT_TRUE(text.endsWith("2026-12-14,10:00:01,\"=\"\"9999\"\"\",sin servicio,,,,no,,,,\r\n"))
        << text.toStdString();
}

#ifndef _WIN32
// The data folder is writable by the kiosk's group: a link put in place of the
// day's file, to a file or to a name not yet there, or a FIFO, read or not, is
// refused and said, neither followed nor waited on. The other days are
// written as ever.
TEST(ScanJournal, ALinkOrAFifoInPlaceOfTheDayFileIsRefused) {
    const QDate day(2026, 12, 14);
    struct Case {
        const char* name;
        std::function<bool(const QString& dayFile, const QString& target)> spoil;
        const char* said;
    };
    // Held open for reading while the journal writes: without it the FIFO
    // would take what the journal writes.
    int reader = -1;
    const Case cases[] = {
        {"link to a file",
         [](const QString& f, const QString& target) {
             QFile t(target);
             return t.open(QIODevice::WriteOnly) && t.write("intacto\n") == 8 &&
                    QFile::link(target, f);
         },
         "hay un enlace"},
        {"link to a name not there",
         [](const QString& f, const QString& target) { return QFile::link(target, f); },
         "hay un enlace"},
        {"FIFO nobody reads",
         [](const QString& f, const QString&) {
             return mkfifo(QFile::encodeName(f).constData(), 0600) == 0;
         },
         "no es un archivo común"},
        {"FIFO someone reads",
         [&reader](const QString& f, const QString&) {
             if (mkfifo(QFile::encodeName(f).constData(), 0600) != 0)
                 return false;
             reader = ::open(QFile::encodeName(f).constData(), O_RDONLY | O_NONBLOCK);
             return reader >= 0;
         },
         "no es un archivo común"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString target = dir.filePath("ajeno.txt");
        const QString dayFile = dir.filePath(journalFileName(2026, 12, 14));
        ASSERT_TRUE(c.spoil(dayFile, target));
        const QByteArray before = read(target);
        JournalMessages messages;
        ScanJournal journal(fsPath(dir.path()));
        journal.record(notFoundAt(day, 1));
        ASSERT_TRUE(journal.flush(std::chrono::seconds(10))) << "the journal waited on it";
        EXPECT_EQ(read(target), before);
        if (reader >= 0) {
            char buffer[64];
            EXPECT_LE(::read(reader, buffer, sizeof buffer), 0) << "written into the FIFO";
            ::close(reader);
            reader = -1;
        }
        ASSERT_EQ(messages.warnings().size(), 1);
        EXPECT_TRUE(messages.warnings()[0].contains(QString::fromUtf8(c.said)))
            << messages.warnings()[0].toStdString();
        journal.record(notFoundAt(day.addDays(1), 2));
        ASSERT_TRUE(journal.flush());
        EXPECT_TRUE(
            read(dir.filePath(journalFileName(2026, 12, 15)))
                .endsWith("2026-12-15,10:00:02,\"=\"\"9999\"\"\",sin servicio,,,,no,,,,\r\n"));
    }
}
#endif

} // namespace
} // namespace lz
