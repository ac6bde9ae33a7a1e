#pragma once

#include <QString>

namespace lz::app {

// Copies every log line, as the message pattern formats it, to a file as well as
// to wherever Qt sends it. A program of the Windows subsystem has no console:
// a technician, or a script that drives the program, reads the file instead.
// The program opens one when the environment names it in LZ_LOG_FILE. Lines are
// appended and end in a bare line feed; each is on disk when its call returns.
class LogFile {
public:
    explicit LogFile(const QString& path);
    // Gives the log back to the handler it had before.
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool isOpen() const { return m_open; }

private:
    bool m_open = false;
};

} // namespace lz::app
