#pragma once

#include "pricing/CompanyDatabase.h"
#include "pricing/PriceResult.h"
#include "pricing/ScaleLabel.h"

#include <span>

namespace lz {

// Turns one scanned code into a price (or a customer's points). Every lz::Error
// is caught and returned in ErrorText; anything else propagates.
// On a network each read is a round trip, so the reads are gathered into one
// call where this database allows it; on any failure the lookup runs again
// step by step, which reports the stage reached and the failure itself.
PriceResult LookupPrice(CompanyDatabase& db, const QString& code, const PricingContext& context);

// A scan: a code that is an article's own key is that article, also where it
// reads as a scale label of one of `layouts`; any other label is priced by the
// article key it names (in the same one lookup) and what its weight or amount
// comes to, and a label misread is answered as such; any other code is
// LookupPrice's.
PriceResult LookupScan(CompanyDatabase& db, const QString& code, const PricingContext& context,
                       std::span<const ScaleLayout> layouts);

// The same lookup as a sequence of single reads.
PriceResult LookupPriceStepByStep(CompanyDatabase& db, const QString& code,
                                  const PricingContext& context);

} // namespace lz
