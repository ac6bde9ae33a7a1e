/*
 * Scans SQL text for two uses: toPositional replaces parameters by "?" and records their names,
 * and splitScript cuts a script at its terminators. Both ask skippable at each position first and
 * copy literals, quoted names and comments whole, so a "?", ":name" or ";" inside them has no
 * effect.
 */
#include "db/SqlParams.h"

#include <QRegularExpression>

namespace lz::db {

namespace {

bool isNameStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isNamePart(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Length of the literal, quoted name or comment starting at i, or 0 when none does.
qsizetype skippable(const QString& s, qsizetype i) {
    const QChar c = s[i];
    const QChar next = i + 1 < s.size() ? s[i + 1] : QChar();
    if (c == u'\'' || c == u'"') {
        qsizetype j = i + 1;
        while (j < s.size()) {
            if (s[j] == c) {
                // A doubled quote stands for one quote and does not end the literal: 'it''s' is
                // skipped as one piece of 7 characters.
                if (j + 1 < s.size() && s[j + 1] == c) { // doubled quote inside
                    j += 2;
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        // An unclosed literal or quoted name reaches to the end of the text.
        return s.size() - i;
    }
    if (c == u'-' && next == u'-') {
        const qsizetype end = s.indexOf(u'\n', i);
        return (end < 0 ? s.size() : end) - i;
    }
    if (c == u'/' && next == u'*') {
        const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
        return (end < 0 ? s.size() : end + 2) - i;
    }
    return 0;
}

// The text with its comments removed; literals and quoted names stay.
QString withoutComments(const QString& s) {
    QString out;
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype n = skippable(s, i);
        if (n == 0) {
            out += s[i++];
            continue;
        }
        // A comment becomes a space, so the words on either side of it do not run together.
        if (s[i] != u'\'' && s[i] != u'"')
            out += u' ';
        else
            out += QStringView(s).mid(i, n);
        i += n;
    }
    return out;
}

} // namespace

PositionalSql toPositional(const QString& sql, bool named) {
    PositionalSql out;
    out.text.reserve(sql.size());
    qsizetype i = 0;
    while (i < sql.size()) {
        if (const qsizetype n = skippable(sql, i)) {
            out.text += QStringView(sql).mid(i, n);
            i += n;
            continue;
        }
        const QChar c = sql[i];
        if (c == u'?') {
            // An unnamed marker gets an empty name, which keeps names in step with the "?" marks
            // in the text.
            out.names.append(QString());
            out.text += c;
            ++i;
        } else if (named && c == u':' && i + 1 < sql.size() && isNameStart(sql[i + 1])) {
            // Each occurrence gets its own entry: "a = :id or b = :id" becomes "a = ? or b = ?"
            // with the names id, id.
            qsizetype j = i + 1;
            while (j < sql.size() && isNamePart(sql[j]))
                ++j;
            out.names.append(sql.mid(i + 1, j - i - 1));
            out.text += u'?';
            i = j;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

QStringList splitScript(const QString& script) {
    static const QRegularExpression setTerm(QStringLiteral(R"(^\s*SET\s+TERM\s+(\S+)\s*$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    qsizetype i = 0;

    auto finish = [&] {
        const QString stmt = current.trimmed();
        current.clear();
        // Only the tests use the text without comments; the statement is stored with its comments.
        // A piece made of comments alone is dropped.
        const QString code = withoutComments(stmt).trimmed();
        if (code.isEmpty())
            return;
        // "SET TERM ^ ;" is ended by the old terminator and names the new one.
        const auto m = setTerm.match(code);
        if (m.hasMatch())
            terminator = m.captured(1);
        else
            statements.append(stmt);
    };

    while (i < script.size()) {
        if (const qsizetype n = skippable(script, i)) {
            current += QStringView(script).mid(i, n);
            i += n;
            continue;
        }
        // The terminator has at least one character, as the pattern above requires, so the scan
        // moves on at each turn.
        if (QStringView(script).mid(i).startsWith(terminator, Qt::CaseInsensitive)) {
            finish();
            i += terminator.size();
            continue;
        }
        current += script[i];
        ++i;
    }
    // The last statement may lack its terminator.
    finish();
    return statements;
}

} // namespace lz::db
