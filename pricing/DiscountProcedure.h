#pragma once

#include "pricing/CompanyDatabase.h"

#include <QStringList>

namespace lz {

// The scripts that create the discount procedures and grant them: one unit for
// QUELVARA_GET_DSCTO_ART (Microsip's GET_DSCTO_MAX_ART with two outputs) and
// one for QUELVARA_GET_DSCTO_ART_ANT (older Microsip, one output). Each
// database accepts only the unit that fits it.
QStringList DiscountProcedureScripts();

// Creates or replaces the discount procedures in the attached company database
// and records in db.discount whether QUELVARA_GET_DSCTO_ART is now ours. Each
// unit stops at its own first failure; a failure is logged once, unless another
// kiosk has just installed our body.
void InstallDiscountProcedure(CompanyDatabase& db);
// Installs again when our body could not be installed and the wait is over.
void RetryDiscountInstall(CompanyDatabase& db);

// Our QUELVARA_GET_DSCTO_ART as a selectable block of the same inputs (five
// "?" markers, in order) and outputs, for a database that holds another body.
QString DiscountBlock();
// The same body to run inside another block: its declarations (inputs, outputs
// and locals, as variables of the same names) and its statements, which read
// the inputs and leave the outputs in those variables.
struct DiscountInPlace {
    QString declarations;
    QString statements;
};
DiscountInPlace DiscountBodyInPlace();

} // namespace lz
