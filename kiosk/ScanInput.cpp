#include "kiosk/ScanInput.h"

#include "db/Error.h"
#include "kiosk/ConnectionScreen.h"
#include "kiosk/CustomerNotice.h"
#include "kiosk/KioskScreen.h"
#include "kiosk/KioskServices.h"
#include "kiosk/KioskState.h"
#include "kiosk/ResultDisplay.h"
#include "kiosk/SettingsEditor.h"
#include "platform/Error.h"
#include "pricing/Clock.h"
#include "screen/Application.h"
#include "screen/MessageBox.h"
#include "screen/WindowTimer.h"
#include "service/Events.h"
#include "speech/SpokenAnswer.h"

#include <QTimer>

namespace lz {

namespace {

constexpr char16_t Enter = 13;

} // namespace

// Only the ASCII letters fold: the command is typed on a plain keyboard.
bool isConfCommand(const QString& code) {
    static const char16_t conf[] = u"conf";
    if (code.size() < 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        char16_t c = code[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c = c - u'A' + u'a';
        if (c != conf[i])
            return false;
    }
    return true;
}

namespace {

// Re-arms the idle countdown however the lookup ends.
class IdleRearm {
public:
    IdleRearm(WindowTimer& timer, std::int32_t seconds) : m_timer(timer), m_seconds(seconds) {}
    ~IdleRearm() {
        m_timer.setInterval(std::int64_t{m_seconds} * 1000);
        m_timer.setEnabled(true);
    }
    IdleRearm(const IdleRearm&) = delete;
    IdleRearm& operator=(const IdleRearm&) = delete;

private:
    WindowTimer& m_timer;
    std::int32_t m_seconds;
};

// A lookup that threw told nothing of its code: it may be a customer's.
void logLookupFailure(const QString& code, const Error& e) {
    const auto* dbError = dynamic_cast<const db::DbError*>(&e);
    event::lookupFailedUnknownCode(code, dbError ? dbError->code() : 0,
                                   QString::fromUtf8(e.what()));
}

} // namespace

void ScanInput::keyText(const QString& text) {
    for (QChar c : text)
        FormKeyPress(c);
}

void ScanInput::FormKeyPress(QChar key) {
    if (key.unicode() != Enter) {
        // Control characters count like any other: the scanner's code is taken as typed.
        if (m_clave.size() < MaxLength)
            m_clave.append(key);
        return;
    }
    enter();
}

void ScanInput::enter() {
    if (isConfCommand(m_clave)) {
        m.state.VerificaForeground = false;
        operatorAction([this] { m.editor.EditaConfig(); });
    } else if (m.services.speechCode && m.services.speechCode(m_clave)) {
        // The voice's own cards are no code to look up, nor to keep in the journal.
    } else if (m.screen.layoutMode()) {
        operatorAction([this] { m.services.ShowLayoutPreview(); });
    } else {
        lookupWithRetry();
    }
    m_clave.clear();
}

// The settings and the layout preview touch no database: their failures are
// the operator's to read, and the kiosk carries on after them.
template <typename Action> void ScanInput::operatorAction(Action action) {
    if (!app::reportErrors(action)) {
        m.tImagen.setEnabled(true);
        m.state.VerificaForeground = true;
    }
}

void ScanInput::speak(std::function<QString()> words) {
    if (m.services.speak)
        m.services.speak(std::move(words), false);
}

void ScanInput::lookupWithRetry() {
    if (m.services.speechScanStarted)
        m.services.speechScanStarted();
    // The kiosk waits for its server (at the start, or for an earlier scan):
    // the customer reads the notice, and the wait goes on.
    if (m.connectionScreen.waiting()) {
        m.display.ShowUnavailable();
        speak([] { return speech::spokenNotice(UnavailableNotice); });
        return;
    }
    try {
        lookupRun(m_clave);
    } catch (const Error& first) {
        // Most often the company connection went away under the lookup: attach it
        // again and give the code one more try, with what was typed during the
        // wait.
        logLookupFailure(m_clave, first);
        if (m.services.scanUnanswered)
            m.services.scanUnanswered();
        m.services.closeCompanyDatabase();
        {
            ConnectionScreen::ForCustomer customer(m.connectionScreen);
            m.services.Reconectar();
        }
        const QString code = m_clave;
        m_clave.clear();
        try {
            lookupRun(code);
        } catch (const Error& again) {
            // The next customer's scan must not land in a box: the notice
            // stays on the screen until a scan is priced.
            logLookupFailure(code, again);
            m.display.ShowUnavailable();
            speak([] { return speech::spokenNotice(UnavailableNotice); });
        }
    }
}

void ScanInput::priceCode(const QString& code, bool byName) {
    m_clave = code;
    m_byName = byName;
    struct Reset {
        ScanInput& s;
        ~Reset() {
            s.m_clave.clear();
            s.m_byName = false;
        }
    } reset{*this};
    lookupWithRetry();
}

void ScanInput::lookupRun(const QString& code) {
    m.tImagen.setEnabled(false);
    QString error;
    bool article = false;
    {
        IdleRearm rearm(m.tImagen, m.state.TiempoProtector);
        const PriceResult result = m.services.LookupPrice(code);
        // A scale label the scanner misread: nothing to price, the customer scans again.
        if (result.Misread)
            m.display.ShowMisread();
        else
            m.display.ShowResult(result);
        speak(spokenAnswer(result));
        // Handed over once the answer is painted: the customer never waits on the
        // journal. A priced article's row waits for its picture's answer, which
        // comes within seconds whatever happens.
        const QDateTime when = localNow();
        const bool priced = !result.Misread && result.Found && result.ErrorText.isEmpty() &&
                            result.Stage == LookupStage::PriceFinal;
        if (priced && m.services.articlePicture) {
            m.services.articlePicture(result, [answered = m.services.scanAnswered,
                                               speak = m.services.speak, &display = m.display,
                                               shown = m.display.resultsShown(), result, when,
                                               byName = m_byName](PictureOutcome o) {
                // The picture is all that is new on the screen: its article is said after the
                // price.
                if (speak && o == PictureOutcome::Found && display.resultsShown() == shown)
                    speak([d = result.Description] { return speech::spokenPicture(d); }, true);
                if (answered)
                    answered(result, {when, o, byName});
            });
        } else if (m.services.scanAnswered) {
            QTimer::singleShot(
                0, m.screen.vArt,
                [answered = m.services.scanAnswered, result, when, byName = m_byName] {
                    answered(result, {when, PictureOutcome::Unknown, byName});
                });
        }
        error = result.ErrorText;
        // Found only by the key search: a failure before it, or in the
        // customer search after it, leaves a code that may be a customer's.
        article = result.Found;
    }
    if (error.isEmpty())
        return;
    if (article)
        event::lookupFailed(code, 0, error);
    else
        event::lookupFailedUnknownCode(code, 0, error);
}

std::function<QString()> ScanInput::spokenAnswer(const PriceResult& result) const {
    if (result.Misread)
        return [] { return speech::spokenNotice(MisreadNotice); };
    if (!result.ErrorText.isEmpty())
        return [] { return speech::spokenNotice(UnavailableNotice); };
    // The running sum as it shows now, with this answer.
    std::optional<speech::SpokenSum> sum;
    if (!m.screen.vTotal->isHidden())
        sum = speech::SpokenSum{m.display.CantArticulos, m.display.Total};
    return [result, sum, privateAudio = m.state.Voz.privateAudio] {
        return speech::spokenResult(result, sum, privateAudio);
    };
}

} // namespace lz
