#pragma once

#include "connect/ConnectionManager.h"

#include <QString>
#include <QStringList>

namespace lz {

// The highest version of Microsip's administration system as the operator
// reads it (7.21.4); empty until a check has read one.
extern QString MicrosipVersionText;

// The settings key where a technician who has tried the kiosk on a newer
// Microsip adds its version, as the first three digits of Microsip's own
// version number ("722", or "7.22"), several separated by commas.
inline const QString AcceptedVersionsKey = QStringLiteral("VersionesMicrosip");

// The version prefixes the kiosk runs on: "721" always, then each valid one of
// the key's text in its order, once. What is no version (not three digits) is
// left out and named in `refused`.
QStringList acceptedMicrosipVersions(const QString& keyText, QStringList* refused = nullptr);

// True when the installed Microsip administration system's version begins with
// one of `accepted` (three digits each). On false the operator has been told,
// and the log says which version was found and which are accepted. A version
// whose fourth and fifth characters are no number raises lz::Error.
bool CheckMicrosipVersion(ConnectionManager& connections,
                          const QStringList& accepted = QStringList{QStringLiteral("721")});

} // namespace lz
