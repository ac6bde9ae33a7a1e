#pragma once

#include "pricing/CompanyDatabase.h"

#include <QStringList>

namespace lz {

// The scripts that create the discount procedures and grant them: one unit for
// QUELVARA_GET_DSCTO_ART (Microsip's GET_DSCTO_MAX_ART with two outputs) and
// one for QUELVARA_GET_DSCTO_ART_ANT (older Microsip, one output). Each
// database accepts only the unit that fits it.
QStringList DiscountProcedureScripts();

// Creates or replaces the discount procedures in the attached company database.
// Each unit stops at its own first failure; nothing is reported.
void InstallDiscountProcedure(CompanyDatabase& db);

} // namespace lz
