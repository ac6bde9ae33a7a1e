#include "watchdog/LastRun.h"
#include "platform/FileReplace.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <filesystem>

namespace lz {
namespace {

using test::fsPath;
const auto read = test::fileBytes;

const QDateTime Start(QDate(2027, 1, 4), QTime(3, 0));

TEST(PreviousRun, TheRecordAndTheGuardiansWord) {
    const LastRunRecord clean{Start, Start.addSecs(3600), RunEnd::Clean};
    const LastRunRecord unclean{Start, Start.addSecs(720), RunEnd::Unclean};
    const LastRunRecord hung{Start, Start.addSecs(720), RunEnd::Hung};
    struct Case {
        const char* name;
        std::optional<LastRunRecord> record;
        RestartCause cause;
        bool unclean, hung, seenKnown;
    };
    const Case cases[] = {
        {"first_run_ever", std::nullopt, RestartCause::None, false, false, false},
        {"clean_end", clean, RestartCause::None, false, false, false},
        {"crash_or_power_cut", unclean, RestartCause::None, true, false, true},
        {"ended_by_systemds_watchdog", hung, RestartCause::None, true, true, true},
        // The guardian saw the kiosk go before it could write anything.
        {"guardian_saw_a_crash_the_record_missed", clean, RestartCause::Crash, true, false, true},
        {"guardian_ended_a_hang", unclean, RestartCause::Hang, true, true, true},
        {"guardian_says_crash_over_a_hang_mark", hung, RestartCause::Crash, true, false, true},
        {"guardian_with_no_record", std::nullopt, RestartCause::Hang, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PreviousRun p = judgePreviousRun(c.record, c.cause);
        EXPECT_EQ(p.unclean, c.unclean);
        EXPECT_EQ(p.hung, c.hung);
        EXPECT_EQ(p.lastSeen.has_value(), c.seenKnown);
        if (c.seenKnown) {
            EXPECT_EQ(*p.lastSeen, c.record->lastSeen);
        }
    }
}

TEST(PreviousRun, ARecordThatIsNoneIsNone) {
    EXPECT_TRUE(parseLastRun(lastRunText({Start, Start.addSecs(60), RunEnd::Hung})));
    for (const char* text :
         {"", "inicio=2027-01-04T03:00:00\nvisto=2027-01-04T03:01:00\n",
          "inicio=2027-01-04T03:00:00\nvisto=ayer\nfin=limpio\n",
          "inicio=2027-01-04T03:00:00\nvisto=2027-01-04T03:01:00\nfin=quizá\n"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseLastRun(text));
    }
}

// The record through the runs of a kiosk, in a real folder: what each start
// finds, how often a run writes, and the mark the unit leaves after a hang.
TEST(LastRun, EachStartFindsHowTheRunBeforeEnded) {
    QTemporaryDir dir;
    const QString file = dir.filePath(LastRun::FileName);
    {
        LastRun first(fsPath(dir.path()), Start);
        EXPECT_FALSE(first.previous());
        // Killed: no clean end.
    }
    std::optional<LastRunRecord> seen;
    {
        LastRun second(fsPath(dir.path()), Start.addSecs(600));
        ASSERT_TRUE(second.previous());
        EXPECT_EQ(second.previous()->end, RunEnd::Unclean);
        EXPECT_EQ(second.previous()->lastSeen, Start);
        // Within a minute of the last write nothing is written; past it, once.
        ASSERT_TRUE(second.markCleanEnd(Start.addSecs(600)));
        second.beat(Start.addSecs(610));
        ASSERT_TRUE(second.markCleanEnd(Start.addSecs(611)));
        const QByteArray written = read(file);
        second.beat(Start.addSecs(612)); // a failed restart goes on: it runs again
        second.beat(Start.addSecs(640));
        ASSERT_TRUE(second.markCleanEnd(Start.addSecs(700)));
        EXPECT_NE(read(file), written);
        seen = parseLastRun(read(file));
    }
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->end, RunEnd::Clean);
    EXPECT_EQ(seen->lastSeen, Start.addSecs(700));
    {
        LastRun third(fsPath(dir.path()), Start.addSecs(800));
        EXPECT_EQ(third.previous()->end, RunEnd::Clean);
        third.beat(Start.addSecs(830));
        ASSERT_TRUE(third.flush());
        EXPECT_EQ(parseLastRun(read(file))->lastSeen, Start.addSecs(800));
        third.beat(Start.addSecs(861));
        ASSERT_TRUE(third.flush());
        EXPECT_EQ(parseLastRun(read(file))->lastSeen, Start.addSecs(861));
        // Killed again.
    }
    // The unit, after systemd's watchdog ended the kiosk.
    EXPECT_TRUE(LastRun::markHung(fsPath(dir.path())));
    EXPECT_EQ(parseLastRun(read(file))->end, RunEnd::Hung);
    EXPECT_EQ(parseLastRun(read(file))->lastSeen, Start.addSecs(861));
    {
        LastRun fourth(fsPath(dir.path()), Start.addSecs(900));
        EXPECT_EQ(fourth.previous()->end, RunEnd::Hung);
        fourth.markCleanEnd(Start.addSecs(901));
    }
    // After a clean end there is no hang to mark.
    EXPECT_FALSE(LastRun::markHung(fsPath(dir.path())));
    EXPECT_EQ(parseLastRun(read(file))->end, RunEnd::Clean);
}

#ifndef _WIN32
// The data folder is its group's: a link a member puts in the record's place
// is replaced, its target neither read as a record nor written.
TEST(LastRun, ALinkInItsPlaceIsNotFollowed) {
    QTemporaryDir dir, elsewhere;
    const QString target = elsewhere.filePath("ajeno.txt");
    const QByteArray marker = lastRunText({Start, Start, RunEnd::Hung});
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(marker);
    }
    const QString file = dir.filePath(LastRun::FileName);
    ASSERT_TRUE(QFile::link(target, file));
    {
        LastRun run(fsPath(dir.path()), Start.addSecs(60));
        EXPECT_FALSE(run.previous());
        run.markCleanEnd(Start.addSecs(61));
    }
    EXPECT_EQ(read(target), marker);
    EXPECT_EQ(fileKindAt(fsPath(file)), FileKind::Regular);
}
#endif

} // namespace
} // namespace lz
