/*
 * Turns the outcome of a lookup into a ScanRecord, a record into one CSV line, and such a line
 * back into a JournalRow. The functions that build records feed journalLine, which writes the
 * columns in the order of journalHeader; parseJournalLine takes the same layout apart, its shorter
 * forms included. Both directions use the same text tables, so those texts and their order are
 * part of the file format. A parsed row keeps its code, description and error still escaped, with
 * flags that tell fieldText and codeText how to undo it. The day files' names are likewise built
 * and read back by a matching pair.
 */
#include "journal/ScanRecord.h"

#include <array>
#include <charconv>

namespace lz {

namespace {

// The fields of a row, and of the rows of earlier versions: before the
// picture mark, before the scale-label fields, before the error.
constexpr int FieldCount = 13;
// Not just old rows have this width: journalLine still ends a row here unless it is a search or an
// article found by name.
constexpr int PictureFieldCount = 12;
// Each shorter layout is a prefix of the full one, so an index means the same field in all of
// them: 11 fields end with the scale mark, 9 with the error, 8 with the offer.
constexpr int LabelFieldCount = 11;
constexpr int ErrorFieldCount = 9;
constexpr int OldFieldCount = 8;

// The scale-label mark's texts, by ScaleMark.
constexpr std::array<std::string_view, 3> ScaleNames = {"", "etiqueta", "lectura dudosa"};
// The picture mark's texts, by PictureMark.
constexpr std::array<std::string_view, 3> PictureNames = {"", "sí", "no"};
// Excel refuses a string literal of more characters in a formula.
constexpr qsizetype FormulaLiteralLimit = 255;

// The index is the ScanKind value, in writing and in reading, so the order must follow the enum.
// Changing a text makes parseJournalLine refuse the rows already written with it.
const std::array<const char*, 7> KindNames = {
    "artículo", "cliente", "no encontrado", "sin servicio", "error", "reinicio", "búsqueda"};
constexpr char HungText[] = "dejó de responder";
constexpr char UncleanText[] = "terminó sin cerrarse";
// The search field of an article found by its name.
constexpr std::string_view ByNameMark = "nombre";

// A spreadsheet runs a cell that starts with one of these as a formula: a code
// a customer scanned must never do so on the manager's desk.
bool startsLikeFormula(const QString& text) {
    return !text.isEmpty() && QStringLiteral("=+-@").contains(text.front());
}

// Each control character is replaced one for one, line breaks included, so a scanned code or a
// server message cannot split a row in two.
QString oneLine(QString text) {
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QChar(0xfffd);
    return text;
}

// The apostrophe goes in before the quoting, so it ends up inside the quotes: =1,2 is written as
// "'=1,2". JournalRow::fieldText undoes the two steps in the opposite order.
void appendField(QByteArray& line, QString text) {
    text = oneLine(std::move(text));
    if (startsLikeFormula(text))
        text.prepend(QLatin1Char('\''));
    const QByteArray bytes = text.toUtf8();
    // Line breaks need no test here, since oneLine has already replaced them.
    const bool quote = bytes.contains(',') || bytes.contains('"') ||
                       (!bytes.isEmpty() && (bytes.front() == ' ' || bytes.back() == ' '));
    if (!quote) {
        line += bytes;
        return;
    }
    line += '"';
    for (char c : bytes) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

// Rounding comes first, so the division by 100 drops nothing: a count of 123400 gives 1234 cents
// and the text 12.34.
QByteArray centsText(Money amount) {
    const std::int64_t cents = amount.roundedToCents().count() / 100;
    // The sign is taken off here and put back at the end, because a whole part of 0 could not
    // carry it: -5 cents gives 0 and 05, then -0.05.
    const std::uint64_t magnitude =
        cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    QByteArray text =
        QByteArray::number(static_cast<qulonglong>(magnitude / 100)) + '.' +
        QByteArray::number(static_cast<qulonglong>(magnitude % 100)).rightJustified(2, '0');
    if (cents < 0)
        text.prepend('-');
    return text;
}

// Splits one line into its fields by the CSV rules; the number of fields, 0 on
// a quote left open or too many fields.
int splitFields(std::string_view line, std::array<std::string_view, FieldCount>& fields,
                std::array<bool, FieldCount>& quoted) {
    int n = 0;
    std::size_t i = 0;
    while (true) {
        // Refuses a field too many before anything is written past the end of the arrays.
        if (n == FieldCount)
            return 0;
        // At the end of the line this is an empty last field, not an error: "a," has two fields.
        quoted[n] = i < line.size() && line[i] == '"';
        if (quoted[n]) {
            const std::size_t start = ++i;
            while (true) {
                i = line.find('"', i);
                if (i == std::string_view::npos)
                    return 0;
                // A doubled quote is part of the text. It stays doubled in the field handed back;
                // the quoted flag tells the reader to halve it.
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    i += 2;
                    continue;
                }
                break;
            }
            fields[n++] = line.substr(start, i - start);
            // After the closing quote there may be only a comma or the end of the line; "a"b is
            // refused.
            ++i;
            if (i == line.size())
                break;
            if (line[i] != ',')
                return 0;
            ++i;
        } else {
            const std::size_t end = line.find(',', i);
            fields[n++] = line.substr(i, end == std::string_view::npos ? end : end - i);
            if (end == std::string_view::npos)
                break;
            i = end + 1;
        }
    }
    return n;
}

} // namespace

// Undoes appendField: first the doubled quotes, then the apostrophe, which is removed only in
// front of a character that would start a formula. So '=1 becomes =1, while 'abc stays as it is.
QByteArray JournalRow::fieldText(std::string_view field, bool quoted) {
    QByteArray text(field.data(), static_cast<qsizetype>(field.size()));
    if (quoted)
        text.replace("\"\"", "\"");
    if (text.startsWith('\'') && text.size() > 1 && QByteArrayView("=+-@").contains(text[1]))
        text.remove(0, 1);
    return text;
}

// For a formula, raw is the text between the literal's own quotes, as parseJournalLine cuts it
// out. Other codes, such as those too long for a formula, were written by appendField and are read
// by fieldText.
QByteArray JournalRow::codeText(std::string_view raw, bool quoted, bool formula) {
    if (!formula)
        return fieldText(raw, quoted);
    // The literal's quotes, doubled in the formula and again by the CSV quoting.
    QByteArray text(raw.data(), static_cast<qsizetype>(raw.size()));
    text.replace("\"\"\"\"", "\"");
    return text;
}

// Writes the code as a formula that yields a string, so a spreadsheet keeps leading zeros and long
// digit runs as they are: 0750 becomes "=""0750""", which the CSV rules read as ="0750". An empty
// code leaves the cell empty, and one over the limit goes in as plain text.
QByteArray codeCell(const QString& code) {
    QByteArray cell;
    if (code.isEmpty())
        return cell;
    const QString text = oneLine(code);
    if (text.size() > FormulaLiteralLimit) {
        appendField(cell, text);
        return cell;
    }
    QByteArray literal = text.toUtf8();
    // One quote is doubled for the formula's literal and each of those again for the CSV field,
    // which makes four.
    literal.replace('"', "\"\"\"\"");
    cell.reserve(literal.size() + 8);
    cell += "\"=\"\"";
    cell += literal;
    cell += "\"\"\"";
    return cell;
}

namespace {

// The whole text must be the number: empty text, trailing characters, a leading plus sign or a
// value too large for T give false.
template <typename T> bool number(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// "d…d" of the given width, ASCII digits only.
bool digits(std::string_view text, std::size_t at, std::size_t width, int& value) {
    // The caller must have checked that the text reaches at + width; there is no bounds test here.
    // On false the value may hold the digits read so far.
    value = 0;
    for (std::size_t k = at; k < at + width; ++k) {
        if (text[k] < '0' || text[k] > '9')
            return false;
        value = value * 10 + (text[k] - '0');
    }
    return true;
}

// Reads what centsText writes: an optional minus, at least one character before the dot, and
// exactly two digits after it. For -0.05 the minus is set aside, 0 * 100 + 5 gives 5, and the sign
// is applied last, as a whole part of 0 would lose it.
bool parsePrice(std::string_view text, std::int64_t& cents) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || text.size() - dot != 3 || dot == 0)
        return false;
    std::int64_t whole = 0;
    int fraction = 0;
    if (!number(text.substr(0, dot), whole) || !digits(text, dot + 1, 2, fraction))
        return false;
    cents = whole * 100 + fraction;
    if (negative)
        cents = -cents;
    return true;
}

// "AAAA-MM-DD" and "HH:MM:SS" into the row's date and time.
bool dateAndTime(std::string_view date, std::string_view time, JournalRow& row) {
    // The length tests must stay in front: they keep the fixed indexes and the calls of digits
    // inside the text.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-' || !digits(date, 0, 4, row.year) ||
        !digits(date, 5, 2, row.month) || !digits(date, 8, 2, row.day))
        return false;
    if (row.month < 1 || row.month > 12 || row.day < 1 || row.day > 31)
        return false;
    if (time.size() != 8 || time[2] != ':' || time[5] != ':' || !digits(time, 0, 2, row.hour) ||
        !digits(time, 3, 2, row.minute) || !digits(time, 6, 2, row.second))
        return false;
    return row.hour <= 23 && row.minute <= 59 && row.second <= 59;
}

} // namespace

QString scanKindText(ScanKind kind) {
    return QString::fromUtf8(KindNames[static_cast<std::size_t>(kind)]);
}

// The first case that fits decides the kind: misread, error text, customer, not found, final
// price. Whatever is left, such as a lookup that stopped halfway without a message, becomes an
// error with no text. Article data is copied only once the price is final.
ScanRecord scanRecordOf(const PriceResult& r, const QDateTime& when) {
    ScanRecord record;
    record.when = when;
    record.code = r.Code;
    if (r.Misread) {
        // Counted with the scanner's other misreads, not among the codes to fix.
        record.kind = ScanKind::NotFound;
        record.scale = ScaleMark::Misread;
        return record;
    }
    // Set before the kind is decided, so a label keeps its mark even when its lookup fails or
    // finds nothing.
    if (r.FromLabel)
        record.scale = ScaleMark::Label;
    if (!r.ErrorText.isEmpty()) {
        record.kind = r.Unreachable ? ScanKind::Unavailable : ScanKind::Error;
        // Until the key search found an article, the code may be a customer's,
        // and a server's message may quote it (as the log's line hides it).
        if (record.kind == ScanKind::Error) {
            record.errorText = r.ErrorText;
            // A code of one or two characters is not replaced, as it would match unrelated parts
            // of the message.
            if (!r.Found && r.Code.size() >= 3)
                record.errorText.replace(r.Code, QStringLiteral("…"));
            // Cut after the replacement: a code lying across the 300th character would otherwise
            // lose its end, no longer match, and stay in the message in part.
            record.errorText.truncate(300);
        }
        // Applies to an unreachable server too, not just to errors with a text.
        if (!r.Found)
            record.code.clear();
    } else if (r.Points) {
        record.kind = ScanKind::Customer;
        record.code.clear();
    } else if (r.Stage >= LookupStage::KeySearched && !r.Found) {
        // Before the key search has run, Found being false says nothing about the code, so the
        // stage is tested as well.
        record.kind = ScanKind::NotFound;
    } else if (r.Stage == LookupStage::PriceFinal) {
        record.kind = ScanKind::Article;
        record.articleId = r.ArticleID;
        record.description = r.Description;
        record.finalPrice = r.Scale ? r.Scale->amount : r.FinalPrice;
        record.offer = r.OnOffer;
        if (r.Scale)
            record.grams = r.Scale->grams;
    } else {
        record.kind = ScanKind::Error;
    }
    return record;
}

// The typed text travels in the description. A chosenId of 0 means no article, and journalLine
// then leaves the article column empty.
ScanRecord searchRecord(const QDateTime& when, const QString& typed, int results,
                        std::int32_t chosenId) {
    ScanRecord record;
    record.when = when;
    record.kind = ScanKind::Search;
    record.description = typed;
    record.results = results;
    record.articleId = chosenId;
    return record;
}

ScanRecord unavailableRecord(const QDateTime& when) {
    ScanRecord record;
    record.when = when;
    record.kind = ScanKind::Unavailable;
    return record;
}

// An invalid lastSeen is allowed: journalLine then leaves the error column of the row empty.
ScanRecord restartRecord(const QDateTime& when, const QDateTime& lastSeen, bool hung) {
    ScanRecord record;
    record.when = when;
    record.kind = ScanKind::Restart;
    record.description = QString::fromUtf8(hung ? HungText : UncleanText);
    record.lastSeen = lastSeen;
    return record;
}

// The columns must stay in the order in which journalLine writes them. The last one is named here
// although many rows end before it.
QByteArray journalHeader() {
    return QByteArrayLiteral("fecha,hora,código,tipo,artículo,descripción,precio final,oferta,"
                             "error,kg,báscula,foto,búsqueda\r\n");
}

// Columns that do not apply to the kind stay empty but keep their comma, and parseJournalLine
// insists on that: it refuses a price on anything but an article. A new column belongs at the end,
// with a field count of its own, so that the indexes of older rows still hold.
QByteArray journalLine(const ScanRecord& r) {
    QByteArray line;
    line.reserve(96 + r.description.size() * 2);
    line += r.when.date().toString(Qt::ISODate).toLatin1();
    line += ',';
    line += r.when.time().toString(QStringLiteral("HH:mm:ss")).toLatin1();
    line += ',';
    line += codeCell(r.code);
    line += ',';
    line += KindNames[static_cast<std::size_t>(r.kind)];
    line += ',';
    const bool article = r.kind == ScanKind::Article;
    const bool search = r.kind == ScanKind::Search;
    if (article || (search && r.articleId != 0))
        line += QByteArray::number(r.articleId);
    line += ',';
    appendField(line, r.description);
    line += ',';
    if (article)
        line += centsText(r.finalPrice);
    line += ',';
    // Written for every kind, since the parser accepts nothing but these two texts here.
    line += r.offer ? "sí" : "no";
    line += ',';
    // The column serves two kinds: the message of an error, or the time a restarted kiosk was last
    // seen.
    if (r.kind == ScanKind::Error)
        appendField(line, r.errorText);
    else if (r.kind == ScanKind::Restart && r.lastSeen.isValid())
        line += r.lastSeen.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    line += ',';
    // Grams are written as kilograms with three decimals: 1250 gives 1.250 and 85 gives 0.085.
    if (r.grams)
        line += QByteArray::number(*r.grams / 1000) + '.' +
                QByteArray::number(*r.grams % 1000).rightJustified(3, '0');
    line += ',';
    line += ScaleNames[static_cast<std::size_t>(r.scale)];
    line += ',';
    if (article)
        line += PictureNames[static_cast<std::size_t>(r.picture)];
    // The search field only where it says something: the rows of a kiosk
    // without the search keep their shape.
    if (article && r.byName)
        line += QByteArrayLiteral(",") + QByteArray(ByNameMark.data(), ByNameMark.size());
    else if (search)
        line += ',' + QByteArray::number(r.results);
    line += "\r\n";
    return line;
}

// The days up to 1970 are not subtracted, so the result is for comparing or subtracting rows, not
// a Unix time. It counts the clock time as written and knows no time zone or clock change.
std::int64_t JournalRow::secondsSinceEpoch() const {
    // Days from civil (H. Hinnant's algorithm), counted from 0000-03-01.
    const int y = year - (month <= 2);
    const int era = y / 400;
    const int yoe = y - era * 400;
    // March is month 0 and February month 11, which puts the leap day at the end of the counted
    // year: 1 April has mp 1 and doy (153 + 2) / 5 = 31.
    const int mp = (month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years of the Gregorian calendar have 146097 days.
    const std::int64_t days = std::int64_t{era} * 146097 + doe;
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

// Takes one line without its line feed; a carriage return left at the end is removed. A line that
// breaks one of the rules below gives nullopt, and so does the header, whose first field is no
// date.
std::optional<JournalRow> parseJournalLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    std::array<std::string_view, FieldCount> f;
    std::array<bool, FieldCount> quoted{};
    const int fields = splitFields(line, f, quoted);
    if (fields != FieldCount && fields != PictureFieldCount && fields != LabelFieldCount &&
        fields != ErrorFieldCount && fields != OldFieldCount)
        return std::nullopt;
    JournalRow row;
    if (!dateAndTime(f[0], f[1], row))
        return std::nullopt;
    std::size_t kind = 0;
    while (kind < KindNames.size() && f[3] != KindNames[kind])
        ++kind;
    if (kind == KindNames.size())
        return std::nullopt;
    row.kind = static_cast<ScanKind>(kind);
    // A search row carries its number of results in the last field, so a shorter one cannot be
    // whole.
    if (row.kind == ScanKind::Search && fields != FieldCount)
        return std::nullopt;
    if (row.kind == ScanKind::Article) {
        if (!number(f[4], row.articleId) || !parsePrice(f[6], row.price))
            return std::nullopt;
    } else if (row.kind == ScanKind::Search) {
        if ((!f[4].empty() && !number(f[4], row.articleId)) || !f[6].empty())
            return std::nullopt;
    } else if (!f[4].empty() || !f[6].empty()) {
        return std::nullopt;
    }
    if (f[7] == "sí")
        row.offer = true;
    else if (f[7] != "no")
        return std::nullopt;
    row.rawCode = f[2];
    row.codeQuoted = quoted[2];
    // The outer quotes are already gone, so the code 0750 arrives as =""0750"": three characters
    // in front and two behind, and 9 - 5 = 4 are kept. The test for 5 keeps the two ends from
    // overlapping, as they would in =""", where the length to keep would wrap around.
    if (row.codeQuoted && f[2].size() >= 5 && f[2].starts_with("=\"\"") && f[2].ends_with("\"\"")) {
        row.rawCode = f[2].substr(3, f[2].size() - 5);
        row.codeFormula = true;
    }
    if (fields == FieldCount) {
        // Written only where it says something: an empty one is no row of ours.
        if (row.kind == ScanKind::Article && f[12] == ByNameMark)
            row.byName = true;
        else if (row.kind == ScanKind::Search) {
            if (!number(f[12], row.results) || row.results < 0)
                return std::nullopt;
        } else
            return std::nullopt;
    }
    if (fields >= PictureFieldCount) {
        std::size_t mark = 0;
        while (mark < PictureNames.size() && f[11] != PictureNames[mark])
            ++mark;
        // Mark 0 is the empty text, the one mark that rows other than articles may have.
        if (mark == PictureNames.size() || (mark != 0 && row.kind != ScanKind::Article))
            return std::nullopt;
        row.picture = static_cast<PictureMark>(mark);
    }
    // Rows too short for a field keep the JournalRow's default for it. The kg field, f[9], is not
    // read back.
    if (fields >= LabelFieldCount) {
        std::size_t mark = 0;
        while (mark < ScaleNames.size() && f[10] != ScaleNames[mark])
            ++mark;
        if (mark == ScaleNames.size())
            return std::nullopt;
        row.scale = static_cast<ScaleMark>(mark);
    }
    if (row.kind == ScanKind::Restart && fields >= ErrorFieldCount && !f[8].empty()) {
        // "AAAA-MM-DD HH:MM:SS", as the row's own date and time are written.
        const std::string_view seen = f[8];
        // A second row takes the parts of this time, so that the row's own date and time are not
        // overwritten.
        JournalRow at;
        if (seen.size() != 19 || seen[10] != ' ' ||
            !dateAndTime(seen.substr(0, 10), seen.substr(11), at))
            return std::nullopt;
        row.lastSeenSeconds = at.secondsSinceEpoch();
    } else if (fields >= ErrorFieldCount) {
        // A restart row with no last-seen time comes through here as well, which is fine as its
        // field is empty.
        if (row.kind != ScanKind::Error && !f[8].empty())
            return std::nullopt;
        row.rawError = f[8];
        row.errorQuoted = quoted[8];
    }
    row.rawDescription = f[5];
    row.descriptionQuoted = quoted[5];
    return row;
}

// The padding gives every part a fixed width, which journalFileDate relies on, and makes the names
// sort by date.
QString journalFileName(int year, int month, int day) {
    return QStringLiteral("consultas-%1-%2-%3.csv")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

// ScanJournal::removeOld deletes files by this answer, so the whole name must fit: 10 characters
// of prefix, 10 of date, 4 of suffix. A looser test would put other files in the folder at risk.
std::optional<QDate> journalFileDate(const QString& fileName) {
    static const QString prefix = QStringLiteral("consultas-");
    static const QString suffix = QStringLiteral(".csv");
    if (fileName.size() != prefix.size() + 10 + suffix.size() || !fileName.startsWith(prefix) ||
        !fileName.endsWith(suffix, Qt::CaseInsensitive))
        return std::nullopt;
    // A date that is not in the calendar, such as 30 February, comes back invalid, and the file is
    // not taken for a day file.
    const QDate date = QDate::fromString(fileName.mid(prefix.size(), 10), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace lz
