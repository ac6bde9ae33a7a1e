/*
 * Fits a scanned code to its key column before binding: for a length of 5, "ABC12  " becomes
 * "ABC12" and "ABC123" gives nothing.
 */
#include "pricing/KeyParameter.h"

#include "db/Text.h"

namespace lz {

std::optional<QString> keyParameter(db::Statement& st, const QString& name, const QString& code) {
    if (!db::fitsWin1252(code))
        return std::nullopt;
    const int length = st.paramByteLength(name);
    if (length < 0 || code.size() <= length)
        return code;
    for (qsizetype i = length; i < code.size(); ++i)
        if (code[i] != u' ')
            return std::nullopt;
    return code.left(length);
}

} // namespace lz
