#pragma once

#include "db/Statement.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace lz {

// What the setup dialog and the settings load read from Microsip's databases
// to choose and find the company, its price list, its walk-in customer and its
// currency. Each runs on the statement given and leaves it closed.

struct NamedId {
    std::int32_t id;
    QString nombre;
};

// The short names of the companies, from the configuration database.
QStringList readCompanyNames(db::Statement& config);
// The company's price lists and customers, in the order the database gives them.
std::vector<NamedId> readPriceLists(db::Statement& company);
std::vector<NamedId> readCustomers(db::Statement& company);

// 0 where none has that name or id.
std::int32_t priceListIdNamed(db::Statement& company, const QString& name);
std::int32_t customerIdOf(db::Statement& company, std::int32_t id);
std::int32_t localCurrencyId(db::Statement& company);

// An attachment through a server had its password checked there; an embedded
// one (a plain path opened in this process) checks none.
bool passwordCheckedByServer(db::Statement& any);

} // namespace lz
