#include "pricing/LookupPrice.h"

#include "pricing/Clock.h"
#include "pricing/CustomerPoints.h"
#include "pricing/KeyParameter.h"
#include "db/Text.h"

namespace lz {

namespace {

void findArticle(CompanyDatabase& db, const QString& code, PriceResult& r) {
    auto& q = db.Query;
    q.clear();
    q.sql() << "select articulo_id" << "from claves_articulos" << "where clave_articulo=:c";
    const auto key = keyParameter(q, QStringLiteral("c"), code);
    if (key) {
        q.setParam(QStringLiteral("c"), *key);
        q.execute();
    }
    r.Stage = LookupStage::KeySearched;
    r.Found = key && !q.field(0).isNull();
    if (r.Found)
        r.ArticleID = q.field(0).asInt();
}

std::int32_t priceList(CompanyDatabase& db, const PriceResult& r, const PricingContext& ctx) {
    auto& sp = db.fbSP2;
    sp.setProcedureName(QStringLiteral("GET_PRECIO_ARTCLI"));
    sp.setInput(0, ctx.ClienteID);
    sp.setInput(1, r.ArticleID);
    sp.setInput(2, localNow().date());
    sp.executeProcedure();
    if (sp.output(2).isNull())
        return ctx.PrecioID;
    const QString listName = sp.output(QStringLiteral("NOMBRE_PRECIO")).asString();
    auto& q = db.Query;
    q.clear();
    q.sql() << "select precio_empresa_id" << "from precios_empresa" << "where nombre=:p";
    q.setParam(QStringLiteral("p"), listName);
    q.execute();
    return q.field(0).asInt();
}

void readArticle(CompanyDatabase& db, PriceResult& r) {
    auto& q = db.Query;
    q.clear();
    q.sql() << "select nombre, unidad_venta" << "from articulos" << "where articulo_id=:id";
    q.setParam(QStringLiteral("id"), r.ArticleID);
    q.execute();
    r.Description = db::withoutTrailingBlanks(q.field(0).asString());
    r.Unit = db::withoutTrailingBlanks(q.field(1).asString());
    r.Stage = LookupStage::ArticleRead;
}

void priceWithTaxes(CompanyDatabase& db, PriceResult& r, const PricingContext& ctx) {
    auto& sp = db.fbSP;
    sp.setProcedureName(QStringLiteral("GET_PRECIO_ART"));
    sp.setInput(0, r.ArticleID);
    sp.setInput(1, r.PriceListID);
    sp.setInput(2, ctx.MonedaID);
    sp.setInput(3, localNow().date());
    sp.setInput(4, 0);
    sp.executeProcedure();
    r.NetPrice = Money::fromScaled(sp.output(1).asScaled(4), 4);

    auto& q = db.Query;
    q.clear();
    q.sql() << "SELECT factor_pctje" << "FROM FACTORES_IMPTO_ART_SI(:id,'N',0,0,0,'N')";
    q.setParam(QStringLiteral("id"), r.ArticleID);
    q.execute();
    Money tax;
    for (; !q.eof(); q.next())
        tax = tax.plusProduct(Money::fromCount(q.field(0).asScaled(4)), r.NetPrice);
    r.TaxAmount = tax;
    r.NormalPrice = r.NetPrice + tax;
    r.Stage = LookupStage::PriceTaxed;
}

void applyDiscount(CompanyDatabase& db, PriceResult& r, const PricingContext& ctx) {
    auto& sp = db.fbSP1;
    const QDateTime now = localNow();
    sp.setProcedureName(QStringLiteral("QUELVARA_GET_DSCTO_ART"));
    sp.setInput(0, ctx.ClienteID);
    sp.setInput(1, r.ArticleID);
    sp.setInput(2, now.date());
    sp.setInput(3, now.time());
    sp.setInput(4, 1);
    sp.executeProcedure();
    const db::Field discount = sp.output(QStringLiteral("DESCUENTO"));
    r.DiscountPercent = discount.asDouble();
    const std::int64_t millionths = discount.asScaled(6);
    r.OnOffer = millionths > 0;
    r.FinalPrice = r.OnOffer ? r.NormalPrice.lessPercent(millionths) : r.NormalPrice;
    r.Stage = LookupStage::PriceFinal;
}

void runLookup(CompanyDatabase& db, const PricingContext& ctx, PriceResult& r) {
    EnsureCompanyTransactions(db);
    findArticle(db, r.Code, r);
    if (!r.Found) {
        r.Points = QueryCustomerPoints(db, r.Code);
        return;
    }
    r.PriceListID = priceList(db, r, ctx);
    readArticle(db, r);
    priceWithTaxes(db, r, ctx);
    applyDiscount(db, r, ctx);
}

} // namespace

PriceResult LookupPrice(CompanyDatabase& db, const QString& code, const PricingContext& context) {
    PriceResult r;
    try {
        db.fbDatabase.withReconnect([&] {
            r = PriceResult{};
            r.Code = code;
            runLookup(db, context, r);
        });
    } catch (const Error& e) {
        r.ErrorText = QString::fromUtf8(e.what());
    }
    r.Code = code;
    return r;
}

} // namespace lz
