/*
 * Finds the picture of a scanned article, scales it and puts it on the screen beside the price
 * without holding up the UI thread. A request is answered from memory when it can be; otherwise it
 * goes into the worker's single pending slot, and the worker thread tries the disk cache, the
 * database and then the folder. The result comes back as a queued call to deliver, which remembers
 * it, shows it if the same result is still on the screen, and settles the caller's answer. The UI
 * thread and the worker share a few fields under one mutex, and a timer settles answers that take
 * too long.
 */
#include "kiosk/ArticlePictures.h"

#include "db/Connection.h"
#include "db/Error.h"
#include "kiosk/PictureCache.h"
#include "platform/DeviceName.h"
#include "pricing/ArticlePicture.h"
#include "pricing/Clock.h"
#include "pricing/PriceResult.h"
#include "screen/ArticlePhoto.h"
#include "screen/ScaledPicture.h"
#include "screen/StateReport.h"
#include "service/Events.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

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
    // Whole seconds, the unit in which the ages of pictures are compared with FreshSeconds.
    return localNow().toSecsSinceEpoch();
}

// Article 42 of database D in a 600 by 450 box gives "D|42|600x450". The size is part of the key,
// so a picture scaled for one size is not served after the element changes to another.
QString keyOf(const QString& scope, std::int32_t articleId, QSize box) {
    return QStringLiteral("%1|%2|%3x%4").arg(scope).arg(articleId).arg(box.width()).arg(box.height());
}

// A code or key names a file of the folder only when it cannot name anything
// else: no separator, no parent, no drive, no device (NUL, COM1, also as
// "nul.jpg"), nothing hidden. The code is whatever a customer's bar code says.
bool safeFileName(const QString& name) {
    if (name.isEmpty() || name.size() > 64 || name.startsWith(QLatin1Char('.')) ||
        name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')) ||
        isWindowsDeviceName(name.toStdU16String()))
        return false;
    // A list of what is allowed, not of what is forbidden: a slash, backslash, colon, control
    // character or letter outside ASCII fails without being named here.
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') ||
                           (u >= u'a' && u <= u'z') || u == u'-' || u == u'_' || u == u'.' ||
                           u == u' ';
        if (!plain)
            return false;
    }
    return true;
}

// The folder's picture named after one of the names, or empty.
QString pictureInFolder(const QString& folder, const QStringList& names) {
    // An empty folder would become "/" below, and the search would run in the root of the file
    // system.
    if (folder.isEmpty())
        return {};
#ifdef Q_OS_WIN
    // The file system ignores the case of a name.
    static const char* const extensions[] = {".jpg", ".jpeg", ".png"};
#else
    static const char* const extensions[] = {".jpg", ".jpeg", ".png", ".JPG", ".JPEG", ".PNG"};
#endif
    QString base = QDir::fromNativeSeparators(folder);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // The order of names decides before the order of extensions: the first name's .png wins over
    // the second name's .jpg. A refused name is skipped and the rest are still tried.
    for (const QString& name : names) {
        if (!safeFileName(name))
            continue;
        for (const char* extension : extensions) {
            const QString path = base + name + QLatin1String(extension);
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    return {};
}

// Identifies one state of a file by path, modification time and length. When a file is replaced or
// edited, a changed time or length makes the text differ from the cached one, and the picture is
// read again.
QString fileSource(const QString& path) {
    const QFileInfo info(path);
    return QStringLiteral("file:%1|%2|%3")
        .arg(QDir::toNativeSeparators(path))
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.size());
}

// The prefix tells a source that holds a blob id from a file or from none, so handle takes an id
// and length only out of texts that start with it.
const QString DbPrefix = QStringLiteral("db:");
const QString NoneSource = QStringLiteral("none");

} // namespace

// One request as the worker needs it, copied so that the thread reads nothing of the UI's. The
// sequence finds the waiting answer; result is what resultsShown gave when the picture was asked
// for, compared again before showing. The box is in device pixels.
struct ArticlePictures::Job {
    std::uint64_t sequence = 0;
    std::uint64_t result = 0;
    std::int32_t articleId = 0;
    QString code;
    QSize box;
    Source source;
};

// What the worker sends back to the UI thread, carrying the job's sequence and result unchanged so
// that deliver can match them.
struct ArticlePictures::Outcome {
    std::uint64_t sequence = 0;
    std::uint64_t result = 0;
    QString key;
    // The picture, or null; known tells a missing picture from an unknown one.
    QImage image;
    bool known = false;
    // When the source was last asked, in seconds since the epoch; 0 keeps the outcome out of the
    // memory of recent pictures.
    qint64 checked = 0;
};

// The state of the worker thread, held by shared pointer from both the thread and its
// ArticlePictures, so it outlives whichever ends first. The mutex guards pending, busy, stop and
// owner; the two atomics are read without it.
struct ArticlePictures::Worker {
    Worker(const std::filesystem::path& folder, qint64 bytes)
        : cache(QString::fromStdU16String(folder.u16string()), bytes) {}

    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Job> pending;
    bool busy = false;
    bool stop = false;
    // Set to null under the mutex when the owner is destroyed; the worker then drops its outcome.
    ArticlePictures* owner = nullptr;
    std::atomic_bool stopDecoding{false};
    std::atomic<std::uint64_t> fetches{0};
    std::thread thread;

    // The worker thread's own.
    PictureCache cache;
    std::unique_ptr<db::Connection> connection;
    std::unique_ptr<ArticlePictureSource> database;
    Source attached;
    // Set while the source is failing, so that an outage is logged at its first failure and not at
    // every scan.
    bool failing = false;

    void run();
    Outcome handle(const Job& job);
    void attach(const Source& source);
    // An outcome that is certain, whether image is a picture or null for an article that has none.
    // It is the one place that fills in the key, so such outcomes can be remembered.
    Outcome known(const Job& job, QImage image, qint64 checked) const {
        return {job.sequence, job.result, keyOf(job.source.database, job.articleId, job.box),
                std::move(image), true, checked};
    }
    // Keeps what was found, scaled; a picture that cannot be read is
    // refused, logged, and kept as none until its source changes.
    Outcome found(const Job& job, const ScaledPicture& picture, const QString& source,
                  const QString& sourceName);
};

// Takes one job at a time until told to stop. The lock is released while handle runs, so a slow
// network or decoding never blocks a request on the UI thread.
void ArticlePictures::Worker::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stop || pending; });
            // Stop is looked at before pending, so a job still waiting at the end is not begun.
            if (stop)
                return;
            job = std::move(*pending);
            // A moved-from optional still counts as holding a value; without the reset the loop
            // would take the same slot again.
            pending.reset();
            busy = true;
        }
        Outcome outcome;
        try {
            outcome = handle(job);
        } catch (...) {
            // An exception that left the thread's function would end the whole program; here it
            // becomes an unknown outcome, and the caller still gets its answer.
            outcome = {job.sequence, job.result, {}, {}, false, 0};
        }
        // The lock covers both the look at owner and the posting, so the destructor cannot clear
        // owner between them. A call queued before the owner goes is discarded by Qt along with
        // it.
        std::lock_guard lock(mutex);
        busy = false;
        if (owner) {
            ArticlePictures* to = owner;
            QMetaObject::invokeMethod(
                to, [to, outcome] { to->deliver(outcome); }, Qt::QueuedConnection);
        }
    }
}

// Keeps the present attachment while it is connected and the whole source is equal, the folder
// included; otherwise it builds a new one.
void ArticlePictures::Worker::attach(const Source& source) {
    if (connection && connection->connected() && attached == source)
        return;
    // The picture source was built on the old connection, so it goes before that connection is
    // replaced.
    database.reset();
    connection = std::make_unique<db::Connection>();
    connection->setDatabaseName(source.database);
    connection->params() = source.params;
    attached = source;
    connection->open();
    database = std::make_unique<ArticlePictureSource>(*connection);
}

ArticlePictures::Outcome ArticlePictures::Worker::found(const Job& job,
                                                        const ScaledPicture& picture,
                                                        const QString& source,
                                                        const QString& sourceName) {
    const qint64 t = now();
    if (picture.image.isNull()) {
        event::articlePictureRefused(job.articleId, job.code, sourceName, picture.error);
        cache.store(job.source.database, job.articleId, job.box,
                    {QImage(), source, QDateTime::fromSecsSinceEpoch(t)});
        return known(job, QImage(), t);
    }
    cache.store(job.source.database, job.articleId, job.box,
                {picture.image, source, QDateTime::fromSecsSinceEpoch(t)});
    return known(job, picture.image, t);
}

// Answers from the disk cache while the entry is fresh, with no attachment needed. After that it
// asks the database, then the folder, and stores what it learns, including that there is no
// picture. An Error on the way falls back to the cached picture, however old.
ArticlePictures::Outcome ArticlePictures::Worker::handle(const Job& job) {
    const std::optional<CachedPicture> cached =
        cache.find(job.source.database, job.articleId, job.box);
    const qint64 t = now();
    // The second test matters when the clock was set back: an entry checked in the future has a
    // negative age, which would pass the first test and stay fresh too long.
    if (cached && t - cached->checked.toSecsSinceEpoch() < FreshSeconds &&
        t >= cached->checked.toSecsSinceEpoch())
        return known(job, cached->image, cached->checked.toSecsSinceEpoch());
    // Renews the check time without decoding again. It reads cached, so it may be called only when
    // there was an entry: both callers compare against something taken from one.
    auto unchanged = [&] {
        cache.markChecked(job.source.database, job.articleId, job.box,
                          QDateTime::fromSecsSinceEpoch(t));
        return known(job, cached->image, t);
    };
    try {
        attach(job.source);
        if (database->available()) {
            // The picture's blob id and length: a new picture is a new blob, and
            // an id the database gave again to another picture after the old one
            // was deleted is told by its length.
            std::optional<db::BlobId> knownId;
            qint64 knownLength = -1;
            // The source is written below as db:, the id in hex, a colon and the length. A text
            // with no length reads as -1.
            if (cached && cached->source.startsWith(DbPrefix)) {
                const QStringList parts = cached->source.mid(DbPrefix.size()).split(u':');
                knownId = db::BlobId::fromHex(parts.value(0));
                knownLength = parts.value(1, QStringLiteral("-1")).toLongLong();
            }
            ++fetches;
            PictureFetch fetch = database->fetch(job.articleId, knownId, ScaledPicture::MaxBytes);
            // Same id but another length, say 5000 cached and 7200 now: the id was reused, so the
            // second fetch names no known id and brings the bytes.
            if (fetch.state == PictureFetch::State::Unchanged && fetch.size != knownLength) {
                ++fetches;
                fetch = database->fetch(job.articleId, std::nullopt, ScaledPicture::MaxBytes);
            }
            const QString source =
                DbPrefix + fetch.id.toHex() + u':' + QString::number(fetch.size);
            const QString name = QStringLiteral("la base de datos");
            switch (fetch.state) {
            case PictureFetch::State::Unchanged:
                return unchanged();
            case PictureFetch::State::Picture:
                return found(job, ScaledPicture::decode(fetch.bytes, job.box, &stopDecoding),
                             source, name);
            case PictureFetch::State::Refused:
                // Stored as none under this blob's source, so the same blob later comes back as
                // unchanged and is not refused and logged again.
                return found(job, {QImage(), fetch.why}, source, name);
            case PictureFetch::State::None:
                break;
            }
        }
        // The scanned code is tried first because it needs no query; the article's other keys are
        // read from the database only if that fails and the folder can be reached.
        QString file = pictureInFolder(job.source.folder, {job.code});
        if (file.isEmpty() && !job.source.folder.isEmpty() &&
            QFileInfo(job.source.folder).isDir()) {
            ++fetches;
            file = pictureInFolder(job.source.folder, database->articleKeys(job.articleId));
        }
        if (failing) {
            failing = false;
            event::articlePicturesBack();
        }
        if (file.isEmpty()) {
            cache.store(job.source.database, job.articleId, job.box,
                        {QImage(), NoneSource, QDateTime::fromSecsSinceEpoch(t)});
            return known(job, QImage(), t);
        }
        const QString source = fileSource(file);
        // The same path, time and length as the cached source: the file need not be read and
        // scaled again.
        if (cached && cached->source == source)
            return unchanged();
        return found(job, ScaledPicture::read(file, job.box, &stopDecoding), source,
                     QDir::toNativeSeparators(file));
    } catch (const Error& e) {
        // The next request attaches again; until then the prices go on alone.
        if (!failing) {
            failing = true;
            const auto* dbError = dynamic_cast<const db::DbError*>(&e);
            event::articlePicturesUnavailable(dbError ? dbError->code() : 0,
                                              QString::fromUtf8(e.what()));
        }
        // With both gone, connected() no longer holds and the next attach starts afresh.
        database.reset();
        if (connection)
            connection->close();
        // What the cache had is better than nothing, though not checked again.
        if (cached)
            return {job.sequence, job.result, {}, cached->image, true, 0};
        return {job.sequence, job.result, {}, {}, false, 0};
    }
}

ArticlePictures::ArticlePictures(ArticlePhoto& photo, std::function<std::uint64_t()> resultsShown,
                                 std::filesystem::path cacheFolder, qint64 cacheBytes)
    : m_photo(photo), m_resultsShown(std::move(resultsShown)),
      m_worker(std::make_shared<Worker>(std::move(cacheFolder), cacheBytes)) {
    // The owner is set before the thread starts, so the thread can read it from its first job on.
    m_worker->owner = this;
    m_worker->thread = std::thread([worker = m_worker] { worker->run(); });
    m_answerTimer.setInterval(500);
    connect(&m_answerTimer, &QTimer::timeout, this, [this] { answerOverdue(); });
}

// Stops the worker, waits up to EndWaitMs for a job under way, then settles the answers still
// waiting as unknown.
ArticlePictures::~ArticlePictures() {
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->owner = nullptr;
        m_worker->stop = true;
        m_worker->stopDecoding = true;
    }
    m_worker->wake.notify_all();
    // A fetch on a network that stopped answering never keeps the program:
    // the thread is left to end on its own, holding what it needs.
    QElapsedTimer waited;
    waited.start();
    while (!waited.hasExpired(EndWaitMs)) {
        {
            std::lock_guard lock(m_worker->mutex);
            if (!m_worker->busy)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bool idle;
    {
        std::lock_guard lock(m_worker->mutex);
        idle = !m_worker->busy;
    }
    // Once stop is set an idle worker cannot become busy again, so the join is short. A detached
    // thread keeps the Worker alive through its own shared pointer.
    if (idle)
        m_worker->thread.join();
    else
        m_worker->thread.detach();
    for (Waiting& waiting : m_answers)
        waiting.answer(PictureOutcome::Unknown);
}

// Runs on the UI thread and returns at once. A fresh picture in memory is shown from the event
// loop; anything else replaces the worker's pending job.
void ArticlePictures::request(const PriceResult& result, const Source& source, Answer answer) {
    // Device pixels: an element of 400 by 300 at a ratio of 1.5 asks for 600 by 450, so the
    // picture is not stretched on a dense screen.
    const QSize box = m_photo.size() * m_photo.devicePixelRatioF();
    if (!result.Found || result.ArticleID == 0 || box.isEmpty()) {
        if (answer)
            answer(PictureOutcome::Unknown);
        return;
    }
    const QString key = keyOf(source.database, result.ArticleID, box);
    if (const auto it = m_recent.constFind(key); it != m_recent.constEnd()) {
        const qint64 age = now() - it->checked;
        if (age >= 0 && age < FreshSeconds) {
            // Once the price is painted, in the same frame or the next one.
            QTimer::singleShot(0, this, [this, image = it->image, result = m_resultsShown(),
                                         answer = std::move(answer)] {
                if (result == m_resultsShown() && !m_photo.isHidden())
                    show(image);
                if (answer)
                    answer(image.isNull() ? PictureOutcome::Missing : PictureOutcome::Found);
            });
            return;
        }
    }
    const std::uint64_t sequence = ++m_sequence;
    Job job{sequence, m_resultsShown(), result.ArticleID, result.Code, box, source};
    std::optional<Job> dropped;
    {
        std::lock_guard lock(m_worker->mutex);
        // Only the last scan's picture is wanted; one not yet begun gives way.
        if (m_worker->pending)
            dropped = std::move(m_worker->pending);
        m_worker->pending = std::move(job);
    }
    m_worker->wake.notify_one();
    if (answer) {
        QElapsedTimer since;
        since.start();
        m_answers.insert(sequence, {std::move(answer), since});
        m_answerTimer.start();
    }
    // Called after the lock is released and the new job is in place, since the callback is the
    // caller's code and may ask for another picture.
    if (dropped)
        answerNow(dropped->sequence, PictureOutcome::Unknown);
}

// Settles one waiting answer at most once: a sequence already answered, replaced or overdue is no
// longer in the map, and the call does nothing.
void ArticlePictures::answerNow(std::uint64_t sequence, PictureOutcome outcome) {
    const auto it = m_answers.find(sequence);
    if (it == m_answers.end())
        return;
    // The entry is removed and the timer stopped before the callback runs, because the callback
    // may call request and change both.
    const Answer answer = std::move(it->answer);
    m_answers.erase(it);
    if (m_answers.isEmpty())
        m_answerTimer.stop();
    answer(outcome);
}

// Collects the sequences first, since answerNow erases from the map being walked. A picture that
// arrives later can still be shown and remembered; only its answer was given up.
void ArticlePictures::answerOverdue() {
    std::vector<std::uint64_t> overdue;
    for (auto it = m_answers.cbegin(); it != m_answers.cend(); ++it)
        if (it->since.hasExpired(AnswerWaitMs))
            overdue.push_back(it.key());
    for (std::uint64_t sequence : overdue)
        answerNow(sequence, PictureOutcome::Unknown);
}

void ArticlePictures::remember(const QString& key, const QImage& image, qint64 checked) {
    // At 24 pictures a new key pushes out the one delivered longest ago. A key already held moves
    // to the end of the order and pushes out nothing.
    if (!m_recent.contains(key) && m_recentOrder.size() >= RecentPictures)
        m_recent.remove(m_recentOrder.takeFirst());
    m_recentOrder.removeOne(key);
    m_recentOrder.append(key);
    m_recent.insert(key, {image, checked});
}

// A null image clears the previous article's picture and is not announced as shown.
void ArticlePictures::show(const QImage& image) {
    m_photo.setImage(image);
    if (!image.isNull()) {
        emit pictureShown();
        state::reportPainted(m_photo, "picture shown");
    }
}

// Runs on the UI thread. Remembering, showing and answering are decided apart: a picture too late
// for the screen is still remembered for the next scan and still answered as found.
void ArticlePictures::deliver(const Outcome& outcome) {
    if (outcome.known && outcome.checked > 0)
        remember(outcome.key, outcome.image, outcome.checked);
    // The picture follows its own price only: a later scan, a notice or the
    // slideshow took the screen meanwhile.
    if (outcome.result == m_resultsShown() && outcome.known && !m_photo.isHidden())
        show(outcome.image);
    answerNow(outcome.sequence, !outcome.known         ? PictureOutcome::Unknown
                                : outcome.image.isNull() ? PictureOutcome::Missing
                                                         : PictureOutcome::Found);
}

std::uint64_t ArticlePictures::fetches() const {
    return m_worker->fetches.load();
}

bool ArticlePictures::waitIdle(int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        bool idle;
        {
            std::lock_guard lock(m_worker->mutex);
            idle = !m_worker->busy && !m_worker->pending;
        }
        // Deliveries and the overdue timer arrive through the event loop, so waiting without
        // running it would never empty m_answers.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (idle && m_answers.isEmpty())
            return true;
        if (waited.hasExpired(timeoutMs))
            return false;
        if (!idle)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace lz
