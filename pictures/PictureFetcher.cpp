/*
 * Answers a request from the disk cache while its entry is fresh, and otherwise from the company
 * database, then the picture folder. fetch hands a stale or missing entry to fetchFromSources,
 * which attaches if needed and compares the source's identity text with the cached one; a match
 * renews the check time, a difference leads to a decode kept through found and keep. An Error
 * drops the attachment, so the next request past the cache attaches anew, and this one falls back
 * on the cached picture. Cache and connection are shared without a lock, so calls must not
 * overlap.
 */
#include "pictures/PictureFetcher.h"

#include "db/Connection.h"
#include "db/Error.h"
#include "pictures/PictureFolder.h"
#include "pricing/ArticlePicture.h"
#include "pricing/Clock.h"
#include "screen/ScaledPicture.h"
#include "service/Events.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace lz {

namespace {

// Written into stored entries and parsed back in fetchFromSources: with another prefix, entries
// already on disk would no longer give their blob id.
const QString DbPrefix = QStringLiteral("db:");
const QString NoneSource = QStringLiteral("none");

QDateTime at(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds);
}

} // namespace

PictureFetcher::PictureFetcher(const std::filesystem::path& cacheFolder, qint64 cacheBytes)
    : m_cache(QString::fromStdU16String(cacheFolder.u16string()), cacheBytes) {}

PictureFetcher::~PictureFetcher() = default;

void PictureFetcher::attach(const PictureSource& source) {
    // An attachment is reused only while it is open and for an equal source; a change of
    // parameters or folder also attaches again.
    if (m_connection && m_connection->connected() && m_attached == source)
        return;
    // The picture source was built on the old connection, so it goes before that connection is
    // replaced.
    m_database.reset();
    m_connection = std::make_unique<db::Connection>();
    m_connection->setDatabaseName(source.database);
    m_connection->params() = source.params;
    m_attached = source;
    m_connection->open();
    m_database = std::make_unique<ArticlePictureSource>(*m_connection);
}

// A null image is stored too: that is how the cache remembers an article without a picture, and
// the answer is still known.
FetchedPicture PictureFetcher::keep(const PictureRequest& request, const QImage& image,
                                    const QString& source, qint64 now) {
    m_cache.store(request.source.database, request.articleId, request.box,
                  {image, source, at(now)});
    return {image, true, now};
}

FetchedPicture PictureFetcher::found(const PictureRequest& request, const QImage& image,
                                     const QString& error, const QString& source,
                                     const QString& sourceName, qint64 now) {
    if (image.isNull())
        event::articlePictureRefused(request.articleId, request.code, sourceName, error);
    // A refused picture is kept under its real source, not as "none", so an unchanged file later
    // matches and is neither decoded nor logged again.
    return keep(request, image, source, now);
}

FetchedPicture PictureFetcher::fetch(const PictureRequest& request, const std::atomic_bool& stop) {
    const std::optional<CachedPicture> cached =
        m_cache.find(request.source.database, request.articleId, request.box);
    const qint64 now = localNow().toSecsSinceEpoch();
    if (cached) {
        const qint64 checked = cached->checked.toSecsSinceEpoch();
        // The second test covers a clock set back: checked at 1000 and now 900 gives -100, which
        // is below the limit but must not count as fresh.
        if (now - checked < FreshSeconds && now >= checked)
            return {cached->image, true, checked};
    }
    try {
        return fetchFromSources(request, cached, now, stop);
    } catch (const Error& e) {
        // The next request attaches again; until then the prices go on alone.
        if (!m_failing) {
            m_failing = true;
            const auto* dbError = dynamic_cast<const db::DbError*>(&e);
            event::articlePicturesUnavailable(dbError ? dbError->code() : 0,
                                              QString::fromUtf8(e.what()));
        }
        m_database.reset();
        if (m_connection)
            m_connection->close();
        // What the cache had is better than nothing, though not checked again.
        if (cached)
            return {cached->image, true, 0};
        // With nothing cached, known stays false: the caller learns that the picture could not be
        // told, not that there is none.
        return {};
    }
}

FetchedPicture PictureFetcher::fetchFromSources(const PictureRequest& request,
                                                const std::optional<CachedPicture>& cached,
                                                qint64 now, const std::atomic_bool& stop) {
    auto unchanged = [&]() -> FetchedPicture {
        m_cache.markChecked(request.source.database, request.articleId, request.box, at(now));
        return {cached->image, true, now};
    };
    attach(request.source);
    if (m_database->available()) {
        // The picture's blob id and length: a new picture is a new blob, and an
        // id the database gave again to another picture after the old one was
        // deleted is told by its length.
        std::optional<db::BlobId> knownId;
        // No length is known yet; -1 also stands in when the stored source has an id but no
        // length, so the id alone is not taken as proof.
        qint64 knownLength = -1;
        if (cached && cached->source.startsWith(DbPrefix)) {
            // "db:<id>:5000" loses its prefix and splits into the id and 5000.
            const QStringList parts = cached->source.mid(DbPrefix.size()).split(u':');
            knownId = db::BlobId::fromHex(parts.value(0));
            knownLength = parts.value(1, QStringLiteral("-1")).toLongLong();
        }
        ++m_fetches;
        PictureFetch fetch = m_database->fetch(request.articleId, knownId, ScaledPicture::MaxBytes);
        // Same id but another length means a reused id: the second fetch passes no known id, so
        // that the picture itself is asked for.
        if (fetch.state == PictureFetch::State::Unchanged && fetch.size != knownLength) {
            ++m_fetches;
            fetch = m_database->fetch(request.articleId, std::nullopt, ScaledPicture::MaxBytes);
        }
        const QString source = DbPrefix + fetch.id.toHex() + u':' + QString::number(fetch.size);
        const QString name = QStringLiteral("la base de datos");
        switch (fetch.state) {
        case PictureFetch::State::Unchanged:
            return unchanged();
        case PictureFetch::State::Picture: {
            const ScaledPicture picture = ScaledPicture::decode(fetch.bytes, request.box, &stop);
            return found(request, picture.image, picture.error, source, name, now);
        }
        case PictureFetch::State::Refused:
            return found(request, QImage(), fetch.why, source, name, now);
        case PictureFetch::State::None:
            break;
        }
    }
    const QString& folder = request.source.folder;
    QString file = pictureInFolder(folder, {request.code});
    // The scanned code was tried first without a query; the article's keys cost a round trip, so
    // they are asked for only when the folder exists.
    if (file.isEmpty() && !folder.isEmpty() && QFileInfo(folder).isDir()) {
        ++m_fetches;
        file = pictureInFolder(folder, m_database->articleKeys(request.articleId));
    }
    if (m_failing) {
        m_failing = false;
        event::articlePicturesBack();
    }
    if (file.isEmpty())
        return keep(request, QImage(), NoneSource, now);
    const QString source = pictureFileSource(file);
    // A source cached from the database or as "none" never equals one starting with "file:", so a
    // file that has newly become the picture is read.
    if (cached && cached->source == source)
        return unchanged();
    const ScaledPicture picture = ScaledPicture::read(file, request.box, &stop);
    return found(request, picture.image, picture.error, source, QDir::toNativeSeparators(file),
                 now);
}

} // namespace lz
