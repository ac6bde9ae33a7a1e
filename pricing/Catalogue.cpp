#include "pricing/Catalogue.h"

#include "db/Connection.h"
#include "db/Statement.h"
#include "db/Text.h"
#include "db/Transaction.h"
#include "platform/Error.h"

#include <QHash>

namespace lz {

namespace {

// Microsip's mark of an article taken out of sale ("baja").
constexpr char RetiredMark[] = "B";

bool allDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Rolls back whatever is still open when the read ends, also by a failure:
// a snapshot left open holds back the garbage collection of every till.
struct ReadOnly {
    db::Transaction& t;
    ~ReadOnly() {
        if (t.active()) {
            try {
                t.rollback();
            } catch (const Error&) {
            }
        }
    }
};

} // namespace

Catalogue ReadCatalogue(db::Connection& c, std::int32_t priceListId) {
    db::Transaction t(c);
    t.params() = {QStringLiteral("read"), QStringLiteral("read_committed"),
                  QStringLiteral("rec_version"), QStringLiteral("nowait")};
    ReadOnly end{t};
    t.start();
    Catalogue out;

    db::Statement q(c, t);
    q.setSql({"select count(*)", "from rdb$relation_fields",
              "where rdb$relation_name='ARTICULOS' and rdb$field_name='ESTATUS'"});
    q.execute();
    out.retiredColumn = q.field(0).asInt() > 0;
    q.close();

    QStringList articles = {
        "select a.articulo_id, a.nombre, a.unidad_venta", "from articulos a",
        "where exists (select 1 from precios_articulos p where p.articulo_id = a.articulo_id",
        "  and p.precio_empresa_id = :p and p.precio > 0)"};
    if (out.retiredColumn)
        articles << QStringLiteral("and a.estatus is distinct from '%1'").arg(RetiredMark);
    q.setSql(articles);
    q.setParam(QStringLiteral("p"), priceListId);
    q.execute();
    QHash<std::int32_t, qsizetype> byId;
    for (; !q.eof(); q.next()) {
        CatalogueArticle a;
        a.id = q.field(0).asInt();
        a.name = db::withoutTrailingBlanks(q.field(1).asString());
        a.unit = db::withoutTrailingBlanks(q.field(2).asString());
        if (a.name.isEmpty() || byId.contains(a.id))
            continue;
        byId.insert(a.id, qsizetype(out.articles.size()));
        out.articles.push_back(std::move(a));
    }
    q.close();

    q.setSql({"select articulo_id, clave_articulo", "from claves_articulos"});
    q.execute();
    struct Key {
        QString text;
        std::int32_t article;
    };
    std::vector<Key> keys;
    QHash<QString, int> owners;
    for (; !q.eof(); q.next()) {
        const std::int32_t id = q.field(0).asInt();
        QString key = db::withoutTrailingBlanks(q.field(1).asString());
        if (key.isEmpty())
            continue;
        // Counted over every article, sold or not: a scan finds any of them.
        ++owners[key];
        if (byId.contains(id))
            keys.push_back({std::move(key), id});
    }
    q.close();
    t.commit();

    for (const Key& k : keys) {
        // A key two articles share may price the other one: only a key of its
        // own prices the article touched.
        if (owners.value(k.text) != 1)
            continue;
        CatalogueArticle& a = out.articles[std::size_t(byId.value(k.article))];
        if (a.code.isEmpty())
            a.code = k.text;
        if (k.text.size() <= ShortKeyLength && allDigits(k.text))
            out.shortKeys.push_back({k.text, k.article});
    }
    // An article with no key of its own cannot be shown as its scan would.
    std::erase_if(out.articles, [](const CatalogueArticle& a) { return a.code.isEmpty(); });
    return out;
}

} // namespace lz
