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
    // The article key a scale label named: the article, not a bar code, is missing.
    bool scaleLabel = false;
};

// What customers looked for by name and the kiosk listed nothing for: what the
// shop does not sell, or names differently.
struct SearchWithoutResult {
    // As the customer typed it the last time, of the ways that fold alike.
    QString text;
    int count = 0;
    QDateTime last;
};

struct ArticleCount {
    std::int32_t articleId = 0;
    // The code of its last scan: an article may have several.
    QString code;
    QString description;
    int count = 0;
    // Cents, the price of the article's last scan.
    std::int64_t lastPrice = 0;
};

// An article the kiosk showed at 0.00: a price missing in Microsip.
struct ZeroPriced {
    std::int32_t articleId = 0;
    QString code, description;
    int count = 0;
    QDateTime last;
};

// Scans that ended in an error, by code and error. The code is empty when the
// error came before the code was known to be an article's: it may have been a
// customer's, whose key the journal never keeps.
struct ErrorCode {
    QString code, error;
    int count = 0;
    QDateTime last;
};

// A day whose file is there but could not be read: its scans are unknown.
struct UnreadableDay {
    QDate day;
    QString file;
    // Why, in Spanish.
    QString reason;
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

// A start of the kiosk after a run that did not end cleanly.
struct Restart {
    QDateTime at;
    // When the run before was last seen alive; invalid when the row does not say.
    QDateTime lastSeen;
    // The run before stopped answering and was ended (rather than crashing).
    bool hung = false;

    // Minutes from the last sign of life to this start; -1 when unknown.
    qint64 minutesDown() const;
};

// What the manager's report shows of the journal's days from `from` to `to`.
struct JournalSummary {
    QDate from, to;
    // Scans per day, index 0 is `from`; the not-found ones also on their own.
    std::vector<int> perDay, notFoundPerDay;
    std::array<int, 24> perHour{};
    // Scans by kind (ScanKind up to Error); restarts and searches by name are no scans.
    std::array<int, ScanKindCount> perKind{};
    // Restarts after an unclean end, in the journal's order; per day too.
    std::vector<Restart> restarts;
    std::vector<int> restartsPerDay;
    int searches = 0;
    // Most frequent first.
    std::vector<SearchWithoutResult> searchesWithoutResult;
    // Most frequent first; the later last scan first among equals.
    std::vector<NotFoundCode> notFound;
    // Not-found EAN-13, EAN-8 and UPC-A codes whose check digit is wrong: the
    // scanner misread them, there is nothing to add in Microsip. Not in notFound.
    std::vector<NotFoundCode> doubtful;
    // Most frequent first, like the rest.
    std::vector<ZeroPriced> zeroPriced;
    std::vector<ErrorCode> errors;
    std::vector<UnreadableDay> unreadable;
    // The 20 most scanned articles, most frequent first.
    std::vector<ArticleCount> topArticles;
    // Some article row of the period says whether its picture was found: the
    // kiosk showed pictures. Without it nothing is known of any picture.
    bool picturesKnown = false;
    // The 20 most scanned articles whose latest row with a known picture mark
    // says it was missing, most frequent first, then by code: the photos to
    // take first. An article that got its picture since is not among them.
    std::vector<ArticleCount> withoutPicture;
    std::vector<Outage> outages;
    std::int64_t rows = 0;
    // Lines that are no row: cut by a crash, edited by hand.
    std::int64_t damaged = 0;
    int files = 0;

    int scans() const;
};

// Reads the day files of the folder from `from` to `to`; a missing day is a
// day without scans, one that is there but cannot be read is in `unreadable`.
JournalSummary summarizeJournal(const std::filesystem::path& folder, QDate from, QDate to);

// Adds the periods the technician's log (lumbrazetal.log and its older files
// in `folder`) shows without the database, joining those that overlap the
// journal's. The log is read loosely: a line it cannot place is passed over.
void addLogOutages(JournalSummary& summary, const std::filesystem::path& folder);

// True for a code of 8, 12 or 13 digits (EAN-8, UPC-A, EAN-13) whose last
// digit is not the check digit of the others.
bool checkDigitWrong(const QString& code);

} // namespace lz
