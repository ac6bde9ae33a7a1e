#pragma once

#include "journal/ScanRecord.h"

#include <QDate>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace lz {

// The day files of answered scans, consultas-AAAA-MM-DD.csv, in one folder.
// The kiosk hands a row over and goes on at once: a thread of the journal's
// own appends it, so a slow or full disk never holds up an answer. Each row
// reaches the file in one write, so a crash loses at most the row being
// written; a row that could not be written whole is taken back out.
//
// The same thread removes the day files gone out of keeping: first thing, and
// again each time the date moves on (a row of a later day, or an hourly look
// at the clock while no scan comes), so a kiosk that runs for months keeps 90
// days. The day's file is opened without following a link and only when it is
// a regular file: the folder is writable by the kiosk's group, and a link or a
// FIFO put in the file's place is refused and logged.
class ScanJournal {
public:
    // How long the end of the program waits for the rows still queued: as long
    // as the technician's log waits for its last lines.
    static constexpr std::chrono::milliseconds ExitWait{2000};
    static constexpr int KeepDays = 90;
    // Rows waiting for the journal's thread beyond this are dropped, as the
    // technician's log drops its lines: one log line says so, and the kiosk
    // goes on pricing without waiting; rows are taken again once the queue
    // has emptied.
    static constexpr std::size_t MaxQueued = 10000;

    // `today` (called on the journal's thread) dates the first removal of old
    // files and the hourly look; without it only the rows' days do.
    explicit ScanJournal(std::filesystem::path folder, std::function<QDate()> today = {},
                         std::size_t maxQueued = MaxQueued);
    // Writes what is still waiting, for up to ExitWait. A write that does not
    // return (a share that stopped answering) is left to the journal's thread,
    // which holds what it needs: it keeps neither the program nor its end.
    ~ScanJournal();
    ScanJournal(const ScanJournal&) = delete;
    ScanJournal& operator=(const ScanJournal&) = delete;

    void record(const ScanRecord& record);
    // Returns once every row handed over so far has been written or given up,
    // and the removal of old files in hand is done; false when `timeout` came first.
    bool flush(std::chrono::milliseconds timeout = std::chrono::seconds(30));

    const std::filesystem::path& folder() const { return m_folder; }

    // Deletes the day files of days before `today - keepDays`; other files stay.
    static void removeOld(const std::filesystem::path& folder, QDate today,
                          int keepDays = KeepDays);

    struct Writer;

private:
    std::filesystem::path m_folder;
    std::shared_ptr<Writer> m_writer;
    // Joined when it ends in time, so that nothing of it (its thread-local
    // data either) outlives the program's own end; left behind only when a
    // folder that stopped answering holds it.
    std::thread m_thread;
};

} // namespace lz
