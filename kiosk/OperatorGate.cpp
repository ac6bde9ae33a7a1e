#include "kiosk/OperatorGate.h"

#include "screen/MessageBox.h"
#include "service/Events.h"
#include "settings/ArchivoConfig.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/StoredPassword.h"

#include <QByteArray>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace lz {

namespace {
const QString ExitTitle = QStringLiteral("Salir");
const QString ExitQuestion = QStringLiteral("¿Desea salir del sistema?");
const QString ExitPrompt =
    QStringLiteral("Para salir del sistema escriba la contraseña del usuario de Microsip "
                   "con el que trabaja el kiosco.");
} // namespace

bool hasSettings() {
    return !ArchivoConfig.isEmpty() && QFileInfo::exists(ArchivoConfig);
}

bool secretsEqual(const QString& typed, const QString& stored) {
    const QByteArray a = typed.toUtf8();
    const QByteArray b = stored.toUtf8();
    // Every byte of the longer text is looked at, whatever differs first.
    const qsizetype n = std::max(a.size(), b.size());
    unsigned diff = unsigned(a.size() ^ b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= unsigned(x ^ y);
    }
    return diff == 0;
}

bool operatorAllowsExit() {
    if (!hasSettings())
        return showMessage(ExitQuestion, ExitTitle, mb::Question) == mb::IdYes;
    const std::optional<QString> typed = askSecret(ExitPrompt, ExitTitle, ExitPromptIdleMs);
    if (!typed)
        return false;
    const std::optional<QString> stored = decodeStoredPassword(
        readSettingValue(sectionLumbrazetal, QStringLiteral("passw")).value_or(QString()));
    // Nothing typed never opens the way out, also where nothing is stored or
    // the stored one does not open on this account.
    if (stored && !typed->isEmpty() && secretsEqual(*typed, *stored))
        return true;
    event::exitRefused();
    return false;
}

} // namespace lz
