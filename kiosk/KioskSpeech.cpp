#include "kiosk/KioskSpeech.h"

#include "kiosk/KioskServices.h"
#include "screen/StateReport.h"
#include "service/Events.h"

namespace lz {

void KioskSpeech::wire(KioskServices& services) {
    services.speechCode = [this](const QString& code) { return m_mode && m_mode->takeCode(code); };
    services.speechScanStarted = [this] {
        if (m_mode)
            m_mode->scanStarted();
    };
    services.speak = [this](std::function<QString()> words, bool after) {
        if (!m_mode || !m_mode->active())
            return;
        // The words are made and handed over once the answer is painted: the
        // price never waits for them. A newer scan has stopped the voice
        // already; its own words come after these and replace them.
        QMetaObject::invokeMethod(
            this,
            [this, words = std::move(words), after] {
                if (!m_mode || !m_mode->active())
                    return;
                if (after)
                    m_mode->addition(words());
                else
                    m_mode->answer(words());
            },
            Qt::QueuedConnection);
    };
}

void KioskSpeech::configure(const speech::SpeechSettings& settings) {
    if (!settings.on) {
        m_mode.reset();
        if (m_speaker)
            m_speaker->stop();
        return;
    }
    if (m_mode)
        m_mode->setSettings(settings);
    else
        m_mode = std::make_unique<speech::SpeechMode>(speaker(), settings);
}

speech::Speaker& KioskSpeech::speaker() {
    if (!m_speaker) {
        m_speaker = std::make_unique<speech::Speaker>(
            qEnvironmentVariable("LZ_SPEECH_CAPTURE").toStdString());
        connect(m_speaker.get(), &speech::Speaker::engineOpened, this, [this] { opened(); });
        connect(m_speaker.get(), &speech::Speaker::finished, this,
                [this](const speech::Spoken& spoken) { finished(spoken); });
    }
    return *m_speaker;
}

void KioskSpeech::opened() {
    // Said once, when the engine is opened: the kiosk prices as always without it.
    if (m_speaker->available()) {
        event::speechVoice(m_speaker->voice());
        state::report("speech voice found");
    } else {
        event::speechUnavailable(m_speaker->problem());
        state::report("speech unavailable");
    }
}

void KioskSpeech::finished(const speech::Spoken& spoken) {
    if (!spoken.outcome.problem.empty() && !m_soundFailureLogged) {
        m_soundFailureLogged = true;
        event::speechSoundFailed(QString::fromStdString(spoken.outcome.problem));
    }
    state::report(spoken.outcome.stopped ? "speech cut" : "speech done");
}

} // namespace lz
