#pragma once

#include <QString>

#include <cstdint>
#include <span>

namespace lz {

// A 32-bit colour value: 0x00BBGGRR is an RGB colour (red in the low byte),
// 0xFF0000nn the Windows system colour nn, 0x1FFFFFFF no colour and 0x20000000
// the element's default colour.
using Color = std::uint32_t;

struct NamedColor {
    const char* name;
    Color value;
};

// The 52 named colours in the order they are looked up.
std::span<const NamedColor> namedColors();

// A colour name in any letter case, else a strict integer text (decimal, or
// hexadecimal after "$" or "0x"). Raises lz::Error on any other text.
Color StringToColor(const QString& text);

// The colour's name when it has one, else "$" and eight upper-case hexadecimal digits.
QString ColorToString(Color color);

} // namespace lz
