#pragma once

#include "pictures/PictureCache.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace lz {

namespace db {
class Connection;
}
class ArticlePictureSource;

// Where an article's picture is asked for: the company database as the kiosk
// attaches it, and the folder of pictures.
struct PictureSource {
    QString database;
    QStringList params;
    QString folder;
    bool operator==(const PictureSource&) const = default;
};

// One article's picture asked for, at the size of the box it goes in.
struct PictureRequest {
    std::int32_t articleId = 0;
    QString code;
    QSize box;
    PictureSource source;
};

// What became of a request.
struct FetchedPicture {
    // The picture scaled to the box, or null; known tells a missing picture
    // from one that could not be told.
    QImage image;
    bool known = false;
    // When its source was last seen unchanged; 0 when it was not asked.
    qint64 checked = 0;
};

// The pictures' side of the worker: everything that may take time, on an
// attachment of its own. Only the pictures' worker calls it, one request at a
// time.
//
// First found wins: Microsip's picture of the article in the company database,
// then a file of the folder named after the code scanned or one of the
// article's keys. Each picture is kept scaled to its box in a disk cache with
// the source it came from; a day after it was last checked, the next request
// asks the database again whether the picture's blob is still the same (a
// changed picture is a new blob), and meanwhile answers what it has.
class PictureFetcher {
public:
    // How long a picture, or the knowledge that an article has none, holds
    // before its source is asked again.
    static constexpr qint64 FreshSeconds = 24 * 60 * 60;

    PictureFetcher(const std::filesystem::path& cacheFolder, qint64 cacheBytes);
    ~PictureFetcher();
    PictureFetcher(const PictureFetcher&) = delete;
    PictureFetcher& operator=(const PictureFetcher&) = delete;

    // stop makes a decode under way give up at its next read.
    FetchedPicture fetch(const PictureRequest& request, const std::atomic_bool& stop);

    // Round trips to the company database and reads of the folder so far; any thread.
    std::uint64_t fetches() const { return m_fetches.load(); }

private:
    void attach(const PictureSource& source);
    FetchedPicture fetchFromSources(const PictureRequest& request,
                                    const std::optional<CachedPicture>& cached, qint64 now,
                                    const std::atomic_bool& stop);
    // Keeps what was found, scaled; a picture that cannot be read is refused,
    // logged, and kept as none until its source changes.
    FetchedPicture found(const PictureRequest& request, const QImage& image, const QString& error,
                         const QString& source, const QString& sourceName, qint64 now);
    FetchedPicture keep(const PictureRequest& request, const QImage& image, const QString& source,
                        qint64 now);

    PictureCache m_cache;
    std::unique_ptr<db::Connection> m_connection;
    std::unique_ptr<ArticlePictureSource> m_database;
    PictureSource m_attached;
    bool m_failing = false;
    std::atomic<std::uint64_t> m_fetches{0};
};

} // namespace lz
