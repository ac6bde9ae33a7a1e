/*
 * Exercises the database layer on an embedded Firebird file: attaching, transactions, statements,
 * field conversions, stored procedures and scripts. The fixture shares one connection and one
 * transaction between a statement and whatever a test adds, so a commit or a second execution by
 * one object shows in the others. Its statement starts the transaction by itself; the other
 * objects need one that is already active. Wrong use raises lz::Error, while a failure reported by
 * Firebird raises the derived DbError with its code.
 */
#include "db/Connection.h"
#include "db/Error.h"
#include "db/ScriptRunner.h"
#include "db/Statement.h"
#include "db/StoredProc.h"
#include "db/Transaction.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>
#include <QTime>

using namespace lz::db;

namespace {

// A fresh embedded database in a temporary folder, attached with lc_ctype NONE.
class EmbeddedDb : public ::testing::Test {
protected:
    // The connection is NONE while the database is WIN1252, so Firebird converts no text on the
    // way and the layer itself must encode and decode it.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        conn.setDatabaseName(dir.filePath("test.fdb"));
        conn.params() << "lc_ctype=None" << "user_name=SYSDBA";
        conn.createDatabase("WIN1252");
        // Lets a test execute the statement without calling tra.start() first.
        query.setAutoStartTransaction(true);
        query.setTrimChar(true);
    }
    void script(const QString& text) {
        ScriptRunner runner(conn, tra);
        runner.run(text);
        // A script that ends in an insert leaves its transaction active, so the rows are committed
        // here for the test to start from a finished state.
        if (tra.active())
            tra.commit();
    }

    // Members are destroyed in reverse order: the statement, the transaction and the connection go
    // before the folder that holds the open file.
    QTemporaryDir dir;
    Connection conn;
    Transaction tra{conn};
    Statement query{conn, tra};
};

} // namespace

TEST_F(EmbeddedDb, ReadsEachColumnTypeAsTextNumberAndNull) {
    script("create table t (c char(6), v varchar(20), s smallint, i integer, b bigint,"
           " n6 numeric(9,6), n4 numeric(18,4), n2 numeric(9,2), d double precision, dt date, tm time,"
           " ts timestamp, e varchar(5));"
           "insert into t values ('Añil', 'Café  ', -7, 2147483647, 9007199254740993,"
           " 14.500000, 1234.5678, -0.05, 0.16, '2026-12-13', '13:45:07', '2026-12-13 08:00:01', null);");
    // The pieces added to sql() are separate lines, so "from t" needs no leading blank.
    query.sql() << "select c, v, s, i, b, n6, n4, n2, d, dt, tm, ts, e" << "from t";
    query.execute();
    ASSERT_FALSE(query.eof());
    EXPECT_EQ(query.field(0).asString(), QString::fromUtf8("Añil")); // CHAR padding trimmed
    EXPECT_EQ(query.field("V").asString(), QString::fromUtf8("Café  ")); // VARCHAR kept as stored
    EXPECT_EQ(query.field("s").asInt(), -7);
    EXPECT_EQ(query.field("i").asInt(), 2147483647);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so equality proves that the value
    // never passed through one. It is also far beyond 32 bits, and asInt must throw rather than
    // cut it.
    EXPECT_EQ(query.field("b").asInt64(), 9007199254740993LL);
    EXPECT_THROW(query.field("b").asInt(), lz::Error);
    EXPECT_EQ(query.field("n6").asString(), "14.500000");
    EXPECT_DOUBLE_EQ(query.field("n6").asDouble(), 14.5);
    // asScaled(4) returns the value times 10^4 as an integer: 14.500000 becomes 145000.
    EXPECT_EQ(query.field("n6").asScaled(4), 145000);
    EXPECT_EQ(query.field("n4").asScaled(4), 12345678);
    // A number with decimals is rounded, not cut: 1234.5678 gives 1235.
    EXPECT_EQ(query.field("n4").asInt(), 1235);
    EXPECT_EQ(query.field("n2").asString(), "-0.05");
    EXPECT_EQ(query.field("n2").asScaled(1), 0); // -0.5 tenths: tie to even
    // The double nearest to 0.16 is not exact, yet it has to come out as 1600.
    EXPECT_EQ(query.field("d").asScaled(4), 1600);
    EXPECT_EQ(query.field("dt").asString(), "2026-12-13");
    EXPECT_EQ(query.field("tm").asString(), "13:45:07");
    EXPECT_EQ(query.field("ts").asString(), "2026-12-13 08:00:01");
    EXPECT_TRUE(query.field("e").isNull());
    // Null reads as empty text and as 0, so a caller that must tell them apart has to ask isNull
    // first.
    EXPECT_EQ(query.field("e").asString(), "");
    EXPECT_EQ(query.field("e").asInt(), 0);
    EXPECT_THROW(query.field("missing"), lz::Error);
    // The row has 13 columns, numbered 0 to 12, so 13 is the first position out of range.
    EXPECT_THROW(query.field(13), lz::Error);
    query.next();
    EXPECT_TRUE(query.eof());
    // Past the last row every field reads as null.
    EXPECT_TRUE(query.field(0).isNull());
    EXPECT_EQ(query.field("n4").asScaled(4), 0);
}

TEST_F(EmbeddedDb, TextConvertsToNumbersOrFailsWithTheCommonError) {
    query.sql() << "select ' 42 ', '12.34565', 'abc', '' from rdb$database";
    query.execute();
    EXPECT_EQ(query.field(0).asInt(), 42);
    // 12.34565 times 10^4 is 123456.5, and the tie goes to the even 123456.
    EXPECT_EQ(query.field(1).asScaled(4), 123456); // exact decimal, tie to even
    EXPECT_THROW(query.field(2).asInt(), lz::Error);
    EXPECT_THROW(query.field(2).asDouble(), lz::Error);
    // Empty text is not a number and throws, unlike null, which reads as 0.
    EXPECT_THROW(query.field(3).asScaled(4), lz::Error);
}

TEST_F(EmbeddedDb, StoresWindows1252BytesThroughANoneConnection) {
    script("create table t (k varchar(20) character set win1252);");
    query.sql() << "insert into t values (:k)";
    query.setParam("k", QString::fromUtf8("Señal €"));
    query.execute();
    query.clear();
    query.sql() << "select k, octet_length(k), ascii_val(substring(k from 3 for 1)) from t where k=:k";
    query.setParam("k", QString::fromUtf8("Señal €"));
    query.execute();
    ASSERT_FALSE(query.eof());
    EXPECT_EQ(query.field(0).asString(), QString::fromUtf8("Señal €"));
    // Seven characters take seven bytes in Windows-1252; UTF-8 would take ten, as ñ needs two and
    // € three.
    EXPECT_EQ(query.field(1).asInt(), 7);
    // 0xF1 is ñ in Windows-1252, the third character of the word.
    EXPECT_EQ(query.field(2).asInt(), 0xF1);
}

TEST_F(EmbeddedDb, NamedParametersBindEveryUseAndKeepTheirValue) {
    script("create table t (a integer, b varchar(10), d date, tm time);"
           "insert into t values (1, 'x', '2026-01-02', '10:00:00');"
           "insert into t values (2, 'y', '2026-01-03', '11:30:00');");
    // :id stands twice in the text but is set once. With 2 only the second row matches; with null
    // the second use lets both rows through.
    query.sql() << "select count(*) from t" << "where (a=:id or :id is null) and d<=:d and tm<:t";
    query.setParam("id", 2);
    query.setParam("d", QDate(2026, 1, 5));
    query.setParam("t", QTime(12, 0));
    query.execute();
    EXPECT_EQ(query.field(0).asInt(), 1);
    // Only id is set again; d and t keep the values of the first execution.
    query.setParam("id", QVariant());
    query.execute();
    EXPECT_EQ(query.field(0).asInt(), 2);
    EXPECT_THROW(query.setParam("nope", 1), lz::Error);
}

TEST_F(EmbeddedDb, EachTextIsPreparedOncePerAttachment) {
    // Counted as a difference, because the fixture may already have prepared statements on this
    // attachment.
    const int before = conn.prepareCount();
    for (int i = 0; i < 3; ++i) {
        query.clear();
        query.sql() << "select 1 from rdb$database";
        query.execute();
        query.clear();
        query.sql() << "select 2 from rdb$database where 1=:n";
        query.setParam("n", 1);
        query.execute();
        EXPECT_EQ(query.field(0).asInt(), 2);
    }
    // Six executions of two texts prepare twice, although clear() empties the statement between
    // them.
    EXPECT_EQ(conn.prepareCount() - before, 2);

    // Two statement objects with the same text share it; the second execution
    // closes the first one's cursor rather than failing.
    Statement other(conn, tra);
    other.sql() << "select 1 from rdb$database";
    query.clear();
    query.sql() << "select 1 from rdb$database";
    query.execute();
    other.execute();
    // The first statement reads as finished, not as an error, once the other one has taken over
    // their shared cursor.
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(other.field(0).asInt(), 1);

    // Without reuse every execution prepares again, so three runs add three.
    conn.setStatementReuse(false);
    const int unshared = conn.prepareCount();
    for (int i = 0; i < 3; ++i)
        other.execute();
    EXPECT_EQ(conn.prepareCount() - unshared, 3);
    EXPECT_EQ(other.field(0).asInt(), 1);
}

TEST_F(EmbeddedDb, StatementsNeedAStartedTransactionUnlessTheyStartIt) {
    Statement plain(conn, tra);
    plain.sql() << "select 1 from rdb$database";
    // No transaction is active and this statement was not told to start one.
    EXPECT_THROW(plain.execute(), lz::Error);
    try {
        // DbError is caught first because it derives from lz::Error; in the other order its branch
        // would never be reached.
        plain.execute();
    } catch (const DbError&) {
        FAIL() << "a usage error is not a database error";
    } catch (const lz::Error&) {
    }
    query.sql() << "select 1 from rdb$database";
    query.execute();
    EXPECT_TRUE(tra.active());
    // The same statement now works, on the transaction that the other one started.
    plain.execute();
    EXPECT_EQ(plain.field(0).asInt(), 1);
    tra.commit();
    EXPECT_FALSE(tra.active());
    EXPECT_TRUE(query.eof()); // commit closed the open cursors
}

TEST_F(EmbeddedDb, StoredProcedureTakesPositionalInputsAndReadsOutputsByNameOrPosition) {
    // The body has semicolons of its own, so the script changes the terminator to ^ around it and
    // then puts it back.
    script("SET TERM ^ ;\n"
           "create procedure p (a integer, d date, t time, s varchar(10))\n"
           "returns (total integer, label varchar(30), nothing integer) as\n"
           "begin\n"
           "  total = :a * 2;\n"
           "  label = :s || ' ' || extract(day from :d) || ' ' || extract(hour from :t);\n"
           "  nothing = null;\n"
           "end^\n"
           "SET TERM ; ^\n");
    StoredProc sp(conn, tra);
    sp.setProcedureName("p");
    sp.setInput(0, 21);
    sp.setInput(1, QDate(2026, 12, 13));
    sp.setInput(2, QTime(17, 5));
    sp.setInput(3, QString::fromUtf8("año"));
    EXPECT_THROW(sp.executeProcedure(), lz::Error); // it does not start its transaction
    // A procedure runs inside a transaction its caller starts; the inputs set before the refused
    // call are still in place.
    tra.start();
    sp.executeProcedure();
    EXPECT_EQ(sp.output(0).asInt(), 42);
    EXPECT_EQ(sp.output("LABEL").asString(), QString::fromUtf8("año 13 17"));
    EXPECT_TRUE(sp.output(2).isNull());
    // A name with anything after it is refused when it is set, before it can become part of a
    // statement.
    EXPECT_THROW(sp.setProcedureName("p; drop table t"), lz::Error);
}

TEST_F(EmbeddedDb, ScriptCommitsEachDefinitionAndStopsAtTheFirstFailure) {
    // Each create table commits what came before it, so creating b also commits the row in a. The
    // insert into missing fails and ends the run, and c is never created.
    const QString text = "create table a (x integer);\n"
                         "insert into a values (1);\n"
                         "create table b (y integer);\n"
                         "insert into missing values (1);\n"
                         "create table c (z integer);\n";
    ScriptRunner runner(conn, tra);
    try {
        runner.run(text);
        FAIL() << "the failing statement must end the run";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), 335544569); // dsql_error: table unknown
        EXPECT_TRUE(e.message().contains("MISSING")) << e.what();
        // A box shows what(): Firebird's English only after a Spanish sentence.
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QString::fromUtf8("La base de datos respondió con el error 335544569:\r") +
                      e.message());
    }
    tra.rollback(); // the insert after the last commit goes away
    query.sql() << "select (select count(*) from rdb$relations where rdb$relation_name in ('A','B','C'))," 
                << " (select count(*) from a) from rdb$database";
    query.execute();
    // A and B exist, C does not.
    EXPECT_EQ(query.field(0).asInt(), 2);
    EXPECT_EQ(query.field(1).asInt(), 1); // committed with "create table b"
}

TEST(EmbeddedAttach, MissingFileAndUnknownParameterFail) {
    QTemporaryDir dir;
    Connection conn;
    conn.setDatabaseName(dir.filePath("nowhere/none.fdb"));
    conn.params() << "lc_ctype=None" << "user_name=SYSDBA";
    try {
        conn.setConnected(true);
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), 335544344);
    }
    EXPECT_FALSE(conn.connected());
    // An unknown parameter is refused with an error, not ignored.
    conn.params() << "colour=blue";
    EXPECT_THROW(conn.setConnected(true), lz::Error);
}
