/*
 * Requests wait in a queue under m_lock, and the worker thread in run() takes them one at a time
 * into a blocking speak() call. replace() swaps the whole queue and raises m_stop to cut the
 * current text short, while sayAfter() only appends. Results return as queued calls on the
 * object's own thread. That is where m_opened, m_voice and m_problem are written, without the
 * lock, so they are to be read there too.
 */
#include "speech/Speaker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>

namespace lz::speech {

namespace {

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

} // namespace

Speaker::Speaker(std::filesystem::path capture, QObject* parent) : QObject(parent) {
    qRegisterMetaType<Spoken>();
    // Started last, because run() may use the lock, the queue and the flags at once.
    m_thread = std::thread([this, capture] { run(capture); });
}

Speaker::~Speaker() {
    {
        std::lock_guard lock(m_lock);
        m_quit = true;
        m_queue.clear();
        // Asks a speak() under way to end early, so join() need not wait for the whole text. run()
        // tests m_quit before it clears m_stop, so this request is not lost.
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void Speaker::say(const QString& text, const SpeechParams& params) {
    replace({{text, params, Clock::now()}});
}

void Speaker::stop() {
    replace({});
}

void Speaker::replace(std::deque<Item> items) {
    {
        std::lock_guard lock(m_lock);
        m_queue = std::move(items);
        // Taken by the text being said only: the next one clears it as it starts.
        if (m_busy) {
            m_stop = true;
            // The first request counts: asked at 2.0 s and again at 2.3 s, the delay is measured
            // from 2.0.
            if (!m_stopAsked)
                m_stopAsked = Clock::now();
        }
    }
    m_wake.notify_all();
}

void Speaker::sayAfter(const QString& text, const SpeechParams& params) {
    {
        std::lock_guard lock(m_lock);
        m_queue.push_back({text, params, Clock::now()});
    }
    m_wake.notify_all();
}

bool Speaker::waitOpened(int ms) {
    const QDeadlineTimer deadline(ms);
    // m_opened is set by a call queued to this thread, so a plain sleep here would never see it
    // change.
    while (!m_opened && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return m_opened;
}

void Speaker::run(std::filesystem::path capture) {
    SpeechEngineOpen open = openSpeechEngine(capture);
    const QString voice = open.engine ? QString::fromStdString(open.engine->voice()) : QString();
    const QString problem = QString::fromStdString(open.problem);
    QMetaObject::invokeMethod(
        this,
        [this, voice, problem] {
            m_voice = voice;
            m_problem = problem;
            m_opened = true;
            emit engineOpened();
        },
        Qt::QueuedConnection);
    if (!open.engine)
        return;
    for (;;) {
        Item item;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_quit || !m_queue.empty(); });
            if (m_quit)
                break;
            item = std::move(m_queue.front());
            m_queue.pop_front();
            // Cleared under the same lock that takes the item: an earlier stop was for the text
            // before, and a later one finds m_busy set.
            m_stop = false;
            m_stopAsked.reset();
            m_busy = true;
        }
        const auto started = Clock::now();
        Spoken spoken{item.text, open.engine->speak(item.text.toStdString(), item.params, m_stop)};
        const auto ended = Clock::now();
        {
            std::lock_guard lock(m_lock);
            m_busy = false;
            if (spoken.outcome.stopped && m_stopAsked)
                spoken.stopDelay = seconds(ended - *m_stopAsked);
        }
        if (spoken.outcome.firstSoundSeconds >= 0) {
            // Time in the queue counts too: 0.5 s waiting and 0.2 s in the engine give 0.7.
            spoken.firstSound = seconds(started - item.asked) + spoken.outcome.firstSoundSeconds;
            spoken.soundStarted =
                started + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(spoken.outcome.firstSoundSeconds));
        }
        QMetaObject::invokeMethod(
            this, [this, spoken] { emit finished(spoken); }, Qt::QueuedConnection);
    }
}

} // namespace lz::speech
