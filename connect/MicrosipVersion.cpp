/*
 * Decides whether the installed Microsip is a version this program accepts.
 * acceptedMicrosipVersions turns the settings text into three-digit prefixes; CheckMicrosipVersion
 * attaches the metadata database, reads the highest version recorded for the administration system
 * and looks for its first three characters among those prefixes. The readable form goes into the
 * global MicrosipVersionText, which the refusal message and the log event quote.
 */
#include "connect/MicrosipVersion.h"

#include "platform/Error.h"
#include "service/Events.h"

#include <QRegularExpression>

namespace lz {

QString MicrosipVersionText;

namespace {

// Cuts the number by position: "72104" gives "7", "21" and "04", and the integer conversion drops
// the leading zero, so the result is 7.21.4. The sign and space tests are there because toInt
// alone would take "+4" or " 4".
QString versionText(const QString& v) {
    bool ok = false;
    const QString minor = v.mid(3, 2);
    const int patch = minor.toInt(&ok, 10);
    if (!ok || minor.isEmpty() || minor.startsWith(u'+') || minor.startsWith(u'-') ||
        minor.contains(u' '))
        throw Error(QStringLiteral("«%1» no es un número entero válido.").arg(minor).toStdString());
    return v.left(1) + u'.' + v.mid(1, 2) + u'.' + QString::number(patch);
}

// "721" as the operator reads it: 7.21.
QString prefixText(const QString& prefix) {
    return prefix.left(1) + u'.' + prefix.mid(1, 2);
}

} // namespace

QStringList acceptedMicrosipVersions(const QString& keyText, QStringList* refused) {
    static const QRegularExpression version(QStringLiteral("^([0-9])\\.?([0-9]{2})$"));
    // Seeded first, so an empty key still leaves one accepted version.
    QStringList accepted{QStringLiteral("721")};
    for (const QString& part : keyText.split(u',', Qt::SkipEmptyParts)) {
        const QString item = part.trimmed();
        if (item.isEmpty())
            continue;
        const QRegularExpressionMatch m = version.match(item);
        if (!m.hasMatch()) {
            if (refused)
                refused->append(item);
            continue;
        }
        // Dropping the dot makes both spellings equal, so "7.22,722,abc" yields 721 and 722 once
        // each, with abc in refused.
        const QString prefix = m.captured(1) + m.captured(2);
        if (!accepted.contains(prefix))
            accepted.append(prefix);
    }
    return accepted;
}

bool CheckMicrosipVersion(ConnectionManager& connections, const QStringList& accepted) {
    bool result = false;
    QString eMsg;
    if (connections.Conectar(connections.fbMetadatos, eMsg)) {
        auto& q = connections.QueryM;
        q.clear();
        // Aggregates without GROUP BY return one row even when nothing matches, so the fields are
        // read without testing for a row.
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
        result = accepted.contains(prefix);
        // Throws when the fourth and fifth characters are no number; MicrosipVersionText then
        // keeps its earlier value.
        MicrosipVersionText = versionText(version);
    }
    if (!result) {
        QStringList names;
        for (const QString& p : accepted)
            names << prefixText(p);
        const QString list = names.join(QStringLiteral(", "));
        event::microsipVersionRefused(MicrosipVersionText, list);
        const QString text =
            QString::fromUtf8("Lumbrazetal 2025 no es compatible con la versión de Microsip ") +
            MicrosipVersionText +
            QStringLiteral("\rVersiones aceptadas: %1.\rSi ya comprobó el kiosco con esta "
                           "versión, agréguela a la clave %2 del archivo de configuración "
                           "(vea la guía del operador).")
                .arg(list, AcceptedVersionsKey);
        if (connections.ui().notify)
            connections.ui().notify(text);
    }
    return result;
}

} // namespace lz
