/*
 * Writes failure messages to Qt's warning log, each after a local timestamp.
 */
#include "kiosk/CustomerNotice.h"

#include <QDateTime>
#include <QDebug>

namespace lz {

void logFailure(const QString& what) {
    qWarning().noquote() << QDateTime::currentDateTime().toString(Qt::ISODateWithMs) << what;
}

} // namespace lz
