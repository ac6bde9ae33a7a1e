#include "screen/EndSignals.h"

#include "screen/Application.h"

#include <QApplication>
#include <QMetaObject>

#include <thread>

#ifndef _WIN32
#include <atomic>
#include <csignal>
#include <pthread.h>
#else
#include "platform/EndRequest.h"
#endif

namespace lz::app {

#ifndef _WIN32

namespace {
sigset_t endSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    // A second start of the program asks the running one to come forward.
    sigaddset(&set, SIGUSR1);
    return set;
}
} // namespace

class EndSignalForwarding::Thread {
public:
    Thread() : m_thread([this] { run(); }) {}
    ~Thread() {
        m_stopping = true;
        // Wakes the thread from its wait; it sees the stop and forwards nothing.
        pthread_kill(m_thread.native_handle(), SIGTERM);
        m_thread.join();
    }

private:
    void run() {
        const sigset_t set = endSignals();
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0)
                continue;
            if (m_stopping)
                return;
            if (signal == SIGUSR1) {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [] { frontRequested(); }, Qt::QueuedConnection);
                continue;
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    // Asked to end first: the windows then close without asking.
                    terminate();
                    QApplication::closeAllWindows();
                },
                Qt::QueuedConnection);
        }
    }

    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

void blockEndSignals() {
    const sigset_t set = endSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

#else

// The installer's request to end, before it replaces the program's files.
class EndSignalForwarding::Thread {
public:
    Thread() : m_thread([this] { run(); }) {}
    ~Thread() {
        m_request.stop();
        m_thread.join();
    }

private:
    void run() {
        if (!m_request.wait())
            return;
        // As SIGTERM on POSIX: every window closed the normal way, then the end.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                terminate();
                QApplication::closeAllWindows();
            },
            Qt::QueuedConnection);
    }

    EndRequestWaiter m_request;
    std::thread m_thread;
};

void blockEndSignals() {}

#endif

EndSignalForwarding::EndSignalForwarding() : m_thread(std::make_unique<Thread>()) {}

EndSignalForwarding::~EndSignalForwarding() = default;

} // namespace lz::app
