/*
 * Makes and ends one Firebird attachment and keeps what depends on it: the registered
 * transactions, the cached statements and the cursor owners. setConnected, createDatabase and
 * reattach all go through attach, which gets its parameter block from buildDpb. Before the
 * attachment is let go, dropHandles lets go of the dependent handles, with calls to the server in
 * an orderly close and without them when the link is lost.
 */
#include "db/Connection.h"

#include "db/Client.h"
#include "db/Statement.h"
#include "db/Text.h"
#include "db/Transaction.h"

#include <algorithm>

namespace lz::db {

using namespace Firebird;

Connection::Connection() = default;

namespace {

// The client library reads the sign-in strings and the file name in the
// system's own character set and passes them on as UTF-8: the ANSI code page
// on Windows, UTF-8 elsewhere. A password with ñ then reaches the server as
// the text Microsip's tools stored it from.
QByteArray systemText(const QString& text) {
#ifdef _WIN32
    return toWin1252(text);
#else
    return text.toUtf8();
#endif
}

} // namespace

Connection::~Connection() {
    close();
}

QByteArray Connection::buildDpb(bool create, const QString& charset, int pageSize) const {
    detail::Status status;
    IXpbBuilder* dpb = detail::util()->getXpbBuilder(status.get(), IXpbBuilder::DPB, nullptr, 0);
    status.check();
    // Disposes of the builder on every way out, the exception for an unknown parameter included.
    struct Guard {
        IXpbBuilder* b;
        ~Guard() { b->dispose(); }
    } guard{dpb};

    dpb->insertInt(status.get(), isc_dpb_sql_dialect, m_dialect);
    for (const QString& line : m_params) {
        // Only the first "=" divides the line, so "password=a=b" gives the value "a=b". The name
        // is trimmed and lower-cased, the value is taken as it stands, spaces included. A line
        // without "=" is a name with an empty value.
        const qsizetype eq = line.indexOf(u'=');
        const QString name = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
        const QByteArray value = systemText(eq < 0 ? QString() : line.mid(eq + 1));
        unsigned char tag = 0;
        if (name == QLatin1String("lc_ctype"))
            tag = isc_dpb_lc_ctype;
        else if (name == QLatin1String("user_name") || name == QLatin1String("user"))
            tag = isc_dpb_user_name;
        else if (name == QLatin1String("password"))
            tag = isc_dpb_password;
        else if (name == QLatin1String("sql_role_name"))
            tag = isc_dpb_sql_role_name;
        else if (name.isEmpty())
            continue;
        else
            throw usageError(QStringLiteral("Parámetro de conexión desconocido: %1").arg(name));
        dpb->insertString(status.get(), tag, value.constData());
    }
    if (create) {
        dpb->insertInt(status.get(), isc_dpb_page_size, pageSize);
        if (!charset.isEmpty())
            dpb->insertString(status.get(), isc_dpb_set_db_charset, charset.toLatin1().constData());
    }
    status.check();
    const unsigned length = dpb->getBufferLength(status.get());
    const unsigned char* buffer = dpb->getBuffer(status.get());
    status.check();
    // Copies the block, because the buffer belongs to the builder that the guard disposes of on
    // return.
    return QByteArray(reinterpret_cast<const char*>(buffer), int(length));
}

void Connection::setConnected(bool connected) {
    if (!connected) {
        close();
        return;
    }
    // Does nothing when already attached: a changed name, dialect or parameter counts from the
    // next attach on.
    if (!m_attachment)
        attach(false, {}, 0);
}

void Connection::createDatabase(const QString& charset, int pageSize) {
    close();
    attach(true, charset, pageSize);
}

void Connection::attach(bool create, const QString& charset, int pageSize) {
    const QByteArray dpb = buildDpb(create, charset, pageSize);
    const QByteArray name = systemText(m_databaseName);
    const auto* block = reinterpret_cast<const unsigned char*>(dpb.constData());
    detail::Status status;
    IProvider* p = detail::provider();
    IAttachment* att =
        create ? p->createDatabase(status.get(), name.constData(), unsigned(dpb.size()), block)
               : p->attachDatabase(status.get(), name.constData(), unsigned(dpb.size()), block);
    // Raises before any member changes, so a failed attach leaves the connection detached and the
    // generation as it was.
    status.check();
    m_attachment = att;
    m_prepareCount = 0;
    ++m_generation;
}

void Connection::dropDatabase() {
    if (!m_attachment)
        throw usageError(QStringLiteral("La base de datos no está conectada."));
    // The statements and transactions go first, so after a failed drop the connection is still
    // attached but its statement cache is empty.
    dropHandles(true);
    detail::Status status;
    m_attachment->dropDatabase(status.get()); // releases on success
    if (status.failed()) {
        const DbError e = status.error();
        throw e;
    }
    m_attachment = nullptr;
}

void Connection::close() {
    // Cleared even when nothing is attached: after an explicit close, withReconnect no longer
    // attaches again on account of an earlier loss.
    m_lost = false;
    if (!m_attachment)
        return;
    dropHandles(true);
    detail::Status status;
    m_attachment->detach(status.get()); // releases on success
    if (status.failed())
        m_attachment->release();
    m_attachment = nullptr;
}

// Leaves m_attachment and the handles in place, since the thread blocked in a call is still using
// them; that thread's side clears them later through close or reattach.
void Connection::abortLink() {
    if (!m_attachment)
        return;
    detail::Status status;
    m_attachment->cancelOperation(status.get(), fb_cancel_abort);
}

void Connection::reattach() {
    if (m_attachment) {
        dropHandles(false);
        m_attachment->release();
        m_attachment = nullptr;
    }
    // Set before the attempt and cleared after it: when attaching raises, the mark stays and the
    // next withReconnect tries again. The attachment must be null by now, or setConnected would do
    // nothing.
    m_lost = true;
    setConnected(true);
    m_lost = false;
}

// A successful free also gives up the handle, so release is called only when free failed or the
// server is not to be asked. The Transaction objects stay registered and only the map of cursor
// owners and the cache are emptied, as their handles end with the attachment.
void Connection::dropHandles(bool talkToServer) {
    for (Transaction* t : m_transactions)
        t->drop(talkToServer);
    m_cursorOwners.clear();
    for (IStatement* s : std::as_const(m_cache)) {
        if (talkToServer) {
            detail::Status status;
            s->free(status.get());
            if (!status.failed())
                continue;
        }
        s->release();
    }
    m_cache.clear();
}

void Connection::registerTransaction(Transaction* t) {
    m_transactions.push_back(t);
}

void Connection::unregisterTransaction(Transaction* t) {
    std::erase(m_transactions, t);
}

IStatement* Connection::prepared(ITransaction* tra, const QByteArray& sql, bool& owned) {
    // Tells the caller whose handle it is: true when reuse is off and the caller must free it,
    // false when it stays in the cache until dropHandles. The key is the exact text, so a
    // different space or letter case means another prepare.
    owned = !m_reuse;
    if (m_reuse) {
        const auto it = m_cache.constFind(sql);
        if (it != m_cache.constEnd())
            return *it;
    }
    detail::Status status;
    IStatement* s =
        m_attachment->prepare(status.get(), tra, unsigned(sql.size()), sql.constData(),
                              unsigned(m_dialect), IStatement::PREPARE_PREFETCH_METADATA);
    status.check();
    ++m_prepareCount;
    if (m_reuse)
        m_cache.insert(sql, s);
    return s;
}

Statement* Connection::cursorOwner(IStatement* stmt) const {
    // Null when no cursor is marked as open on the statement.
    return m_cursorOwners.value(stmt);
}

void Connection::setCursorOwner(IStatement* stmt, Statement* owner) {
    if (owner)
        m_cursorOwners.insert(stmt, owner);
    else
        m_cursorOwners.remove(stmt);
}

} // namespace lz::db
