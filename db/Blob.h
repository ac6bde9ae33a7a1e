#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <array>
#include <compare>
#include <optional>

namespace lz::db {

class Connection;
class Transaction;

// The 8-byte id by which Firebird hands out a BLOB value. All zeros is no blob
// (a null column). A stored blob keeps its id until the column is given a new
// value, so the id tells whether a cached copy is still current.
class BlobId {
public:
    BlobId() = default;
    static BlobId fromBytes(const unsigned char* eight);

    bool isNull() const { return m_bytes == std::array<unsigned char, 8>{}; }
    const std::array<unsigned char, 8>& bytes() const { return m_bytes; }

    // 16 lower-case hex digits, for a cache file.
    QString toHex() const;
    // Nothing unless the text is exactly 16 hex digits.
    static std::optional<BlobId> fromHex(QStringView text);

    auto operator<=>(const BlobId&) const = default;

private:
    std::array<unsigned char, 8> m_bytes{};
};

// A blob longer than the reader would take: it is left unread.
class BlobTooLarge : public lz::Error {
public:
    BlobTooLarge(qint64 size, qint64 maxBytes);
    qint64 size() const { return m_size; }

private:
    qint64 m_size;
};

// A count of bytes as Mexico writes numbers ("1,234,567").
QString bytesText(qint64 bytes);

// The whole blob, read in segments as large as the client allows. Its length
// is asked first (or taken from knownLength, when the caller already read it
// with the id) and a blob longer than maxBytes raises BlobTooLarge before any
// of it is read. A null id reads as empty. The transaction must be active.
QByteArray readBlob(Connection& connection, Transaction& transaction, const BlobId& id,
                    qint64 maxBytes, std::optional<qint64> knownLength = std::nullopt);

// Stores the bytes as a new blob and returns its id, to pass as a statement
// parameter (QVariant::fromValue(id)) in the same transaction.
BlobId writeBlob(Connection& connection, Transaction& transaction, const QByteArray& bytes);

} // namespace lz::db

Q_DECLARE_METATYPE(lz::db::BlobId)
