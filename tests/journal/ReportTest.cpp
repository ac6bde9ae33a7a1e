/*
 * Runs the journal report over small journals written into temporary folders. The rows of the day
 * files are summed up into a JournalSummary, addLogOutages can join outages from the technician's
 * log to it, and the summary becomes an HTML page with a CSV of missing codes beside it. Some
 * tests check the summary's fields, others run the command and search the page it wrote. Rows come
 * either as literal text, which can hold damage and older shapes, or from journalLine, the kiosk's
 * own writer. Dates are mostly fixed and passed in, so those results do not change with the day
 * the tests run. The tests that need links, FIFOs or outside programs are left out on Windows.
 */
#include "platform/FileReplace.h"
#include "platform/IniFile.h"
#include "report/JournalSummary.h"
#include "report/ReportCommand.h"
#include "report/ReportPage.h"
#include "service/Events.h"
#include "service/LogFile.h"
#include "service/TechnicianLog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <filesystem>
#include <functional>
#include <future>
#include <numeric>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lz {
namespace {

// Goes through UTF-16 so that accented letters in a path do not depend on the narrow code page in
// use on Windows.
std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

// Replaces what the file held, and closes it on return so that the code under test reads all the
// bytes. A failed ASSERT here leaves this helper but not the test that called it.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened gives a marker text instead of an error, so a comparison fails with
// something readable. A check that some text is absent would pass on the marker, so pair it with a
// check that the page or CSV was written.
QString read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll())
                                       : QStringLiteral("(missing)");
}

// The UTF-8 byte-order mark and the column names, in that order. It goes once at the start of a
// day's file, before the first row.
const QByteArray Head = "\xEF\xBB\xBF" + journalHeader();

// Two days of a small shop, with what a crash and a hand edit leave behind.
class SmallJournal : public ::testing::Test {
protected:
    // The first day holds four whole rows and a line typed by hand, the second seven whole rows
    // and one cut in the middle. The totals in the tests below are counted from these lines, so
    // adding or moving a row here changes several of them.
    void SetUp() override {
        write(
            dir.filePath("consultas-2026-12-13.csv"),
            Head +
                "2026-12-13,09:10:00,7501000000005,artículo,1,Café molido 400 g,87.75,sí\r\n"
                "2026-12-13,09:20:00,123,no encontrado,,,,no\r\n"
                "2026-12-13,09:30:00,,cliente,,,,no\r\n"
                "esto lo escribió alguien a mano\r\n"
                "2026-12-13,18:00:00,7501000000006,artículo,2,\"Chocolate, tableta\",53.59,no\r\n");
        write(dir.filePath("consultas-2026-12-14.csv"),
              Head +
                  "2026-12-14,10:00:00,7501000000005,artículo,1,Café molido 400 g,89.00,no\r\n"
                  "2026-12-14,10:05:00,456,no encontrado,,,,no\r\n"
                  "2026-12-14,10:06:00,123,no encontrado,,,,no\r\n"
                  "2026-12-14,11:00:00,7501000000005,sin servicio,,,,no\r\n"
                  "2026-12-14,11:02:00,7501000000006,sin servicio,,,,no\r\n"
                  "2026-12-14,11:12:30,7501000000006,artículo,2,\"Chocolate, tableta\",53.59,no\r\n"
                  "2026-12-14,12:00:00,7501000000005,error,,,,no\r\n"
                  "2026-12-14,12:30:00,7501000000005,artí"); // cut by a crash
        // Outside the period asked for.
        write(dir.filePath("consultas-2026-12-12.csv"),
              Head + "2026-12-12,10:00:00,999,no encontrado,,,,no\r\n");
    }
    // GoogleTest builds a new fixture object for each test, so the folder is new too, and a page
    // or log written by one test is not there for the next.
    QTemporaryDir dir;
};

// The period is one day longer than the journal, which shows that a day with no file counts as
// zero scans and not as damage.
TEST_F(SmallJournal, CountsAreKnown) {
    const JournalSummary s =
        summarizeJournal(fsPath(dir.path()), QDate(2026, 12, 13), QDate(2026, 12, 15));
    EXPECT_EQ(s.files, 2);
    // Whole rows only: 4 on the 13th and 7 on the 14th. The two damaged lines are counted apart
    // and add to no day, hour or kind.
    EXPECT_EQ(s.rows, 11);
    EXPECT_EQ(s.damaged, 2);
    EXPECT_EQ(s.perDay, (std::vector<int>{4, 7, 0}));
    EXPECT_EQ(s.notFoundPerDay, (std::vector<int>{1, 2, 0}));
    // Hours are added up over the whole period: the three scans at nine are from the 13th, the
    // three at ten and the three at eleven from the 14th.
    EXPECT_EQ(s.perHour[9], 3);
    EXPECT_EQ(s.perHour[10], 3);
    EXPECT_EQ(s.perHour[11], 3);
    EXPECT_EQ(s.perHour[18], 1);
    // In the order of the kinds: 4 articles, 1 customer, 3 codes not found, 2 without service and
    // 1 error, which add up to the 11 rows.
    EXPECT_EQ(s.perKind, (std::array<int, ScanKindCount>{4, 1, 3, 2, 1}));

    ASSERT_EQ(s.notFound.size(), 2u);
    // Code 123 was missed once on each day, so its two rows become one entry that keeps the later
    // time. Code 456 was missed once and comes after it.
    EXPECT_EQ(s.notFound[0].code, "123");
    EXPECT_EQ(s.notFound[0].count, 2);
    EXPECT_EQ(s.notFound[0].last, QDateTime(QDate(2026, 12, 14), QTime(10, 6)));
    EXPECT_EQ(s.notFound[1].code, "456");

    ASSERT_EQ(s.topArticles.size(), 2u);
    // Both articles were scanned twice, so the count does not order them. The coffee, lower in
    // both code and article id, comes first although the chocolate was scanned later.
    EXPECT_EQ(s.topArticles[0].description, "Café molido 400 g");
    EXPECT_EQ(s.topArticles[0].count, 2);
    EXPECT_EQ(s.topArticles[0].lastPrice, 8900); // the later scan's price, without the offer
    EXPECT_EQ(s.topArticles[1].description, "Chocolate, tableta");

    // The two rows without service at 11:00 and 11:02 make one outage. It ends with the first scan
    // that was answered again, at 11:12:30, and its scan count holds just the two that got no
    // answer.
    ASSERT_EQ(s.outages.size(), 1u);
    EXPECT_EQ(s.outages[0].start, QDateTime(QDate(2026, 12, 14), QTime(11, 0)));
    EXPECT_EQ(s.outages[0].end, QDateTime(QDate(2026, 12, 14), QTime(11, 12, 30)));
    EXPECT_TRUE(s.outages[0].endKnown);
    EXPECT_EQ(s.outages[0].scans, 2);
}

// A start after a run that did not close is no scan: counted per day apart
// from the scans, it ends no outage, and the page says each day's restarts
// with the minutes the kiosk was not seen alive, "ninguno" on a day without.
TEST(Restarts, CountedPerDayApartFromTheScans) {
    QTemporaryDir dir;
    const QDate day(2026, 12, 13);
    const auto at = [&](int h, int m) { return QDateTime(day, QTime(h, m)); };
    // The outage opens at 8:00 and the restarts fall between it and the article at 10:00, which is
    // what shows whether a restart would wrongly end it.
    ScanRecord outage = unavailableRecord(at(8, 0));
    // The second time is when the earlier run was last seen alive: 8:30 less 8:01 gives the 29
    // minutes expected below. The flag tells a run that hung from one that crashed.
    const ScanRecord crash = restartRecord(at(8, 30), at(8, 1), false);
    const ScanRecord hang = restartRecord(at(9, 15), at(9, 2), true);
    ScanRecord article;
    article.when = at(10, 0);
    article.kind = ScanKind::Article;
    article.articleId = 1;
    article.description = QStringLiteral("Café molido 400 g");
    write(dir.filePath("consultas-2026-12-13.csv"),
          Head + journalLine(outage) + journalLine(crash) + journalLine(hang) +
              journalLine(article) +
              // A row of a restart whose run before left no record.
              "2026-12-13,11:00:00,,reinicio,,terminó sin cerrarse,,no,,,,\r\n");

    const JournalSummary s = summarizeJournal(fsPath(dir.path()), day, day.addDays(1));
    EXPECT_EQ(s.damaged, 0);
    // Of the five rows, the unanswered scan and the article are scans. The three restarts have
    // their own list and their own count per day.
    EXPECT_EQ(s.scans(), 2);
    EXPECT_EQ(s.perDay, (std::vector<int>{2, 0}));
    EXPECT_EQ(s.restartsPerDay, (std::vector<int>{3, 0}));
    ASSERT_EQ(s.restarts.size(), 3u);
    EXPECT_EQ(s.restarts[0].at, at(8, 30));
    EXPECT_EQ(s.restarts[0].minutesDown(), 29);
    EXPECT_FALSE(s.restarts[0].hung);
    EXPECT_EQ(s.restarts[1].minutesDown(), 13);
    EXPECT_TRUE(s.restarts[1].hung);
    // With no record of the earlier run the minutes cannot be worked out. The value -1 stands for
    // that, and the page must turn it into "sin dato" rather than print a length.
    EXPECT_EQ(s.restarts[2].minutesDown(), -1);
    // The outage runs from the first unanswered scan to the article priced.
    ASSERT_EQ(s.outages.size(), 1u);
    EXPECT_EQ(s.outages[0].end, at(10, 0));

    const QString page = QString::fromUtf8(reportPage(s, at(12, 0), QStringLiteral("x.csv"), {}));
    const qsizetype section = page.indexOf(QStringLiteral("id=\"reinicios\""));
    ASSERT_GE(section, 0);
    // Cuts the page down to this one section, from its id to the first closing tag after it, so
    // the same cells elsewhere on the page cannot satisfy the checks.
    const QString restarts = page.mid(section, page.indexOf(u"</section>", section) - section);
    EXPECT_TRUE(restarts.contains(QStringLiteral(
        "<td>13/12/2026</td><td class=\"n\">3</td><td>29 min, 13 min (dejó de responder), "
        "sin dato</td>")))
        << restarts.toStdString();
    EXPECT_TRUE(restarts.contains(
        QStringLiteral("<td>14/12/2026</td><td class=\"n\">0</td><td>ninguno</td>")));
}

TEST_F(SmallJournal, LogOutagesJoinTheJournalsLoosely) {
    // The older file rolled over first; lines of other shapes are passed over.
    write(dir.filePath("lumbrazetal.1.log"),
          "2026-11-01 08:00:00 Conexión fallida a /datos/TIENDA.fdb (clase 1, el servidor no "
          "responde): Verifique que el servidor de Firebird esté activo.\n"
          "2026-11-01 08:01:00 Conexión recuperada a /datos/TIENDA.fdb tras 2 intentos fallidos "
          "en 60 s\n"
          "2026-12-13 22:00:00 Conexión fallida a /datos/TIENDA.fdb (clase 1, el servidor no "
          "responde): Verifique que el servidor de Firebird esté activo.\n");
    // The failure at 22:00 is the last line of the rolled file and its recovery is in this one, so
    // the two files have to be read as one sequence, the older first. Read apart, the outage would
    // lose its end.
    write(dir.filePath("lumbrazetal.log"),
          "una línea sin fecha\n"
          "2026-12-13 22:45:00 Conexión recuperada a /datos/TIENDA.fdb tras 9 intentos fallidos "
          "en 2700 s\n"
          "2026-12-14 11:10:00 Conexión fallida a /datos/TIENDA.fdb (clase 1, el servidor no "
          "responde): Verifique que el servidor de Firebird esté activo.\n"
          "2026-12-14 11:20:00 Conexión recuperada a /datos/TIENDA.fdb tras 3 intentos fallidos "
          "en 600 s\n");
    JournalSummary s =
        summarizeJournal(fsPath(dir.path()), QDate(2026, 12, 13), QDate(2026, 12, 14));
    // Changes the summary in place, so the journal must have been summed up first. No dates are
    // passed here: the November outage has to be left out by the period the summary already
    // covers.
    addLogOutages(s, fsPath(dir.path()));
    ASSERT_EQ(s.outages.size(), 2u);
    // Known from the log alone: nobody scanned anything that night, so the journal has no trace of
    // it. From 22:00 to 22:45 are the 2700 seconds that the recovery line gives.
    EXPECT_EQ(s.outages[0].start, QDateTime(QDate(2026, 12, 13), QTime(22, 0)));
    EXPECT_EQ(s.outages[0].end, QDateTime(QDate(2026, 12, 13), QTime(22, 45)));
    // The log saw this outage from 11:10 to 11:20, the journal from 11:00 to 11:12:30. They
    // overlap, so they become one outage with the earliest start and the latest end. The log adds
    // no scans, so the count stays at the journal's two.
    EXPECT_EQ(s.outages[1].start, QDateTime(QDate(2026, 12, 14), QTime(11, 0)));
    EXPECT_EQ(s.outages[1].end, QDateTime(QDate(2026, 12, 14), QTime(11, 20)));
    EXPECT_EQ(s.outages[1].scans, 2);
}

TEST_F(SmallJournal, PageListsMissingCodesFirstAndCountsTheDamage) {
    const QString page = dir.filePath("reporte.html");
    // An option's value may follow as the next argument or after an equals sign, and both forms
    // are used here. The last argument is the time of the report, passed in so that the clock of
    // the machine has no part in it.
    const int code =
        runReportCommand({"--desde", "2026-12-13", "--hasta=2026-12-14", "--salida", page},
                         fsPath(dir.path()), QDateTime(QDate(2026, 12, 20), QTime(8, 0)));
    ASSERT_EQ(code, 0);
    const QString html = read(page);
    // Sections are compared by where their titles stand in the page. The value is asserted to be
    // above zero first, because a title that is not found gives -1 and any later title would then
    // seem to be in order.
    const qsizetype missing = html.indexOf("Códigos no encontrados");
    ASSERT_GT(missing, 0);
    for (const char* later :
         {"Consultas por día", "Consultas por hora", "más consultados", "Tiempo sin servicio"})
        EXPECT_GT(html.indexOf(QString::fromUtf8(later)), missing) << later;
    EXPECT_TRUE(html.contains("<td class=\"code\">123</td><td class=\"n\">2</td>"));
    EXPECT_TRUE(
        html.contains("Chocolate, tableta</td><td class=\"n\">2</td><td class=\"n\">$53.59"));
    // The outage of 750 seconds, from 11:00 to 11:12:30, with the half minute dropped.
    EXPECT_TRUE(html.contains("12 min"));
    EXPECT_TRUE(html.contains("Líneas dañadas omitidas: 2."));
    EXPECT_FALSE(html.contains("http")) << "the page must open offline";
    // The CSV takes its name from the page: reporte.html gives reporte-no-encontrados.csv beside
    // it. A code is written as the formula ="123", whose quotes are doubled again because the cell
    // itself is quoted. A spreadsheet then shows the text 123 and leaves its digits alone.
    EXPECT_EQ(read(dir.filePath("reporte-no-encontrados.csv")),
              QString::fromUtf8("\xEF\xBB\xBF"
                                "código,veces,última vez\r\n"
                                "\"=\"\"123\"\"\",2,2026-12-14 10:06:00\r\n"
                                "\"=\"\"456\"\"\",1,2026-12-14 10:05:00\r\n"));
}

// What the manager acts on besides the missing codes, from a journal the
// kiosk wrote (and one row of the shape before errors had their field).
class ManagersLists : public ::testing::Test {
protected:
    // Builds a row at the given minute past ten on the one fixed day. The minutes matter: they
    // decide which of two equal entries is the later.
    static ScanRecord row(int minute, ScanKind kind, const char* code) {
        ScanRecord r;
        r.when = QDateTime(Day, QTime(10, minute));
        r.kind = kind;
        r.code = QString::fromUtf8(code);
        return r;
    }
    // The price comes in cents, while Money counts in hundredths of a cent: 8775 cents become a
    // count of 877500, which is 87.75 pesos.
    static ScanRecord article(int minute, const char* code, std::int32_t id, const char* name,
                              std::int64_t cents) {
        ScanRecord r = row(minute, ScanKind::Article, code);
        r.articleId = id;
        r.description = QString::fromUtf8(name);
        r.finalPrice = Money::fromCount(cents * 100);
        return r;
    }
    void SetUp() override {
        // A scale label whose article key is in no article, and one misread
        // (its EAN check digit right, its verifier wrong).
        ScanRecord label = row(12, ScanKind::NotFound, "0999");
        // The mark travels with the row, so the report can tell a scale label's article key from
        // an ordinary short code. The code 0999 alone would not show where it came from.
        label.scale = ScaleMark::Label;
        ScanRecord labelMisread = row(13, ScanKind::NotFound, "2100421012342");
        // The check digit of this code is right, so the mark is the one thing that puts it among
        // the misreads.
        labelMisread.scale = ScaleMark::Misread;
        ScanRecord failed = row(7, ScanKind::Error, "7501000000011");
        failed.errorText = QStringLiteral("lock conflict on no wait transaction");
        QByteArray text = Head;
        // The rows are not in clock order: the failure of 10:07 is written after the code of
        // 10:11. Times in the results must therefore come from the rows, not from their place in
        // the file. The label is written twice to give it a count of 2.
        for (const ScanRecord& r : {
                 article(1, "7501000000005", 1, "Café molido 400 g", 8775),
                 article(2, "0012345678905", 1, "Café molido 400 g", 8775),
                 article(3, "7501000000028", 7, "Frijol negro 1 kg", 0),
                 article(4, "7501000000028", 7, "Frijol negro 1 kg", 0),
                 row(5, ScanKind::NotFound, "012345678905"),  // a UPC-A, check digit right
                 row(6, ScanKind::NotFound, "7501000000008"), // misread: the digit is 5
                 row(8, ScanKind::NotFound, "75010554"),      // misread EAN-8: the digit is 3
                 row(9, ScanKind::NotFound, "75010553"),      // a right EAN-8
                 row(11, ScanKind::NotFound, "012345678901"), // misread UPC-A: the digit is 5
                 failed,
                 label,
                 label,
                 labelMisread,
             })
            text += journalLine(r);
        // Written by hand because journalLine writes today's shape. This row ends at the offer
        // column, and reading it must give an error with an empty text, not a damaged line.
        text += Day.toString(Qt::ISODate).toLatin1() + ",10:10:00,7509,error,,,,no\r\n";
        // The name is built by the same function the kiosk's files are named with, so the report
        // finds this file under the rule it uses for the day.
        write(dir.filePath(journalFileName(Day.year(), Day.month(), Day.day())), text);
        // With its mark: Windows reads a file without one in its ANSI code page.
        write(dir.filePath("LumbrazetalConfig.ini"),
              "\xEF\xBB\xBF[Lumbrazetal]\r\nEmpresa=Abarrotes <La Güera>\r\n");
    }
    // Shared by the static row helpers and by the tests, which ask for a period of this single
    // day.
    static inline const QDate Day{2026, 12, 14};
    QTemporaryDir dir;
};

TEST_F(ManagersLists, ZeroPricesErrorsAndMisreadsApartFromTheCodesToFix) {
    const JournalSummary s = summarizeJournal(fsPath(dir.path()), Day, Day);
    // An article that was found but priced at zero is listed here with its number of scans. Both
    // rows of the beans are joined in one entry.
    ASSERT_EQ(s.zeroPriced.size(), 1u);
    EXPECT_EQ(s.zeroPriced[0].code, "7501000000028");
    EXPECT_EQ(s.zeroPriced[0].description, "Frijol negro 1 kg");
    EXPECT_EQ(s.zeroPriced[0].count, 2);
    ASSERT_EQ(s.errors.size(), 2u);
    // Both errors happened once, so the time decides: 10:10 comes before 10:07.
    EXPECT_EQ(s.errors[0].code, "7509"); // the later first among equals
    EXPECT_EQ(s.errors[0].error, "");
    EXPECT_EQ(s.errors[1].code, "7501000000011");
    EXPECT_EQ(s.errors[1].error, "lock conflict on no wait transaction");
    QStringList missing, misread;
    // These two loops take only the codes out of their lists, and the copies are sorted. What is
    // checked is which list a code falls in, not its place there.
    for (const NotFoundCode& c : s.notFound)
        missing << c.code;
    for (const NotFoundCode& c : s.doubtful)
        misread << c.code;
    missing.sort();
    misread.sort();
    // The last digit decides for codes as long as an EAN or UPC. For 7501000000008 the weighted
    // sum of the other digits is 7 + 15 + 3 = 25, so the digit should be 5 and the code is a
    // misread. For 75010553 the sum is 47, so 3 is right and the code is really missing. The
    // label's key 0999 has no such digit and counts as missing.
    EXPECT_EQ(missing, (QStringList{"012345678905", "0999", "75010553"}));
    EXPECT_EQ(misread, (QStringList{"012345678901", "2100421012342", "7501000000008", "75010554"}));
    for (const NotFoundCode& c : s.notFound)
        EXPECT_EQ(c.scaleLabel, c.code == "0999") << c.code.toStdString();

    const QString page = dir.filePath("reporte.html");
    ASSERT_EQ(runReportCommand({"--desde", "2026-12-14", "--hasta", "2026-12-14", "--salida", page},
                               fsPath(dir.path()), QDateTime(QDate(2026, 12, 20), QTime(8, 0))),
              0);
    const QString html = read(page);
    // The shop's name comes from the settings file in the same folder as the journal. Its angle
    // brackets must reach the page escaped, or the browser would take them for a tag.
    EXPECT_TRUE(html.contains("Empresa: <b>Abarrotes &lt;La Güera&gt;</b>"));
    EXPECT_TRUE(html.contains(QStringLiteral("Kiosco (computadora): <b>%1</b>")
                                  .arg(QSysInfo::machineHostName().toHtmlEscaped())));
    // Returns one section of the page, or an empty string if its id is not there. An empty string
    // fails a check for contained text but passes one for absent text, so a section checked for
    // absence is also checked for something it must hold.
    const auto section = [&](const char* id) {
        const qsizetype at = html.indexOf(QStringLiteral(" id=\"%1\"").arg(id));
        return at < 0 ? QString() : html.mid(at, html.indexOf("</section>", at) - at);
    };
    EXPECT_TRUE(section("precio-cero")
                    .contains("<td class=\"code\">7501000000028</td><td>Frijol negro 1 kg</td><td "
                              "class=\"n\">2</td>"));
    EXPECT_TRUE(section("errores").contains(
        "<td class=\"code\">7501000000011</td><td>lock conflict on no wait transaction</td>"));
    EXPECT_TRUE(section("errores").contains("<td class=\"code\">7509</td>"));
    EXPECT_TRUE(section("dudosas").contains("<td class=\"code\">75010554</td>"));
    // The misread EAN-8 was just found among the doubtful codes. It must not be in both lists, or
    // someone would try to add a code that no product carries.
    EXPECT_FALSE(section("no-encontrados").contains("75010554"));
    // The remark about the scale goes inside the code cell, and the two label rows are counted
    // together.
    EXPECT_TRUE(section("no-encontrados")
                    .contains("<td class=\"code\">0999 <small>(etiqueta de báscula)</small></td>"
                              "<td class=\"n\">2</td>"));
    // The code of the article's last scan beside its name.
    EXPECT_TRUE(html.contains("<td class=\"code\">0012345678905</td><td>Café molido 400 g</td>"));
    // The CSV is a list of codes to add, so the misreads are left out of it as well. The UPC-A
    // keeps its leading zero.
    const QString csv = read(dir.filePath("reporte-no-encontrados.csv"));
    EXPECT_TRUE(csv.contains("\"=\"\"012345678905\"\"\",1,"));
    EXPECT_FALSE(csv.contains("7501000000008")) << "a misread is nothing to add in Microsip";
}

// The photos to take first: articles the kiosk last showed without their
// picture, by how often customers scan them.
class PicturesOfArticles : public ::testing::Test {
protected:
    // Holds what differs between scans in these tests. The fields that are the same for all, such
    // as the kind and the price, are filled in by writeJournal.
    struct Scan {
        int day; // 13 or 14 of December
        int minute;
        std::int32_t id;
        QString code;
        QString name;
        PictureMark picture;
        ScaleMark scale = ScaleMark::None;
    };
    // Writes each day's rows in the order given, as the kiosk appends them.
    void writeJournal(const std::vector<Scan>& scans) {
        // Collects the rows by day, so a test may list its scans grouped by article and still get
        // one file for each day.
        QMap<int, QByteArray> days;
        for (const Scan& s : scans) {
            ScanRecord r;
            // The minute is added to ten o'clock as seconds, so a value past 59 would still give a
            // valid time.
            r.when = QDateTime(QDate(2026, 12, s.day), QTime(10, 0).addSecs(60 * s.minute));
            r.kind = ScanKind::Article;
            r.code = s.code;
            r.articleId = s.id;
            r.description = s.name;
            // A count of 100000 is 10 pesos. It only has to be above zero, so that no article
            // lands among those priced at zero.
            r.finalPrice = Money::fromCount(100000);
            r.picture = s.picture;
            r.scale = s.scale;
            // The first row of a day starts its text with the mark and the column names. Later
            // rows of the same day are added below them.
            if (!days.contains(s.day))
                days[s.day] = Head;
            days[s.day] += journalLine(r);
        }
        for (auto it = days.cbegin(); it != days.cend(); ++it)
            write(dir.filePath(journalFileName(2026, 12, it.key())), it.value());
    }
    // The same two days that pageSection asks for, so the summary and the page can be compared.
    JournalSummary summary() const {
        return summarizeJournal(fsPath(dir.path()), QDate(2026, 12, 13), QDate(2026, 12, 14));
    }
    // Runs the whole command on the journal written before and cuts out the section about
    // pictures. A failed command and a missing section both give an empty string, so the checks
    // for contained text fail in either case.
    QString pageSection() {
        const QString page = dir.filePath("reporte.html");
        if (runReportCommand({"--desde", "2026-12-13", "--hasta", "2026-12-14", "--salida", page},
                             fsPath(dir.path()), QDateTime(QDate(2026, 12, 20), QTime(8, 0))) != 0)
            return {};
        const QString html = read(page);
        const qsizetype at = html.indexOf(" id=\"sin-foto\"");
        return at < 0 ? QString() : html.mid(at, html.indexOf("</section>", at) - at);
    }
    QTemporaryDir dir;
};

TEST_F(PicturesOfArticles, LatestKnownMarkDecidesAndTheMostScannedComeFirst) {
    // The latest scan with a known mark decides for an article. Unknown neither adds it to the
    // list nor takes it off, but the scan still counts towards how often it was asked for.
    constexpr auto Unknown = PictureMark::Unknown, Shown = PictureMark::Shown,
                   Missing = PictureMark::Missing;
    std::vector<Scan> scans = {
        // The most scanned, but its picture was found since.
        {13, 1, 100, "2001", "Queso fresco", Missing},
        {13, 2, 100, "2001", "Queso fresco", Missing},
        {13, 3, 100, "2001", "Queso fresco", Missing},
        {14, 1, 100, "2001", "Queso fresco", Shown},
        {14, 2, 100, "2001", "Queso fresco", Unknown},
        {14, 3, 100, "2001", "Queso fresco", Unknown},
        // Its picture was lost since.
        {13, 4, 101, "2002", "Jamón de pavo", Shown},
        {13, 5, 101, "2002", "Jamón de pavo", Shown},
        {14, 4, 101, "2002", "Jamón de pavo", Missing},
        // The later answers came too late to say: counted all the same.
        {13, 6, 102, "2003", "Tortillas de maíz", Missing},
        {14, 5, 102, "2003", "Tortillas de maíz", Unknown},
        {14, 6, 102, "2003", "Tortillas de maíz", Unknown},
        {14, 7, 102, "2003", "Tortillas de maíz", Unknown},
        // Scale labels count for their article; as many scans as 101, a lower code.
        {13, 7, 103, "7501000000103", "Manzana roja", Unknown},
        {14, 8, 103, "1031", "Manzana roja", Missing, ScaleMark::Label},
        {14, 9, 103, "1031", "Manzana roja", Missing, ScaleMark::Label},
        // Never known.
        {14, 10, 104, "2004", "Pan blanco", Unknown},
        {14, 11, 104, "2004", "Pan blanco", Unknown},
        {14, 12, 104, "2004", "Pan blanco", Unknown},
        {14, 13, 104, "2004", "Pan blanco", Unknown},
        {14, 14, 104, "2004", "Pan blanco", Unknown},
    };
    // Twenty scanned once, their codes in the opposite order of their ids:
    // with the three above, three too many.
    for (int k = 0; k < 20; ++k)
        scans.push_back({14, 20 + k, 200 + k, QString::number(9019 - k), "Surtido", Missing});
    // The single scans get ids 200 to 219 and codes 9019 down to 9000. Ordering by id or by code
    // therefore gives opposite lists, and the test can tell which one is used.
    writeJournal(scans);

    const JournalSummary s = summary();
    EXPECT_TRUE(s.picturesKnown);
    QStringList listed;
    // Joins id, code and count in one text, so a difference in any of them shows in the failure
    // message.
    for (const ArticleCount& a : s.withoutPicture)
        listed << QStringLiteral("%1 %2 %3").arg(a.articleId).arg(a.code).arg(a.count);
    // The tortillas come first with four scans, three of them with an unknown mark. The other two
    // have three scans each, so the lower code goes first: 1031 before 2002. The apples carry the
    // code of their latest scan, the scale's, not the EAN-13 of the first.
    QStringList expected = {"102 2003 4", "103 1031 3", "101 2002 3"};
    // The list ends at twenty entries, so 17 of the single scans fit after the three above. They
    // run from code 9000, which is id 219, to code 9016, which is id 203.
    for (int k = 0; k < 17; ++k)
        expected << QStringLiteral("%1 %2 1").arg(219 - k).arg(9000 + k);
    EXPECT_EQ(listed, expected);

    const QString section = pageSection();
    EXPECT_TRUE(section.contains("<td class=\"n\">1</td><td class=\"code\">2003</td>"
                                 "<td>Tortillas de maíz</td><td class=\"n\">4</td>"))
        << section.toStdString();
    EXPECT_TRUE(section.contains("<td class=\"code\">1031</td><td>Manzana roja</td>"));
    // The cheese was shown with its picture later, the bread has no known mark, and 9017 is the
    // first code past the end of the list.
    for (const char* absent : {"Queso fresco", "Pan blanco", "9017"})
        EXPECT_FALSE(section.contains(QString::fromUtf8(absent))) << absent;
}

// Without a known mark in the period nothing is claimed about pictures; with
// one, an empty list says that none was missing.
TEST_F(PicturesOfArticles, PageSaysWhenNoneIsKnownOrMissing) {
    struct Case {
        const char* name;
        std::vector<Scan> scans;
        const char* said;
    };
    // The list is empty in both cases, for different reasons, and the page has to say which: no
    // mark was known at all, or the last known one was a picture shown.
    const Case cases[] = {
        {"pictures switched off",
         {{13, 1, 100, "2001", "Queso fresco", PictureMark::Unknown}},
         "El kiosco no mostró fotos de los artículos en estos días."},
        {"a picture found later",
         {{13, 1, 100, "2001", "Queso fresco", PictureMark::Missing},
          {14, 1, 100, "2001", "Queso fresco", PictureMark::Shown}},
         "Ningún artículo se mostró sin foto en estos días."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder. Without this the day files of the first would be summed up
        // with those of the second, and an earlier page could be taken for the new one.
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
        writeJournal(c.scans);
        EXPECT_TRUE(summary().withoutPicture.empty());
        const QString section = pageSection();
        EXPECT_TRUE(section.contains(QString::fromUtf8(c.said))) << section.toStdString();
        // With nothing to list, the sentence stands alone, without an empty table under it.
        EXPECT_FALSE(section.contains("<table"));
    }
}

// What customers searched by name and found nothing for, folded as the search
// folds it, most frequent first, the later one first among equals; searches
// that listed something, or where nothing was typed, are no such thing, and
// no search is a scan.
TEST(SearchesWithoutResult, FoldedCountedAndListedMostFrequentFirst) {
    QTemporaryDir dir;
    const auto at = [](int day, int minute) {
        return QDateTime(QDate(2026, 12, day), QTime(10, minute));
    };
    QByteArray rows = Head;
    // The first number is how many articles the search listed. Searches with 4 and with 1 listed
    // are left out of the result, as is the one where only blanks were typed, but all of them
    // count as searches.
    for (const ScanRecord& r :
         {searchRecord(at(14, 1), "cafe de olla", 0, 0), searchRecord(at(14, 2), "tamarindo", 0, 0),
          searchRecord(at(14, 3), "Café de Olla", 0, 0), searchRecord(at(14, 4), "  ", 0, 0),
          searchRecord(at(14, 5), "cafe", 4, 0), searchRecord(at(14, 6), "cafe mol", 1, 417),
          searchRecord(at(14, 7), "piñata", 0, 0), searchRecord(at(14, 8), "tamarindo", 0, 0),
          searchRecord(at(14, 9), "CAFE  DE OLLA", 0, 0)})
        rows += journalLine(r);
    write(dir.filePath(journalFileName(2026, 12, 14)), rows);
    const JournalSummary s =
        summarizeJournal(fsPath(dir.path()), QDate(2026, 12, 13), QDate(2026, 12, 14));
    EXPECT_EQ(s.searches, 9);
    // Each kind of scan stays at zero, so searches do not raise the figures for scans.
    EXPECT_EQ(std::accumulate(s.perKind.begin(), s.perKind.end(), 0), 0);
    QStringList listed;
    for (const SearchWithoutResult& w : s.searchesWithoutResult)
        listed << QStringLiteral("%1 %2").arg(w.text).arg(w.count);
    // Three spellings that differ in case, accent and spacing are one search. The text shown is
    // the latest one typed, with its double blank made single. The three entries add up to 6, and
    // the blank search with the two that listed something makes the 9 counted above.
    EXPECT_EQ(listed,
              (QStringList{"CAFE DE OLLA 3", "tamarindo 2", QString::fromUtf8("piñata 1")}));

    const QString page = QString::fromUtf8(reportPage(s, at(20, 0), {}));
    const qsizetype from = page.indexOf(" id=\"busquedas\"");
    ASSERT_GE(from, 0);
    const QString section = page.mid(from, page.indexOf("</section>", from) - from);
    EXPECT_TRUE(section.contains(QString::fromUtf8("Búsquedas sin resultado")));
    EXPECT_LT(section.indexOf("CAFE DE OLLA"), section.indexOf("tamarindo"));
    // A kiosk without the search has no such section.
    EXPECT_FALSE(QString::fromUtf8(reportPage(JournalSummary{}, at(20, 0), {}))
                     .contains(" id=\"busquedas\""));
}

// A day whose file is there but cannot be read is no day without scans.
TEST(UnreadableDay, IsNamedAndNothingIsClaimedOverIt) {
    // Each case has a function that puts something unreadable where the day's file should be. It
    // returns whether it managed to, so a case that could not be set up fails instead of proving
    // nothing.
    struct Case {
        const char* name;
        std::function<bool(const QString& file)> spoil;
        const char* reason;
    };
    std::vector<Case> cases = {
        // Refused to root as well: what a broken share or a restore leaves.
        {"a folder in its place", [](const QString& f) { return QDir().mkpath(f); }, "carpeta"},
    };
#ifndef _WIN32
    // A FIFO would hold a reader that opened it until a writer came.
    cases.push_back({"a FIFO in its place",
                     [](const QString& f) { return mkfifo(QFile::encodeName(f), 0600) == 0; },
                     "no es un archivo común"});
    // Put there by someone else: the kiosk's journal never writes through a link.
    cases.push_back({"a link in its place",
                     [](const QString& f) {
                         // The linked file is a readable journal with code 55 in it. If the report
                         // followed the link, that code would show on the page, which is what the
                         // last check of the loop looks for.
                         const QString elsewhere = QFileInfo(f).dir().filePath("otro.csv");
                         write(elsewhere, Head + "2026-12-14,10:00:00,\"=\"\"55\"\"\","
                                                 "no encontrado,,,,no,\r\n");
                         return QFile::link(elsewhere, f);
                     },
                     "hay un enlace"});
    // Root can read a file whatever its permissions are, so for root this case could not produce
    // the refusal it expects.
    if (geteuid() != 0)
        cases.push_back({"another account's file",
                         [](const QString& f) {
                             write(f, Head);
                             return QFile::setPermissions(f, {});
                         },
                         "no hay permiso"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // A good day beside the spoiled one shows that the report goes on with what it can read.
        write(dir.filePath("consultas-2026-12-13.csv"),
              Head + "2026-12-13,09:10:00,7501000000005,artículo,1,Café molido 400 g,87.75,sí\r\n");
        const QString file = dir.filePath("consultas-2026-12-14.csv");
        ASSERT_TRUE(c.spoil(file));
        const QString page = dir.filePath("reporte.html");
        const int code =
            runReportCommand({"--desde", "2026-12-13", "--hasta", "2026-12-14", "--salida", page},
                             fsPath(dir.path()), QDateTime(QDate(2026, 12, 20), QTime(8, 0)));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        // Neither success nor bad arguments, which give 0 and 2. The page is written all the same,
        // with the day that is missing from it named, so a script can tell a partial report from a
        // whole one.
        EXPECT_EQ(code, 3);
        const QString html = read(page);
        // The expected path is put in the system's own separators and then escaped for HTML, as it
        // has to appear on the page.
        const QString named = QStringLiteral("No se pudo leer %1 (14/12/2026): ")
                                  .arg(QDir::toNativeSeparators(file).toHtmlEscaped());
        EXPECT_TRUE(html.contains(named)) << html.toStdString();
        EXPECT_TRUE(html.contains(QString::fromUtf8(c.reason)));
        // Statements about the whole period are held back when part of it was not read. The outage
        // or the missing codes might have been on that day.
        EXPECT_FALSE(html.contains("dio servicio todo el periodo"));
        EXPECT_FALSE(html.contains("sin encontrar en estos días"));
        EXPECT_TRUE(html.contains("falta 1 día sin leer"));
        EXPECT_TRUE(html.contains("Café molido 400 g")) << "the readable day is still counted";
        EXPECT_FALSE(html.contains("<td class=\"code\">55</td>")) << "read through the link";
    }
}

TEST(ReportCommand, BadInputIsSaidInSpanish) {
    QTemporaryDir dir;
    const QDate today(2026, 12, 14);
    struct Case {
        const char* name;
        QStringList arguments;
        const char* said;
    };
    // Where one date is left out, the other end comes from the date passed as today: year one is
    // compared with 2026-12-14 and is far more than three years away.
    const Case cases[] = {
        {"no_date", {"--desde", "mañana"}, "no es válida"},
        {"no_such_day", {"--hasta", "2026-02-30"}, "no es válida"},
        {"other_order", {"--desde", "14/12/2026"}, "AAAA-MM-DD"},
        {"from_after_to", {"--desde", "2026-12-10", "--hasta", "2026-12-01"}, "es posterior"},
        {"from_year_one", {"--desde", "0001-01-01"}, "mayor de 3 años"},
        {"three_years_and_a_day",
         {"--desde", "2023-12-13", "--hasta", "2026-12-14"},
         "mayor de 3 años"},
        {"missing_value", {"--salida"}, "Falta"},
        {"unknown", {"--todo"}, "Opción desconocida"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsing gives either a request or a problem, and the two are checked together. The same
        // arguments then go through the command, which must return 2 for each of them.
        const ParsedRequest parsed = parseReportArguments(c.arguments, today, fsPath(dir.path()));
        EXPECT_FALSE(parsed.request);
        EXPECT_TRUE(parsed.problem.contains(QString::fromUtf8(c.said)))
            << parsed.problem.toStdString();
        EXPECT_EQ(runReportCommand(c.arguments, fsPath(dir.path()), QDateTime(today, QTime(9, 0))),
                  2);
    }
    // Three years to the day are still one report.
    EXPECT_TRUE(parseReportArguments({"--desde", "2023-12-14", "--hasta", "2026-12-14"}, today,
                                     fsPath(dir.path()))
                    .request);
    const ParsedRequest plain = parseReportArguments({}, today, fsPath(dir.path()));
    ASSERT_TRUE(plain.request);
    // Both ends are included: 16 days from 15 to 30 November and 14 in December make the 30.
    EXPECT_EQ(plain.request->from, QDate(2026, 11, 15)); // the last 30 days
    EXPECT_EQ(plain.request->to, today);
    // With no output named, the page goes into the data folder itself, beside the journal.
    EXPECT_EQ(plain.request->output, QDir(dir.path()).filePath("reporte-consultas.html"));
}

TEST(ReportCommand, UnwritableOutputFails) {
    QTemporaryDir dir;
    const QString nowhere = dir.filePath("no-existe/reporte.html");
    // The folder in this path does not exist and must not be made for the report. Writing then
    // fails even for root, which a folder without write permission would not ensure.
    ReportRequest request{QDate(2026, 12, 1), QDate(2026, 12, 14), nowhere, false};
    const ReportOutcome outcome = writeReport(
        request, std::filesystem::path(dir.path().toStdU16String()), QDateTime::currentDateTime());
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.problem.startsWith("No se pudo escribir")) << outcome.problem.toStdString();
    // The failure must also reach the caller of the command through its exit code. Any value but
    // zero will do here.
    EXPECT_NE(
        runReportCommand({"--salida", nowhere}, fsPath(dir.path()), QDateTime::currentDateTime()),
        0);
}

TEST(ReportPage, LengthsAndPrices) {
    // Two units at most are shown and what is left over is dropped, not rounded: 750 seconds are
    // 12 minutes and a half, and the 59 seconds after 3 days and 4 hours disappear. Minutes after
    // hours are padded to two digits.
    EXPECT_EQ(lengthText(45), "45 s");
    EXPECT_EQ(lengthText(750), "12 min");
    EXPECT_EQ(lengthText(7500), "2 h 05 min");
    EXPECT_EQ(lengthText(3 * 86400 + 4 * 3600 + 59), "3 d 4 h");
    // The amount is in cents, so 5 has to be filled up to two decimals.
    EXPECT_EQ(pesos(123456789), "$1,234,567.89");
    EXPECT_EQ(pesos(5), "$0.05");
}

#ifndef _WIN32
// The cells of a spreadsheet's first sheet as LibreOffice shows them, with
// whether each holds text: a flat OpenDocument file read row by row.
struct Cell {
    QString shown;
    bool text = false;
};
// Walks the XML once and starts a new row at each row element. A cell found before the first row
// is passed over. A file that cannot be opened gives no rows, which the caller asserts against.
std::vector<std::vector<Cell>> sheetCells(const QString& fods) {
    QFile file(fods);
    std::vector<std::vector<Cell>> rows;
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.qualifiedName() == u"table:table-row") {
            rows.emplace_back();
        } else if (xml.qualifiedName() == u"table:table-cell" && !rows.empty()) {
            const auto a = xml.attributes();
            // Equal neighbouring cells are stored once with a repeat count, so they have to be
            // spread out again for column numbers to hold. A cell without the attribute reads as 0
            // and is raised to 1.
            const int repeated = std::max(1, a.value("table:number-columns-repeated").toInt());
            const bool text = a.value("office:value-type") == u"string";
            // The pretty printing puts line ends and spaces around the paragraph.
            const QString shown =
                xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            // Empty cells up to the edge of the sheet can be stored as one cell with a very large
            // count. Sixteen is more than the columns looked at here and keeps the rows short.
            for (int i = 0; i < std::min(repeated, 16); ++i)
                rows.back().push_back({shown, text});
        }
    }
    return rows;
}

// Opened in a spreadsheet, every code cell of the journal and of the
// not-found CSV is the code scanned, every digit kept and shown as text, and
// a code that looks like a formula is shown, not run.
TEST(Spreadsheet, EveryCodeCellIsTheCodeScanned) {
    // A missing LibreOffice fails the test instead of skipping it, so the check cannot drop out
    // unnoticed.
    const QString soffice = QStandardPaths::findExecutable("soffice");
    ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice's soffice (libreoffice-calc-nogui) is needed";
    // These are the shapes that a spreadsheet changes when it guesses: leading zeros, long
    // numbers, exponents, dates, signs and formulas. The UPC-A and the EAN-13 have right check
    // digits on purpose, since a misread would not be in the CSV of missing codes.
    const QStringList codes = {
        "012345678905",         // a UPC-A: its leading zero
        "7501000000005",        // an EAN-13, not 7.50E+12
        "12345678901234567890", // past a number's 15 digits
        "0123",
        "1E5",
        "12/05",
        "3-4",
        "1.50",
        "-5",
        "+52",
        "@SUM(1)",
        "=HYPERLINK(\"http://ejemplo\",\"x\")",
        "a,b\"c",
        "Ñ-01",
    };
    QTemporaryDir dir;
    const QDate day(2026, 12, 14);
    QByteArray journal = Head;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        ScanRecord r;
        // The place in the list is used as the second, so each scan has its own time. The list
        // must stay under 60 codes for the time to be valid.
        r.when = QDateTime(day, QTime(10, 0, int(i)));
        r.kind = ScanKind::NotFound;
        r.code = codes[i];
        journal += journalLine(r);
    }
    const QString day1 = dir.filePath(journalFileName(2026, 12, 14));
    write(day1, journal);
    const ReportRequest request{day, day, dir.filePath("reporte.html"), false};
    ASSERT_TRUE(writeReport(request, fsPath(dir.path()), QDateTime(day, QTime(20, 0))).ok);

    // Comma separated, UTF-8 (as the byte-order mark tells Excel), formulas evaluated
    // as a spreadsheet opening the file does.
    QProcess office;
    // The profile is inside the temporary folder, so neither the settings of the person running
    // the test nor a LibreOffice already open has a part in the result. Both CSV files are
    // converted in one run.
    office.start(soffice,
                 {"-env:UserInstallation=" + QUrl::fromLocalFile(dir.filePath("perfil")).toString(),
                  "--headless", "--infilter=CSV:44,34,76,1", "--convert-to", "fods", "--outdir",
                  dir.filePath("hojas"), day1, dir.filePath("reporte-no-encontrados.csv")});
    ASSERT_TRUE(office.waitForFinished(120'000)) << "LibreOffice did not finish";
    ASSERT_EQ(office.exitCode(), 0) << office.readAllStandardError().toStdString();

    // The code is the third column of the journal and the first of the CSV, counted from zero.
    struct Sheet {
        const char* file;
        int column;
    };
    for (const Sheet& sheet :
         {Sheet{"consultas-2026-12-14.fods", 2}, Sheet{"reporte-no-encontrados.fods", 0}}) {
        SCOPED_TRACE(sheet.file);
        const auto rows = sheetCells(QDir(dir.filePath("hojas")).filePath(sheet.file));
        ASSERT_GT(rows.size(), 1u);
        QStringList shown;
        // Starts at 1 to pass over the row of column names.
        for (std::size_t r = 1; r < rows.size(); ++r) {
            // The length is tested before the cell is read, because a row can be shorter than the
            // column asked for. Rows with an empty code cell are passed over too, and a code that
            // got lost still shows as a difference between the two lists.
            if (rows[r].size() <= static_cast<std::size_t>(sheet.column) ||
                rows[r][sheet.column].shown.isEmpty())
                continue;
            const Cell& cell = rows[r][sheet.column];
            EXPECT_TRUE(cell.text) << "a number, not the code: " << cell.shown.toStdString();
            shown << cell.shown;
        }
        QStringList expected = codes;
        // The CSV puts its codes in an order of its own, so both lists are sorted and compared by
        // content.
        expected.sort();
        shown.sort();
        EXPECT_EQ(shown, expected);
    }
}
#endif

#ifndef _WIN32
// Gives the program's output, or an empty string if it did not finish or returned an error. The
// callers notice through what they then fail to find. Waiting comes first, because the exit code
// means nothing before the program has ended.
QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(120'000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Printed from the browser on Letter and on A4, a table row is never cut
// across two pages: rows of errors and of articles without their picture long
// enough to take several lines each, and enough of them and of codes to fill
// pages, are each on one page whole.
TEST(Printed, NoRowIsCutAcrossPages) {
    const QString chromium = QStandardPaths::findExecutable("chromium");
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
    ASSERT_FALSE(chromium.isEmpty() || pdftotext.isEmpty() || pdfinfo.isEmpty())
        << "chromium and poppler-utils are needed";
    QTemporaryDir dir;
    const QDate day(2026, 12, 14);
    QByteArray journal = Head;
    // The first 40 of the 150 rows are errors with a long text, the rest codes not found.
    constexpr int Errors = 40;
    for (int i = 0; i < 150; ++i) {
        ScanRecord r;
        r.when = QDateTime(day, QTime(9, i / 60, i % 60));
        r.kind = i < Errors ? ScanKind::Error : ScanKind::NotFound;
        r.code = QStringLiteral("99%1").arg(i, 6, 10, QLatin1Char('0'));
        // Each text starts and ends with its own numbered word, so the two ends of a row can be
        // looked for in the printed pages. The number has two digits, or a search for row 1 would
        // also match row 10.
        if (i < Errors)
            r.errorText = QStringLiteral("inicio%1 ").arg(i, 2, 10, QLatin1Char('0')) +
                          QStringLiteral("la consulta no terminó porque el servidor de la base "
                                         "de datos tardó más de lo permitido en contestar ")
                              .repeated(2) +
                          QStringLiteral("final%1").arg(i, 2, 10, QLatin1Char('0'));
        journal += journalLine(r);
    }
    // Articles without their picture, named at length, scanned less than the
    // twenty with one: only in their own list.
    constexpr int WithoutPicture = 20;
    // The first twenty have a picture and three scans each, the last twenty none and two scans.
    // The first fill the list of the most scanned, so the long names are not printed there as well
    // and their words mark a single row.
    for (int i = 0; i < 2 * WithoutPicture; ++i) {
        const bool missing = i >= WithoutPicture;
        ScanRecord r;
        r.kind = ScanKind::Article;
        r.articleId = 1000 + i;
        r.code = QStringLiteral("75%1").arg(i, 11, 10, QLatin1Char('0'));
        r.description = missing ? QStringLiteral("fotoA%1 ").arg(i, 2, 10, QLatin1Char('0')) +
                                      QStringLiteral("Juego de ollas de acero inoxidable con tapa "
                                                     "de vidrio templado y mangos ")
                                          .repeated(2) +
                                      QStringLiteral("fotoZ%1").arg(i, 2, 10, QLatin1Char('0'))
                                : QStringLiteral("Artículo %1").arg(i);
        r.picture = missing ? PictureMark::Missing : PictureMark::Shown;
        for (int n = 0; n < (missing ? 2 : 3); ++n) {
            // The hour changes with the scan and the minute with the article, which stays under 60
            // for these forty.
            r.when = QDateTime(day, QTime(11 + n, i));
            journal += journalLine(r);
        }
    }
    write(dir.filePath(journalFileName(2026, 12, 14)), journal);
    const QString page = dir.filePath("reporte.html");
    // Thirty days, both ends included, although just the last has a journal. The section by day
    // then has a row for each and adds to the length of the printed report.
    ASSERT_TRUE(writeReport({day.addDays(-29), day, page, false}, fsPath(dir.path()),
                            QDateTime(day, QTime(20, 0)))
                    .ok);
    // Read as bytes, since the page is only copied with a rule added and written out again.
    const QByteArray html = [&] {
        QFile f(page);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    struct Paper {
        const char* size;
        const char* named; // as pdfinfo names it
    };
    for (const Paper& paper : {Paper{"letter", "(letter)"}, Paper{"A4", "(A4)"}}) {
        SCOPED_TRACE(paper.size);
        // The paper the printer dialog would pick.
        const QString sized = dir.filePath(QStringLiteral("reporte-%1.html").arg(paper.size));
        // The page size is added as the last style of the head, so it holds over an equal rule
        // before it. That it took effect is checked from the PDF below, which must name this
        // paper.
        write(sized, QByteArray(html).replace("</head>", QByteArray("<style>@page{size:") +
                                                             paper.size + "}</style></head>"));
        const QString pdf = dir.filePath(QStringLiteral("reporte-%1.pdf").arg(paper.size));
        QProcess browser;
        // The browser's own header and footer are switched off, so the text taken from the PDF is
        // the report's alone. The profile is in the temporary folder, away from the user's.
        browser.start(chromium,
                      {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                       "--disable-background-networking", "--disable-component-update",
                       "--user-data-dir=" + dir.filePath("perfil"), "--no-pdf-header-footer",
                       "--print-to-pdf=" + pdf, QUrl::fromLocalFile(sized).toString()});
        ASSERT_TRUE(browser.waitForFinished(120'000)) << "Chromium did not finish";
        const QString info = run(pdfinfo, {pdf});
        EXPECT_TRUE(info.contains(QString::fromUtf8(paper.named))) << info.toStdString();
        // If pdfinfo gave nothing, there is no match and the number is 0, which the next check
        // stops on.
        const int pages =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
        ASSERT_GE(pages, 3) << "the report must span pages to show anything";
        std::vector<QString> text;
        // Each page is turned into text on its own by giving it as both first and last page. That
        // is what ties a word to a page.
        for (int p = 1; p <= pages; ++p)
            text.push_back(
                run(pdftotext, {"-f", QString::number(p), "-l", QString::number(p), pdf, "-"}));
        // Gives the first page with the word, counted from 1, or 0 if it is on none.
        const auto pageOf = [&](const QString& word) {
            for (int p = 0; p < pages; ++p)
                if (text[p].contains(word))
                    return p + 1;
            return 0;
        };
        for (int i = 0; i < Errors; ++i) {
            const int first = pageOf(QStringLiteral("inicio%1").arg(i, 2, 10, QLatin1Char('0')));
            // Needed beside the comparison: if both words were missing, both pages would be 0 and
            // would count as equal.
            EXPECT_NE(first, 0) << i;
            EXPECT_EQ(first, pageOf(QStringLiteral("final%1").arg(i, 2, 10, QLatin1Char('0'))))
                << "row " << i << " is cut across pages";
        }
        // The same test for the long article names. It starts at 20 because the articles before
        // that have short names without the marking words.
        for (int i = WithoutPicture; i < 2 * WithoutPicture; ++i) {
            const int first = pageOf(QStringLiteral("fotoA%1").arg(i, 2, 10, QLatin1Char('0')));
            EXPECT_NE(first, 0) << i;
            EXPECT_EQ(first, pageOf(QStringLiteral("fotoZ%1").arg(i, 2, 10, QLatin1Char('0'))))
                << "article " << i << " is cut across pages";
        }
    }
}
#endif

// Wine's links are not Windows' (whose writers FileReplaceWin32.cpp keeps off
// a link by its reparse attribute): the table runs where links are real.
#ifndef _WIN32
// A member of the data folder's group can put a link where the program writes
// (the folder is the group's): root running the program, or the report, must
// then neither write nor read the link's target. A writer of whole files
// replaces the link with its file; a writer that appends refuses the link.
TEST(LinkInAFilesPlace, NoWriterWritesThroughIt) {
    // The links are put in the first folder and point into the second, so whatever changes in the
    // second was written through a link.
    QTemporaryDir dir, elsewhere;
    const std::filesystem::path folder = fsPath(dir.path());
    const std::filesystem::path target = fsPath(elsewhere.filePath("marca"));
    const QDateTime made(QDate(2026, 12, 14), QTime(9, 0));
    const auto report = [&] {
        const ReportRequest request{QDate(2026, 12, 1), QDate(2026, 12, 14),
                                    dir.filePath("reporte-consultas.html"), false};
        return writeReport(request, folder, made).ok;
    };
    // The result of the writer is turned into a plain bool, so the table can hold it beside the
    // other writers.
    const auto writeIni = [](const std::filesystem::path& file) {
        return static_cast<bool>(
            writeIniStrings(file, {{u"Lumbrazetal", u"MoverElementos", u"N"}}));
    };
    struct Case {
        const char* name;
        const char* link;    // the name in the folder that is a link to the target
        const char* regular; // a regular file put there first, or nullptr
        bool replaced;       // the link is replaced by the writer's own file
        // Returns true when the writer did what it should with the link in its way. For the
        // script's log file that means not opening it.
        std::function<bool()> write;
    };
    const Case cases[] = {
        {"settings (and placement) file", "LumbrazetalConfig.ini", nullptr, true,
         [&] { return writeIni(folder / "LumbrazetalConfig.ini"); }},
        {"settings file's backup", "LumbrazetalConfig.ini.bak", "LumbrazetalConfig.ini", true,
         [&] { return writeIni(folder / "LumbrazetalConfig.ini"); }},
        {"report page", "reporte-consultas.html", nullptr, true, report},
        {"report's CSV", "reporte-consultas-no-encontrados.csv", nullptr, true, report},
        {"any whole file", "otro.txt", nullptr, true,
         [&] { return replaceFile(folder / "otro.txt", "nuevo") == 0; }},
        {"technician's log", "lumbrazetal.log", nullptr, false,
         [&] {
             // The log is built before the event is raised, so there is a line for it to deal
             // with. The flush must return true although the line may not reach the link's target.
             app::TechnicianLog log(dir.filePath("lumbrazetal.log"));
             event::discountInstalled();
             return log.flush();
         }},
        {"technician's log rolled over", "lumbrazetal.1.log", "lumbrazetal.log", true,
         [&] {
             app::TechnicianLogLimits limits;
             // The file put there first has 20 bytes, already over this limit, so the log has to
             // be rolled over onto the name that is a link.
             limits.maxBytes = 8;
             app::TechnicianLog log(dir.filePath("lumbrazetal.log"), limits);
             event::discountInstalled();
             return log.flush();
         }},
        {"script's log file", "lz.log", nullptr, false,
         [&] {
             const app::LogFile log(dir.filePath("lz.log"));
             qWarning("una línea");
             return !log.isOpen();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the last case left. Removing a link takes away the link and not the file it
        // points to.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            std::filesystem::remove(entry.path());
        // Content and permissions are set anew for each case, so damage done in one is not blamed
        // on the next.
        write(elsewhere.filePath("marca"), "no tocar\n");
        std::filesystem::permissions(target, std::filesystem::perms(0640));
        const auto link = folder / c.link;
        std::error_code ec;
        std::filesystem::create_symlink(target, link, ec);
        // Skips the whole test, not just this case, since the other cases need links too.
        if (ec)
            GTEST_SKIP() << "no symbolic links here: " << ec.message();
        if (c.regular)
            write(dir.filePath(c.regular), "[Lumbrazetal]\r\nk=v\r\n");
        // The writers may warn about the link, and the messages are dropped to keep the output
        // readable. The handler from before is kept and put back right after the call, so later
        // tests get their messages.
        const auto quiet =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        EXPECT_TRUE(c.write());
        qInstallMessageHandler(quiet);
        EXPECT_EQ(read(elsewhere.filePath("marca")).toStdString(), "no tocar\n");
        // Follows the link if it is still there, but asks about the target by its own path. A
        // writer that only changed the permissions through the link would be caught here.
        EXPECT_EQ(static_cast<unsigned>(std::filesystem::status(target).permissions()), 0640u);
        // Unlike status, symlink_status looks at the link itself. It is what tells a link replaced
        // by a regular file from one left in place.
        const auto kind = std::filesystem::symlink_status(link).type();
        if (c.replaced)
            EXPECT_EQ(kind, std::filesystem::file_type::regular);
        else
            EXPECT_EQ(kind, std::filesystem::file_type::symlink);
    }
}

// The report, run as root, reads files of the same folder: the settings for
// the shop's name and the technician's log for outages. A link put in their
// place is not read through, and a FIFO holds the report on neither.
TEST(LinkInAFilesPlace, TheReportReadsNoneAndWaitsOnNoFifo) {
    struct Case {
        const char* name;
        const char* file;
        bool fifo; // else a link to another file holding what it would say
    };
    const Case cases[] = {
        {"settings a link", "LumbrazetalConfig.ini", false},
        {"log a link", "lumbrazetal.log", false},
        {"log a FIFO", "lumbrazetal.log", true},
        {"rolled log a FIFO", "lumbrazetal.1.log", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir, elsewhere;
        // One answered scan gives the report a day with service, so the sentence about full
        // service is there unless the linked log is read.
        write(dir.filePath("consultas-2026-12-14.csv"),
              Head + "2026-12-14,09:10:00,7501000000005,artículo,1,Café molido 400 g,87.75,sí\r\n");
        const QString target = elsewhere.filePath("marca");
        // Holds a settings section and a failed connection in one file, so the same target shows a
        // leak whichever name the link has. The failure has no recovery after it and would count
        // as an outage.
        write(target, "[Lumbrazetal]\r\nEmpresa=Tienda ajena\r\n"
                      "2026-12-14 11:10:00 Conexión fallida a /datos/TIENDA.fdb (clase 1, el "
                      "servidor no responde)\n");
        const QString file = dir.filePath(c.file);
        if (c.fifo)
            ASSERT_EQ(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else
            ASSERT_TRUE(QFile::link(target, file));
        const QString page = dir.filePath("reporte.html");
        // Opening a FIFO to read waits until someone opens it to write. The report runs on a
        // thread of its own, so the test can notice the wait after 20 seconds instead of waiting
        // with it.
        std::future<int> done = std::async(std::launch::async, [&] {
            return runReportCommand(
                {"--desde", "2026-12-14", "--hasta", "2026-12-14", "--salida", page},
                fsPath(dir.path()), QDateTime(QDate(2026, 12, 20), QTime(8, 0)));
        });
        if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the report waits on the FIFO";
            // A writer that comes and goes lets the held open through.
            ::close(::open(QFile::encodeName(file).constData(), O_WRONLY | O_NONBLOCK));
        }
        // Comes after the FIFO was released, as get waits for the thread to end. The thread also
        // uses the page path and the folder by reference, so it has to finish before they go.
        EXPECT_EQ(done.get(), 0);
        const QString html = read(page);
        EXPECT_FALSE(html.contains("Tienda ajena")) << "read through the link";
        EXPECT_TRUE(html.contains("El kiosco dio servicio todo el periodo."))
            << "the linked log's outage was read";
    }
}

#endif
} // namespace
} // namespace lz
