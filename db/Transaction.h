#pragma once

#include <QElapsedTimer>
#include <QStringList>

#include <vector>

namespace Firebird {
class ITransaction;
}

namespace lz::db {

class Connection;
class Statement;

// A transaction on one connection. Its parameters are the names of the
// transaction parameter block items ("write", "nowait", "rec_version",
// "read_committed", ...); those four are the default.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    QStringList& params() { return m_params; }
    Connection& connection() const { return m_connection; }

    bool active() const { return m_handle != nullptr; }
    // Milliseconds since it started; 0 when not active.
    qint64 ageMs() const { return active() ? m_started.elapsed() : 0; }
    void start();
    void commit();
    void rollback();

    // --- for the access layer's own classes
    Firebird::ITransaction* handle() const { return m_handle; }
    void registerStatement(Statement* s);
    void unregisterStatement(Statement* s);
    // Forgets the handle without talking to the server (lost connection), or
    // rolls back and releases it (detach).
    void drop(bool talkToServer);

private:
    void closeCursors();

    Connection& m_connection;
    QStringList m_params;
    Firebird::ITransaction* m_handle = nullptr;
    QElapsedTimer m_started;
    std::vector<Statement*> m_statements;
};

} // namespace lz::db
