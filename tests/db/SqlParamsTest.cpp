/*
 * Checks the two text passes over SQL: toPositional turns named parameters into question marks and
 * lists their names, and splitScript cuts a script into statements. Both must recognise literals
 * and comments, where a colon or a terminator is plain text.
 */
#include "db/SqlParams.h"

#include <gtest/gtest.h>

using lz::db::splitScript;
using lz::db::toPositional;

// The names follow the order of the markers, with an empty name for a question mark already in the
// text: "y=? and z=:id" gives "" and "id".
struct PositionalCase {
    const char* sql;
    const char* text;
    QStringList names;
};

TEST(NamedParameters, BecomeMarkersOutsideLiteralsAndComments) {
    // Names keep their letter case, so p and P are two entries. A colon with no name after it
    // stays, and an unclosed literal runs to the end of the text.
    const PositionalCase cases[] = {
        {"select a from t where k=:c", "select a from t where k=?", {"c"}},
        {"where a=:p and b=:P", "where a=? and b=?", {"p", "P"}},
        {"where a=':c' and b=:id", "where a=':c' and b=?", {"id"}},
        {"where a='it''s :x' and b=:n", "where a='it''s :x' and b=?", {"n"}},
        {"select \":c\" from t -- :p\nwhere x=:clave", "select \":c\" from t -- :p\nwhere x=?", {"clave"}},
        {"select /* :a ? */ x from t where y=? and z=:id", "select /* :a ? */ x from t where y=? and z=?",
         {"", "id"}},
        {"select cast(x as time) from t where s = 'a:b' || :n_2",
         "select cast(x as time) from t where s = 'a:b' || ?", {"n_2"}},
        {"select 1 from t where x = :", "select 1 from t where x = :", {}},
        {"where a='unterminated :c", "where a='unterminated :c", {}},
    };
    for (const auto& c : cases) {
        const auto out = toPositional(QString::fromUtf8(c.sql));
        EXPECT_EQ(out.text, QString::fromUtf8(c.text)) << c.sql;
        EXPECT_EQ(out.names, c.names) << c.sql;
    }
}

TEST(ScriptSplitting, HonoursSetTermLiteralsAndComments) {
    const QString script = QStringLiteral(
        "/* header; with a semicolon */\n"
        "create table t (a varchar(10) default ';');\n"
        "SET TERM ^ ;\n"
        "create procedure p returns (x integer) as\n"
        "begin\n"
        "  x = 1; -- a comment; still the body\n"
        "  suspend;\n"
        "end^\n"
        "set term ; ^\n"
        "grant execute on procedure p to public;\n"
        "insert into t values ('^;');\n"
        "-- trailing comment only\n");
    const QStringList out = splitScript(script);
    // Stops the test on a wrong count, since the lines below index the list. The SET TERM lines
    // and the trailing comment yield no statement.
    ASSERT_EQ(out.size(), 4) << out.join("\n|\n").toStdString();
    EXPECT_TRUE(out[0].endsWith("default ';')"));
    EXPECT_TRUE(out[1].startsWith("create procedure p"));
    EXPECT_TRUE(out[1].contains("x = 1; -- a comment; still the body"));
    EXPECT_TRUE(out[1].endsWith("end"));
    EXPECT_EQ(out[2], "grant execute on procedure p to public");
    EXPECT_EQ(out[3], "insert into t values ('^;')");
}

TEST(ScriptSplitting, LastStatementNeedsNoTerminator) {
    EXPECT_EQ(splitScript("a;b"), (QStringList{"a", "b"}));
    EXPECT_EQ(splitScript("  ;; \n"), QStringList{});
    // A multi-character terminator.
    EXPECT_EQ(splitScript("SET TERM !! ;\nx; y!!z!!"), (QStringList{"x; y", "z"}));
}
