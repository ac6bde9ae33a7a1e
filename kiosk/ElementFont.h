#pragma once

#include "settings/Color.h"
#include "settings/FontStyle.h"

#include <QString>

#include <cstdint>

namespace lz {

class ShadowLabel;

// Gives a screen element its face, size in points, text colour and styles. An
// empty face keeps the element's own; a size below 1 takes the program's.
void setElementFont(ShadowLabel& label, const QString& face, std::int32_t size, Color colour,
                    const FontStyles& style);

} // namespace lz
