#include "journal/ScanJournal.h"
#include "service/Events.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <mutex>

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
    return unavailableRecord(QString::fromLatin1(code), QDateTime(day, QTime(10, 0, second)));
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
              header + "2026-12-14,10:00:01,A,sin servicio,,,,no\r\n"
                       "2026-12-14,10:00:02,B,sin servicio,,,,no\r\n");
    EXPECT_EQ(read(dir.filePath("consultas-2026-12-15.csv")),
              header + "2026-12-15,10:00:03,C,sin servicio,,,,no\r\n");
    // A second run appends to the day's file without a second header.
    {
        ScanJournal journal(fsPath(dir.path()));
        journal.record(notFoundAt(tuesday, 4, "D"));
    }
    EXPECT_EQ(read(dir.filePath("consultas-2026-12-15.csv")),
              header + "2026-12-15,10:00:03,C,sin servicio,,,,no\r\n"
                       "2026-12-15,10:00:04,D,sin servicio,,,,no\r\n");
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
                    .endsWith("10:00:30,9999,sin servicio,,,,no\r\n"));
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

} // namespace
} // namespace lz
