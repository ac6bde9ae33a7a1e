#pragma once

// Windows-only: wchar_t is a UTF-16 code unit there, so wide strings and
// UTF-16 strings share their representation.

#include <string>
#include <string_view>

namespace lz {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline std::wstring wide(std::u16string_view s) {
    return std::wstring(s.begin(), s.end());
}

inline std::u16string fromWide(std::wstring_view s) {
    return std::u16string(s.begin(), s.end());
}

} // namespace lz
