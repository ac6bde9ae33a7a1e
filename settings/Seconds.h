#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace lz {

// A count of seconds of the slideshow keys ("SegsEntre", "SegsIniciar"): the
// strict integer reading, not below zero. Nothing for any other text.
std::optional<std::int32_t> parseSeconds(const QString& text);

} // namespace lz
