#include "screen/EndSignals.h"

#include "screen/Application.h"

#include <QApplication>
#include <QMetaObject>

#ifndef _WIN32
#include <csignal>
#include <pthread.h>
#include <thread>
#endif

namespace lz::app {

#ifndef _WIN32

namespace {
sigset_t endSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}
} // namespace

void blockEndSignals() {
    const sigset_t set = endSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void endOnSignals() {
    std::thread([] {
        const sigset_t set = endSignals();
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0)
                continue;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    QApplication::closeAllWindows();
                    terminate();
                },
                Qt::QueuedConnection);
        }
    }).detach();
}

#else

void blockEndSignals() {}
void endOnSignals() {}

#endif

} // namespace lz::app
