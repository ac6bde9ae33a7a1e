#pragma once

#include "screen/WindowTimer.h"
#include "speech/Speaker.h"
#include "speech/SpeechSettings.h"

#include <QObject>
#include <QString>

namespace lz::speech {

// The spoken answers' state: a customer starts them with the voice card (or
// they are always on), the card or Enter on nothing repeats the last answer,
// the volume cards turn it up or down, and a minute without a scan ends them
// and brings the volume back to the operator's, for the next customer.
class SpeechMode : public QObject {
    Q_OBJECT
public:
    static constexpr int EndMs = 60000;
    static constexpr int VolumeStep = 20;

    SpeechMode(Speaker& speaker, const SpeechSettings& settings, QObject* parent = nullptr);

    void setSettings(const SpeechSettings& settings);
    const SpeechSettings& settings() const { return m_settings; }

    // The code typed before Enter: true when it was the speech's own (the
    // voice card, a volume card, or nothing at all while speaking), which is
    // then no code to look up.
    bool takeCode(const QString& code);
    // A scan is being answered: what is being said stops now.
    void scanStarted();
    // The answer now on the screen.
    void answer(const QString& text);
    // Something new on the screen after the answer (the article's picture): said after it.
    void addition(const QString& text);

    bool active() const { return m_settings.on && (m_settings.always || m_started); }
    int volume() const { return m_volume; }
    const QString& lastAnswer() const { return m_last; }
    WindowTimer& endTimer() { return m_end; }

private:
    void say(const QString& text, bool after = false);
    void rearm();
    void end();
    bool isCard(const QString& code, const QString& suffix) const;

    Speaker& m_speaker;
    SpeechSettings m_settings;
    bool m_started = false;
    int m_volume = 80;
    QString m_last;
    WindowTimer m_end{EndMs, false};
};

} // namespace lz::speech
