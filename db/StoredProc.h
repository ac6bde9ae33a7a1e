#pragma once

#include "db/Statement.h"

namespace lz::db {

// A call of a stored procedure with positional inputs; its one result row is
// read by position or by output name. It runs in its transaction, which the
// caller starts.
class StoredProc : public Statement {
public:
    using Statement::Statement;

    void setProcedureName(const QString& name);
    const QString& procedureName() const { return m_name; }
    // Inputs keep their values until set again or the name changes.
    void setInput(int index, const QVariant& value);
    void executeProcedure();
    // Prepares the call as executeProcedure would run it, without running it.
    void prepareProcedure();
    Field output(int index) const { return field(index); }
    Field output(const QString& name) const { return field(name); }

private:
    void setCallText();

    QString m_name;
    int m_inputCount = 0;
};

} // namespace lz::db
