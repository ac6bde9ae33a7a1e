#pragma once

#include "platform/SpeechEngine.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace lz::speech {

// One text said, or cut short.
struct Spoken {
    QString text;
    SpeechOutcome outcome;
    // From the request to the first sound handed to the device (seconds); negative when none was.
    double firstSound = -1;
    // For a text cut short by a newer one: from the newer request to the sound stopped.
    double stopDelay = -1;
    // When its first sound was handed to the device (when firstSound is not negative).
    std::chrono::steady_clock::time_point soundStarted;
};

// Says texts on a thread of its own, so the window never waits on the engine:
// a new text stops the current one at once and takes its place. The engine is
// opened on that thread when the speaker is made.
class Speaker : public QObject {
    Q_OBJECT
public:
    // With `capture`, the sound goes to WAV files there (see openSpeechEngine).
    explicit Speaker(std::filesystem::path capture = {}, QObject* parent = nullptr);
    ~Speaker() override;

    // Stops what is being said and says this instead.
    void say(const QString& text, const SpeechParams& params);
    // Says this once what is queued is said.
    void sayAfter(const QString& text, const SpeechParams& params);
    // Stops what is being said; nothing queued stays.
    void stop();

    // The engine's opening is over (its voice, or why there is none).
    bool opened() const { return m_opened; }
    bool available() const { return m_opened && m_problem.isEmpty(); }
    const QString& voice() const { return m_voice; }
    const QString& problem() const { return m_problem; }
    // Handles events until the engine is opened, at most `ms` milliseconds.
    bool waitOpened(int ms);

signals:
    void engineOpened();
    // A text's sound ended, played through or cut short (on the speaker's thread of objects).
    void finished(const lz::speech::Spoken& spoken);

private:
    using Clock = std::chrono::steady_clock;
    struct Item {
        QString text;
        SpeechParams params;
        Clock::time_point asked;
    };
    void run(std::filesystem::path capture);
    void replace(std::deque<Item> items);

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Item> m_queue;
    std::atomic<bool> m_stop{false};
    bool m_quit = false;
    bool m_busy = false;
    // When the stop of the text being said was asked.
    std::optional<Clock::time_point> m_stopAsked;
    bool m_opened = false;
    QString m_voice;
    QString m_problem;
    std::thread m_thread;
};

} // namespace lz::speech

Q_DECLARE_METATYPE(lz::speech::Spoken)
