#pragma once

#include <QString>

namespace lz::speech {

// The operator's choices for the spoken answers, as the settings file keeps them.
struct SpeechSettings {
    // Speech is offered at all (Voz).
    bool on = false;
    // Every answer is spoken, with no card to start it (VozSiempre): a kiosk
    // with a handset or headphones.
    bool always = false;
    // The voice card's code (CodigoVoz); the same followed by "+" or "-" turns
    // the volume up or down.
    QString code = QStringLiteral("voz");
    // 0 to 100 (VozVolumen); each customer starts at it.
    int volume = 80;
    // Percent of the voice's own speed, 50 to 200 (VozVelocidad).
    int rate = 100;
    // The sound reaches only the customer (VozPrivada): a customer's points are said aloud.
    bool privateAudio = false;
    bool operator==(const SpeechSettings&) const = default;
};

} // namespace lz::speech
