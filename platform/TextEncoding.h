#pragma once

#include <string>
#include <string_view>

namespace lz {

// Conversions between the byte encodings the system meets in files written on
// Windows and on Linux, and UTF-16 text (the width of the Windows wide APIs).
// None of them fails: what cannot be converted is replaced, never dropped silently.

bool isValidUtf8(std::string_view bytes);

// Malformed sequences and lone surrogates become U+FFFD.
std::u16string utf8ToUtf16(std::string_view bytes);
std::string utf16ToUtf8(std::u16string_view text);

// Windows-1252. The five bytes the code page leaves undefined map to the C1
// control with the same number, as Windows does, so every byte survives a round trip.
std::u16string cp1252ToUtf16(std::string_view bytes);
// Characters outside the code page are written as "?", as Windows does.
std::string utf16ToCp1252(std::u16string_view text);

// The ANSI code page, in which Windows' profile-string functions read and write
// a file without a byte-order mark: the system's own on Windows (Spanish
// Windows: 1252), Windows-1252 elsewhere. Characters outside it become "?": a
// caller that must not lose them checks that the text survives a round trip.
std::u16string ansiToUtf16(std::string_view bytes);
std::string utf16ToAnsi(std::u16string_view text);

// Little-endian UTF-16 without a byte-order mark; an odd last byte is dropped.
std::u16string utf16LeToUtf16(std::string_view bytes);
std::string utf16ToUtf16Le(std::u16string_view text);

// Big-endian UTF-16 without a byte-order mark; an odd last byte is dropped.
std::u16string utf16BeToUtf16(std::string_view bytes);
std::string utf16ToUtf16Be(std::u16string_view text);

} // namespace lz
