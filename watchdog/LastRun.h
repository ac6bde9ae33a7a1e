#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

namespace lz {

// How the run before this one ended, as its record in the data folder tells.
enum class RunEnd {
    Clean,   // the operator's exit, a shutdown, an upgrade, a restart of its own
    Unclean, // a crash, a kill, a power cut: the record still says it ran
    Hung,    // the service manager ended it for not answering
};

// What the record of the last run holds.
struct LastRunRecord {
    QDateTime started;
    // The last time the kiosk's UI thread was seen running its events.
    QDateTime lastSeen;
    RunEnd end = RunEnd::Unclean;
};

// The record's text, and back; nothing when the text is no record (a file
// cut short, edited by hand).
QByteArray lastRunText(const LastRunRecord& record);
std::optional<LastRunRecord> parseLastRun(const QByteArray& text);

// Why the guardian started this kiosk again (`--reinicio=`), when it did.
enum class RestartCause { None, Crash, Hang };

// What this start says of the run before it: nothing after a clean end (or
// on the first run ever); otherwise the technician's log says how it ended
// (event::previousRunUnclean) and the journal marks the restart.
struct PreviousRun {
    bool unclean = false;
    bool hung = false;
    // Unknown when there was no record to say (the guardian's word alone).
    std::optional<QDateTime> lastSeen;
};
PreviousRun judgePreviousRun(const std::optional<LastRunRecord>& record, RestartCause cause);

// The record of the running kiosk: a small file in the data folder, written
// at start, then at most once a minute while the UI thread runs (beat), and
// once more with the clean end when the kiosk ends of its own accord. Each
// write replaces the file whole (a new file renamed over the old, flushed),
// never through a link in its place: a few hundred bytes a minute, nothing a
// cheap SSD notices. The writes happen on a thread of the record's own, so a
// data folder on a share that stopped answering holds no UI thread; a write
// still stuck when the next comes is overtaken, never queued behind.
class LastRun {
public:
    static constexpr char FileName[] = "ultima-ejecucion.txt";
    static constexpr std::chrono::minutes BeatInterval{1};
    // How long the end waits for its clean mark: as long as the journal waits.
    static constexpr std::chrono::milliseconds ExitWait{2000};

    // Reads the record the run before left (previous()), and writes this
    // run's first one, started and seen now.
    LastRun(std::filesystem::path folder, QDateTime now);
    ~LastRun();
    LastRun(const LastRun&) = delete;
    LastRun& operator=(const LastRun&) = delete;

    const std::optional<LastRunRecord>& previous() const { return m_previous; }

    // The kiosk is alive now; written when a minute has passed since the last write.
    void beat(const QDateTime& now);
    // The kiosk ends of its own accord: written at once, waiting up to `wait`.
    // A beat after it (a restart that failed goes on) says it runs again.
    bool markCleanEnd(const QDateTime& now, std::chrono::milliseconds wait = ExitWait);

    // Waits, up to `wait`, until what was asked so far is written (or failed).
    bool flush(std::chrono::milliseconds wait = ExitWait);

    // The service manager says it ended the kiosk for not answering: the
    // record in the folder, if it still says the kiosk ran, says so. Run by
    // the unit after the kiosk ended, never beside a running kiosk.
    static bool markHung(const std::filesystem::path& folder);

    struct Writer;

private:
    void write();

    std::optional<LastRunRecord> m_previous;
    LastRunRecord m_record;
    std::shared_ptr<Writer> m_writer;
};

} // namespace lz
