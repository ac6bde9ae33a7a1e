#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <filesystem>

namespace lz::test {

// Where the throw-away loopback Firebird server of this build keeps its state,
// and how to reach it.
struct ServerInfo {
    QString dir;
    int port = 0;
    QString sysdbaPassword;
    // "127.0.0.1/<port>:" — prefix a database path with it for a TCP connection.
    QString prefix() const;
};

// Reads the running server's facts; fails the calling test when it is not running.
ServerInfo server();

// Stops and starts the server again (same port, password and files).
void restartServer();
void stopServer();
void startServer();

// Leaves the Firebird client library of this process only its network
// provider, as on a machine whose Firebird service is stopped: a plain path
// then finds no provider. Call before anything loads the library.
void useNetworkProviderOnly();

// The source tree's root, for test data and scripts.
QString sourceDir();

// A Qt path as the platform layer takes it.
std::filesystem::path fsPath(const QString& path);
// A file's bytes, or "(missing)" when it cannot be read.
QByteArray fileBytes(const QString& path);

// The lines of a technician's log, each without the date and time in front of
// it; a line without them is kept whole behind "(no date and time) ".
QStringList technicianLogEvents(const QString& path);

#ifndef _WIN32
// Files of this process cannot grow past the given size while it lives: a way
// to have the system refuse a write part-way through a run of them.
class FileSizeLimit {
public:
    explicit FileSizeLimit(long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long m_old = 0;
    void (*m_oldHandler)(int) = nullptr;
};
#endif

} // namespace lz::test
