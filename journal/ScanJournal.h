#pragma once

#include "journal/ScanRecord.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace lz {

// The day files of answered scans, consultas-AAAA-MM-DD.csv, in one folder.
// The kiosk hands a row over and goes on at once: a thread of the journal's
// own appends it, so a slow or full disk never holds up an answer. Each row
// reaches the file in one write, so a crash loses at most the row being
// written; a row that could not be written whole is taken back out.
class ScanJournal {
public:
    explicit ScanJournal(std::filesystem::path folder);
    // Writes what is still waiting, then ends the thread.
    ~ScanJournal();
    ScanJournal(const ScanJournal&) = delete;
    ScanJournal& operator=(const ScanJournal&) = delete;

    void record(const ScanRecord& record);
    // Returns once every row handed over so far has been written or given up.
    void flush();

    const std::filesystem::path& folder() const { return m_folder; }

    // Deletes the day files of days before `today - keepDays`; other files stay.
    static void removeOld(const std::filesystem::path& folder, QDate today, int keepDays = 90);

private:
    void run();
    void write(const ScanRecord& row);

    std::filesystem::path m_folder;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    // Rows are turned into text on the journal's thread, not the kiosk's.
    std::deque<ScanRecord> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    // Said once per spell of failures, not once per scan.
    bool m_failing = false;
    std::thread m_thread;
};

} // namespace lz
