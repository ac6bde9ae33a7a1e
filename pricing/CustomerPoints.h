#pragma once

#include "pricing/CompanyDatabase.h"
#include "pricing/PriceResult.h"

#include <QStringList>

#include <optional>

namespace lz {

// The name and points balance of the customer whose key the code is, when the
// company keeps a points table; nothing otherwise.
std::optional<CustomerPoints> QueryCustomerPoints(CompanyDatabase& db, const QString& code);
// The same once the points table is known to exist.
std::optional<CustomerPoints> CustomerPointsByKey(CompanyDatabase& db, const QString& code);

// The statement that reads a customer key's name and points balance (":clave").
inline const QStringList PointsQuery{
    "SELECT c.nombre, coalesce(SUM(CASE WHEN e.naturaleza='E' THEN e.valor_puntos else "
    "-e.valor_puntos END),0)",
    "FROM clientes  c",
    "  LEFT JOIN claves_clientes l on l.cliente_id = c.cliente_id",
    "  LEFT JOIN quelvara_puntos e on c.cliente_id = e.cliente_id and  e.tipo_docto<>'X'",
    "WHERE l.clave_cliente = :clave",
    "GROUP BY 1"};

// The table that holds the customers' points entries.
inline constexpr char PointsTable[] = "quelvara_puntos";

// Whether the company database has a table of that name (blanks and line
// breaks inside the name are ignored, case too).
bool TableExists(CompanyDatabase& db, const QString& name);

} // namespace lz
