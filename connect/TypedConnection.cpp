/*
 * Turns one line typed by the operator into a connection base, or into a sentence saying what is
 * wrong with it. The text is first tested for being a local folder; otherwise it is split into
 * server and folder, and each half is checked. Both routes meet at the end, where the folder gets
 * its closing separator and connectionBase joins the parts. Nothing here tries to connect.
 */
#include "connect/TypedConnection.h"

#include <QRegularExpression>

namespace lz {

namespace {

const QString Example = QStringLiteral("servidor/3050:C:\\Microsip datos");

QString malformed(const QString& text, const QString& why) {
    return QStringLiteral("La conexión «%1» no es válida: %2.\rEscríbala como servidor, /puerto si "
                          "no es el 3050, dos puntos y la carpeta de datos de Microsip; por "
                          "ejemplo: %3")
        .arg(text, why, Example);
}

// "C:\..." or "/...": a folder on this machine, with no server before it.
bool isLocalFolder(const QString& text) {
    // The separator after the colon is required, so a one-letter server as in "s:/data" also reads
    // as a drive, while "s:data" does not.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    return text.startsWith(u'/') || drive.match(text).hasMatch();
}

} // namespace

TypedConnection parseTypedConnection(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {std::nullopt, QStringLiteral("Escriba la conexión: el servidor y la carpeta de "
                                             "datos de Microsip; por ejemplo: %1")
                                  .arg(Example)};
    QString server;
    QString folder = text;
    // This test has to come before the split: "C:\datos" would otherwise become server "C" with
    // folder "\datos".
    if (!isLocalFolder(text)) {
        // The first colon is the divider, since the folder may hold its own: "srv/3050:C:\datos"
        // splits into "srv/3050" and "C:\datos".
        const qsizetype colon = text.indexOf(u':');
        if (colon < 0)
            return {std::nullopt, malformed(text, QStringLiteral("faltan los dos puntos y la "
                                                                 "carpeta de datos"))};
        server = text.left(colon).trimmed();
        folder = text.mid(colon + 1).trimmed();
        if (server.isEmpty())
            return {std::nullopt, malformed(text, QStringLiteral("falta el servidor"))};
        static const QRegularExpression serverName(
            QStringLiteral("^([A-Za-z0-9._-]+)(/([0-9]{1,5}))?$"));
        const QRegularExpressionMatch m = serverName.match(server);
        if (!m.hasMatch())
            return {std::nullopt,
                    malformed(text, QStringLiteral("el servidor «%1» no es un nombre de equipo "
                                                   "con un puerto opcional")
                                        .arg(server))};
        if (m.hasCaptured(3)) {
            // Five digits always fit an int, so only the range is left to test; 0 and 70000 are
            // refused here.
            const int port = m.captured(3).toInt();
            if (port < 1 || port > 65535)
                return {std::nullopt,
                        malformed(text, QStringLiteral("el puerto %1 no existe").arg(port))};
        }
        if (folder.isEmpty())
            return {std::nullopt, malformed(text, QStringLiteral("falta la carpeta de datos"))};
    }
    // Microsip keeps its data folder with the separator at its end, and the
    // databases' paths follow it directly.
    if (!folder.endsWith(u'\\') && !folder.endsWith(u'/'))
        folder += (server + folder).contains(u'\\') ? u'\\' : u'/';
    // Passing false selects the colon form, and an empty server gives the folder alone. The empty
    // problem text goes with a filled conn.
    return {TConn{connectionBase(false, server, folder)}, {}};
}

} // namespace lz
