#pragma once

#include "pictures/PictureFetcher.h"
#include "service/Worker.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace lz {

class ArticlePhoto;
struct PriceResult;

// Whether the article has a picture, as the journal keeps it: unknown when
// the answer did not come in time.
enum class PictureOutcome { Unknown, Found, Missing };

// The scanned article's picture, brought beside its price once the price is
// painted. The price never waits for it: everything that may take time (the
// disk cache, the company database, the folder of pictures, decoding and
// scaling) runs on the pictures' worker (PictureFetcher, where the pictures
// come from), and the UI thread only swaps a ready picture in. The last
// pictures shown are kept in memory, ready to swap in with no worker at all.
class ArticlePictures : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 DefaultCacheBytes = qint64(200) << 20;

    using Source = PictureSource;
    using Answer = std::function<void(PictureOutcome)>;

    // photo shows the pictures; resultsShown tells whether the result a
    // picture was asked for is still the one on the screen.
    ArticlePictures(ArticlePhoto& photo, std::function<std::uint64_t()> resultsShown,
                    std::filesystem::path cacheFolder, qint64 cacheBytes = DefaultCacheBytes);
    ~ArticlePictures() override;
    ArticlePictures(const ArticlePictures&) = delete;
    ArticlePictures& operator=(const ArticlePictures&) = delete;

    // Asks for the picture of a priced article, for the result just painted.
    // answer is called once, on the UI thread, with what became of it: when
    // the picture is shown or known missing, when a later scan takes its place
    // before it was looked at, or when it could not be told.
    void request(const PriceResult& result, const Source& source, Answer answer);

    // Round trips to the company database and reads of the folder the
    // pictures took so far, for the benchmarks: a cached picture takes none.
    std::uint64_t fetches() const;
    // Waits until the pictures asked for so far are answered (tests, benchmarks).
    bool waitIdle(int timeoutMs = 30000);

signals:
    // A picture went on the screen (after the painted price).
    void pictureShown();

private:
    void deliver(std::uint64_t sequence, std::uint64_t result, const QString& key,
                 const FetchedPicture& picture);
    void show(const QImage& image);
    void remember(const QString& key, const QImage& image, qint64 checked);
    void answerNow(std::uint64_t sequence, PictureOutcome outcome);
    void answerOverdue();

    ArticlePhoto& m_photo;
    std::function<std::uint64_t()> m_resultsShown;
    // The worker's own: shared with a job the worker may leave running at the end.
    std::shared_ptr<PictureFetcher> m_fetcher;
    // The last pictures shown, ready to swap in with no thread at all.
    struct Remembered {
        QImage image; // null: the article has none
        qint64 checked = 0;
    };
    QHash<QString, Remembered> m_recent;
    QStringList m_recentOrder;
    std::uint64_t m_sequence = 0;
    // The last request handed to the worker: the one a later request drops
    // when it was not begun yet.
    std::uint64_t m_posted = 0;
    struct Waiting {
        Answer answer;
        QElapsedTimer since;
    };
    QMap<std::uint64_t, Waiting> m_answers;
    QTimer m_answerTimer;
    // Last: it goes first, and with it every result not yet delivered.
    Worker m_worker;
};

} // namespace lz
