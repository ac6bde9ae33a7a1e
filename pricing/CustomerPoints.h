#pragma once

#include "pricing/CompanyDatabase.h"
#include "pricing/PriceResult.h"

#include <optional>

namespace lz {

// The name and points balance of the customer whose key the code is, when the
// company keeps a points table; nothing otherwise.
std::optional<CustomerPoints> QueryCustomerPoints(CompanyDatabase& db, const QString& code);
// The same once the points table is known to exist.
std::optional<CustomerPoints> CustomerPointsByKey(CompanyDatabase& db, const QString& code);

// The table that holds the customers' points entries.
inline constexpr char PointsTable[] = "quelvara_puntos";

// Whether the company database has a table of that name (blanks and line
// breaks inside the name are ignored, case too).
bool TableExists(CompanyDatabase& db, const QString& name);

} // namespace lz
