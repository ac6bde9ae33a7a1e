#pragma once

#include "journal/ScanRecord.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace lz {

// A code the kiosk found in no article and no customer: the back office's to-do list.
struct NotFoundCode {
    QString code;
    int count = 0;
    QDateTime last;
};

struct ArticleCount {
    std::int32_t articleId = 0;
    QString description;
    int count = 0;
    // Cents, the price of the article's last scan.
    std::int64_t lastPrice = 0;
};

// A time the kiosk could not price. The journal knows when a scan first met
// the database out of reach and when a scan was priced again; the
// technician's log may know more.
struct Outage {
    QDateTime start;
    QDateTime end;
    // The data holds no moment the service came back (it was still out when
    // the last row was written): `end` is the last moment known out.
    bool endKnown = false;
    int scans = 0;
};

// What the manager's report shows of the journal's days from `from` to `to`.
struct JournalSummary {
    QDate from, to;
    // Scans per day, index 0 is `from`; the not-found ones also on their own.
    std::vector<int> perDay, notFoundPerDay;
    std::array<int, 24> perHour{};
    std::array<int, 5> perKind{};
    // Most frequent first; the later last scan first among equals.
    std::vector<NotFoundCode> notFound;
    // The 20 most scanned articles, most frequent first.
    std::vector<ArticleCount> topArticles;
    std::vector<Outage> outages;
    std::int64_t rows = 0;
    // Lines that are no row: cut by a crash, edited by hand.
    std::int64_t damaged = 0;
    int files = 0;

    int scans() const;
};

// Reads the day files of the folder from `from` to `to`; a missing day is a
// day without scans.
JournalSummary summarizeJournal(const std::filesystem::path& folder, QDate from, QDate to);

// Adds the periods the technician's log (lumbrazetal.log and its older files
// in `folder`) shows without the database, joining those that overlap the
// journal's. The log is read loosely: a line it cannot place is passed over.
void addLogOutages(JournalSummary& summary, const std::filesystem::path& folder);

} // namespace lz
