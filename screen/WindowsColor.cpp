/*
 * Turns a stored colour number into a QColor, testing the two special values first, then the
 * system colour marker, and reading anything else as plain blue-green-red bytes.
 */
#include "screen/WindowsColor.h"

#include <array>

namespace lz {

namespace {

// Windows' classic defaults for the system colours, by index.
constexpr std::array<std::uint32_t, 31> SystemColors = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x0078D7, 0xF0F0F0};

} // namespace

QColor toQColor(std::uint32_t value) {
    // Without this test the value would reach the last line and come out white.
    if (value == 0x1FFFFFFF)
        return Qt::transparent;
    if (value == 0x20000000)
        return Qt::black;
    if ((value & 0xFF000000u) == 0xFF000000u) {
        const std::uint32_t index = value & 0xFFu;
        // Table entries are 0xRRGGBB: 0xFF00000D takes entry 13, 0x0078D7. An index past 30 gives
        // black.
        const std::uint32_t rgb = index < SystemColors.size() ? SystemColors[index] : 0;
        return QColor::fromRgb(rgb);
    }
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace lz
