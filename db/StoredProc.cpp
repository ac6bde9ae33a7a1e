/*
 * Turns a procedure name and a count of inputs into an EXECUTE PROCEDURE text, which the Statement
 * base then prepares or runs.
 */
#include "db/StoredProc.h"

#include "db/Error.h"

#include <QRegularExpression>

namespace lz::db {

void StoredProc::setProcedureName(const QString& name) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!identifier.match(name).hasMatch())
        throw usageError(QStringLiteral("Nombre de procedimiento no válido: %1").arg(name));
    // A different name starts again with no inputs; the same name in other letter case keeps the
    // count.
    if (name.compare(m_name, Qt::CaseInsensitive) != 0)
        m_inputCount = 0;
    m_name = name.toUpper();
}

void StoredProc::setInput(int index, const QVariant& value) {
    setParam(index, value);
    // Setting only index 2 makes the count 3, so the call gets three markers, the first two for
    // inputs 0 and 1.
    m_inputCount = std::max(m_inputCount, index + 1);
}

void StoredProc::executeProcedure() {
    setCallText();
    execute();
}

void StoredProc::prepareProcedure() {
    setCallText();
    prepare();
}

void StoredProc::setCallText() {
    if (m_name.isEmpty())
        throw usageError(QStringLiteral("Falta el nombre del procedimiento."));
    QStringList markers;
    for (int i = 0; i < m_inputCount; ++i)
        markers << QStringLiteral("?");
    QString text = QStringLiteral("EXECUTE PROCEDURE ") + m_name;
    if (m_inputCount > 0)
        text += u'(' + markers.join(u',') + u')';
    setSql({text});
}

} // namespace lz::db
