#pragma once

#include "speech/Speaker.h"
#include "speech/SpeechMode.h"
#include "speech/SpeechSettings.h"

#include <QObject>

#include <memory>

namespace lz {

struct KioskServices;

// The kiosk's spoken answers: the speaker, made when the voice is first
// needed (the settings ask for it, or the setup dialog tries it), and the
// spoken mode that the scan input consults. With the voice off nothing is made
// and the kiosk prices as always.
class KioskSpeech : public QObject {
    Q_OBJECT
public:
    explicit KioskSpeech(QObject* parent = nullptr) : QObject(parent) {}

    // Puts the speech's hooks into the services; they do nothing while the voice is off.
    void wire(KioskServices& services);
    // The settings the kiosk now runs on.
    void configure(const speech::SpeechSettings& settings);

    // The speaker; opens the engine at the first call. Where the environment
    // names LZ_SPEECH_CAPTURE (the tests), the sound goes to WAV files in that
    // folder instead of the sound device.
    speech::Speaker& speaker();
    // Nothing while the voice is off.
    speech::SpeechMode* mode() { return m_mode.get(); }

private:
    void opened();
    void finished(const speech::Spoken& spoken);

    std::unique_ptr<speech::Speaker> m_speaker;
    std::unique_ptr<speech::SpeechMode> m_mode;
    bool m_soundFailureLogged = false;
};

} // namespace lz
