#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace lz {

// Integer texts of the settings file. The form: leading blanks, an optional
// sign, then decimal digits, or hexadecimal digits after "$", "x" or "0x"
// (either letter case). Decimal values must fit a signed 32-bit integer;
// hexadecimal ones are 32-bit patterns ("$FFFFFFFF" is -1).

// The strict reading: the whole text must be such a number.
std::optional<std::int32_t> parseStrictInteger(const QString& text);

// The strict reading; raises lz::Error "«<text>» no es un número entero válido.".
std::int32_t strictInteger(const QString& text);

// The whole-number helper, also the tolerant reading of size keys: the value of
// the longest leading part of the text that is such a number, 0 when there is
// none. Never fails.
std::int32_t wholeNumber(const QString& text);

} // namespace lz
