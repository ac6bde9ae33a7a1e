/*
 * Decides whether anything is spoken, at what volume, and what a repeat says. takeCode() sees the
 * typed code first and keeps the voice and volume cards for itself; other codes go on to
 * scanStarted(), answer() and perhaps addition(), which do nothing while the mode is inactive.
 * m_last holds the text to repeat, and the m_end timer closes a customer's turn through end().
 */
#include "speech/SpeechMode.h"

#include "screen/StateReport.h"
#include "speech/SpokenAnswer.h"

#include <algorithm>

namespace lz::speech {

SpeechMode::SpeechMode(Speaker& speaker, const SpeechSettings& settings, QObject* parent)
    : QObject(parent), m_speaker(speaker) {
    connect(&m_end, &WindowTimer::timeout, this, [this] { end(); });
    setSettings(settings);
}

// New settings also end the current customer's turn: the started flag, the text to repeat and the
// timer are all reset.
void SpeechMode::setSettings(const SpeechSettings& settings) {
    m_settings = settings;
    m_volume = std::clamp(settings.volume, 0, 100);
    m_started = false;
    m_last.clear();
    m_end.setEnabled(false);
}

// Only the ASCII letters fold: the card is printed as a plain bar code.
bool SpeechMode::isCard(const QString& code, const QString& suffix) const {
    const QString card = m_settings.code + suffix;
    if (m_settings.code.isEmpty() || code.size() != card.size())
        return false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        char16_t a = code[i].unicode(), b = card[i].unicode();
        if (a >= u'A' && a <= u'Z')
            a = a - u'A' + u'a';
        if (b >= u'A' && b <= u'Z')
            b = b - u'A' + u'a';
        if (a != b)
            return false;
    }
    return true;
}

// The voice card is tried first, then the volume cards, then the empty code, which counts only
// while active. With speech off, even the cards are left to the caller.
bool SpeechMode::takeCode(const QString& code) {
    if (!m_settings.on)
        return false;
    if (isCard(code, {})) {
        if (!active()) {
            m_started = true;
            state::report("speech mode started");
            say(spokenWelcome());
        } else {
            say(m_last.isEmpty() ? spokenWelcome() : m_last);
        }
        rearm();
        return true;
    }
    for (const auto& [suffix, step] : {std::pair{QStringLiteral("+"), VolumeStep},
                                       std::pair{QStringLiteral("-"), -VolumeStep}}) {
        if (!isCard(code, suffix))
            continue;
        // A volume card starts the voice as the card does: the customer hears what it did.
        if (!active()) {
            m_started = true;
            state::report("speech mode started");
        }
        // Held at the ends of the range: from 90 a "+" card gives 100, and from 10 a "-" card
        // gives 0. The volume message does not go into m_last, so a repeat still says the answer.
        m_volume = std::clamp(m_volume + step, 0, 100);
        say(spokenVolume(m_volume));
        rearm();
        return true;
    }
    if (code.isEmpty() && active()) {
        if (!m_last.isEmpty())
            say(m_last);
        rearm();
        return true;
    }
    return false;
}

void SpeechMode::scanStarted() {
    if (active())
        m_speaker.stop();
}

void SpeechMode::answer(const QString& text) {
    if (!active())
        return;
    m_last = text;
    say(text);
    rearm();
}

void SpeechMode::addition(const QString& text) {
    if (!active())
        return;
    // Joined to the answer, so that a repeat says both, while the speech itself is queued and does
    // not cut the answer off.
    m_last += QLatin1Char(' ') + text;
    say(text, true);
}

void SpeechMode::say(const QString& text, bool after) {
    state::report(QStringLiteral("spoken: ") + text);
    // The rate is limited here at each use; m_volume was already limited when it was stored.
    const SpeechParams params{m_volume, std::clamp(m_settings.rate, 50, 200)};
    if (after)
        m_speaker.sayAfter(text, params);
    else
        m_speaker.say(text, params);
}

void SpeechMode::rearm() {
    m_end.setEnabled(false);
    m_end.setInterval(EndMs);
    m_end.setEnabled(true);
}

void SpeechMode::end() {
    m_end.setEnabled(false);
    // The next customer starts as the first did: at the operator's volume, with nothing to repeat.
    m_volume = std::clamp(m_settings.volume, 0, 100);
    m_last.clear();
    // With `always` set, active() stays true after this; only the volume and the text to repeat
    // start afresh.
    if (m_started && !m_settings.always) {
        m_started = false;
        state::report("speech mode ended");
    }
}

} // namespace lz::speech
