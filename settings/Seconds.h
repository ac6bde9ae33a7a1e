#pragma once

#include <QLoggingCategory>
#include <QString>

#include <cstdint>
#include <optional>

namespace lz {

// What the settings load had to set aside: values it could not use and the
// defaults it took instead. Shown on the standard error output.
Q_DECLARE_LOGGING_CATEGORY(lzSettings)

// A count of seconds of the slideshow keys ("SegsEntre", "SegsIniciar"): the
// strict integer reading, not below zero. Nothing for any other text.
std::optional<std::int32_t> parseSeconds(const QString& text);

} // namespace lz
