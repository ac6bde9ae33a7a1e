/*
 * Runs one Firebird transaction at a time on a connection, with a non-null handle as the sign that
 * it is active. Starting it turns the parameter names into a parameter block; commit and rollback
 * first close the cursors of the registered statements, then give up the handle. Dropping also
 * works when nothing is active, and serves the destructor.
 */
#include "db/Transaction.h"

#include "db/Client.h"
#include "db/Connection.h"
#include "db/Statement.h"

#include <algorithm>

namespace lz::db {

using namespace Firebird;

namespace {

QByteArray buildTpb(const QStringList& params) {
    struct Item {
        const char* name;
        unsigned char tag;
    };
    static constexpr Item items[] = {
        {"write", isc_tpb_write},
        {"read", isc_tpb_read},
        {"nowait", isc_tpb_nowait},
        {"wait", isc_tpb_wait},
        {"rec_version", isc_tpb_rec_version},
        {"no_rec_version", isc_tpb_no_rec_version},
        {"read_committed", isc_tpb_read_committed},
        {"concurrency", isc_tpb_concurrency},
        {"consistency", isc_tpb_consistency},
    };
    // The block is a version byte followed by one tag byte per non-blank name, so the four
    // defaults give five bytes.
    QByteArray tpb(1, char(isc_tpb_version3));
    for (const QString& p : params) {
        const QString name = p.trimmed().toLower();
        if (name.isEmpty())
            continue;
        const auto* it = std::find_if(std::begin(items), std::end(items),
                                      [&](const Item& i) { return name == QLatin1String(i.name); });
        if (it == std::end(items))
            throw usageError(QStringLiteral("Parámetro de transacción desconocido: %1").arg(p));
        tpb.append(char(it->tag));
    }
    return tpb;
}

} // namespace

Transaction::Transaction(Connection& connection) : m_connection(connection) {
    m_params << "write"
             << "nowait"
             << "rec_version"
             << "read_committed";
    m_connection.registerTransaction(this);
}

Transaction::~Transaction() {
    // Work not committed by now is rolled back.
    drop(true);
    m_connection.unregisterTransaction(this);
}

void Transaction::start() {
    if (active())
        throw usageError(QStringLiteral("La transacción ya está activa."));
    if (!m_connection.connected())
        throw usageError(QStringLiteral("La base de datos no está conectada."));
    // Built before the server is asked, so an unknown name throws with nothing started.
    const QByteArray tpb = buildTpb(m_params);
    detail::Status status;
    ITransaction* t = m_connection.attachment()->startTransaction(
        status.get(), unsigned(tpb.size()),
        reinterpret_cast<const unsigned char*>(tpb.constData()));
    status.check();
    // Stored only after the check, so a failed start leaves the transaction inactive.
    m_handle = t;
    m_started.start();
}

void Transaction::closeCursors() {
    for (Statement* s : m_statements)
        s->closeCursor();
}

void Transaction::commit() {
    if (!active())
        throw usageError(QStringLiteral("La transacción no está activa."));
    closeCursors();
    detail::Status status;
    m_handle->commit(status.get()); // releases the handle on success
    // When this throws, the handle is kept: the transaction still counts as active and can be
    // rolled back.
    status.check();
    m_handle = nullptr;
}

void Transaction::rollback() {
    if (!active())
        throw usageError(QStringLiteral("La transacción no está activa."));
    closeCursors();
    detail::Status status;
    m_handle->rollback(status.get());
    if (status.failed()) {
        // A transaction whose connection is gone cannot be rolled back; it is
        // over all the same.
        const DbError e = status.error();
        if (!e.connectionLost())
            throw e;
        // The failed rollback did not release the handle, so that is done here. After any other
        // error it stays, and so does the active state.
        m_handle->release();
    }
    m_handle = nullptr;
}

void Transaction::drop(bool talkToServer) {
    for (Statement* s : m_statements)
        s->dropCursor(talkToServer);
    if (!m_handle)
        return;
    if (talkToServer) {
        detail::Status status;
        m_handle->rollback(status.get());
        if (!status.failed()) {
            m_handle = nullptr;
            return;
        }
    }
    // Reached when the server is not to be asked or its rollback failed; the error is discarded
    // and the handle let go either way.
    m_handle->release();
    m_handle = nullptr;
}

void Transaction::registerStatement(Statement* s) {
    // The pointer is not owned: a statement must unregister before it is destroyed, or closing the
    // cursors would follow a dangling pointer.
    m_statements.push_back(s);
}

void Transaction::unregisterStatement(Statement* s) {
    std::erase(m_statements, s);
}

} // namespace lz::db
