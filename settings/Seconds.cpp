/*
 * Narrows the strict integer reading to zero and above: "0" passes, "-1" gives nothing.
 */
#include "settings/Seconds.h"

#include "settings/IntegerText.h"

namespace lz {

std::optional<std::int32_t> parseSeconds(const QString& text) {
    const std::optional<std::int32_t> value = parseStrictInteger(text);
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}

} // namespace lz
