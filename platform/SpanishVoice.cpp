/*
 * Ranks a language tag by lowercasing it, turning underscores into hyphens and looking up what
 * follows "es-".
 */
#include "platform/SpanishVoice.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace lz {

int spanishVoiceRank(const std::string& languageTag) {
    std::string tag = languageTag;
    std::transform(tag.begin(), tag.end(), tag.begin(),
                   [](unsigned char c) { return c == '_' ? '-' : char(std::tolower(c)); });
    if (tag != "es" && tag.rfind("es-", 0) != 0)
        return -1;
    // A bare "es" leaves the region empty and ranks 2, as "es-ES" does; "es_MX" has become "es-mx"
    // by now and ranks 0.
    const std::string_view region = tag.size() > 3 ? std::string_view(tag).substr(3) : "";
    if (region == "mx")
        return 0;
    // The Spanish-speaking countries of the Americas, and the region itself.
    static constexpr std::array<std::string_view, 20> americas = {
        "419", "ar", "bo", "cl", "co", "cr", "cu", "do", "ec", "gt",
        "hn",  "ni", "pa", "pe", "pr", "py", "sv", "us", "uy", "ve"};
    return std::find(americas.begin(), americas.end(), region) != americas.end() ? 1 : 2;
}

} // namespace lz
