#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>

namespace lz {

// What `--reporte` was asked for.
struct ReportRequest {
    QDate from, to;
    QString output;
    // Open the page in the default browser once written (the Start menu's entry).
    bool open = false;
};

// The request the arguments after `--reporte` make, or the Spanish sentence
// saying what is wrong with them. The last 30 days up to `today` unless told,
// never more than 3 years; the page beside the journal unless told.
struct ParsedRequest {
    std::optional<ReportRequest> request;
    QString problem;
};
ParsedRequest parseReportArguments(const QStringList& arguments, QDate today,
                                   const std::filesystem::path& dataFolder);

// Writes the page and the not-found CSV beside it, each replaced whole. The
// page names the company of the settings file in `dataFolder` and this
// computer's name.
struct ReportOutcome {
    bool ok = false;
    QString page, csv;
    // What went wrong, in Spanish, for the operator.
    QString problem;
    qint64 rows = 0;
    // Written, but with days whose file is there and could not be read: one
    // Spanish sentence each («No se pudo leer …»), as the page says them.
    QStringList unreadable;
};
ReportOutcome writeReport(const ReportRequest& request, const std::filesystem::path& dataFolder,
                          const QDateTime& made);

// The CSV of the codes not found beside the page: reporte.html → reporte-no-encontrados.csv.
QString notFoundCsvPath(const QString& page);

// `lumbrazetal --reporte …`: no window, no database. 0 when written; 3 when
// written without some days that could not be read (each named on standard
// error and on the page); otherwise the sentence on standard error
// (platform/Console) and a non-zero code: 2 for the arguments, 1 when the
// page could not be written, 4 when --abrir could not open the written page.
int runReportCommand(const QStringList& arguments, const std::filesystem::path& dataFolder,
                     const QDateTime& now);

} // namespace lz
