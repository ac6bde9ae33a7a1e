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

// Firebird's character sets of UTF-8 text.
constexpr int UnicodeFssCharset = 3;
constexpr int Utf8Charset = 4;
// The longest name, unit and key read, in bytes; a longer one is cut.
constexpr int MaxNameBytes = 1000;
constexpr int MaxUnitBytes = 200;
constexpr int MaxKeyBytes = 400;
// A packed row's most bytes: the rows of a select travel a few hundred to a
// round trip instead of one per row's field set.
constexpr int PackBytes = 32000;

// The value as its stored bytes, at most that many: text untouched by any
// character set, as the kiosk's attachment asks for it (lc_ctype NONE).
QString asBytes(const char* value, int bytes) {
    return QStringLiteral("CAST(LEFT(%1, %2) AS VARCHAR(%2) CHARACTER SET OCTETS)")
        .arg(QLatin1String(value))
        .arg(bytes);
}

// A block that returns the rows of "SELECT <line>", each line its fields'
// bytes each ended by 0x1F and the row by 0x1E, joined into as few values of
// at most PackBytes as they fit in.
QString packedRows(const QString& inputs, const QString& line) {
    return QStringLiteral("EXECUTE BLOCK %1RETURNS (CHUNK VARCHAR(%2) CHARACTER SET OCTETS)\n"
                          "AS\n"
                          "DECLARE LINE VARCHAR(%3) CHARACTER SET OCTETS;\n"
                          "BEGIN\n"
                          "  CHUNK = '';\n"
                          "  FOR SELECT %4"
                          "    INTO :LINE\n"
                          "  DO\n"
                          "  BEGIN\n"
                          "    IF (OCTET_LENGTH(CHUNK) + OCTET_LENGTH(LINE) > %2) THEN\n"
                          "    BEGIN\n"
                          "      SUSPEND;\n"
                          "      CHUNK = '';\n"
                          "    END\n"
                          "    CHUNK = CHUNK || LINE;\n"
                          "  END\n"
                          "  IF (OCTET_LENGTH(CHUNK) > 0) THEN\n"
                          "    SUSPEND;\n"
                          "END")
        .arg(inputs.isEmpty() ? QString() : QStringLiteral("(%1)\n").arg(inputs))
        .arg(PackBytes)
        .arg(16 + MaxNameBytes + MaxUnitBytes + MaxKeyBytes)
        .arg(line);
}

// Each packed row's fields. The packed value comes decoded byte for byte as
// the Windows code page (see db::fromWin1252), which keeps every byte.
template <typename Row> void forEachRow(const QString& packed, Row&& row) {
    for (QStringView r : QStringView(packed).split(QChar(0x1E), Qt::SkipEmptyParts)) {
        QList<QStringView> fields = r.split(QChar(0x1F));
        if (!fields.isEmpty() && fields.back().isEmpty())
            fields.removeLast();
        row(fields);
    }
}

QString decoded(QStringView field, bool utf8) {
    return utf8 ? QString::fromUtf8(db::toWin1252(field.toString())) : field.toString();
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

    // Whether Microsip marks retired articles, and whether their names are
    // kept in UTF-8 rather than in the Windows code page.
    db::Statement q(c, t);
    q.setNamedParams(false);
    q.setSql({"select",
              "  (select count(*) from rdb$relation_fields where rdb$relation_name = 'ARTICULOS'",
              "     and rdb$field_name = 'ESTATUS'),",
              "  (select first 1 f.rdb$character_set_id from rdb$relation_fields r",
              "     join rdb$fields f on f.rdb$field_name = r.rdb$field_source",
              "     where r.rdb$relation_name = 'ARTICULOS' and r.rdb$field_name = 'NOMBRE')",
              "from rdb$database"});
    q.execute();
    out.retiredColumn = q.field(0).asInt() > 0;
    const int charset = q.field(1).asInt();
    const bool utf8 = charset == Utf8Charset || charset == UnicodeFssCharset;
    q.close();

    const QString retired = out.retiredColumn
                                ? QStringLiteral("    AND a.estatus IS DISTINCT FROM '%1'\n")
                                      .arg(QLatin1String(RetiredMark))
                                : QString();
    q.setSql({packedRows(QStringLiteral("P INTEGER = ?"),
                         QStringLiteral("%1 || X'1F' || %2 || X'1F' || %3 || X'1E'\n"
                                        "    FROM articulos a\n"
                                        "    WHERE EXISTS (SELECT 1 FROM precios_articulos p\n"
                                        "      WHERE p.articulo_id = a.articulo_id AND "
                                        "p.precio_empresa_id = :P AND p.precio > 0)\n")
                                 .arg(asBytes("a.articulo_id", 11),
                                      asBytes("COALESCE(a.nombre, '')", MaxNameBytes),
                                      asBytes("COALESCE(a.unidad_venta, '')", MaxUnitBytes)) +
                             retired)});
    q.setParam(0, priceListId);
    q.execute();
    QHash<std::int32_t, qsizetype> byId;
    for (; !q.eof(); q.next()) {
        forEachRow(q.field(0).asString(), [&](const QList<QStringView>& f) {
            bool number = false;
            CatalogueArticle a;
            a.id = f.size() == 3 ? f[0].toInt(&number) : 0;
            if (!number)
                return;
            a.name = db::withoutTrailingBlanks(decoded(f[1], utf8));
            a.unit = db::withoutTrailingBlanks(decoded(f[2], utf8));
            if (a.name.isEmpty() || byId.contains(a.id))
                return;
            byId.insert(a.id, qsizetype(out.articles.size()));
            out.articles.push_back(std::move(a));
        });
    }
    q.close();

    q.setSql({packedRows(
        {}, QStringLiteral("%1 || X'1F' || %2 || X'1E'\n"
                           "    FROM claves_articulos\n")
                .arg(asBytes("articulo_id", 11), asBytes("clave_articulo", MaxKeyBytes)))});
    q.execute();
    struct Key {
        QString text;
        std::int32_t article;
    };
    std::vector<Key> keys;
    QHash<QString, int> owners;
    for (; !q.eof(); q.next()) {
        forEachRow(q.field(0).asString(), [&](const QList<QStringView>& f) {
            bool number = false;
            const std::int32_t id = f.size() == 2 ? f[0].toInt(&number) : 0;
            if (!number)
                return;
            QString key = db::withoutTrailingBlanks(f[1].toString());
            if (key.isEmpty())
                return;
            // Counted over every article, sold or not: a scan finds any of them.
            ++owners[key];
            if (byId.contains(id))
                keys.push_back({std::move(key), id});
        });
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
