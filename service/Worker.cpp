#include "service/Worker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace lz {

// What the thread shares with the worker: it outlives the worker when the
// thread is left to end on its own.
struct Worker::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable changed;
    std::deque<Task> tasks;
    bool busy = false;
    bool finished = false;
    Stop stop{false};
    // Where results are handed over; null once the worker went.
    QObject* context = nullptr;
    // Results handed over and not yet called.
    std::size_t delivering = 0;
    std::thread thread;

    void run() {
        for (;;) {
            Task task;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stop.load() || !tasks.empty(); });
                if (stop.load())
                    break;
                task = std::move(tasks.front());
                tasks.pop_front();
                busy = true;
            }
            try {
                task(stop);
            } catch (...) {
                // The job said nothing it could answer with: its result is dropped.
            }
            // What the job captured goes here, on this thread, before it is idle.
            task = nullptr;
            std::lock_guard lock(mutex);
            busy = false;
            changed.notify_all();
        }
        std::lock_guard lock(mutex);
        finished = true;
        changed.notify_all();
    }
};

Worker::Worker(std::chrono::milliseconds endWait)
    : m_endWait(endWait), m_shared(std::make_shared<Shared>()) {
    m_shared->context = new QObject;
    m_shared->thread = std::thread([shared = m_shared] { shared->run(); });
}

Worker::~Worker() {
    QObject* context;
    std::deque<Task> dropped;
    {
        std::lock_guard lock(m_shared->mutex);
        context = m_shared->context;
        m_shared->context = nullptr;
        m_shared->stop = true;
        dropped.swap(m_shared->tasks);
    }
    m_shared->wake.notify_all();
    // Results posted and not yet called go with it.
    delete context;
    dropped.clear();
    bool finished;
    {
        std::unique_lock lock(m_shared->mutex);
        finished =
            m_shared->changed.wait_for(lock, m_endWait, [this] { return m_shared->finished; });
    }
    if (finished)
        m_shared->thread.join();
    else
        m_shared->thread.detach();
}

std::size_t Worker::enqueue(Task task, bool latest) {
    std::size_t dropped = 0;
    std::deque<Task> gone;
    {
        std::lock_guard lock(m_shared->mutex);
        if (latest) {
            dropped = m_shared->tasks.size();
            gone.swap(m_shared->tasks);
        }
        m_shared->tasks.push_back(std::move(task));
    }
    m_shared->wake.notify_one();
    return dropped;
}

void Worker::deliver(const std::shared_ptr<Shared>& shared, Delivery delivery) {
    std::lock_guard lock(shared->mutex);
    if (!shared->context)
        return;
    ++shared->delivering;
    QMetaObject::invokeMethod(
        shared->context,
        [shared, delivery = std::move(delivery)] {
            delivery();
            std::lock_guard lock(shared->mutex);
            --shared->delivering;
        },
        Qt::QueuedConnection);
}

bool Worker::idle() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->tasks.empty() && !m_shared->busy && m_shared->delivering == 0;
}

bool Worker::waitIdle(std::chrono::milliseconds timeout, QEventLoop::ProcessEventsFlags flags) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QCoreApplication::processEvents(flags);
        {
            std::unique_lock lock(m_shared->mutex);
            if (m_shared->tasks.empty() && !m_shared->busy && m_shared->delivering == 0)
                return true;
            if (waited.hasExpired(timeout.count()))
                return false;
            // Woken when the job ends; a result handed over is an event to run.
            m_shared->changed.wait_for(lock, std::chrono::milliseconds(1));
        }
    }
}

} // namespace lz
