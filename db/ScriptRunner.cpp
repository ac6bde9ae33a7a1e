/*
 * Splits a script into statements, then prepares, runs and frees each one in turn, starting the
 * transaction whenever it is not active. Only data-definition statements are committed here; work
 * done after the last of them is left for the caller to commit or roll back.
 */
#include "db/ScriptRunner.h"

#include "db/Client.h"
#include "db/Connection.h"
#include "db/SqlParams.h"
#include "db/Text.h"
#include "db/Transaction.h"

namespace lz::db {

using namespace Firebird;

void ScriptRunner::run(const QString& script) {
    if (!m_connection.connected())
        throw usageError(QStringLiteral("La base de datos no está conectada."));
    for (const QString& text : splitScript(script)) {
        if (!m_transaction.active())
            m_transaction.start();
        const QByteArray sql = toWin1252(text);
        detail::Status status;
        // Prepared here rather than through the statement cache: script
        // statements run once, and procedure bodies use ":name" for variables.
        IStatement* stmt =
            m_connection.attachment()->prepare(status.get(), m_transaction.handle(), unsigned(sql.size()),
                                               sql.constData(), unsigned(m_connection.sqlDialect()),
                                               IStatement::PREPARE_PREFETCH_TYPE);
        status.check();
        const unsigned type = stmt->getType(status.get());
        // When the type cannot be read the statement is not run, and that failure is reported
        // below.
        if (!status.failed())
            stmt->execute(status.get(), m_transaction.handle(), nullptr, nullptr, nullptr, nullptr);
        const bool failed = status.failed();
        // The error is copied now and thrown only after the handle is freed, so a failing
        // statement does not leave its handle behind.
        const DbError error = failed ? status.error() : DbError(0, {});
        detail::Status freeStatus;
        stmt->free(freeStatus.get());
        if (freeStatus.failed())
            stmt->release();
        if (failed)
            throw error;
        if (type == isc_info_sql_stmt_ddl)
            m_transaction.commit();
    }
}

} // namespace lz::db
