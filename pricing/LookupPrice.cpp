/*
 * Answers a scanned code with an article's price, or with a customer's points when no article has
 * that key. lookupCode() does the upkeep, tries the gathered block, and goes to stepByStep() when
 * the block gives nothing. The steps must run in the order of runLookup(), as later ones need the
 * article id, price list and normal price that earlier ones leave in r. They share db.Query, which
 * each step clears, so a step must copy its values out before the next begins. LookupScan() adds
 * scale labels on top.
 */
#include "pricing/LookupPrice.h"

#include "db/Error.h"
#include "db/Text.h"
#include "pricing/Clock.h"
#include "pricing/CustomerPoints.h"
#include "pricing/DiscountProcedure.h"
#include "pricing/KeyParameter.h"
#include "pricing/LookupSteps.h"

namespace lz {

namespace {

using namespace lookup;

void findArticle(CompanyDatabase& db, const QString& code, PriceResult& r) {
    auto& q = db.Query;
    q.clear();
    q.sql() << Key;
    const auto key = keyParameter(q, QStringLiteral("c"), code);
    if (key) {
        q.setParam(QStringLiteral("c"), *key);
        q.execute();
    }
    r.Stage = LookupStage::KeySearched;
    // When the code cannot be a key the query was not executed, so key is tested first and no
    // field is read.
    r.Found = key && !q.field(0).isNull();
    if (r.Found)
        r.ArticleID = q.field(0).asInt();
}

// Gives the context's list when the procedure's third output is null, otherwise the id of the list
// it names. The block does the same with L2 and DEFAULT_LIST, so a change here must be made there
// too, or the two routes would price differently.
std::int32_t priceList(CompanyDatabase& db, const PriceResult& r, const PricingContext& ctx) {
    auto& sp = db.fbSP2;
    sp.setProcedureName(QString::fromLatin1(ListProcedure));
    sp.setInput(0, ctx.ClienteID);
    sp.setInput(1, r.ArticleID);
    sp.setInput(2, localNow().date());
    sp.executeProcedure();
    if (sp.output(2).isNull())
        return ctx.PrecioID;
    const QString listName = sp.output(QStringLiteral("NOMBRE_PRECIO")).asString();
    auto& q = db.Query;
    q.clear();
    q.sql() << List;
    q.setParam(QStringLiteral("p"), listName);
    q.execute();
    return q.field(0).asInt();
}

void readArticle(CompanyDatabase& db, PriceResult& r) {
    auto& q = db.Query;
    q.clear();
    q.sql() << Article;
    q.setParam(QStringLiteral("id"), r.ArticleID);
    q.execute();
    r.Description = db::withoutTrailingBlanks(q.field(0).asString());
    r.Unit = db::withoutTrailingBlanks(q.field(1).asString());
    r.Stage = LookupStage::ArticleRead;
}

void priceWithTaxes(CompanyDatabase& db, PriceResult& r, const PricingContext& ctx) {
    auto& sp = db.fbSP;
    sp.setProcedureName(QString::fromLatin1(PriceProcedure));
    sp.setInput(0, r.ArticleID);
    sp.setInput(1, r.PriceListID);
    sp.setInput(2, ctx.MonedaID);
    sp.setInput(3, localNow().date());
    sp.setInput(4, 0);
    sp.executeProcedure();
    r.NetPrice = Money::fromScaled(sp.output(1).asScaled(4), 4);

    auto& q = db.Query;
    q.clear();
    q.sql() << Tax;
    q.setParam(QStringLiteral("id"), r.ArticleID);
    q.execute();
    Money tax;
    // Takes as many tax rows as there are. This is why the block, which has room for four, leaves
    // an article with five to this route.
    for (; !q.eof(); q.next())
        tax = plusTax(tax, q.field(0), r.NetPrice);
    r.TaxAmount = tax;
    r.NormalPrice = r.NetPrice + tax;
    r.Stage = LookupStage::PriceTaxed;
}

void discount(CompanyDatabase& db, PriceResult& r, const PricingContext& ctx) {
    const QDateTime now = localNow();
    if (db.discount.runInPlace()) {
        // Another body is installed and held: ours runs in its place.
        db::Statement st(db.fbDatabase, db.fbViewTrans);
        st.setNamedParams(false);
        st.setSql({DiscountBlock()});
        // The order is that of the block's five markers, and the last value is the quantity: the
        // discount is asked for one unit, as in the procedure call below.
        const QVariant inputs[] = {ctx.ClienteID, r.ArticleID, now.date(), now.time(), 1};
        for (int i = 0; i < 5; ++i)
            st.setParam(i, inputs[i]);
        st.execute();
        applyDiscount(r, st.field(QStringLiteral("DESCUENTO")));
        return;
    }
    auto& sp = db.fbSP1;
    sp.setProcedureName(QString::fromLatin1(DiscountProcedure));
    sp.setInput(0, ctx.ClienteID);
    sp.setInput(1, r.ArticleID);
    sp.setInput(2, now.date());
    sp.setInput(3, now.time());
    sp.setInput(4, 1);
    sp.executeProcedure();
    applyDiscount(r, sp.output(QStringLiteral("DESCUENTO")));
}

void runLookup(CompanyDatabase& db, const PricingContext& ctx, PriceResult& r,
               const std::optional<QString>& labelKey) {
    EnsureCompanyTransactions(db);
    findArticle(db, r.Code, r);
    if (!r.Found && labelKey) {
        r.Code = *labelKey;
        // Set before the second search, so a label whose key is not found either skips the points
        // query below.
        r.FromLabel = true;
        findArticle(db, r.Code, r);
    }
    if (!r.Found) {
        if (!r.FromLabel)
            r.Points = QueryCustomerPoints(db, r.Code);
        return;
    }
    r.PriceListID = priceList(db, r, ctx);
    readArticle(db, r);
    priceWithTaxes(db, r, ctx);
    discount(db, r, ctx);
}

// With a label's key, a code that is no article's key is that key's article.
PriceResult stepByStep(CompanyDatabase& db, const QString& code,
                       const std::optional<QString>& labelKey, const PricingContext& context) {
    PriceResult r;
    try {
        db.fbDatabase.withReconnect([&] {
            // Starts afresh each time the lambda runs, so a repeated attempt carries over nothing
            // from one that broke off halfway.
            r = PriceResult{};
            r.Code = code;
            runLookup(db, context, r, labelKey);
        });
    } catch (const Error& e) {
        // r keeps whatever was read before the error, and its Stage shows how far the lookup got.
        r.ErrorText = QString::fromUtf8(e.what());
        const auto* dbError = dynamic_cast<const db::DbError*>(&e);
        r.Unreachable = dbError && dbError->connectionLost();
    }
    // Sets Code again because r is still empty if the lambda never ran. FromLabel is set only
    // where labelKey has a value, so reading it here is valid.
    r.Code = r.FromLabel ? *labelKey : code;
    return r;
}

PriceResult lookupCode(CompanyDatabase& db, const QString& code,
                       const std::optional<QString>& labelKey, const PricingContext& context) {
    EndAgedCompanyTransactions(db);
    try {
        // Comes before the block, whose ready() checks the discount mode: if this changes the
        // mode, the block is rebuilt within the same scan.
        RetryDiscountInstall(db);
    } catch (const Error&) {
        // The lookup reports what is wrong with the database.
    }
    if (std::optional<PriceResult> r = db.lookupBlock.run(db, code, context, labelKey))
        return *r;
    return stepByStep(db, code, labelKey, context);
}

} // namespace

// Goes past both the block and the upkeep in lookupCode(), so no discount install is retried here.
PriceResult LookupPriceStepByStep(CompanyDatabase& db, const QString& code,
                                  const PricingContext& context) {
    return stepByStep(db, code, std::nullopt, context);
}

PriceResult LookupPrice(CompanyDatabase& db, const QString& code, const PricingContext& context) {
    return lookupCode(db, code, std::nullopt, context);
}

namespace {

// What a scale label comes to at the article's price per kg as shown.
void priceLabel(PriceResult& result, const ScaleLabel& label) {
    // The label names an article: a customer's key that happens to match is none of its business.
    result.Points.reset();
    if (result.Stage != LookupStage::PriceFinal)
        return;
    ScaleSale sale;
    sale.byWeight = label.kind == ScaleLabel::Kind::Weight;
    if (sale.byWeight) {
        // Brings the weight to grams, that is three decimals of a kilogram: 125 with two decimals
        // is 1.25 kg, and one turn of the loop makes it 1250.
        std::int64_t grams = label.digits;
        for (int d = label.decimals; d < 3; ++d)
            grams *= 10;
        sale.grams = grams;
        sale.amount = weighedAmount(label.digits, label.decimals, result.FinalPrice);
        sale.normalAmount = weighedAmount(label.digits, label.decimals, result.NormalPrice);
    } else {
        // The label already carries the amount to pay, so the weight is worked back from the final
        // price per kg. Both amounts are equal because no other price is known for the package.
        sale.amount = Money::fromScaled(label.digits, label.decimals);
        sale.grams = impliedGrams(sale.amount, result.FinalPrice);
        sale.normalAmount = sale.amount;
    }
    result.Scale = sale;
}

} // namespace

PriceResult LookupScan(CompanyDatabase& db, const QString& code, const PricingContext& context,
                       std::span<const ScaleLayout> layouts) {
    const ScaleLabel label = readScaleLabel(code, layouts);
    if (label.kind == ScaleLabel::Kind::NotALabel)
        return LookupPrice(db, code, context);
    // A shop's own in-store codes often start as its scales' labels do: a code
    // that is an article's own key is that article, label or not. Only a code
    // that is none is the label, looked up by its article key in the same call.
    const bool misread = label.kind == ScaleLabel::Kind::Misread;
    PriceResult result = lookupCode(
        db, code, misread ? std::nullopt : std::optional<QString>(label.articleKey), context);
    if (result.Found && !result.FromLabel)
        return result;
    // An error is passed on, since a failed search cannot tell whether the code was an article's
    // own key. Otherwise a new result is made, which leaves out any customer points the search
    // found.
    if (misread) {
        if (!result.ErrorText.isEmpty())
            return result;
        PriceResult answer;
        answer.Code = code;
        answer.Misread = true;
        return answer;
    }
    // Set here for every label, because the block reports FromLabel only if it searched the
    // label's key, which it skips when that text cannot be a key.
    result.Code = label.articleKey;
    result.FromLabel = true;
    priceLabel(result, label);
    return result;
}

} // namespace lz
