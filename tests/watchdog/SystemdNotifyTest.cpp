#include "watchdog/SystemdNotify.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QThread>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

namespace lz {
namespace {

#ifndef _WIN32
// The service manager's end of NOTIFY_SOCKET: a datagram socket in the
// abstract namespace, read without waiting.
class ServiceManager {
public:
    ServiceManager() {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = "lz-notify-test-" + std::to_string(::getpid());
        std::copy(name.begin(), name.end(), address.sun_path + 1);
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length), 0);
        qputenv("NOTIFY_SOCKET", QByteArray("@") + name.c_str());
    }
    ~ServiceManager() {
        ::close(m_fd);
        qunsetenv("NOTIFY_SOCKET");
        qunsetenv("WATCHDOG_USEC");
    }
    std::vector<std::string> received() {
        std::vector<std::string> messages;
        char buffer[512];
        for (ssize_t n; (n = ::recv(m_fd, buffer, sizeof buffer, 0)) > 0;)
            messages.emplace_back(buffer, std::size_t(n));
        return messages;
    }

private:
    int m_fd = -1;
};

// What the unit hears: pings that keep its start going until READY=1, then
// plain pings, from the thread's event loop; nothing at all without a socket.
TEST(SystemdNotify, ReadyOnceAndPingsFromTheEventLoop) {
    {
        ServiceManager manager;
        qputenv("WATCHDOG_USEC", "600000");
        SystemdNotify notify;
        EXPECT_TRUE(notify.supervised());
        EXPECT_EQ(notify.pingInterval(), std::chrono::milliseconds(100));
        QTest::qWait(250);
        std::vector<std::string> got = manager.received();
        ASSERT_GE(got.size(), 2u);
        for (const std::string& m : got)
            EXPECT_EQ(m, "WATCHDOG=1\nEXTEND_TIMEOUT_USEC=600000");
        notify.ready();
        notify.ready();
        // A thread that runs no events sends nothing, however long.
        QThread::msleep(350);
        got = manager.received();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], "READY=1\nWATCHDOG=1");
        QTest::qWait(250);
        got = manager.received();
        ASSERT_GE(got.size(), 2u);
        for (const std::string& m : got)
            EXPECT_EQ(m, "WATCHDOG=1");
    }
    {
        // A unit with no WatchdogSec=: READY=1 alone.
        ServiceManager manager;
        SystemdNotify notify;
        notify.ready();
        QTest::qWait(50);
        EXPECT_EQ(manager.received(), std::vector<std::string>{"READY=1"});
    }
    SystemdNotify alone;
    EXPECT_FALSE(alone.supervised());
    EXPECT_EQ(alone.watchdogInterval().count(), 0);
}
#endif

} // namespace
} // namespace lz
