#include "service/Worker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

namespace lz {
namespace {

using namespace std::chrono_literals;

// The jobs run on a thread of their own, one after another; their results
// come to the thread that made the worker, in order, and a job that throws
// loses only its own result.
TEST(WorkerTest, JobsRunOffTheCallersThreadAndTheirResultsComeBackToItInOrder) {
    Worker worker;
    QThread* const caller = QThread::currentThread();
    std::vector<int> results;
    std::atomic_bool offThread{true};
    for (int i = 1; i <= 3; ++i)
        worker.post(
            [i, caller, &offThread](const Worker::Stop&) {
                if (QThread::currentThread() == caller)
                    offThread = false;
                if (i == 2)
                    throw std::runtime_error("sin respuesta");
                return i;
            },
            [&results, caller](int i) {
                EXPECT_EQ(caller, QThread::currentThread());
                results.push_back(i);
            });
    bool voidDone = false;
    worker.post([](const Worker::Stop&) {}, [&] { voidDone = true; });
    EXPECT_TRUE(results.empty()); // nothing is called back before the caller's events run
    ASSERT_TRUE(worker.waitIdle());
    EXPECT_TRUE(offThread);
    EXPECT_EQ((std::vector<int>{1, 3}), results);
    EXPECT_TRUE(voidDone);
}

// Only the latest picture asked for is wanted: the jobs not begun give way
// to it, the one under way ends.
TEST(WorkerTest, TheLatestJobTakesThePlaceOfThoseNotBegun) {
    Worker worker;
    QSemaphore started, release;
    std::vector<int> results;
    auto done = [&results](int i) { results.push_back(i); };
    worker.post(
        [&](const Worker::Stop&) {
            started.release();
            release.acquire();
            return 1;
        },
        done);
    started.acquire();
    worker.post([](const Worker::Stop&) { return 2; }, done);
    worker.post([](const Worker::Stop&) { return 3; }, done);
    EXPECT_EQ(2u, worker.postLatest([](const Worker::Stop&) { return 4; }, done));
    EXPECT_FALSE(worker.idle());
    release.release();
    ASSERT_TRUE(worker.waitIdle());
    EXPECT_EQ((std::vector<int>{1, 4}), results);
}

// The owner goes: the job under way is told to stop and is waited for, the
// jobs not begun never run, and no result reaches the owner that went.
TEST(WorkerTest, GoingStopsTheJobUnderWayAndHandsNoResultOver) {
    std::atomic_bool sawStop{false}, laterRan{false};
    bool delivered = false;
    {
        Worker worker;
        QSemaphore started;
        worker.post(
            [&](const Worker::Stop& stop) {
                started.release();
                while (!stop.load())
                    QThread::msleep(1);
                sawStop = true;
                return 1;
            },
            [&](int) { delivered = true; });
        worker.post([&](const Worker::Stop&) { laterRan = true; }, [&] { delivered = true; });
        started.acquire();
    }
    EXPECT_TRUE(sawStop); // joined: the job ended before the worker did
    EXPECT_FALSE(laterRan);
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

// A read on a share that stopped answering never returns: the owner goes
// after the bound, and the job left running keeps only what it captured.
TEST(WorkerTest, AJobThatNeverReturnsHoldsTheOwnerOnlyForTheBound) {
    const auto release = std::make_shared<QSemaphore>();
    const auto finished = std::make_shared<QSemaphore>();
    bool delivered = false;
    QElapsedTimer going;
    {
        Worker worker(200ms);
        const auto started = std::make_shared<QSemaphore>();
        worker.post(
            [release, started, finished](const Worker::Stop&) {
                started->release();
                release->acquire(); // deaf to the stop, as a blocked read is
                finished->release();
                return 1;
            },
            [&](int) { delivered = true; });
        started->acquire();
        going.start();
    }
    EXPECT_GE(going.elapsed(), 200);
    EXPECT_LT(going.elapsed(), 3000);
    release->release();
    ASSERT_TRUE(finished->tryAcquire(1, 10000));
    QThread::msleep(20);
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

} // namespace
} // namespace lz
