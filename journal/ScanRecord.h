#pragma once

#include "pricing/Money.h"
#include "pricing/PriceResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

namespace lz {

// What a scan turned out to be, as the journal and the manager's report name it.
// A restart is no scan: the row the kiosk writes when it starts after a run
// that did not end cleanly (the report counts it apart from the scans).
// Search: a search by name that closed, chosen or given up; no scan either.
enum class ScanKind { Article, Customer, NotFound, Unavailable, Error, Restart, Search };
inline constexpr int ScanKindCount = 5;

// "artículo", "cliente", "no encontrado", "sin servicio", "error", "reinicio", "búsqueda".
QString scanKindText(ScanKind kind);

// A row's part in the shop's scale labels: none, a label read (its article's
// key is the row's code), or a label the scanner misread (the raw label).
enum class ScaleMark { None, Label, Misread };

// Whether the kiosk found the scanned article's picture. Unknown while
// pictures are switched off, or when the answer came too late to say: the
// report then knows nothing of the article's picture.
enum class PictureMark { Unknown, Shown, Missing };

// One answered scan: one line of the day's journal.
struct ScanRecord {
    QDateTime when;
    // As scanned; empty for a customer, whose key never reaches the journal,
    // and for a scan whose lookup failed before its code was known to be an
    // article's (it may have been a customer's).
    QString code;
    ScanKind kind = ScanKind::Error;
    std::int32_t articleId = 0;
    QString description;
    // The price the customer read, in cents as the screen shows it.
    Money finalPrice;
    bool offer = false;
    // What went wrong, for an error: the manager's report lists it beside the code.
    QString errorText;
    // A scale label: its article's key is the code, finalPrice what was paid,
    // and the weight in grams (given or implied) when there is one.
    ScaleMark scale = ScaleMark::None;
    std::optional<std::int64_t> grams;
    // Written for an article only.
    PictureMark picture = PictureMark::Unknown;
    // A restart: when the run before was last seen alive, written in the error
    // field; its description says how that run ended.
    QDateTime lastSeen;
    // An article the customer found by its name and touched.
    bool byName = false;
    // A search: what was typed is the description, the article touched the
    // article id (0 when the customer gave up), and how many it listed.
    int results = 0;
};

// The row of a search by name that closed.
ScanRecord searchRecord(const QDateTime& when, const QString& typed, int results,
                        std::int32_t chosenId);

// The row of a lookup's answer. Only an article carries its id, description and
// price; a lookup that could not reach the database is "sin servicio".
ScanRecord scanRecordOf(const PriceResult& result, const QDateTime& when);
// The row of a scan that met the company database out of reach before any
// lookup answered: nothing is known of its code, so it carries none.
ScanRecord unavailableRecord(const QDateTime& when);
// The row of a start after a run that ended without closing (hung: the service
// manager or the guardian ended it for not answering), last seen alive then.
ScanRecord restartRecord(const QDateTime& when, const QDateTime& lastSeen, bool hung);

// The journal's first line, and one row, each ended by CR LF (as a spreadsheet
// writes them). Fields are quoted by the CSV rules; control characters become
// U+FFFD so that a row is always one line. The code is written as a text
// formula (="0123", see codeCell) so that a spreadsheet keeps its digits. The
// error field came later, then the weight in kg and the scale-label mark, then
// the picture mark ("sí", "no", empty when unknown), then the search field
// ("nombre" for an article found by name, the number of articles listed for a
// search), written only on the rows it says something of: rows of 8 fields
// (before the error), of 9 (before the label fields), of 11 (before the
// picture) and of 12 (no search field) read, the older ones' picture unknown. A day's file begun
// before an update keeps its older first line and gets rows of both shapes.
QByteArray journalHeader();
QByteArray journalLine(const ScanRecord& record);

// A scanned code as one cell of a CSV meant for a spreadsheet, quoted by the
// CSV rules where needed. Excel turns any field that looks like a number into
// one, quoted or not (7501000000005 shows as 7.50E+12, 012345678905 loses its
// zero), and shows a leading apostrophe as part of the text; a field holding
// the formula ="0123" is the one form Excel, and LibreOffice with it, show as
// the text 0123. Inside the formula the code is a string literal, so a code
// that starts like a formula (=, +, -, @) runs nothing. Excel's literals end at
// 255 characters: a longer code is written as plain text, with an apostrophe
// before a formula's first character.
QByteArray codeCell(const QString& code);

// A row as read back. Its text fields are views into the line, as written
// (quoted fields with their quotes doubled): the report reads a year of rows
// and decodes only the few texts it shows.
struct JournalRow {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
    std::string_view rawCode, rawDescription, rawError;
    bool codeQuoted = false, descriptionQuoted = false, errorQuoted = false;
    // The code was written as a text formula: rawCode is the literal's inside.
    bool codeFormula = false;
    ScanKind kind = ScanKind::Error;
    std::int32_t articleId = 0;
    // Cents.
    std::int64_t price = 0;
    bool offer = false;
    ScaleMark scale = ScaleMark::None;
    PictureMark picture = PictureMark::Unknown;
    bool byName = false;
    int results = 0;
    // A restart: when the run before was last seen, in the same seconds as
    // secondsSinceEpoch; -1 when the row does not say.
    std::int64_t lastSeenSeconds = -1;

    QByteArray code() const { return codeText(rawCode, codeQuoted, codeFormula); }
    QByteArray description() const { return fieldText(rawDescription, descriptionQuoted); }
    QByteArray error() const { return fieldText(rawError, errorQuoted); }
    // Seconds since 0000-03-01, for ordering and lengths: no time zone, no QDateTime.
    std::int64_t secondsSinceEpoch() const;
    // A field's text as it was before it was written.
    static QByteArray fieldText(std::string_view raw, bool quoted);
    static QByteArray codeText(std::string_view raw, bool quoted, bool formula);
};

// One line without its line end; nothing when it is no row (the header, a line
// cut short by a crash, a field edited by hand into something else).
std::optional<JournalRow> parseJournalLine(std::string_view line);

// The file name of a day's journal: consultas-AAAA-MM-DD.csv.
QString journalFileName(int year, int month, int day);
// The day a journal file name stands for.
std::optional<QDate> journalFileDate(const QString& fileName);

} // namespace lz
