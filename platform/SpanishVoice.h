#pragma once

#include <string>

namespace lz {

// How well a voice of that language (a tag such as "es-MX", "es-419", "es")
// serves a kiosk in Mexico: 0 for Mexico, 1 for Latin America, 2 for any
// other Spanish, -1 for a voice that is not Spanish.
int spanishVoiceRank(const std::string& languageTag);

} // namespace lz
