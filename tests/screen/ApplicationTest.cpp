#include "screen/Application.h"
#include "platform/Error.h"
#include "screen/RecordingMessageService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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

TEST(Application, RestartStartsTheProgramAndEndsTheRunningLoop) {
    QTemporaryDir dir;
    EXPECT_THROW(app::restart(dir.filePath(QStringLiteral("no-such-program"))), Error);
    EXPECT_FALSE(app::terminating());

    const QString marker = dir.filePath(QStringLiteral("started"));
    const QString script = dir.filePath(QStringLiteral("program"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QTimer::singleShot(0, [&] { app::restart(script); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    EXPECT_EQ(0, QCoreApplication::exec());
    EXPECT_TRUE(app::terminating());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 5000));
    app::cancelTerminate();
}

} // namespace
} // namespace lz
