#pragma once

#include <QString>

namespace lz::db {

class Connection;
class Transaction;

// Runs a SQL script statement by statement in one transaction. Statements end
// with ";" until "SET TERM" names another terminator. Each data-definition
// statement is committed as soon as it has run, so later statements can use
// what it created. The first failing statement ends the run with its error;
// what was committed before it stays.
class ScriptRunner {
public:
    ScriptRunner(Connection& connection, Transaction& transaction)
        : m_connection(connection), m_transaction(transaction) {}

    void setScript(const QString& script) { m_script = script; }
    const QString& script() const { return m_script; }
    void executeScript() { run(m_script); }
    void run(const QString& script);

private:
    Connection& m_connection;
    Transaction& m_transaction;
    QString m_script;
};

} // namespace lz::db
