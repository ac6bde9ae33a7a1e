#pragma once

#include "pricing/CompanyDatabase.h"
#include "pricing/PriceResult.h"

namespace lz {

// Turns one scanned code into a price (or a customer's points). Every lz::Error
// is caught and returned in ErrorText; anything else propagates.
PriceResult LookupPrice(CompanyDatabase& db, const QString& code, const PricingContext& context);

} // namespace lz
