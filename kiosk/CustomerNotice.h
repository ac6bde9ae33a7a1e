#pragma once

#include <QString>

namespace lz {

// What the customer reads on the kiosk screen while prices cannot be looked
// up; the technical reason goes to the log, not to the screen.
inline const QString UnavailableNotice =
    QStringLiteral("Consulta de precios no disponible por el momento");

// What the customer reads when a scale label was misread: scan it again.
inline const QString MisreadNotice = QStringLiteral("Vuelva a escanear la etiqueta");

// Writes a failure the customer is not shown to the log, with the time it happened.
void logFailure(const QString& what);

} // namespace lz
