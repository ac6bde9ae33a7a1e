#pragma once

#include <QString>
#include <QStringList>

namespace lz::db {

// A statement text with its named parameters (":c") turned into the positional
// markers ("?") Firebird understands. Markers inside string literals, quoted
// names and comments are left alone. A plain "?" is a parameter without name.
struct PositionalSql {
    QString text;
    QStringList names; // one per marker, in order; empty for "?"
};

// With named false, ":name" stays as written (a PSQL block names its own
// variables that way) and only "?" marks a parameter.
PositionalSql toPositional(const QString& sql, bool named = true);

// Splits a script into statements at the terminator in force: ";" until
// "SET TERM x ;" names another one. Quoted strings, quoted names and comments
// never end a statement. SET TERM lines themselves are not returned.
QStringList splitScript(const QString& script);

} // namespace lz::db
