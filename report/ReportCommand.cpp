/*
 * Turns the report's command line into an HTML page, a CSV beside it and an exit code.
 * runReportCommand has parseReportArguments settle the period and the output path, hands that
 * request to writeReport, and tells the user the result through tell. Failures travel as finished
 * Spanish sentences in the problem fields, so the caller only chooses the kind of message and the
 * code. writeReport reads the journal first, then merges the log's outages into the same summary,
 * and only then renders and saves.
 */
#include "report/ReportCommand.h"

#include "platform/Console.h"
#include "platform/FileReplace.h"
#include "platform/IniFile.h"
#include "platform/ShellOpen.h"
#include "report/JournalSummary.h"
#include "report/ReportPage.h"
#include "settings/ArchivoConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>

namespace lz {

namespace {

// Counts both ends of the period, so the default start lies 29 days before the end.
constexpr int DefaultDays = 30;
// The limit itself is allowed: for an end of 2025-03-31 a start of 2022-03-31 passes and
// 2022-03-30 is refused.
constexpr int MaxYears = 3;

// Goes through UTF-16, the form QString holds, so accented letters in a folder name do not depend
// on the system's code page.
QString qtPath(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

// Two gates: the pattern demands zero-padded figures, so 2025-2-3 is refused, and isValid refuses
// what has the shape but is no day, such as 2025-02-30.
std::optional<QDate> strictDate(const QString& text) {
    static const QRegularExpression shape(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Replaced whole, never written through a link in its place: an
// administrator may run the report in the data folder, which others can write.
bool save(const QString& path, const QByteArray& bytes, QString& problem) {
    // replaceFile answers with a system error number, 0 for success; problem is left untouched
    // when it succeeds.
    const int error = replaceFile(std::filesystem::path(path.toStdU16String()),
                                  std::string_view(bytes.constData(), bytes.size()));
    if (error == 0)
        return true;
    // Path and error text are filled in by one arg call, so a percent sign in the path is not
    // taken for a place marker.
    problem =
        QStringLiteral("No se pudo escribir %1: %2.")
            .arg(QDir::toNativeSeparators(path), QString::fromStdString(systemErrorText(error)));
    return false;
}

// Adds the closing line break itself, so callers pass their text without one.
void tell(Said kind, const QString& text) {
    tellUser(kind, (text + u'\n').toStdU16String(), u"Reporte de consultas");
}

} // namespace

// Options may come in any order, and a repeated one overrides the earlier. The loop only gathers
// values; defaults and range checks wait until after it, because they depend on both dates.
ParsedRequest parseReportArguments(const QStringList& arguments, QDate today,
                                   const std::filesystem::path& dataFolder) {
    std::optional<QDate> from, to;
    QString output;
    bool open = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        QString value;
        bool hasValue = false;
        // Splits at the first equals sign only, so --salida=a=b.html keeps a=b.html as its value.
        // Both --desde=2025-01-01 and --desde 2025-01-01 are accepted.
        if (const qsizetype eq = name.indexOf(QLatin1Char('=')); eq > 0 && name.startsWith(u"--")) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            hasValue = true;
        }
        if (name == u"--reporte")
            continue;
        if (name == u"--abrir") {
            open = true;
            continue;
        }
        if (name != u"--desde" && name != u"--hasta" && name != u"--salida")
            return {std::nullopt,
                    QStringLiteral("Opción desconocida: %1. Uso: lumbrazetal --reporte "
                                   "[--desde AAAA-MM-DD] [--hasta AAAA-MM-DD] "
                                   "[--salida ARCHIVO.html] [--abrir]")
                        .arg(arguments[i])};
        if (!hasValue) {
            if (i + 1 >= arguments.size())
                return {std::nullopt, QStringLiteral("Falta el valor de %1.").arg(name)};
            // Moving i past the value keeps the next turn of the loop from reading it as an
            // option.
            value = arguments[++i];
        }
        if (name == u"--salida") {
            // Reached by --salida= or an empty quoted argument; an empty output would otherwise be
            // taken below as a request for the default file.
            if (value.isEmpty())
                return {std::nullopt, QStringLiteral("Falta el nombre del archivo de --salida.")};
            output = value;
            continue;
        }
        const auto date = strictDate(value);
        if (!date)
            return {std::nullopt,
                    QStringLiteral("La fecha de %1 no es válida: «%2». Escríbala como AAAA-MM-DD, "
                                   "por ejemplo %3.")
                        .arg(name, value, today.toString(Qt::ISODate))};
        (name == u"--desde" ? from : to) = date;
    }
    // The end is settled before the start, whose default counts back from it. A start after today
    // becomes a one-day period: with today 2025-03-31, --desde 2025-04-05 ends on 2025-04-05 too.
    if (!to)
        to = from && *from > today ? *from : today;
    // For an end of 2025-03-31 this gives 2025-03-02, 30 days with both ends counted.
    if (!from)
        from = to->addDays(-(DefaultDays - 1));
    if (*from > *to)
        return {std::nullopt, QStringLiteral("La fecha --desde (%1) es posterior a --hasta (%2).")
                                  .arg(from->toString(Qt::ISODate), to->toString(Qt::ISODate))};
    // The page keeps one slot per day of the range: a mistyped year (0001)
    // would have it build millions.
    if (*from < to->addYears(-MaxYears))
        return {std::nullopt,
                QStringLiteral("El periodo de %1 a %2 es mayor de %3 años; pida uno más corto.")
                    .arg(from->toString(Qt::ISODate), to->toString(Qt::ISODate))
                    .arg(MaxYears)};
    if (output.isEmpty())
        output = QDir(qtPath(dataFolder)).filePath(QStringLiteral("reporte-consultas.html"));
    // A relative --salida is resolved against the current folder here, so the messages show the
    // full path and the file URL made for --abrir is complete.
    return {ReportRequest{*from, *to, QFileInfo(output).absoluteFilePath(), open}, {}};
}

// Drops only the last extension: ventas.enero.html gives ventas.enero-no-encontrados.csv, in the
// same folder.
QString notFoundCsvPath(const QString& page) {
    const QFileInfo info(page);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-no-encontrados.csv"));
}

ReportOutcome writeReport(const ReportRequest& request, const std::filesystem::path& dataFolder,
                          const QDateTime& made) {
    ReportOutcome outcome;
    outcome.page = request.output;
    outcome.csv = notFoundCsvPath(request.output);
    JournalSummary summary = summarizeJournal(dataFolder, request.from, request.to);
    addLogOutages(summary, dataFolder);
    outcome.rows = summary.rows;
    // Unread days do not stop the report; they are carried along and turn the exit code into 3.
    for (const UnreadableDay& u : summary.unreadable)
        outcome.unreadable << QStringLiteral("No se pudo leer %1 (%2): %3.")
                                  .arg(QDir::toNativeSeparators(u.file),
                                       u.day.toString(QStringLiteral("dd/MM/yyyy")), u.reason);
    ReportPlace place;
    place.kiosk = QSysInfo::machineHostName();
    if (const auto shop = readIniValue(dataFolder / settingsFileName, u"Lumbrazetal", u"Empresa"))
        place.shop = QString::fromStdU16String(*shop).trimmed();
    // The CSV goes first because the page refers to it by name: if it fails, no page is written.
    // If only the page fails, the new CSV stays on disk and ok stays false.
    if (!save(outcome.csv, notFoundCsv(summary), outcome.problem))
        return outcome;
    if (!save(outcome.page, reportPage(summary, made, QFileInfo(outcome.csv).fileName(), place),
              outcome.problem))
        return outcome;
    outcome.ok = true;
    return outcome;
}

int runReportCommand(const QStringList& arguments, const std::filesystem::path& dataFolder,
                     const QDateTime& now) {
    const ParsedRequest parsed = parseReportArguments(arguments, now.date(), dataFolder);
    if (!parsed.request) {
        tell(Said::Problem, parsed.problem);
        return 2;
    }
    const ReportOutcome outcome = writeReport(*parsed.request, dataFolder, now);
    if (!outcome.ok) {
        tell(Said::Problem, outcome.problem);
        return 1;
    }
    const QString written =
        QStringLiteral("Reporte de consultas: %1\nCódigos no encontrados: %2")
            .arg(QDir::toNativeSeparators(outcome.page), QDir::toNativeSeparators(outcome.csv));
    // Days that could not be read are named on the page, and here: a period
    // that looks complete and is not would mislead the manager.
    const int exitCode = outcome.unreadable.isEmpty() ? 0 : 3;
    // Without --abrir the paths are the command's answer; with it they are told only as an aside,
    // before the browser is tried.
    if (!parsed.request->open) {
        tell(Said::Answer, written);
        if (exitCode != 0)
            tell(Said::Problem, outcome.unreadable.join(u'\n'));
        return exitCode;
    }
    // Opened from the Start menu, the browser is the only answer anyone sees:
    // a page that does not open is a failure, told and in the exit code.
    tell(Said::Aside, written);
    if (!shellOpen(QUrl::fromLocalFile(outcome.page).toString().toStdU16String())) {
        tell(Said::Problem, QStringLiteral("El reporte se escribió, pero no se pudo abrir en el "
                                           "navegador: %1")
                                .arg(QDir::toNativeSeparators(outcome.page)));
        return 4;
    }
    if (exitCode != 0)
        tell(Said::Problem, outcome.unreadable.join(u'\n'));
    return exitCode;
}

} // namespace lz
