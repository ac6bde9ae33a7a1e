#pragma once

#include <QHash>
#include <QElapsedTimer>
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
// scaling) runs on a thread of its own, on an attachment of its own, and the
// UI thread only swaps a ready picture in.
//
// Where it comes from, first found wins: Microsip's picture of the article in
// the company database, then a file of the folder named after the code
// scanned or one of the article's keys (.jpg, .jpeg, .png). Each picture is
// kept scaled to the element's size in a disk cache, with the source it came
// from; a day after it was last checked, the next scan of the article asks the
// database again whether the picture's blob is still the same (a changed
// picture is a new blob), and meanwhile shows what it has.
class ArticlePictures : public QObject {
    Q_OBJECT
public:
    // How long a picture, or the knowledge that an article has none, holds
    // before its source is asked again.
    static constexpr qint64 FreshSeconds = 24 * 60 * 60;
    static constexpr qint64 DefaultCacheBytes = qint64(200) << 20;

    // Where the pictures are asked for: the company database as the kiosk
    // attaches it, and the folder of pictures.
    struct Source {
        QString database;
        QStringList params;
        QString folder;
        bool operator==(const Source&) const = default;
    };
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

    struct Worker;

signals:
    // A picture went on the screen (after the painted price).
    void pictureShown();

private:
    struct Job;
    struct Outcome;
    void deliver(const Outcome& outcome);
    void show(const QImage& image);
    void remember(const QString& key, const QImage& image, qint64 checked);
    void answerNow(std::uint64_t sequence, PictureOutcome outcome);
    void answerOverdue();

    ArticlePhoto& m_photo;
    std::function<std::uint64_t()> m_resultsShown;
    std::shared_ptr<Worker> m_worker;
    // The last pictures shown, ready to swap in with no thread at all.
    struct Remembered {
        QImage image; // null: the article has none
        qint64 checked = 0;
    };
    QHash<QString, Remembered> m_recent;
    QStringList m_recentOrder;
    std::uint64_t m_sequence = 0;
    struct Waiting {
        Answer answer;
        QElapsedTimer since;
    };
    QMap<std::uint64_t, Waiting> m_answers;
    QTimer m_answerTimer;
};

} // namespace lz
