/*
 * Turns the daily journal files of a date range into one summary: counters, ranked lists and
 * outages. summarizeJournal sizes the per-day counters, readDay splits each file into rows and
 * hands those inside the range to a single Tally, and Tally::finish turns the gathered tallies
 * into the sorted lists once the last day is read. addLogOutages is a later, separate step: it
 * takes the range and the outages from a finished summary, adds those found in the program's log
 * and joins the ones that overlap.
 */
#include "report/JournalSummary.h"

#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lz {

namespace {

// Goes through UTF-16, so accented folder names do not depend on the system's narrow encoding.
QString qtPath(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

// How the journal's restart row says the run before ended, when it hung.
constexpr std::string_view HungDescription = "dejó de responder";

QDateTime dateTimeOf(const JournalRow& row) {
    return QDateTime(QDate(row.year, row.month, row.day), QTime(row.hour, row.minute, row.second));
}

// The moment of a row, kept as numbers: a QDateTime per row costs more than the rest of its
// reading.
struct Moment {
    // -1 stands for no row yet, so the first row with seconds of 0 or more is taken.
    std::int64_t seconds = -1;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

    // An equal second also replaces the moment, so among rows of the same second the one read last
    // wins. The tests with >= in Tally follow the same rule.
    void takeIfLater(const JournalRow& row, std::int64_t rowSeconds) {
        if (rowSeconds < seconds)
            return;
        *this = {rowSeconds, row.year, row.month, row.day, row.hour, row.minute, row.second};
    }
    QDateTime dateTime() const {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
    }
};

// One tally per raw spelling of a code in the journal. Tally::add fills the first four fields by
// position, so their order matters; label and misread start false there.
struct CodeTally {
    int count = 0;
    bool quoted = false, formula = false;
    Moment last;
    // A scale label's article key found in no article; a label misread.
    bool label = false, misread = false;
};

// Texts stay as the raw bytes of the row, with the flags needed to decode them, so that decoding
// is done once per article at the end and not once per scan. Price, description and code belong to
// the latest scan.
struct ArticleTally {
    int count = 0;
    Moment last;
    std::int64_t price = 0;
    std::string description, code;
    bool quoted = false, codeQuoted = false, codeFormula = false;
    // Scans shown at 0.00.
    int zeroCount = 0;
    Moment zeroLast;
    std::string zeroCode;
    bool zeroCodeQuoted = false, zeroCodeFormula = false;
    // The latest known picture mark and when it was written.
    PictureMark picture = PictureMark::Unknown;
    std::int64_t pictureSeconds = -1;
};

struct ErrorTally {
    int count = 0;
    Moment last;
};

// Tallies by code: the most frequent first, the later last scan first among equals.
template <typename T> void byCountThenLatest(std::vector<T>& items) {
    // The hash maps give their items in no fixed order and std::sort is not stable, so the
    // comparison by code is what keeps the order of equal items from changing between runs.
    std::sort(items.begin(), items.end(), [](const T& a, const T& b) {
        if (a.count != b.count)
            return a.count > b.count;
        if (a.last != b.last)
            return a.last > b.last;
        return a.code < b.code;
    });
}

// Together with std::equal_to<>, is_transparent lets the map be searched with a string_view, so a
// code already known costs no new std::string. This needs equal hashes for a string and a view of
// the same text, which the standard guarantees.
struct ViewHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>()(text);
    }
};

// Gathers rows across all days. add writes plain counters straight into the summary and keeps the
// rest in maps; finish appends the lists, so it must run once, after the last add. The summary is
// held by reference and has to outlive the tally.
class Tally {
public:
    explicit Tally(JournalSummary& s) : m_s(s) {}

    // dayIndex is used unchecked as an index into the per-day counters, so the caller must have
    // tested it against the range. Texts that are kept are copied, since the file's bytes go away
    // when readDay returns.
    void add(const JournalRow& row, std::int64_t dayIndex) {
        ++m_s.rows;
        if (row.kind == ScanKind::Restart) {
            // No scan: it neither counts among them nor ends an outage.
            ++m_s.restartsPerDay[static_cast<std::size_t>(dayIndex)];
            Restart r{dateTimeOf(row), {}, row.rawDescription == HungDescription};
            // A negative lastSeenSeconds means the journal does not know it, and lastSeen stays
            // invalid. Otherwise only the difference between the two counts is applied to the
            // row's own time: a restart at 09:00:00 last seen 600 seconds before gives 08:50:00.
            if (row.lastSeenSeconds >= 0)
                r.lastSeen = r.at.addSecs(row.lastSeenSeconds - row.secondsSinceEpoch());
            m_s.restarts.push_back(r);
            return;
        }
        // Leaves before the scan counters and the outage logic below, so a search neither counts
        // as a scan nor ends an outage.
        if (row.kind == ScanKind::Search) {
            addSearch(row);
            return;
        }
        ++m_s.perKind[static_cast<std::size_t>(row.kind)];
        ++m_s.perHour[static_cast<std::size_t>(row.hour)];
        ++m_s.perDay[static_cast<std::size_t>(dayIndex)];
        const std::int64_t seconds = row.secondsSinceEpoch();
        switch (row.kind) {
        case ScanKind::NotFound: {
            ++m_s.notFoundPerDay[static_cast<std::size_t>(dayIndex)];
            auto it = m_codes.find(row.rawCode);
            if (it == m_codes.end())
                it = m_codes
                         .emplace(std::string(row.rawCode),
                                  CodeTally{0, row.codeQuoted, row.codeFormula, {}})
                         .first;
            ++it->second.count;
            it->second.last.takeIfLater(row, seconds);
            // Both marks stick: one marked row is enough for the whole tally, whatever the other
            // rows say.
            it->second.label |= row.scale == ScaleMark::Label;
            it->second.misread |= row.scale == ScaleMark::Misread;
            break;
        }
        case ScanKind::Article: {
            ArticleTally& t = m_articles[row.articleId];
            ++t.count;
            // The fields of the latest scan are replaced together, so price, description and code
            // come from the same row.
            if (seconds >= t.last.seconds) {
                t.last.takeIfLater(row, seconds);
                t.price = row.price;
                t.description.assign(row.rawDescription);
                t.quoted = row.descriptionQuoted;
                t.code.assign(row.rawCode);
                t.codeQuoted = row.codeQuoted;
                t.codeFormula = row.codeFormula;
            }
            // Followed apart from the latest scan: a newer row without a picture mark must not
            // wipe out an older known one.
            if (row.picture != PictureMark::Unknown && seconds >= t.pictureSeconds) {
                t.picture = row.picture;
                t.pictureSeconds = seconds;
                m_s.picturesKnown = true;
            }
            if (row.price == 0) {
                ++t.zeroCount;
                // The code of the latest scan at zero is kept on its own, because the article's
                // latest scan may show a price again and carry another code.
                if (seconds >= t.zeroLast.seconds) {
                    t.zeroLast.takeIfLater(row, seconds);
                    t.zeroCode.assign(row.rawCode);
                    t.zeroCodeQuoted = row.codeQuoted;
                    t.zeroCodeFormula = row.codeFormula;
                }
            }
            break;
        }
        case ScanKind::Error: {
            // Rare: decoded at once.
            ErrorTally& t =
                m_errors[{QString::fromUtf8(row.code()), QString::fromUtf8(row.error())}];
            ++t.count;
            t.last.takeIfLater(row, seconds);
            break;
        }
        default:
            break;
        }
        // A run of scans that met the database out of reach is one outage; the
        // next scan answered in any other way ends it.
        if (row.kind == ScanKind::Unavailable) {
            // Scans out of reach at 10:00 and 10:02 and an article at 10:05 give one outage from
            // 10:00 to 10:05 with 2 scans and a known end. Until that answer comes, end is the
            // last failed scan.
            if (!m_open) {
                m_open = Outage{dateTimeOf(row), dateTimeOf(row), false, 0};
            }
            m_open->end = dateTimeOf(row);
            ++m_open->scans;
        } else if (m_open) {
            m_open->end = dateTimeOf(row);
            m_open->endKnown = true;
            m_s.outages.push_back(*m_open);
            m_open.reset();
        }
    }

    // An outage still open here has no answered scan after it, so it is stored with endKnown false
    // and ends at its last failed scan.
    void finish() {
        if (m_open)
            m_s.outages.push_back(*m_open);
        // One code may have been written in two ways (before and after codes
        // became text formulas): counted once.
        QHash<QString, std::size_t> seen;
        for (const auto& [raw, t] : m_codes) {
            const QString code = QString::fromUtf8(JournalRow::codeText(raw, t.quoted, t.formula));
            // A code goes to the doubtful list when the scan was marked misread or when its own
            // check digit does not fit; the others were read well and are simply not in the
            // database.
            std::vector<NotFoundCode>& list =
                t.misread || checkDigitWrong(code) ? m_s.doubtful : m_s.notFound;
            const auto at = seen.constFind(code);
            if (at == seen.constEnd()) {
                // The size before push_back is the index the new item will get, so the insert must
                // come first. An index is kept, not a pointer, because the list may move its items
                // as it grows.
                seen.insert(code, list.size());
                list.push_back({code, t.count, t.last.dateTime(), t.label});
            } else {
                NotFoundCode& c = list[*at];
                c.count += t.count;
                c.last = std::max(c.last, t.last.dateTime());
                c.scaleLabel |= t.label;
            }
        }
        // Sorted only after the merging above: that changes the counts, and the indices in seen
        // hold only while the lists keep their order.
        byCountThenLatest(m_s.notFound);
        byCountThenLatest(m_s.doubtful);
        for (const auto& [key, t] : m_searches)
            m_s.searchesWithoutResult.push_back({t.text, t.count, t.last.dateTime()});
        // The same ranking as byCountThenLatest, written out because these items carry a text in
        // place of a code.
        std::sort(m_s.searchesWithoutResult.begin(), m_s.searchesWithoutResult.end(),
                  [](const SearchWithoutResult& a, const SearchWithoutResult& b) {
                      if (a.count != b.count)
                          return a.count > b.count;
                      if (a.last != b.last)
                          return a.last > b.last;
                      return a.text < b.text;
                  });
        for (const auto& [key, t] : m_errors)
            m_s.errors.push_back({key.first, key.second, t.count, t.last.dateTime()});
        byCountThenLatest(m_s.errors);
        // The code and the time are those of the latest scan at zero, while the description comes
        // from the article's latest scan at whatever price.
        for (const auto& [id, t] : m_articles)
            if (t.zeroCount > 0)
                m_s.zeroPriced.push_back(
                    {id,
                     QString::fromUtf8(
                         JournalRow::codeText(t.zeroCode, t.zeroCodeQuoted, t.zeroCodeFormula)),
                     QString::fromUtf8(JournalRow::fieldText(t.description, t.quoted)), t.zeroCount,
                     t.zeroLast.dateTime()});
        byCountThenLatest(m_s.zeroPriced);
        struct Ranked {
            std::int32_t id;
            const ArticleTally* tally;
        };
        // Ranks pointers so that the tallies and their strings are not copied; they stay valid
        // because m_articles no longer changes.
        std::vector<Ranked> ranked;
        ranked.reserve(static_cast<std::size_t>(m_articles.size()));
        for (const auto& [id, t] : m_articles)
            ranked.push_back({id, &t});
        // The limit by size keeps begin() + top inside the vector when fewer than 20 articles were
        // scanned. Only those first places get sorted; the rest stay in no particular order.
        const std::size_t top = std::min<std::size_t>(20, ranked.size());
        std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(top),
                          ranked.end(), [](const Ranked& a, const Ranked& b) {
                              if (a.tally->count != b.tally->count)
                                  return a.tally->count > b.tally->count;
                              return a.id < b.id;
                          });
        for (std::size_t i = 0; i < top; ++i) {
            const ArticleTally& t = *ranked[i].tally;
            m_s.topArticles.push_back(
                {ranked[i].id,
                 QString::fromUtf8(JournalRow::codeText(t.code, t.codeQuoted, t.codeFormula)),
                 QString::fromUtf8(JournalRow::fieldText(t.description, t.quoted)), t.count,
                 t.price});
        }
        addWithoutPicture();
    }

private:
    // Every search counts, but only one with exactly 0 results goes on to be listed.
    void addSearch(const JournalRow& row) {
        ++m_s.searches;
        if (row.results != 0)
            return;
        // Rare next to the scans: decoded at once; «Café» and «cafe» are one.
        const QString typed = QString::fromUtf8(row.description()).simplified();
        if (typed.isEmpty())
            return;
        // The steps depend on their order: decomposing splits «é» into «e» and a combining accent,
        // and only then can the accent be removed as a mark. «ñ» becomes «n» in the same way, so
        // «caña» and «cana» share a key too.
        const QString key = typed.toCaseFolded()
                                .normalized(QString::NormalizationForm_D)
                                .remove(QRegularExpression(QStringLiteral("\\p{Mn}")));
        SearchTally& t = m_searches[key];
        ++t.count;
        const std::int64_t seconds = row.secondsSinceEpoch();
        // The list shows the words as last typed; the folded key serves only for grouping.
        if (seconds >= t.last.seconds) {
            t.last.takeIfLater(row, seconds);
            t.text = typed;
        }
    }
    struct SearchTally {
        int count = 0;
        Moment last;
        QString text;
    };
    std::map<QString, SearchTally> m_searches;
    void addWithoutPicture() {
        // Equal counts go by code: decoded once per article without its picture, not per row.
        struct Missing {
            std::int32_t id;
            const ArticleTally* tally;
            QString code;
        };
        std::vector<Missing> missing;
        // Articles whose picture mark is still Unknown are left out: nothing in the journal says
        // that they lack one.
        for (const auto& [id, t] : m_articles)
            if (t.picture == PictureMark::Missing)
                missing.push_back(
                    {id, &t,
                     QString::fromUtf8(JournalRow::codeText(t.code, t.codeQuoted, t.codeFormula))});
        const std::size_t top = std::min<std::size_t>(20, missing.size());
        std::partial_sort(missing.begin(), missing.begin() + static_cast<std::ptrdiff_t>(top),
                          missing.end(), [](const Missing& a, const Missing& b) {
                              if (a.tally->count != b.tally->count)
                                  return a.tally->count > b.tally->count;
                              if (a.code != b.code)
                                  return a.code < b.code;
                              return a.id < b.id;
                          });
        for (std::size_t i = 0; i < top; ++i) {
            const ArticleTally& t = *missing[i].tally;
            m_s.withoutPicture.push_back(
                {missing[i].id, missing[i].code,
                 QString::fromUtf8(JournalRow::fieldText(t.description, t.quoted)), t.count,
                 t.price});
        }
    }

    JournalSummary& m_s;
    std::unordered_map<std::string, CodeTally, ViewHash, std::equal_to<>> m_codes;
    std::unordered_map<std::int32_t, ArticleTally> m_articles;
    std::map<std::pair<QString, QString>, ErrorTally> m_errors;
    // The outage now running. It lives here and not in readDay, so one that passes midnight goes
    // on into the next day's file.
    std::optional<Outage> m_open;
};

// Opens a file of the data folder where it is, for the QFile to read: a link
// in its place is not followed (root making the report must not read where
// it points) and a FIFO does not hold the report forever.
ReadOpening openInPlace(QFile& file, QIODevice::OpenMode mode = QIODevice::ReadOnly) {
    ReadOpening opened = openForReading(file.fileName().toStdU16String());
    // With AutoCloseHandle the QFile owns the descriptor once its open succeeds. When it fails the
    // descriptor is still ours to close, and kind is changed so that openDay does not take the
    // file for one that was opened.
    if (opened.fd >= 0 && !file.open(opened.fd, mode, QFileDevice::AutoCloseHandle)) {
        closeDescriptor(opened.fd);
        opened.fd = -1;
        opened.kind = FileKind::Other;
    }
    return opened;
}

// Why a day's file that is there could not be read, or nothing when it was
// opened (or is not there: a day the kiosk was off).
std::optional<QString> openDay(QFile& file) {
    // The reasons go from the most specific to the most general, and the system's own error text
    // is used only when none of the others fits.
    const ReadOpening opened = openInPlace(file);
    switch (opened.kind) {
    case FileKind::Regular:
    case FileKind::Absent:
        return std::nullopt;
    case FileKind::Link:
        // The kiosk never writes its journal through a link (ScanJournal
        // refuses one): a link there was put by someone else.
        return QStringLiteral("en su lugar hay un enlace");
    case FileKind::Other:
        break;
    }
    if (opened.denied)
        return QStringLiteral("no hay permiso para leerlo");
    // Only to say why: what is there was not opened.
    if (QFileInfo(file.fileName()).isDir())
        return QStringLiteral("en su lugar hay una carpeta");
    if (fileKindAt(file.fileName().toStdU16String()) == FileKind::Other)
        return QStringLiteral("no es un archivo común");
    return QStringLiteral("el sistema no dejó abrirlo (%1)")
        .arg(QString::fromStdString(systemErrorText(opened.error)));
}

// summarizeJournal passes the same summary as s and out. That works because the range and the size
// of perDay, read through s, do not change while rows are added.
void readDay(QDate day, const QString& path, const JournalSummary& s, Tally& tally,
             JournalSummary& out) {
    QFile file(path);
    if (const auto why = openDay(file)) {
        out.unreadable.push_back({day, path, *why});
        return;
    }
    // No reason and no open file means the day has no file: it is neither counted in files nor
    // listed as unreadable.
    if (!file.isOpen())
        return;
    ++out.files;
    const qint64 size = file.size();
    QByteArray copy;
    const char* data = nullptr;
    // An empty file cannot be mapped, so it takes the readAll way, as does a file whose mapping
    // fails. The mapping lasts as long as the QFile, which covers the whole loop below.
    if (uchar* mapped = size > 0 ? file.map(0, size) : nullptr) {
        data = reinterpret_cast<const char*>(mapped);
    } else {
        copy = file.readAll();
        data = copy.constData();
        // A broken share: what was read is not the day.
        if (file.error() != QFileDevice::NoError || copy.size() < size) {
            // Takes back the count made above, so a half-read day appears only among the
            // unreadable ones and none of its rows is tallied.
            --out.files;
            out.unreadable.push_back({day, path, QStringLiteral("falló la lectura a la mitad")});
            return;
        }
    }
    // A copy may be longer than size if the file grew in between, so its own length is used.
    const std::size_t length = data == copy.constData() ? static_cast<std::size_t>(copy.size())
                                                        : static_cast<std::size_t>(size);
    // Days are placed by the difference of their Julian day numbers: with a range starting on the
    // 1st, a row of the 3rd gets index 2, also where the months between differ in length.
    const qint64 fromDay = s.from.toJulianDay();
    const qint64 days = static_cast<qint64>(s.perDay.size());
    int cachedYear = 0, cachedMonth = 0, cachedDay = 0;
    qint64 cachedIndex = 0;
    std::size_t at = 0;
    bool first = true;
    while (at < length) {
        const void* nl = std::memchr(data + at, '\n', length - at);
        const std::size_t end =
            nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - data) : length;
        std::string_view line(data + at, end - at);
        at = end + 1;
        // Only the first line can hold the byte order mark and the column names. The mark has to
        // go first, or the names would not be found at the start of the line.
        if (first) {
            first = false;
            if (line.starts_with("\xEF\xBB\xBF"))
                line.remove_prefix(3);
            if (line.starts_with("fecha,"))
                continue;
        }
        if (line.empty() || line == "\r")
            continue;
        // A last line without its end was cut while being written.
        const std::optional<JournalRow> row = nl ? parseJournalLine(line) : std::nullopt;
        if (!row) {
            ++out.damaged;
            continue;
        }
        // The date is converted only when it differs from that of the row before, which spares
        // building a QDate for each row. An invalid date counts as damaged and leaves the
        // remembered one as it was.
        if (row->year != cachedYear || row->month != cachedMonth || row->day != cachedDay) {
            const QDate date(row->year, row->month, row->day);
            if (!date.isValid()) {
                ++out.damaged;
                continue;
            }
            cachedYear = row->year;
            cachedMonth = row->month;
            cachedDay = row->day;
            cachedIndex = date.toJulianDay() - fromDay;
        }
        // The row's own date decides, not the file's name. A row outside the range is skipped
        // without counting as damaged, and this test is what keeps the indices in Tally::add
        // within bounds.
        if (cachedIndex < 0 || cachedIndex >= days)
            continue;
        tally.add(*row, cachedIndex);
    }
}

} // namespace

// Checks codes of 8, 12 or 13 digits; false means that the digit fits or that the code is of
// another kind. For 12345670 the weighted sum is 7*3 + 6 + 5*3 + 4 + 3*3 + 2 + 1*3 = 60, and the
// outer % 10 turns 10 - 0 into the expected 0. With 12345678 the result is true.
bool checkDigitWrong(const QString& code) {
    const qsizetype n = code.size();
    if (n != 8 && n != 12 && n != 13)
        return false;
    int sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = code[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        // Weighted 3 and 1 from the digit before the check digit leftwards.
        if (i < n - 1)
            sum += (c - u'0') * ((n - 1 - i) % 2 == 1 ? 3 : 1);
    }
    return (10 - sum % 10) % 10 != code[n - 1].unicode() - u'0';
}

// -1 means that the last sign of life is unknown, which is not the same as 0 minutes. Whole
// minutes are kept, so 90 seconds give 1, and a last sign later than the restart, as after a clock
// was set back, gives 0.
qint64 Restart::minutesDown() const {
    if (!lastSeen.isValid())
        return -1;
    return std::max<qint64>(0, lastSeen.secsTo(at) / 60);
}

// Restarts and searches are not in perKind, so they are not in this total either.
int JournalSummary::scans() const {
    int total = 0;
    for (int n : perKind)
        total += n;
    return total;
}

JournalSummary summarizeJournal(const std::filesystem::path& folder, QDate from, QDate to) {
    JournalSummary s;
    s.from = from;
    s.to = to;
    // Both ends belong to the range: from the 1st to the 3rd, daysTo gives 2 and the count is 3.
    // It expects valid dates with from not after to.
    const auto days = static_cast<std::size_t>(from.daysTo(to) + 1);
    s.perDay.assign(days, 0);
    s.notFoundPerDay.assign(days, 0);
    s.restartsPerDay.assign(days, 0);
    // Built once for the whole range, after the counters have their size, so codes, articles and
    // outages add up across days.
    Tally tally(s);
    const QDir dir(qtPath(folder));
    for (QDate day = from; day <= to; day = day.addDays(1))
        readDay(day, dir.filePath(journalFileName(day.year(), day.month(), day.day())), s, tally,
                s);
    tally.finish();
    return s;
}

namespace {

// A line of the log that starts with its date and time, in either order of the day and year.
std::optional<QDateTime> logLineTime(const QString& line) {
    // \W* lets brackets or other signs stand before the date. Both patterns keep hour, minute and
    // seconds in groups 4 to 6, so the code below reads them alike; seconds left out are captured
    // as an empty text, which toInt turns into 0.
    static const QRegularExpression iso(
        QStringLiteral(R"(^\W*(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})(?::(\d{2}))?)"));
    static const QRegularExpression dmy(
        QStringLiteral(R"(^\W*(\d{2})/(\d{2})/(\d{4}) (\d{2}):(\d{2})(?::(\d{2}))?)"));
    int y = 0, mo = 0, d = 0;
    QRegularExpressionMatch m = iso.match(line);
    if (m.hasMatch()) {
        y = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        d = m.captured(3).toInt();
    } else if (m = dmy.match(line); m.hasMatch()) {
        d = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        y = m.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    const QDateTime when(QDate(y, mo, d), QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                                                m.captured(6).toInt()));
    // Digits of the right shape can still be no date, such as month 13; such a line counts as
    // having no time.
    if (!when.isValid())
        return std::nullopt;
    return when;
}

// Looks for parts of words in any case, so a stem like «recuper» finds its various endings.
bool mentionsAny(const QString& text, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* w) {
        return text.contains(QString::fromUtf8(w), Qt::CaseInsensitive);
    });
}

} // namespace

// Expects a summary with its range set, and its journal outages already in place if they are to be
// joined with those of the log.
void addLogOutages(JournalSummary& s, const std::filesystem::path& folder) {
    const QDir dir(qtPath(folder));
    // The rolled-over files are older: read them first.
    QStringList names;
    for (int i = 9; i >= 1; --i)
        names << QStringLiteral("lumbrazetal.log.%1").arg(i)
              << QStringLiteral("lumbrazetal.%1.log").arg(i);
    names << QStringLiteral("lumbrazetal.log");
    // The range runs from the first midnight up to, but not including, the midnight after its last
    // day.
    const QDateTime first(s.from, QTime(0, 0));
    const QDateTime last(s.to.addDays(1), QTime(0, 0));
    // Both are declared outside the loop over the files, so an outage that began in a rolled-over
    // file can be closed by a line of the next one.
    std::vector<Outage> found;
    std::optional<Outage> open;
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        if (openInPlace(file, QIODevice::ReadOnly | QIODevice::Text).fd < 0)
            continue;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            const auto when = logLineTime(line);
            if (!when)
                continue;
            const bool down =
                mentionsAny(line, {"inaccesible", "sin conexión", "sin servicio",
                                   "no se pudo conectar", "conexión perdida",
                                   "se perdió la conexión", "no responde", "conexión fallida"});
            // A failure word wins over a recovery word in the same line: one that says «sin
            // conexión» and also speaks of reconnecting is still down.
            const bool up = !down && mentionsAny(line, {"recuper", "reconect", "restablec"});
            // The first failure line opens an outage, further ones only move its end, and a
            // recovery line with none open is ignored. Its scans stay 0, since log lines are not
            // scans.
            if (down && !open)
                open = Outage{*when, *when, false, 0};
            else if (down)
                open->end = *when;
            else if (up && open) {
                open->end = *when;
                open->endKnown = true;
                found.push_back(*open);
                open.reset();
            }
        }
    }
    if (open)
        found.push_back(*open);
    // Filtered only now because an outage may begin before the range. One from 23:50 of the day
    // before until 00:10 of the first day is kept, with its full length.
    for (const Outage& o : found)
        if (o.end >= first && o.start < last)
            s.outages.push_back(o);
    // Sorting by start lets the loop below compare each outage with the last joined one alone.
    std::sort(s.outages.begin(), s.outages.end(),
              [](const Outage& a, const Outage& b) { return a.start < b.start; });
    // One outage seen by both the journal and the log is shown once.
    std::vector<Outage> joined;
    for (const Outage& o : s.outages) {
        // A journal outage from 10:00 to 10:05 with 2 scans and a log one from 10:03 to 10:08
        // become one from 10:00 to 10:08 with 2 scans. Outages that only touch are joined too.
        if (!joined.empty() && o.start <= joined.back().end) {
            Outage& j = joined.back();
            // Whether the end is known goes with the later end. When both end at the same moment,
            // it is enough that one of them knows it.
            if (o.end > j.end) {
                j.end = o.end;
                j.endKnown = o.endKnown;
            } else if (o.end == j.end) {
                j.endKnown = j.endKnown || o.endKnown;
            }
            j.scans += o.scans;
        } else {
            joined.push_back(o);
        }
    }
    s.outages = std::move(joined);
}

} // namespace lz
