#pragma once

#include "db/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QHash>
#include <memory>
#include <vector>

namespace Firebird {
class IAttachment;
class IStatement;
class ITransaction;
} // namespace Firebird

namespace lz::db {

class Transaction;
class Statement;

// One database attachment. Attach parameters are "name=value" lines
// (lc_ctype, user_name, password, sql_role_name). Prepared statements are kept
// per statement text for the life of the attachment and reused.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setDatabaseName(const QString& name) { m_databaseName = name; }
    const QString& databaseName() const { return m_databaseName; }
    QStringList& params() { return m_params; }
    const QStringList& params() const { return m_params; }
    void setSqlDialect(int dialect) { m_dialect = dialect; }
    int sqlDialect() const { return m_dialect; }

    // The transactions Conectar resets the parameters of.
    void setDefaultTransaction(Transaction* t) { m_defaultTransaction = t; }
    void setDefaultUpdateTransaction(Transaction* t) { m_defaultUpdateTransaction = t; }
    Transaction* defaultTransaction() const { return m_defaultTransaction; }
    Transaction* defaultUpdateTransaction() const { return m_defaultUpdateTransaction; }

    // Attaches (raises DbError on failure) or detaches.
    void setConnected(bool connected);
    bool connected() const { return m_attachment != nullptr; }
    void open() { setConnected(true); }
    // Detaches, dropping transactions and statements; never raises.
    void close();
    // Creates the database file named by databaseName() and stays attached.
    // The default character set of its text columns is charset (e.g. WIN1252).
    void createDatabase(const QString& charset, int pageSize = 8192);
    // Drops a database the connection is attached to.
    void dropDatabase();

    // The company connection reattaches once by itself after losing its server.
    void setAutoReconnect(bool on) { m_autoReconnect = on; }
    bool autoReconnect() const { return m_autoReconnect; }
    // Forgets the attachment without talking to the server, then attaches again
    // with the same parameters.
    void reattach();
    // True after the server went away and attaching again has not yet worked.
    bool lost() const { return m_lost; }
    // The attachment is known dead: the next withReconnect attaches again.
    void markLost() { m_lost = true; }
    // Breaks the attachment's link from another thread, so a call blocked on a
    // silent network returns with a failure. Safe while that call runs.
    void abortLink();

    // Runs work(). When it fails because the server went away and the connection
    // reattaches by itself, attaches again once and runs work() once more. A
    // connection lost earlier is attached again before the first run.
    template <typename Work> void withReconnect(Work&& work);

    // Statement reuse can be switched off to measure what it saves.
    void setStatementReuse(bool on) { m_reuse = on; }
    bool statementReuse() const { return m_reuse; }
    // How many statement texts were prepared on this attachment (for tests).
    int prepareCount() const { return m_prepareCount; }
    // Counts the attaches, so what was learnt on one attachment is not
    // trusted on the next.
    int generation() const { return m_generation; }

    // --- for the access layer's own classes
    Firebird::IAttachment* attachment() const { return m_attachment; }
    void registerTransaction(Transaction* t);
    void unregisterTransaction(Transaction* t);
    // A prepared statement for the text, prepared now or reused.
    Firebird::IStatement* prepared(Firebird::ITransaction* tra, const QByteArray& sql, bool& owned);
    // Marks which Statement has a cursor open on a shared prepared statement, so
    // a second user of the same text closes the first cursor instead of failing.
    Statement* cursorOwner(Firebird::IStatement* stmt) const;
    void setCursorOwner(Firebird::IStatement* stmt, Statement* owner);

private:
    QByteArray buildDpb(bool create, const QString& charset, int pageSize) const;
    void attach(bool create, const QString& charset, int pageSize);
    void dropHandles(bool talkToServer);

    QString m_databaseName;
    QStringList m_params;
    int m_dialect = 3;
    bool m_autoReconnect = false;
    bool m_reuse = true;
    bool m_lost = false;
    int m_prepareCount = 0;
    int m_generation = 0;
    Firebird::IAttachment* m_attachment = nullptr;
    Transaction* m_defaultTransaction = nullptr;
    Transaction* m_defaultUpdateTransaction = nullptr;
    std::vector<Transaction*> m_transactions;
    QHash<QByteArray, Firebird::IStatement*> m_cache;
    QHash<Firebird::IStatement*, Statement*> m_cursorOwners;
};

template <typename Work> void Connection::withReconnect(Work&& work) {
    if (m_autoReconnect && m_lost)
        reattach();
    try {
        work();
    } catch (const DbError& e) {
        if (!m_autoReconnect || !e.connectionLost())
            throw;
        reattach();
        work();
    }
}

} // namespace lz::db
