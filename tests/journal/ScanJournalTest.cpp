#include "journal/ScanJournal.h"
#include "service/Events.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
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

#ifndef _WIN32
// The data folder is writable by the kiosk's group: a link put in place of the
// day's file, to a file or to a name not yet there, is refused and said, not
// followed. The other days are written as ever.
TEST(ScanJournal, ALinkInPlaceOfTheDayFileIsRefusedNotFollowed) {
    const QDate day(2026, 12, 14);
    for (const bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "link to a file" : "link to a name not there");
        QTemporaryDir dir;
        const QString target = dir.filePath("ajeno.txt");
        if (targetExists) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("intacto\n");
        }
        ASSERT_TRUE(QFile::link(target, dir.filePath(journalFileName(2026, 12, 14))));
        JournalMessages messages;
        ScanJournal journal(fsPath(dir.path()));
        journal.record(notFoundAt(day, 1));
        ASSERT_TRUE(journal.flush());
        EXPECT_EQ(read(target), targetExists ? QByteArray("intacto\n") : QByteArray("(missing)"));
        ASSERT_EQ(messages.warnings().size(), 1);
        EXPECT_TRUE(messages.warnings()[0].contains(QStringLiteral("hay un enlace")))
            << messages.warnings()[0].toStdString();
        journal.record(notFoundAt(day.addDays(1), 2));
        ASSERT_TRUE(journal.flush());
        EXPECT_TRUE(read(dir.filePath(journalFileName(2026, 12, 15)))
                        .endsWith("2026-12-15,10:00:02,\"=\"\"9999\"\"\",sin servicio,,,,no,,,,\r\n"));
    }
}

// A write that does not return (a share that stopped answering; here a pipe
// nobody reads) holds the journal's end only as long as the log's end waits:
// the program ends, and the thread finishes the row whenever the write returns.
TEST(ScanJournal, AWriteThatHangsHoldsTheEndOnlyAWhile) {
    QTemporaryDir dir;
    const QString file = dir.filePath(journalFileName(2026, 12, 14));
    ASSERT_EQ(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    auto journal = std::make_unique<ScanJournal>(fsPath(dir.path()));
    journal->record(notFoundAt(QDate(2026, 12, 14), 1));
    EXPECT_FALSE(journal->flush(std::chrono::milliseconds(300)));
    auto ended = std::make_shared<std::promise<void>>();
    std::future<void> done = ended->get_future();
    std::thread([journal = std::move(journal), ended]() mutable {
        journal.reset();
        ended->set_value();
    }).detach();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the journal's end waited for the stuck write";
    // The reader the write waited for: the row comes through after all.
    QFile reader(file);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        reader.readAll().endsWith("2026-12-14,10:00:01,\"=\"\"9999\"\"\",sin servicio,,,,no,,,,\r\n"));
}
#endif

} // namespace
} // namespace lz
