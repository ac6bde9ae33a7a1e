#include "pictures/ArticlePictures.h"

#include "pricing/Clock.h"
#include "pricing/PriceResult.h"
#include "screen/ArticlePhoto.h"
#include "screen/StateReport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <thread>
#include <vector>

namespace lz {

namespace {

// The last pictures kept in memory, ready to swap in.
constexpr int RecentPictures = 24;
// How long an answer waits on a source that does not answer before the
// journal is told nothing is known.
constexpr qint64 AnswerWaitMs = 3000;
// How long the end of the program waits for a fetch under way.
constexpr int EndWaitMs = 2000;

// The system's clock, which tests set.
qint64 now() {
    return localNow().toSecsSinceEpoch();
}

QString keyOf(const QString& scope, std::int32_t articleId, QSize box) {
    return QStringLiteral("%1|%2|%3x%4")
        .arg(scope)
        .arg(articleId)
        .arg(box.width())
        .arg(box.height());
}

} // namespace

ArticlePictures::ArticlePictures(ArticlePhoto& photo, std::function<std::uint64_t()> resultsShown,
                                 std::filesystem::path cacheFolder, qint64 cacheBytes)
    : m_photo(photo), m_resultsShown(std::move(resultsShown)),
      m_fetcher(std::make_shared<PictureFetcher>(cacheFolder, cacheBytes)),
      m_worker(std::chrono::milliseconds(EndWaitMs)) {
    m_answerTimer.setInterval(500);
    connect(&m_answerTimer, &QTimer::timeout, this, [this] { answerOverdue(); });
}

ArticlePictures::~ArticlePictures() {
    // The worker goes after this (and a fetch on a network that stopped
    // answering never keeps the program: it is left to end on its own,
    // holding the fetcher); what it had not answered is not known.
    const QMap<std::uint64_t, Waiting> waiting = std::exchange(m_answers, {});
    for (const Waiting& w : waiting)
        w.answer(PictureOutcome::Unknown);
}

void ArticlePictures::request(const PriceResult& result, const Source& source, Answer answer) {
    const QSize box = m_photo.size() * m_photo.devicePixelRatioF();
    if (!result.Found || result.ArticleID == 0 || box.isEmpty()) {
        if (answer)
            answer(PictureOutcome::Unknown);
        return;
    }
    const QString key = keyOf(source.database, result.ArticleID, box);
    if (const auto it = m_recent.constFind(key); it != m_recent.constEnd()) {
        const qint64 age = now() - it->checked;
        if (age >= 0 && age < PictureFetcher::FreshSeconds) {
            // Once the price is painted, in the same frame or the next one.
            QTimer::singleShot(
                0, this,
                [this, image = it->image, result = m_resultsShown(), answer = std::move(answer)] {
                    if (result == m_resultsShown() && !m_photo.isHidden())
                        show(image);
                    if (answer)
                        answer(image.isNull() ? PictureOutcome::Missing : PictureOutcome::Found);
                });
            return;
        }
    }
    const std::uint64_t sequence = ++m_sequence;
    const std::uint64_t shown = m_resultsShown();
    PictureRequest asked{result.ArticleID, result.Code, box, source};
    // Only the last scan's picture is wanted; one not yet begun gives way.
    const std::size_t dropped = m_worker.postLatest(
        [fetcher = m_fetcher, asked = std::move(asked)](const Worker::Stop& stop) {
            try {
                return fetcher->fetch(asked, stop);
            } catch (...) {
                return FetchedPicture{}; // not known
            }
        },
        [this, sequence, shown, key](const FetchedPicture& picture) {
            deliver(sequence, shown, key, picture);
        });
    const std::uint64_t previous = std::exchange(m_posted, sequence);
    if (answer) {
        QElapsedTimer since;
        since.start();
        m_answers.insert(sequence, {std::move(answer), since});
        m_answerTimer.start();
    }
    if (dropped > 0)
        answerNow(previous, PictureOutcome::Unknown);
}

void ArticlePictures::answerNow(std::uint64_t sequence, PictureOutcome outcome) {
    const auto it = m_answers.find(sequence);
    if (it == m_answers.end())
        return;
    const Answer answer = std::move(it->answer);
    m_answers.erase(it);
    if (m_answers.isEmpty())
        m_answerTimer.stop();
    answer(outcome);
}

void ArticlePictures::answerOverdue() {
    std::vector<std::uint64_t> overdue;
    for (auto it = m_answers.cbegin(); it != m_answers.cend(); ++it)
        if (it->since.hasExpired(AnswerWaitMs))
            overdue.push_back(it.key());
    for (std::uint64_t sequence : overdue)
        answerNow(sequence, PictureOutcome::Unknown);
}

void ArticlePictures::remember(const QString& key, const QImage& image, qint64 checked) {
    if (!m_recent.contains(key) && m_recentOrder.size() >= RecentPictures)
        m_recent.remove(m_recentOrder.takeFirst());
    m_recentOrder.removeOne(key);
    m_recentOrder.append(key);
    m_recent.insert(key, {image, checked});
}

void ArticlePictures::show(const QImage& image) {
    m_photo.setImage(image);
    if (!image.isNull()) {
        emit pictureShown();
        state::reportPainted(m_photo, "picture shown");
    }
}

void ArticlePictures::deliver(std::uint64_t sequence, std::uint64_t result, const QString& key,
                              const FetchedPicture& picture) {
    if (picture.known && picture.checked > 0)
        remember(key, picture.image, picture.checked);
    // The picture follows its own price only: a later scan, a notice or the
    // slideshow took the screen meanwhile.
    if (result == m_resultsShown() && picture.known && !m_photo.isHidden())
        show(picture.image);
    answerNow(sequence, !picture.known           ? PictureOutcome::Unknown
                        : picture.image.isNull() ? PictureOutcome::Missing
                                                 : PictureOutcome::Found);
}

std::uint64_t ArticlePictures::fetches() const {
    return m_fetcher->fetches();
}

bool ArticlePictures::waitIdle(int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const qint64 left = std::max<qint64>(0, timeoutMs - waited.elapsed());
        const bool idle = m_worker.waitIdle(std::chrono::milliseconds(left));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (idle && m_answers.isEmpty())
            return true;
        if (waited.hasExpired(timeoutMs))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace lz
