#include "screen/Application.h"
#include "platform/Error.h"
#include "screen/RecordingMessageService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

namespace lz {
namespace {

TEST(Application, AnErrorThatEscapesAHandlerIsShownAndGoesNoFurther) {
    RecordingMessageService boxes;
    ScopedMessageService use(boxes);
    app::reportErrors([] { throw Error("Color no válido: \"azulado\""); });
    ASSERT_EQ(1, boxes.boxes().size());
    EXPECT_EQ(QStringLiteral("Color no válido: \"azulado\""), boxes.boxes()[0].text);
    EXPECT_EQ(0x1010u, boxes.boxes()[0].flags);
    // A fault that is no operator error is not hidden behind a box.
    EXPECT_THROW(app::reportErrors([] { throw std::logic_error("bug"); }), std::logic_error);
    EXPECT_EQ(1, boxes.boxes().size());
}

TEST(Application, ProcessEventsRunsWhatIsWaiting) {
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    app::processEvents();
    EXPECT_TRUE(ran);
}

#ifdef _WIN32
// Qt's plugins come from the program's folder alone, whatever the environment
// names: a plugin is code, and a folder anyone may write must not give it.
TEST(Application, QtPluginsComeFromTheProgramsFolderAlone) {
    QTemporaryDir planted;
    qputenv("QT_PLUGIN_PATH", QFile::encodeName(planted.path()));
    qputenv("QT_QPA_PLATFORM_PLUGIN_PATH", QFile::encodeName(planted.path()));
    app::confineCodeSearch();
    EXPECT_EQ(QCoreApplication::libraryPaths(),
              QStringList{QCoreApplication::applicationDirPath()});
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_PLUGIN_PATH"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM_PLUGIN_PATH"));
}
#endif

QStringList g_restartLog;
void recordRestartLog(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (qstrcmp(context.category, "lz.evento") == 0)
        g_restartLog << text;
}

// Runs the event loop with the work queued in it; its exit status.
int runLoopWith(const std::function<void()>& work) {
    QTimer::singleShot(0, work);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    return QCoreApplication::exec();
}

// A shell script in the folder standing in for the program a restart starts.
QString writeProgram(const QTemporaryDir& dir, const QString& body) {
    const QString script = dir.filePath(QStringLiteral("program"));
    QFile f(script);
    if (f.open(QIODevice::WriteOnly))
        f.write(QStringLiteral("#!/bin/sh\n").toUtf8() + body.toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}

TEST(Application, RestartStartsTheProgramWithItsArgumentsAndEndsTheRunningLoop) {
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("started"));
    const QString script = writeProgram(
        dir, QStringLiteral("printf '%s|' \"$@\" > '%1.tmp'\nmv '%1.tmp' '%1'\n").arg(marker));

    char program[] = "lumbrazetal";
    char platform[] = "-platform";
    char offscreen[] = "offscreen";
    char spaced[] = "dos palabras";
    char* argv[] = {program, platform, offscreen, spaced, nullptr};
    app::rememberStart(4, argv);
    EXPECT_EQ(0, runLoopWith([&] { app::restart(script); }));
    EXPECT_TRUE(app::terminating());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 5000));
    QFile got(marker);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("-platform|offscreen|dos palabras|"), got.readAll());
    app::cancelTerminate();
    app::rememberStart(0, nullptr);
}

// Under the Windows guardian a restart starts no copy of the program (two
// kiosks at once would share the session): the kiosk ends with the status the
// guardian answers by starting it again. Its clean end has a status of its
// own, for a process killed from outside may end with 0 (under Wine it does).
TEST(Application, UnderTheGuardianARestartIsLeftToItAndACleanEndIsNoZero) {
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("started"));
    const QString script = writeProgram(dir, QStringLiteral("touch '%1'\n").arg(marker));
    app::setSupervised(true);
    EXPECT_EQ(guardian::RestartRequested,
              app::exitStatus(runLoopWith([&] { app::restart(script); })));
    // The kiosk's own end after a save (TfMain hands over, then terminates).
    EXPECT_EQ(guardian::RestartRequested, app::exitStatus(runLoopWith([] { app::terminate(); })));
    app::cancelTerminate();
    // The operator's exit; a failure's status is kept; an end the operator was
    // told of (no Firebird client) ends the guardian too.
    EXPECT_EQ(guardian::EndedForGood, app::exitStatus(runLoopWith([] { app::terminate(); })));
    app::cancelTerminate();
    EXPECT_EQ(app::RestartFailed, app::exitStatus(app::RestartFailed));
    EXPECT_EQ(guardian::EndedForGood, app::endForGood(1));
    app::setSupervised(false);
    EXPECT_EQ(0, app::exitStatus(runLoopWith([] { app::terminate(); })));
    EXPECT_EQ(1, app::endForGood(1));
    app::cancelTerminate();
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(marker));
}

// A kiosk that cannot start its new instance must not run on with settings it
// never loaded: it says why and ends with a status a supervisor sees.
TEST(Application, ARestartThatCannotStartTheProgramIsLoggedAndEndsWithAFailure) {
    QTemporaryDir dir;
    g_restartLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordRestartLog);
    const int status =
        runLoopWith([&] { app::restart(dir.filePath(QStringLiteral("no-such-program"))); });
    qInstallMessageHandler(previous);
    EXPECT_NE(0, status);
    EXPECT_NE(99, status);
    EXPECT_TRUE(app::terminating());
    ASSERT_EQ(2, g_restartLog.size());
    EXPECT_TRUE(g_restartLog[1].startsWith(QStringLiteral("Reinicio fallido")) &&
                g_restartLog[1].contains(QStringLiteral("no-such-program")))
        << g_restartLog[1].toStdString();
    app::cancelTerminate();
}

} // namespace
} // namespace lz
