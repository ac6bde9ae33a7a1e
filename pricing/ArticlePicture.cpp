/*
 * Reads an article's picture and keys from a Firebird database, each in a short transaction of its
 * own. A picture lookup first asks whether the table is usable; that check runs once per
 * attachment and also writes the SQL of the picture statement, so the statement cannot run before
 * it. The three statements share one transaction object, which one helper starts and ends around
 * each piece of work.
 */
#include "pricing/ArticlePicture.h"

#include "db/Connection.h"
#include "service/Events.h"

namespace lz {

namespace {

// The key column of the table when it is a single one, and whether the columns
// the pictures are read from are there (IMAGEN as a BLOB).
const QStringList AvailabilityQuery{
    "SELECT",
    " (SELECT COUNT(*) FROM RDB$RELATION_FIELDS RF",
    "   JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE",
    "   WHERE RF.RDB$RELATION_NAME = 'IMAGENES_ARTICULOS'",
    "     AND (RF.RDB$FIELD_NAME = 'ARTICULO_ID'",
    "          OR (RF.RDB$FIELD_NAME = 'IMAGEN' AND F.RDB$FIELD_TYPE = 261))),",
    " (SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS C",
    "   JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME",
    "   WHERE C.RDB$RELATION_NAME = 'IMAGENES_ARTICULOS' AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY "
    "KEY'),",
    " (SELECT MIN(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C",
    "   JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME",
    "   WHERE C.RDB$RELATION_NAME = 'IMAGENES_ARTICULOS' AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY "
    "KEY')",
    "FROM RDB$DATABASE"};

// Doubles the quotes inside, as a quoted SQL identifier requires: A"B becomes "A""B".
QString quotedName(const QString& name) {
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// One statement: the id and length of the article's picture. The output takes
// the column's own type, so the id handed back is the stored blob's and not a
// converted copy.
QStringList pictureBlock(const QString& orderKey) {
    // When no row matches, the INTO leaves both outputs null and SUSPEND still returns one row, so
    // "no picture" reaches the caller as a null id. The sort key is pasted in as SQL text because
    // a parameter could not name a column.
    return {"EXECUTE BLOCK (A INTEGER = ?)",
            "RETURNS (IMAGEN TYPE OF COLUMN IMAGENES_ARTICULOS.IMAGEN, BYTES BIGINT)",
            "AS",
            "BEGIN",
            "  SELECT FIRST 1 IMAGEN, OCTET_LENGTH(IMAGEN) FROM IMAGENES_ARTICULOS",
            "    WHERE ARTICULO_ID = :A AND IMAGEN IS NOT NULL",
            "    ORDER BY " + orderKey,
            "    INTO :IMAGEN, :BYTES;",
            "  SUSPEND;",
            "END"};
}

} // namespace

ArticlePictureSource::ArticlePictureSource(db::Connection& connection)
    : m_connection(connection), m_transaction(connection), m_query(connection, m_transaction),
      m_picture(connection, m_transaction), m_keys(connection, m_transaction) {
    // With rec_version a row that another transaction is changing is read in its last committed
    // version, so pending writes do not stop these reads.
    m_transaction.params() = QStringList{"read", "read_committed", "rec_version", "nowait"};
    m_query.setTrimChar(true);
    // The block uses ":A" and ":IMAGEN" for its own variables, so its input is a "?" set by
    // position.
    m_picture.setNamedParams(false);
    m_keys.setNamedParams(false);
    m_keys.sql() << "SELECT CLAVE_ARTICULO FROM CLAVES_ARTICULOS WHERE ARTICULO_ID = ?"
                 << "ORDER BY CLAVE_ARTICULO";
}

template <typename Work> auto ArticlePictureSource::inTransaction(Work&& work) {
    m_transaction.start();
    try {
        // The result outlives the commit, so work must return plain values and nothing that still
        // needs the open transaction.
        auto result = work();
        m_transaction.commit();
        return result;
    } catch (...) {
        // The rollback can fail as well, for instance on a dead connection; the transaction is
        // then dropped and the first exception, not the second, goes on to the caller.
        if (m_transaction.active()) {
            try {
                m_transaction.rollback();
            } catch (const lz::Error&) {
                m_transaction.drop(false);
            }
        }
        throw;
    }
}

bool ArticlePictureSource::available() {
    // The stored answer holds only for the attachment it was read on; the initial -1 forces the
    // first read.
    if (m_generation == m_connection.generation() && m_connection.connected())
        return m_available;
    m_connection.withReconnect(
        [&] { m_available = inTransaction([&] { return readAvailability(); }); });
    // Recorded only after the read succeeded: if it raises, the old number stays and the next call
    // reads again.
    m_generation = m_connection.generation();
    if (!m_available && !m_missingLogged)
        event::pictureTableMissing(m_connection.databaseName());
    // Follows the answer, so a table that appears and later goes missing is logged anew.
    m_missingLogged = !m_available;
    return m_available;
}

bool ArticlePictureSource::readAvailability() {
    m_query.clear();
    m_query.sql() << AvailabilityQuery;
    m_query.execute();
    // One match for each of the two columns. A missing table gives 0, and an IMAGEN of another
    // type at most 1.
    const bool columns = m_query.field(0).asInt() == 2;
    // Counts the columns of the primary key: with exactly 1 that column sets the order, while 0 or
    // 2 leads to RDB$DB_KEY, since the single name read next would not describe the key.
    const int keyColumns = m_query.field(1).asInt();
    const QString key = m_query.field(2).asString().trimmed();
    m_query.close();
    if (!columns)
        return false;
    // The key as an expression, so that the engine sorts the article's few rows
    // instead of walking the whole table along the key's index to find them.
    m_picture.setSql(pictureBlock(keyColumns == 1
                                      ? QStringLiteral("COALESCE(%1, %1)").arg(quotedName(key))
                                      : QStringLiteral("RDB$DB_KEY")));
    return true;
}

PictureFetch ArticlePictureSource::fetch(int articleId, std::optional<db::BlobId> known,
                                         qint64 maxBytes) {
    PictureFetch out;
    m_connection.withReconnect([&] {
        // Must precede the use of m_picture: on a new attachment this call writes the statement's
        // SQL again.
        if (!available()) {
            out = {};
            return;
        }
        out = inTransaction([&] {
            PictureFetch f;
            m_picture.setParam(0, articleId);
            m_picture.execute();
            f.id = m_picture.field(0).asBlobId();
            f.size = m_picture.field(1).asInt64();
            m_picture.close();
            // Resetting the whole result keeps the state at None with no size or id.
            if (f.id.isNull()) {
                f = {};
                return f;
            }
            // Decided before the blob is opened, so an unchanged picture costs one row; id and
            // size are still returned.
            if (known && *known == f.id) {
                f.state = PictureFetch::State::Unchanged;
                return f;
            }
            // Caught inside the work, so a refusal commits like a success and keeps its id and
            // size. Other errors pass through and roll back.
            try {
                f.bytes = db::readBlob(m_connection, m_transaction, f.id, maxBytes, f.size);
                f.state = PictureFetch::State::Picture;
            } catch (const db::BlobTooLarge& e) {
                f.state = PictureFetch::State::Refused;
                f.why = QStringLiteral("La imagen del artículo mide %1 bytes en la base de datos; "
                                       "el máximo que se lee es %2 bytes.")
                             .arg(db::bytesText(e.size()), db::bytesText(maxBytes));
            }
            return f;
        });
    });
    return out;
}

QStringList ArticlePictureSource::articleKeys(int articleId) {
    QStringList keys;
    m_connection.withReconnect([&] {
        // The rows gather in a local list that is handed over only after the commit, so a failure
        // midway leaves no partial list. An article without keys gives an empty one.
        keys = inTransaction([&] {
            QStringList found;
            m_keys.setParam(0, articleId);
            for (m_keys.execute(); !m_keys.eof(); m_keys.next())
                found << m_keys.field(0).asString();
            return found;
        });
    });
    return keys;
}

} // namespace lz
