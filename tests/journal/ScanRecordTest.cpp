/*
 * Turns lookup results into journal rows, checks their exact bytes and reads them back. Builders
 * make PriceResult values; scanRecordOf, searchRecord or unavailableRecord makes a record for a
 * fixed moment, journalLine writes it as CSV, and parseJournalLine must recover the same values.
 * Other tests feed the parser hand-written lines: rows of older shapes must still be read, damaged
 * ones refused. The name of a day's file is checked in both directions as well.
 */
#include "journal/ScanRecord.h"
#include "tests/support/PriceResults.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace lz {
namespace {

// Hour, minute and second have one digit each, so the rows also prove the zero padding: 09:05:07.
const QDateTime At(QDate(2026, 12, 14), QTime(9, 5, 7));

using test::notFound;

// count is in ten-thousandths: 877500 is 87.75 in the row, and 535851 is 53.5851, shown as 53.59.
// The amount passed after it is 1.00 higher, so a row built from the wrong one would differ.
PriceResult article(const QString& code, const QString& description, std::int64_t count,
                    bool offer) {
    PriceResult r =
        test::article(code, description, QStringLiteral("Pieza"), count, count + 10000, offer);
    r.ArticleID = 417;
    return r;
}

PriceResult customer() {
    PriceResult r;
    r.Code = QStringLiteral("C0002");
    r.Stage = LookupStage::KeySearched;
    r.Points = CustomerPoints{QStringLiteral("María Pérez Núñez"), QStringLiteral("1,250")};
    return r;
}

// Starts from a complete article, so the empty article, description and price fields of the
// expected rows show that a failure drops them. With unreachable set the row becomes "sin
// servicio" and loses the error text too; otherwise it is "error" and keeps "lock conflict".
PriceResult failed(bool unreachable) {
    PriceResult r = article(QStringLiteral("7501"), QStringLiteral("Café"), 10000, false);
    r.Stage = LookupStage::ArticleRead;
    r.ErrorText = QStringLiteral("lock conflict");
    r.Unreachable = unreachable;
    return r;
}

// A weight label: the article's key, what was paid and the weight.
PriceResult weighed() {
    // The article's own price is 42.00 but the label's amount is 51.83; the row must show 51.83,
    // what was paid.
    PriceResult r = article(QStringLiteral("1031"), QStringLiteral("Manzana roja"), 420000, false);
    r.FromLabel = true;
    r.Scale = ScaleSale{true, 1234, Money::fromCount(518300), Money::fromCount(518300)};
    return r;
}

PriceResult labelMisread() {
    PriceResult r;
    r.Code = QStringLiteral("2010311012349");
    r.Misread = true;
    return r;
}

// It may have been a customer's key.
PriceResult failedBeforeTheKey() {
    PriceResult r = notFound(QStringLiteral("C0002"));
    // The stage decides whether the code is written. At Started the row leaves it empty, although
    // the result holds C0002; at ArticleRead, as in failed, the row keeps it.
    r.Stage = LookupStage::Started;
    r.ErrorText = QStringLiteral("lock conflict");
    return r;
}

ScanRecord withPicture(ScanRecord record, PictureMark picture) {
    record.picture = picture;
    return record;
}

ScanRecord foundByName(ScanRecord record) {
    record.picture = PictureMark::Shown;
    record.byName = true;
    return record;
}

struct RowCase {
    const char* name;
    ScanRecord record;
    const char* line;
};

// Each kind of scan, and the texts a spreadsheet would misread unquoted.
TEST(ScanRecord, EachKindAndTextBecomesOneCsvRow) {
    // A code is written as the formula ="..." and then quoted for CSV, so a quote inside it is
    // doubled twice: 1"2 becomes ="1""2" and then "=""1""""2""". A newline or tab becomes U+FFFD,
    // the bytes EF BF BD; the literals are split after it, since a hex escape would otherwise take
    // in the digits that follow. A search has its count as a thirteenth field; one given up writes
    // 0 there and leaves the article empty.
    const RowCase cases[] = {
        {"article_on_offer",
         scanRecordOf(article("7501000000005", "Café molido 400 g", 877500, true), At),
         "2026-12-14,09:05:07,\"=\"\"7501000000005\"\"\",artículo,417,Café molido 400 "
         "g,87.75,sí,,,,\r\n"},
        {"article_price_rounded_as_shown",
         scanRecordOf(article("75", "Chocolate", 535851, false), At),
         "2026-12-14,09:05:07,\"=\"\"75\"\"\",artículo,417,Chocolate,53.59,no,,,,\r\n"},
        {"comma_and_quote_quoted",
         scanRecordOf(article("A,1", "Tornillo 1/4\" x 2, caja", 10000, false), At),
         "2026-12-14,09:05:07,\"=\"\"A,1\"\"\",artículo,417,\"Tornillo 1/4\"\" x 2, "
         "caja\",1.00,no,,,,\r\n"},
        {"not_found", scanRecordOf(notFound("9999999999"), At),
         "2026-12-14,09:05:07,\"=\"\"9999999999\"\"\",no encontrado,,,,no,,,,\r\n"},
        {"control_characters_stay_on_one_line", scanRecordOf(notFound("12\n34\t5"), At),
         "2026-12-14,09:05:07,\"=\"\"12\xEF\xBF\xBD"
         "34\xEF\xBF\xBD"
         "5\"\"\",no encontrado,,,,no,,,,\r\n"},
        // A string literal inside the text formula: it runs nothing.
        {"formula_never_runs", scanRecordOf(notFound("=HYPERLINK(1)"), At),
         "2026-12-14,09:05:07,\"=\"\"=HYPERLINK(1)\"\"\",no encontrado,,,,no,,,,\r\n"},
        {"quote_in_the_code", scanRecordOf(notFound("1\"2"), At),
         "2026-12-14,09:05:07,\"=\"\"1\"\"\"\"2\"\"\",no encontrado,,,,no,,,,\r\n"},
        {"customer", scanRecordOf(customer(), At), "2026-12-14,09:05:07,,cliente,,,,no,,,,\r\n"},
        {"lookup_error", scanRecordOf(failed(false), At),
         "2026-12-14,09:05:07,\"=\"\"7501\"\"\",error,,,,no,lock conflict,,,\r\n"},
        {"database_out_of_reach", scanRecordOf(failed(true), At),
         "2026-12-14,09:05:07,\"=\"\"7501\"\"\",sin servicio,,,,no,,,,\r\n"},
        {"unavailable_knows_no_code", unavailableRecord(At),
         "2026-12-14,09:05:07,,sin servicio,,,,no,,,,\r\n"},
        // A scale label: the key, what was paid and the weight; a misread label as scanned.
        {"weight_label", scanRecordOf(weighed(), At),
         "2026-12-14,09:05:07,\"=\"\"1031\"\"\",artículo,417,Manzana roja,51.83,no,,1.234,"
         "etiqueta,\r\n"},
        {"label_misread", scanRecordOf(labelMisread(), At),
         "2026-12-14,09:05:07,\"=\"\"2010311012349\"\"\",no encontrado,,,,no,,,lectura "
         "dudosa,\r\n"},
        {"error_before_the_key_keeps_no_code", scanRecordOf(failedBeforeTheKey(), At),
         "2026-12-14,09:05:07,,error,,,,no,lock conflict,,,\r\n"},
        // Whether the article's picture was found; only an article has one.
        {"picture_shown",
         withPicture(scanRecordOf(article("75", "Chocolate", 535851, false), At),
                     PictureMark::Shown),
         "2026-12-14,09:05:07,\"=\"\"75\"\"\",artículo,417,Chocolate,53.59,no,,,,sí\r\n"},
        {"weight_label_picture_missing",
         withPicture(scanRecordOf(weighed(), At), PictureMark::Missing),
         "2026-12-14,09:05:07,\"=\"\"1031\"\"\",artículo,417,Manzana roja,51.83,no,,1.234,"
         "etiqueta,no\r\n"},
        {"a_code_not_found_has_no_picture",
         withPicture(scanRecordOf(notFound("9999999999"), At), PictureMark::Missing),
         "2026-12-14,09:05:07,\"=\"\"9999999999\"\"\",no encontrado,,,,no,,,,\r\n"},
        // A search by name: the article touched and marked so; what was typed,
        // what was listed and the one chosen, none when the customer gave up.
        {"article_found_by_name",
         foundByName(scanRecordOf(article("75", "Chocolate", 535851, false), At)),
         "2026-12-14,09:05:07,\"=\"\"75\"\"\",artículo,417,Chocolate,53.59,no,,,,sí,nombre\r\n"},
        {"search_chosen", searchRecord(At, "cafe mol", 3, 417),
         "2026-12-14,09:05:07,,búsqueda,417,cafe mol,,no,,,,,3\r\n"},
        {"search_given_up_typed_like_a_formula", searchRecord(At, "=1+1", 0, 0),
         "2026-12-14,09:05:07,,búsqueda,,'=1+1,,no,,,,,0\r\n"},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray line = journalLine(c.record);
        EXPECT_EQ(line.toStdString(), std::string(c.line));
        // What is written reads back as written.
        const auto row = parseJournalLine(std::string_view(line.constData(), line.size() - 2));
        // The parser was given the line without its last two bytes, the \r\n. A refused line stops
        // the whole test here, later cases included, since the checks below dereference the row.
        ASSERT_TRUE(row);
        EXPECT_EQ(row->kind, c.record.kind);
        // A customer's row has an empty code field, so there is no code to compare. For the others
        // the expected code gets the same replacement the writer makes: 12, newline, 34, tab, 5
        // comes back with U+FFFD in both places.
        if (c.record.kind != ScanKind::Customer) {
            EXPECT_EQ(QString::fromUtf8(row->code()), QString(c.record.code)
                                                          .replace(QChar('\n'), QChar(0xfffd))
                                                          .replace(QChar('\t'), QChar(0xfffd)));
        }
        // The row for the search =1+1 holds '=1+1, and the apostrophe must be gone again after
        // reading. For failures both sides must be empty, so the record itself has dropped the
        // description.
        EXPECT_EQ(QString::fromUtf8(row->description()), c.record.description);
        EXPECT_EQ(QString::fromUtf8(row->error()), c.record.errorText);
        EXPECT_EQ(row->scale, c.record.scale);
        // Only an article's row holds a picture mark. The not-found case sets Missing on its
        // record, yet the field stays empty and must read as Unknown.
        EXPECT_EQ(row->picture,
                  c.record.kind == ScanKind::Article ? c.record.picture : PictureMark::Unknown);
        EXPECT_EQ(row->byName, c.record.byName);
        EXPECT_EQ(row->results, c.record.results);
        // A search given up has article 0, written as an empty field and read back as 0. For the
        // other kinds the number is covered by the text comparison alone.
        if (c.record.kind == ScanKind::Search)
            EXPECT_EQ(row->articleId, c.record.articleId);
        EXPECT_EQ(row->hour, 9);
        EXPECT_EQ(row->second, 7);
        if (c.record.kind == ScanKind::Article) {
            // The row's price is in whole cents: 535851 rounds to 535900, which divided by 100
            // gives 5359, the 53.59 of the line.
            EXPECT_EQ(row->price, c.record.finalPrice.roundedToCents().count() / 100);
        }
    }
}

// Rows written before codes became text formulas, errors got their field and
// pictures their mark read as they did: a journal that spans the update is one
// journal.
TEST(ScanRecord, RowsOfTheEarlierShapeStillRead) {
    struct Case {
        const char* line;
        const char* code;
        ScanKind kind;
    };
    // These rows end after eight, nine or eleven fields, and each length must be read. The codes
    // come plain, CSV-quoted, behind an apostrophe and as a text formula.
    const Case cases[] = {
        {"2026-12-14,09:05:07,0123,artículo,417,Café,87.75,sí", "0123", ScanKind::Article},
        {"2026-12-14,09:05:07,\"A,1\",no encontrado,,,,no", "A,1", ScanKind::NotFound},
        {"2026-12-14,09:05:07,'=HYPERLINK(1),no encontrado,,,,no", "=HYPERLINK(1)",
         ScanKind::NotFound},
        {"2026-12-14,09:05:07,7501,error,,,,no", "7501", ScanKind::Error},
        // Before the scale labels' two fields.
        {"2026-12-14,09:05:07,\"=\"\"0123\"\"\",no encontrado,,,,no,", "0123", ScanKind::NotFound},
        // Before the picture mark.
        {"2026-12-14,09:05:07,\"=\"\"1031\"\"\",artículo,417,Manzana roja,51.83,no,,1.234,etiqueta",
         "1031", ScanKind::Article},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto row = parseJournalLine(c.line);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->code().toStdString(), c.code);
        EXPECT_EQ(row->kind, c.kind);
        EXPECT_TRUE(row->error().isEmpty());
        EXPECT_EQ(row->picture, PictureMark::Unknown);
    }
}

// Past Excel's 255 characters of a literal, a code is plain text, with the
// apostrophe before a formula's first character.
TEST(ScanRecord, ACodeLongerThanALiteralIsPlainText) {
    // 256 characters in all, one more than the literal may hold; the leading = is what calls for
    // the apostrophe.
    const QString code = QLatin1Char('=') + QString(255, QLatin1Char('9'));
    const QByteArray line = journalLine(scanRecordOf(notFound(code), At));
    EXPECT_TRUE(line.contains(",'" + code.toLatin1() + ",no encontrado,")) << line.toStdString();
    const auto row = parseJournalLine(std::string_view(line.constData(), line.size() - 2));
    ASSERT_TRUE(row);
    EXPECT_EQ(QString::fromUtf8(row->code()), code);
}

TEST(ScanRecord, CustomerIsNeverIdentified) {
    const QByteArray line = journalLine(scanRecordOf(customer(), At));
    for (const char* identifying : {"C0002", "María", "Pérez", "1,250", "1250"})
        EXPECT_FALSE(line.contains(identifying)) << identifying << " in " << line.toStdString();
    // Nor by the server's message of a failure before the key was known.
    PriceResult quoted = failedBeforeTheKey();
    // A server message can quote the key it failed on. The row keeps the message but has … between
    // the quotes, which CSV then doubles.
    quoted.ErrorText = QStringLiteral("conversion error from string \"C0002\"");
    EXPECT_EQ(journalLine(scanRecordOf(quoted, At)).toStdString(),
              "2026-12-14,09:05:07,,error,,,,no,\"conversion error from string \"\"…\"\"\",,,\r\n");
}

TEST(ScanRecord, DamagedLinesAreNoRows) {
    // After the empty line and the header, the rows lie close to valid ones: 87 is refused where
    // 87.75 would pass, and month 13 where 12 would. Later fields may be absent, but one that is
    // present must fit its kind, so an error text or a picture mark on a not-found row refuses the
    // whole line.
    const char* damaged[] = {
        "",
        "fecha,hora,código,tipo,artículo,descripción,precio final,oferta",
        "2026-12-14,09:05:07,7501,artículo,417,Café molido,87.7",    // cut by a crash
        "2026-12-14,09:05:07,7501,artículo,417,Café molido,87.75,s", // cut inside the last field
        "2026-12-14,09:05:07,7501,artículo,417,\"Café molido,87.75,sí",
        "2026-12-14,09:05:07,7501,artículo,,Café molido,87.75,sí",
        "2026-12-14,09:05:07,7501,artículo,417,Café molido,87,sí",
        "2026-12-14,09:05:07,7501,consulta,417,Café molido,87.75,sí",
        "2026-13-14,09:05:07,7501,no encontrado,,,,no",
        "14/12/2026,09:05:07,7501,no encontrado,,,,no",
        "2026-12-14,25:05:07,7501,no encontrado,,,,no",
        "2026-12-14,09:05:07,7501,no encontrado,,,,no,solo un error lleva texto",
        "2026-12-14,09:05:07,7501,error,,,,no,lock conflict,extra",
        "2026-12-14,09:05:07,,búsqueda,,cafe,,no,,,,",        // a search without its count
        "2026-12-14,09:05:07,,búsqueda,,cafe,,no,,,,,tres",   // nor a number of them
        "2026-12-14,09:05:07,,búsqueda,,cafe,87.75,no,,,,,1", // a search has no price
        "2026-12-14,09:05:07,,no encontrado,,,,no,,,,,1",     // nor the others a count
        "2026-12-14,09:05:07,7501,no encontrado,,,,",
        "2026-12-14,09:05:07,7501,no encontrado,12,,,no",
        "2026-12-14,09:05:07,7501,no encontrado,,,,no,,,,no", // a picture of no article
        "2026-12-14,09:05:07,7501,artículo,417,Café molido,87.75,no,,,,quizá",
        "2026-12-14,09:05:07,7501,artículo,417,Café molido,87.75,no,,,,sí,",
    };
    for (const char* line : damaged)
        EXPECT_FALSE(parseJournalLine(line)) << line;
}

TEST(ScanRecord, DayFileNames) {
    EXPECT_EQ(journalFileName(2026, 3, 7), QStringLiteral("consultas-2026-03-07.csv"));
    EXPECT_EQ(journalFileDate(QStringLiteral("consultas-2026-03-07.csv")), QDate(2026, 3, 7));
    // The first has the right shape but names no real day, 30 February; the others lack the
    // padding, start differently or go on after .csv.
    for (const char* other :
         {"consultas-2026-02-30.csv", "consultas-2026-3-7.csv",
          "reporte-consultas-no-encontrados.csv", "consultas-2026-03-07.csv.bak"})
        EXPECT_FALSE(journalFileDate(QString::fromUtf8(other))) << other;
}

} // namespace
} // namespace lz
