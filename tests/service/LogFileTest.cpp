#include "service/LogFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

namespace lz {
namespace {

Q_LOGGING_CATEGORY(testState, "lz.state", QtInfoMsg)

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

// A scripted run under Wine waits on these lines: each must be on disk, whole,
// when the call that logs it returns, after what the file held already.
TEST(LogFile, EveryLineIsOnDiskAtOnceAfterWhatTheFileHeld) {
    QTemporaryDir dir;
    const QString path = dir.filePath("estado.log");
    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("a run before\n");
    }
    QLoggingCategory::setFilterRules(QStringLiteral("lz.state.debug=true"));
    qSetMessagePattern(QStringLiteral("%{if-category}%{category}: %{endif}%{message}"));
    {
        app::LogFile log(path);
        ASSERT_TRUE(log.isOpen());
        qCDebug(testState, "kiosk ready");
        EXPECT_EQ(contents(path), "a run before\nlz.state: kiosk ready\n");
        qWarning("dos líneas\r\nen una");
        EXPECT_EQ(contents(path), "a run before\nlz.state: kiosk ready\n"
                                  "dos l\xc3\xadneas\r\nen una\n");
    }
    qCDebug(testState, "after the file was let go");
    qSetMessagePattern({});
    QLoggingCategory::setFilterRules({});
    EXPECT_FALSE(contents(path).contains("let go"));
}

TEST(LogFile, AFileThatCannotBeWrittenLeavesTheLogAsItWas) {
    QTemporaryDir dir;
    app::LogFile log(dir.path()); // a folder
    EXPECT_FALSE(log.isOpen());
}

} // namespace lz
