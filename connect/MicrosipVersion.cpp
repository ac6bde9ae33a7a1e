#include "connect/MicrosipVersion.h"

#include "platform/Error.h"

namespace lz {

QString MicrosipVersionText;

namespace {

QString versionText(const QString& v) {
    bool ok = false;
    const QString minor = v.mid(3, 2);
    const int patch = minor.toInt(&ok, 10);
    if (!ok || minor.isEmpty() || minor.startsWith(u'+') || minor.startsWith(u'-') ||
        minor.contains(u' '))
        throw Error(QStringLiteral("«%1» no es un número entero válido.").arg(minor).toStdString());
    return v.left(1) + u'.' + v.mid(1, 2) + u'.' + QString::number(patch);
}

} // namespace

bool CheckMicrosipVersion(ConnectionManager& connections) {
    bool result = false;
    QString eMsg;
    if (connections.Conectar(connections.fbMetadatos, eMsg)) {
        auto& q = connections.QueryM;
        q.clear();
        q.sql() << "SELECT substring(max(v.version_sis) from 1 for 3), max(v.version_sis) version"
                << "FROM versiones_sis v"
                << "  JOIN sistemas s on s.sistema_id = v.sistema_id"
                << QString::fromUtf8("WHERE s.nombre = 'Microsip - Administración'");
        q.execute();
        const QString prefix = q.field(0).asString(), version = q.field(1).asString();
        q.close();
        // Nothing else reads this database: an open transaction would only
        // hold back its garbage collection for the kiosk's life.
        connections.fbMetaTrans.commit();
        result = prefix == QStringLiteral("721");
        MicrosipVersionText = versionText(version);
    }
    if (!result) {
        const QString text =
            QString::fromUtf8("Lumbrazetal 2025 no es compatible con la versión de Microsip ") +
            MicrosipVersionText;
        if (connections.ui().notify)
            connections.ui().notify(text);
    }
    return result;
}

} // namespace lz
