/*
 * Reads what setup needs to pick a company, a price list, a customer and a currency, on a
 * statement the caller lends. Lists go through forEachRow, which hands over each row before
 * stepping to the next; single ids go through firstId. Both close the statement before setting
 * their sql and again through a guard at the end.
 */
#include "pricing/SetupQueries.h"

namespace lz {

namespace {

// Leaves the statement closed when it goes, also on failure.
struct Closed {
    db::Statement& q;
    ~Closed() { q.close(); }
};

// Runs sql, hands every row to each, and leaves q closed, also on failure.
template <typename Each> void forEachRow(db::Statement& q, const QStringList& sql, Each each) {
    const Closed closed{q};
    q.close();
    q.setSql(sql);
    for (q.execute(); !q.eof(); q.next())
        each(q);
}

std::vector<NamedId> namedIds(db::Statement& q, const QStringList& sql) {
    std::vector<NamedId> rows;
    forEachRow(q, sql, [&rows](db::Statement& r) {
        rows.push_back({r.field(0).asInt(), r.field(1).asString()});
    });
    return rows;
}

std::int32_t firstId(db::Statement& q, const QStringList& sql, const QVariant& param) {
    const Closed closed{q};
    q.close();
    q.setSql(sql);
    // An invalid QVariant means the sql has no :p, as for localCurrencyId. A name or an id makes a
    // valid one even when it is empty or 0, so it is bound.
    if (param.isValid())
        q.setParam(QStringLiteral("p"), param);
    q.execute();
    // No eof test comes first: the 0 for no match is what asInt gives on the field when there is
    // no row.
    return q.field(0).asInt();
}

} // namespace

QStringList readCompanyNames(db::Statement& config) {
    QStringList names;
    forEachRow(config, {QStringLiteral("select nombre_corto"), QStringLiteral("from empresas")},
               [&names](db::Statement& r) { names << r.field(0).asString(); });
    return names;
}

std::vector<NamedId> readPriceLists(db::Statement& company) {
    return namedIds(company, {QStringLiteral("select precio_empresa_id, nombre"),
                              QStringLiteral("from precios_empresa")});
}

std::vector<NamedId> readCustomers(db::Statement& company) {
    return namedIds(company,
                    {QStringLiteral("select cliente_id, nombre"), QStringLiteral("from clientes")});
}

std::int32_t priceListIdNamed(db::Statement& company, const QString& name) {
    return firstId(company,
                   {QStringLiteral("select precio_empresa_id"),
                    QStringLiteral("from precios_empresa"), QStringLiteral("where nombre=:p")},
                   name);
}

// Selects the very id it is given, so it works as an existence test: 57 comes back as 57 if there
// is such a customer, else 0.
std::int32_t customerIdOf(db::Statement& company, std::int32_t id) {
    return firstId(company,
                   {QStringLiteral("select cliente_id"), QStringLiteral("from clientes"),
                    QStringLiteral("where cliente_id=:p")},
                   id);
}

std::int32_t localCurrencyId(db::Statement& company) {
    return firstId(company,
                   {QStringLiteral("SELECT moneda_id"), QStringLiteral("FROM monedas"),
                    QStringLiteral("WHERE es_moneda_local = 'S'")},
                   {});
}

bool passwordCheckedByServer(db::Statement& any) {
    // Firebird names the protocol for an attachment over the network and gives null for an
    // embedded one.
    bool remote = false;
    forEachRow(any,
               {QStringLiteral("select rdb$get_context('SYSTEM', 'NETWORK_PROTOCOL')"),
                QStringLiteral("from rdb$database")},
               [&remote](db::Statement& r) { remote = !r.field(0).isNull(); });
    return remote;
}

} // namespace lz
