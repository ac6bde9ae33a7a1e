#pragma once

// Lookup answers built by hand, for suites that show or record a scan without a
// database behind it. Header only: lz_test_support does not link the pricing
// layer, and every suite that uses these already does.

#include "pricing/PriceResult.h"

namespace lz::test {

// An article priced in full; with no normal price, the final one is also the normal.
inline PriceResult article(const QString& code, const QString& description, const QString& unit,
                           std::int64_t finalCount, std::int64_t normalCount = 0,
                           bool onOffer = false) {
    PriceResult r;
    r.Code = code;
    r.Stage = LookupStage::PriceFinal;
    r.Found = true;
    r.ArticleID = 1;
    r.Description = description;
    r.Unit = unit;
    r.FinalPrice = Money::fromCount(finalCount);
    r.NormalPrice = Money::fromCount(normalCount ? normalCount : finalCount);
    r.OnOffer = onOffer;
    return r;
}

inline PriceResult notFound(const QString& code) {
    PriceResult r;
    r.Code = code;
    r.Stage = LookupStage::KeySearched;
    return r;
}

} // namespace lz::test
