#pragma once

#include <QColor>

#include <cstdint>

namespace lz {

// A colour as the settings file stores it: 0x00BBGGRR (red in the low byte),
// 0xFF0000nn for the Windows system colour nn, 0x1FFFFFFF for none and
// 0x20000000 for the element's default, which is black text.
QColor toQColor(std::uint32_t value);

} // namespace lz
