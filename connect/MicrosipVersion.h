#pragma once

#include "connect/ConnectionManager.h"

#include <QString>

namespace lz {

// The highest version of Microsip's administration system as the operator
// reads it (7.21.4); empty until a check has read one.
extern QString MicrosipVersionText;

// True when the installed Microsip administration system is of version 7.21.
// On false the operator has been told. A version whose fourth and fifth
// characters are no number raises lz::Error.
bool CheckMicrosipVersion(ConnectionManager& connections);

} // namespace lz
