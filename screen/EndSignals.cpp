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
#include <windows.h>
#include <sddl.h>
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
                    QApplication::closeAllWindows();
                    terminate();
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

namespace {
// The installer's request to end, before it replaces the program's files
// (packaging/NSIS.template.in signals it by this name). "Local\" reaches the
// kiosk of the installer's own session.
constexpr wchar_t EndRequestName[] = L"Local\\Lumbrazetal-terminar";

// Made once and never closed: the name lasts as long as the process, so the
// installer, which waits for the name to go, knows the program's files are
// free. SYSTEM, Administrators (an installer elevated from another account)
// and the object's owner, the kiosk's user, may signal it.
HANDLE endRequest() {
    static const HANDLE event = [] {
        SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(
                L"D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;GA;;;OW)", SDDL_REVISION_1, &descriptor, nullptr))
            attributes.lpSecurityDescriptor = descriptor;
        // Auto-reset: each request ends one kiosk, and a kiosk started while
        // the installer runs takes a request still waiting and ends too.
        HANDLE made = CreateEventW(&attributes, FALSE, FALSE, EndRequestName);
        if (descriptor)
            LocalFree(descriptor);
        return made;
    }();
    return event;
}
} // namespace

class EndSignalForwarding::Thread {
public:
    Thread() : m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_thread([this] { run(); }) {}
    ~Thread() {
        if (m_stop)
            SetEvent(m_stop);
        m_thread.join();
        if (m_stop)
            CloseHandle(m_stop);
    }

private:
    void run() {
        const HANDLE request = endRequest();
        if (!m_stop || !request)
            return;
        const HANDLE handles[] = {m_stop, request};
        if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
            return;
        // As SIGTERM on POSIX: every window closed the normal way, then the end.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                QApplication::closeAllWindows();
                terminate();
            },
            Qt::QueuedConnection);
    }

    HANDLE m_stop;
    std::thread m_thread;
};

void blockEndSignals() {}

#endif

EndSignalForwarding::EndSignalForwarding() : m_thread(std::make_unique<Thread>()) {}

EndSignalForwarding::~EndSignalForwarding() = default;

} // namespace lz::app
