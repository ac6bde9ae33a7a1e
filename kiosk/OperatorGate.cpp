/*
 * Guards what only the operator may do at the kiosk. The settings found at the start sit in one
 * process-wide object, and both the sign-in check and the close corner compare against that copy
 * instead of reading the file again. The close corner asks the shared throttle first, then
 * prompts, compares and reports the outcome back, and the throttle turns repeated failures into
 * waits.
 */
#include "kiosk/OperatorGate.h"

#include "screen/MessageBox.h"
#include "service/Events.h"
#include "settings/ArchivoConfig.h"
#include "settings/Base64.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/StoredPassword.h"

#include <QByteArray>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace lz {

namespace {
const QString ExitTitle = QStringLiteral("Salir");
const QString ExitQuestion = QStringLiteral("¿Desea salir del sistema?");
const QString ExitPrompt =
    QStringLiteral("Para salir del sistema escriba la contraseña del usuario de Microsip "
                   "con el que trabaja el kiosco.");

struct Remembered {
    bool read = false;
    std::optional<StartingSettings> settings;
};

Remembered& remembered() {
    static Remembered r;
    return r;
}

std::chrono::milliseconds steadyNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

} // namespace

void rememberStartingSettings() {
    Remembered& r = remembered();
    // Set before the file is looked for, so that a missing file is remembered too and
    // startingSettings() does not look again.
    r.read = true;
    r.settings.reset();
    if (ArchivoConfig.isEmpty() || !QFileInfo::exists(ArchivoConfig))
        return;
    // A missing key becomes an empty text: the settings count as present once the file exists,
    // whatever it lacks.
    auto value = [](const char* key) {
        return readSettingValue(sectionLumbrazetal, QString::fromLatin1(key)).value_or(QString());
    };
    r.settings = StartingSettings{decodeBase64(value("Usuario")),
                                  // One that does not open on this account matches nothing typed.
                                  decodeStoredPassword(value("passw")).value_or(QString()),
                                  value("Conexion"), value("DB"), value("DBM"), value("Empresa")};
}

const std::optional<StartingSettings>& startingSettings() {
    if (!remembered().read)
        rememberStartingSettings();
    return remembered().settings;
}

void forgetStartingSettings() {
    // Clears the read mark as well, so the next startingSettings() goes back to the file.
    remembered() = {};
}

bool hasSettings() {
    return startingSettings().has_value();
}

bool secretsEqual(const QString& typed, const QString& stored) {
    const QByteArray a = typed.toUtf8();
    const QByteArray b = stored.toUtf8();
    // Every byte of the longer text is looked at, whatever differs first.
    const qsizetype n = std::max(a.size(), b.size());
    // Bytes past the shorter text's end count as 0 below, so the lengths must enter here, or "a"
    // would equal "a" followed by a null character.
    unsigned diff = unsigned(a.size() ^ b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= unsigned(x ^ y);
    }
    return diff == 0;
}

bool matchesStoredSignIn(const QString& usuario, const QString& passw) {
    const std::optional<StartingSettings>& s = startingSettings();
    if (!s || passw.isEmpty())
        return false;
    // Both are compared whole, whichever differs.
    const bool user = secretsEqual(usuario, s->usuario);
    const bool password = secretsEqual(passw, s->passw);
    return user && password;
}

SecretThrottle::SecretThrottle(Clock clock) {
    setClock(std::move(clock));
}

void SecretThrottle::setClock(Clock clock) {
    // m_until is a reading of this clock, so a wait begun under one clock has no meaning under
    // another that starts elsewhere.
    m_clock = clock ? std::move(clock) : Clock(steadyNow);
}

std::optional<int> SecretThrottle::secondsToWait() const {
    const auto left = m_until - m_clock();
    if (left <= std::chrono::milliseconds(0))
        return std::nullopt;
    // Rounded up, so a wait still running never reads as 0: 4001 ms left gives 5, and 1 ms gives
    // 1.
    return int((left.count() + 999) / 1000);
}

void SecretThrottle::failed() {
    // The first two wrong tries are typing mistakes; from the third on, guesses.
    static constexpr std::array<int, 3> WaitSeconds = {5, 30, 300};
    ++m_failures;
    if (m_failures < 3)
        return;
    // The third failure takes index 0 (5 s), the fourth index 1 (30 s), the fifth and later ones
    // index 2 (300 s).
    const int wait = WaitSeconds[std::min<std::size_t>(m_failures - 3, WaitSeconds.size() - 1)];
    m_until = m_clock() + std::chrono::seconds(wait);
}

void SecretThrottle::succeeded() {
    m_failures = 0;
    m_until = std::chrono::milliseconds(0);
}

SecretThrottle& operatorThrottle() {
    static SecretThrottle throttle;
    return throttle;
}

QString waitBeforeTryingText(int seconds) {
    return QStringLiteral("Hubo varios intentos con una contraseña equivocada. Espere %1 "
                          "segundos antes de intentarlo de nuevo.")
        .arg(seconds);
}

bool operatorAllowsExit() {
    if (!hasSettings())
        return showMessage(ExitQuestion, ExitTitle, mb::Question) == mb::IdYes;
    SecretThrottle& throttle = operatorThrottle();
    // A try during a wait is turned away before the prompt, so it neither counts as a failure nor
    // lengthens the wait.
    if (const std::optional<int> wait = throttle.secondsToWait()) {
        showMessage(waitBeforeTryingText(*wait), ExitTitle, mb::IconInformation);
        return false;
    }
    const std::optional<QString> typed = askSecret(ExitPrompt, ExitTitle, ExitPromptIdleMs);
    // A prompt left without an answer costs nothing, while an empty answer goes on to count as a
    // failure.
    if (!typed)
        return false;
    // Nothing typed never opens the way out, also where nothing is stored.
    if (!typed->isEmpty() && secretsEqual(*typed, startingSettings()->passw)) {
        throttle.succeeded();
        return true;
    }
    throttle.failed();
    event::exitRefused(throttle.failures());
    return false;
}

} // namespace lz
