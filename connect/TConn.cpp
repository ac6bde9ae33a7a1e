/*
 * Joins the parts as plain text: "srv" and "C:\d\" give "srv:C:\d\", or "\\srv\C:\d\" under
 * protocol 1.
 */
#include "connect/TConn.h"

namespace lz {

QString connectionBase(bool protocolIsOne, const QString& server, const QString& folder) {
    if (protocolIsOne) {
        return QStringLiteral("\\\\") + server + u'\\' + folder;
    }
    if (!server.isEmpty()) {
        return server + u':' + folder;
    }
    return folder;
}

} // namespace lz
