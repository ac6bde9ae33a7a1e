#pragma once

#include "report/JournalSummary.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace lz {

// Which shop and which kiosk a page is about: the company in the settings and
// the computer's name. Empty when not known.
struct ReportPlace {
    QString shop, kiosk;
};

// The manager's page: one HTML file with its styles and charts inside (SVG of
// our own), so that any browser opens it without a network. The codes not
// found come first: they are what the back office acts on.
QByteArray reportPage(const JournalSummary& summary, const QDateTime& made,
                      const QString& notFoundCsvName, const ReportPlace& place = {});

// The codes not found as their own spreadsheet: UTF-8 with a byte-order mark,
// comma separated, most frequent first; each code a text formula (codeCell)
// that a spreadsheet shows as the code, every digit kept. The misreads
// (JournalSummary::doubtful) are not in it: there is nothing to add for them.
QByteArray notFoundCsv(const JournalSummary& summary);

// 1234.5 as "$1,234.50", the way a Mexican shop writes prices.
QString pesos(std::int64_t cents);
// A length of time in words: "45 s", "12 min", "2 h 05 min", "3 d 4 h".
QString lengthText(std::int64_t seconds);

} // namespace lz
