#pragma once

#include "db/Blob.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace lz {

// What the company database holds as an article's picture.
struct PictureFetch {
    enum class State {
        None,      // no picture stored for the article (or no table for them)
        Unchanged, // the stored picture is still the one known: bytes not read
        Picture,   // read: bytes hold it
        Refused,   // larger than allowed: left unread, why says so
    };
    State state = State::None;
    db::BlobId id;    // the stored picture's id, unless None
    qint64 size = 0;  // its stored length in bytes, unless None
    QByteArray bytes; // Picture only
    QString why;      // Refused only, in Spanish
};

// Reads articles' pictures from Microsip's IMAGENES_ARTICULOS on one attachment
// (ARTICULO_ID, IMAGEN as a BLOB). Meant for a worker thread with an attachment
// of its own: each call is one short read-only transaction, committed before
// it returns, rolled back when it fails, so nothing stays open on the shop's
// database between calls. Database failures raise db::DbError after that.
class ArticlePictureSource {
public:
    explicit ArticlePictureSource(db::Connection& connection);

    // Whether the database keeps pictures there. Read from the system tables
    // once per attachment; a database without them is noted once in the
    // technician's log.
    bool available();

    // The article's picture: one of its rows, always the same one (the lowest
    // primary key, or the first stored when the table has no single-column
    // key), rows without a picture skipped. When known is its id, the bytes are
    // not read; above maxBytes they are not read either.
    PictureFetch fetch(int articleId, std::optional<db::BlobId> known, qint64 maxBytes);

    // The article's keys (CLAVES_ARTICULOS), in the order of the keys' text,
    // for pictures named after one of them.
    QStringList articleKeys(int articleId);

private:
    // Runs work in one transaction, ending it whatever happens.
    template <typename Work> auto inTransaction(Work&& work);
    bool readAvailability();

    db::Connection& m_connection;
    db::Transaction m_transaction;
    db::Statement m_query;
    db::Statement m_picture;
    db::Statement m_keys;
    int m_generation = -1;
    bool m_available = false;
    bool m_missingLogged = false;
};

} // namespace lz
