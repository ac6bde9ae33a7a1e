/*
 * Reads and writes whole Firebird BLOBs as byte arrays, and converts their eight-byte ids to and
 * from hexadecimal text. Both transfers require an attached connection and an active transaction,
 * move the data in segments and hold the handle in an OpenBlob, which cancels it if an error
 * leaves early. Client calls report through a Status object that is checked after each one, so a
 * failure becomes an exception.
 */
#include "db/Blob.h"

#include "db/Client.h"
#include "db/Connection.h"
#include "db/Transaction.h"

#include <QLocale>

#include <algorithm>
#include <cstring>

namespace lz::db {

using namespace Firebird;

namespace {

// The client's segment calls take a 16-bit length over the wire.
constexpr unsigned SegmentBytes = 65535;

// Copies the bytes unchanged, without regard to byte order; writeBlob makes the reverse copy, so
// an id survives the round trip.
ISC_QUAD toQuad(const BlobId& id) {
    ISC_QUAD q;
    static_assert(sizeof q == 8);
    std::memcpy(&q, id.bytes().data(), sizeof q);
    return q;
}

void requireActive(Connection& connection, Transaction& transaction) {
    if (!connection.connected())
        throw usageError(QStringLiteral("La base de datos no está conectada."));
    if (!transaction.active())
        throw usageError(QStringLiteral("La transacción no está activa."));
}

// Closes the blob when its owner leaves early (an error): a blob left open on
// the server lives until its transaction ends.
class OpenBlob {
public:
    // Takes over the handle: from here on it must be ended through close() or the destructor, not
    // by the caller.
    explicit OpenBlob(IBlob* blob) : m_blob(blob) {}
    ~OpenBlob() {
        if (!m_blob)
            return;
        // A failure here is not thrown, because the destructor may be running while another
        // exception unwinds.
        detail::Status status;
        m_blob->cancel(status.get()); // releases on success
        if (status.failed())
            m_blob->release();
    }
    OpenBlob(const OpenBlob&) = delete;
    OpenBlob& operator=(const OpenBlob&) = delete;
    IBlob* operator->() const { return m_blob; }
    void close() {
        detail::Status status;
        m_blob->close(status.get());
        if (status.failed()) {
            // The error is taken first, then the handle is released and cleared, so the destructor
            // won't cancel a handle already gone.
            const DbError e = status.error();
            m_blob->release();
            m_blob = nullptr;
            throw e;
        }
        m_blob = nullptr;
    }

private:
    IBlob* m_blob;
};

// Asks the server for the size in bytes. The reply is the item code, a two-byte length and then
// the value, both with the lowest byte first.
qint64 totalLength(OpenBlob& blob) {
    const unsigned char items[] = {isc_info_blob_total_length};
    unsigned char buffer[32] = {};
    detail::Status status;
    blob->getInfo(status.get(), sizeof items, items, sizeof buffer, buffer);
    status.check();
    if (buffer[0] != isc_info_blob_total_length)
        throw DbError(0, QStringLiteral("El servidor no informó el tamaño del BLOB."));
    const unsigned length = unsigned(buffer[1]) | unsigned(buffer[2]) << 8;
    // Eight bytes is the most a qint64 holds, and it also keeps the loop below inside the 32-byte
    // buffer.
    if (length == 0 || length > 8)
        throw DbError(0, QStringLiteral("El servidor no informó el tamaño del BLOB."));
    qint64 value = 0;
    // For example, the value bytes 70 11 01 00 (hexadecimal) add up to 70000.
    for (unsigned i = 0; i < length; ++i)
        value |= qint64(buffer[3 + i]) << (8 * i);
    return value;
}

} // namespace

// The caller must supply at least eight readable bytes; no length is checked.
BlobId BlobId::fromBytes(const unsigned char* eight) {
    BlobId id;
    std::memcpy(id.m_bytes.data(), eight, id.m_bytes.size());
    return id;
}

QString BlobId::toHex() const {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(m_bytes.data()), qsizetype(m_bytes.size()))
            .toHex());
}

std::optional<BlobId> BlobId::fromHex(QStringView text) {
    if (text.size() != 16)
        return std::nullopt;
    // QByteArray::fromHex skips characters that are not hexadecimal, which would leave fewer than
    // the eight bytes fromBytes copies, so each one is checked beforehand.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return std::nullopt;
    }
    const QByteArray raw = QByteArray::fromHex(text.toLatin1());
    return fromBytes(reinterpret_cast<const unsigned char*>(raw.constData()));
}

BlobTooLarge::BlobTooLarge(qint64 size, qint64 maxBytes)
    : lz::Error(QStringLiteral("El BLOB mide %1 bytes y el máximo que se lee es %2 bytes; no se "
                               "leyó.")
                    .arg(bytesText(size), bytesText(maxBytes))
                    .toStdString()),
      m_size(size) {}

QString bytesText(qint64 bytes) {
    return QLocale(QLocale::Spanish, QLocale::Mexico).toString(bytes);
}

QByteArray readBlob(Connection& connection, Transaction& transaction, const BlobId& id,
                    qint64 maxBytes, std::optional<qint64> knownLength) {
    // A null id, a known length of zero and a known length above the limit are all settled before
    // the connection is needed, so they work even without an active transaction.
    if (id.isNull())
        return {};
    if (knownLength && *knownLength > maxBytes)
        throw BlobTooLarge(*knownLength, maxBytes);
    if (knownLength && *knownLength == 0)
        return {};
    requireActive(connection, transaction);
    ISC_QUAD quad = toQuad(id);
    detail::Status status;
    IBlob* opened =
        connection.attachment()->openBlob(status.get(), transaction.handle(), &quad, 0, nullptr);
    status.check();
    OpenBlob blob(opened);
    // A known length saves the request to the server. It also caps the read: bytes beyond it are
    // not fetched.
    const qint64 total = knownLength ? *knownLength : totalLength(blob);
    if (total > maxBytes)
        throw BlobTooLarge(total, maxBytes);

    QByteArray out(qsizetype(total), Qt::Uninitialized);
    qint64 done = 0;
    while (done < total) {
        unsigned got = 0;
        // A BLOB of 70000 bytes is asked for as 65535 and then 4465.
        const unsigned ask = unsigned(std::min<qint64>(SegmentBytes, total - done));
        const int r = blob->getSegment(status.get(), ask, out.data() + done, &got);
        status.check();
        // Advances by what arrived, not by what was asked, since a stored segment can be shorter
        // than the request.
        done += got;
        if (r == IStatus::RESULT_NO_DATA)
            break;
    }
    // Cuts off the uninitialized tail when the data ended before the expected length.
    out.truncate(qsizetype(done));
    blob.close();
    return out;
}

BlobId writeBlob(Connection& connection, Transaction& transaction, const QByteArray& bytes) {
    requireActive(connection, transaction);
    // createBlob fills this in with the new id, which is returned once the BLOB has been closed.
    ISC_QUAD quad{};
    detail::Status status;
    IBlob* created =
        connection.attachment()->createBlob(status.get(), transaction.handle(), &quad, 0, nullptr);
    status.check();
    OpenBlob blob(created);
    // Empty input skips the loop and still creates a BLOB, of length zero, with an id of its own.
    for (qsizetype done = 0; done < bytes.size();) {
        const auto n = unsigned(std::min<qsizetype>(SegmentBytes, bytes.size() - done));
        blob->putSegment(status.get(), n, bytes.constData() + done);
        status.check();
        done += n;
    }
    // Closing explicitly is what keeps the data: left to the destructor, the BLOB would be
    // cancelled. It also lets a failure reach the caller.
    blob.close();
    return BlobId::fromBytes(reinterpret_cast<const unsigned char*>(&quad));
}

} // namespace lz::db
