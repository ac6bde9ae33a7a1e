#pragma once

#include "db/Statement.h"

#include <QString>

#include <optional>

namespace lz {

// A scanned code as the value of a key parameter of st, or nothing when no key
// can equal it: characters outside the code page, or more characters than the
// key column holds (Firebird would refuse the value instead of finding nothing).
// Blanks past the column's length are dropped, as the comparison ignores them.
std::optional<QString> keyParameter(db::Statement& st, const QString& name, const QString& code);

} // namespace lz
