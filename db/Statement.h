#pragma once

#include "db/Blob.h"
#include "db/SqlParams.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

namespace lz::db {

class Connection;
class Transaction;
class Statement;

// One output column of the current row. Reading a field when no row is current
// gives null: "" as text, 0 as a number.
class Field {
public:
    Field(const Statement& statement, int index) : m_statement(statement), m_index(index) {}

    bool isNull() const;
    QString asString() const;
    std::int64_t asInt64() const;
    std::int32_t asInt() const;
    double asDouble() const;
    // The value as a count of 10^-decimals, rounded to nearest with ties to even
    // (asScaled(4) is a money count).
    std::int64_t asScaled(int decimals) const;
    // A BLOB column's id, to read with readBlob; a null value gives the null id.
    BlobId asBlobId() const;

private:
    const Statement& m_statement;
    int m_index;
};

// A statement given as lines of SQL, with named parameters (":c") or plain
// markers ("?"). Its text is prepared once per attachment and reused.
class Statement {
public:
    Statement(Connection& connection, Transaction& transaction);
    virtual ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    QStringList& sql() { return m_sql; }
    void clear();
    void addLine(const QString& line) { m_sql.append(line); }
    void setSql(const QStringList& lines) { m_sql = lines; }

    // Trailing blanks of fixed-length text columns are removed on reading.
    void setTrimChar(bool on) { m_trimChar = on; }
    // Starts its transaction at execute when it is not active.
    void setAutoStartTransaction(bool on) { m_autoStart = on; }
    // Off: ":name" is sent as written and only "?" marks a parameter.
    void setNamedParams(bool on) { m_named = on; }

    // Parameters keep their values across executions until cleared or set again.
    // A BlobId (QVariant::fromValue) is sent as that blob; the null id as null.
    void setParam(int index, const QVariant& value);
    void setParam(const QString& name, const QVariant& value);
    // The declared byte length of a text parameter (prepares the statement), or
    // -1 when the parameter is not text.
    int paramByteLength(const QString& name);

    void prepare();
    void execute();
    bool eof() const { return m_eof; }
    void next();
    // Closes the cursor; the prepared statement stays for reuse.
    void close() { closeCursor(); }

    int fieldCount() const { return int(m_fields.size()); }
    Field field(int index) const;
    Field field(const QString& name) const;
    int fieldIndex(const QString& name) const; // -1 when absent
    // How the prepared statement's output column / input parameter would be
    // declared in PSQL to hold its values unchanged, as the client reads them;
    // empty for a type that has no such declaration here.
    QString fieldDeclaration(int index) const;
    QString paramDeclaration(int index) const;

    // --- for the access layer's own classes
    void closeCursor();
    void dropCursor(bool talkToServer);

protected:
    Connection& m_connection;
    Transaction& m_transaction;

private:
    friend class Field;
    struct Column {
        unsigned type = 0;
        int scale = 0;
        unsigned length = 0;
        unsigned charset = 0;
        unsigned offset = 0;
        unsigned nullOffset = 0;
        QString name;
        QString alias;
    };

    static QString declaration(const Column& c);
    void updateText();
    void ensurePrepared();
    void loadMetadata();
    QByteArray buildInput(Firebird::IMessageMetadata*& meta);
    void fetch();
    void releaseOwned();
    const Column* current(int index) const; // null when no row or a null value

    QStringList m_sql;
    QString m_text;
    PositionalSql m_positional;
    QByteArray m_encoded;
    std::vector<QVariant> m_params;
    bool m_trimChar = false;
    bool m_autoStart = false;
    bool m_named = true;

    Firebird::IStatement* m_stmt = nullptr;
    bool m_owned = false; // prepared for this execution only (reuse off)
    // What the metadata below was read for: a statement text on one
    // attachment. A freed statement's address may come back for another text,
    // so the handle itself never decides.
    QByteArray m_metaText;
    int m_metaGeneration = -1;
    unsigned m_type = 0;
    Firebird::IMessageMetadata* m_inMeta = nullptr;
    Firebird::IMessageMetadata* m_outMeta = nullptr;
    std::vector<Column> m_inputs;
    std::vector<Column> m_fields;
    std::vector<unsigned char> m_row;
    Firebird::IResultSet* m_cursor = nullptr;
    bool m_hasRow = false;
    bool m_eof = true;
};

} // namespace lz::db
