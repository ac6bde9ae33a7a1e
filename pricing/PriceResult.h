#pragma once

#include "pricing/Money.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace lz {

// The answer for a customer key (a code that is no article key).
struct CustomerPoints {
    QString CustomerName; // never empty
    QString PointsText;   // the balance as the database layer renders it
};

// How far a lookup got; each stage's fields are valid from that stage on.
enum class LookupStage { Started, KeySearched, ArticleRead, PriceTaxed, PriceFinal };

// A scale label's sale: what the label says and what it comes to at the
// article's price per kg as shown.
struct ScaleSale {
    // A weight label; otherwise an amount label, whose weight is implied.
    bool byWeight = true;
    // The weight in grams; nothing on an amount label priced 0 per kg.
    std::optional<std::int64_t> grams;
    // What the customer pays, to the cent, and the same at the normal price.
    Money amount;
    Money normalAmount;
};

// What one lookup returns. Fields of stages not reached keep their empty values.
struct PriceResult {
    QString Code;
    LookupStage Stage = LookupStage::Started;
    bool Found = false;
    std::int32_t ArticleID = 0;
    std::int32_t PriceListID = 0;
    QString Description;
    QString Unit;
    Money NetPrice;
    Money TaxAmount;
    Money NormalPrice;
    double DiscountPercent = 0.0;
    bool OnOffer = false;
    Money FinalPrice;
    std::optional<CustomerPoints> Points;
    QString ErrorText;
    // The lookup failed because the company database could not be reached.
    bool Unreachable = false;
    // The code was a scale label: Code is the article key it names.
    std::optional<ScaleSale> Scale;
    // A scale label with a wrong check or verifier digit, and no article's own key.
    bool Misread = false;
    // The code was a scale label, found or not: Code is the key it names.
    bool FromLabel = false;
};

// The ids the lookup prices with, resolved once by the settings load.
struct PricingContext {
    std::int32_t ClienteID = 0;
    std::int32_t PrecioID = 0;
    std::int32_t MonedaID = 0;
};

} // namespace lz
