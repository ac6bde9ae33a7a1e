#pragma once

#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QObject;

namespace lz {

// A thread of its own that runs jobs one after another, off the UI thread, and
// hands each job's result to a function on the thread that made the worker.
//
// The kiosk's slow work (a picture fetched over the shop's network, a folder on
// a share, a catalogue read) runs here, so the window never waits on it. When
// the worker goes (its owner goes), jobs not begun are dropped, the job under
// way is asked to stop, and the worker waits for it at most endWait: then the
// thread is joined, or, when a read on a network that stopped answering holds
// it, left to end on its own. A left thread holds only what its job captured,
// never the owner: no result is handed over once the worker is gone. Declare
// the worker after the members its results touch, so it goes first.
class Worker {
public:
    // What a job may look at to give up early: set once the worker goes.
    using Stop = std::atomic_bool;

    explicit Worker(std::chrono::milliseconds endWait = std::chrono::milliseconds(2000));
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Runs job(stop) on the worker after the jobs queued before it; done gets
    // its result (none for a void job) on the thread that made the worker,
    // unless the worker went meanwhile. A
    // job answers what it can itself: an exception escaping it drops its result.
    template <class Job, class Done> void post(Job job, Done done) {
        enqueue(wrap(std::move(job), std::move(done)), false);
    }
    // The same, for the jobs where only the latest asked for matters: the
    // jobs not begun yet give way to it. Returns how many did.
    template <class Job, class Done> std::size_t postLatest(Job job, Done done) {
        return enqueue(wrap(std::move(job), std::move(done)), true);
    }

    // No job queued or under way and every result handed over.
    bool idle() const;
    // Runs the caller's events until idle, at most timeout (tests, benchmarks).
    bool waitIdle(std::chrono::milliseconds timeout = std::chrono::milliseconds(30000),
                  QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

private:
    struct Shared;
    using Task = std::function<void(const Stop&)>;
    // A result handed to the worker's thread: called there, or dropped when the
    // worker went first.
    using Delivery = std::function<void()>;

    template <class Job, class Done> Task wrap(Job job, Done done) {
        return [job = std::move(job), done = std::move(done),
                shared = m_shared](const Stop& stop) mutable {
            using Result = decltype(job(stop));
            if constexpr (std::is_void_v<Result>) {
                job(stop);
                deliver(shared, [done] { done(); });
            } else {
                auto result = std::make_shared<Result>(job(stop));
                deliver(shared, [done, result] { done(std::move(*result)); });
            }
        };
    }
    std::size_t enqueue(Task task, bool latest);
    static void deliver(const std::shared_ptr<Shared>& shared, Delivery delivery);

    std::chrono::milliseconds m_endWait;
    std::shared_ptr<Shared> m_shared;
};

} // namespace lz
