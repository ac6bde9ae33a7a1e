/*
 * Finds a customer's name and points balance by key. The table check comes first because the
 * points statement cannot run without its table. Both steps reuse the shared Query and replace its
 * SQL, so any earlier result there must be read out beforehand.
 */
#include "pricing/CustomerPoints.h"

#include "db/Text.h"
#include "pricing/KeyParameter.h"

namespace lz {

std::optional<CustomerPoints> QueryCustomerPoints(CompanyDatabase& db, const QString& code) {
    if (!TableExists(db, QString::fromLatin1(PointsTable)))
        return std::nullopt;
    return CustomerPointsByKey(db, code);
}

std::optional<CustomerPoints> CustomerPointsByKey(CompanyDatabase& db, const QString& code) {
    auto& q = db.Query;
    q.clear();
    q.sql() << PointsQuery;
    // Without a value for the key the lookup ends before anything is executed.
    const auto key = keyParameter(q, QStringLiteral("clave"), code);
    if (!key)
        return std::nullopt;
    q.setParam(QStringLiteral("clave"), *key);
    q.execute();
    const QString name = db::withoutTrailingBlanks(q.field(0).asString());
    // An empty name means not found, which also covers a customer whose stored name is blank.
    if (name.isEmpty())
        return std::nullopt;
    return CustomerPoints{name, q.field(1).asString()};
}

bool TableExists(CompanyDatabase& db, const QString& name) {
    QString upper = name;
    upper.remove(u' ').remove(u'\r').remove(u'\n');
    // Firebird keeps unquoted names in upper case, so "quelvara_puntos" is sought as
    // "QUELVARA_PUNTOS".
    upper = upper.toUpper();
    auto& q = db.Query;
    q.clear();
    q.sql() << "select count(*)"
            << "from rdb$relations"
            << "where rdb$relation_name=:n";
    q.setParam(QStringLiteral("n"), upper);
    q.execute();
    return q.field(0).asInt() > 0;
}

} // namespace lz
