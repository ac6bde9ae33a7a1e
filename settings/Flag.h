#pragma once

#include <QString>

namespace lz {

// Flags are stored as "S" or "N"; only an exact "S" is true.
inline QString flagToString(bool flag) {
    return flag ? QStringLiteral("S") : QStringLiteral("N");
}

inline bool stringToFlag(const QString& text) {
    return text == u"S";
}

} // namespace lz
