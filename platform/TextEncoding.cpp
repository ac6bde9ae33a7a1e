/*
 * Converts between UTF-16 text and UTF-8, Windows-1252, the ANSI code page and raw UTF-16 bytes of
 * either order. UTF-8 validation and decoding share one decoder, which reports a malformed
 * sequence as -1: the validator stops there, while the converter writes U+FFFD and carries on. The
 * ANSI pair calls the system on Windows and uses the Windows-1252 pair elsewhere. No function
 * keeps state between calls.
 */
#include "platform/TextEncoding.h"

#include <array>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#endif

namespace lz {

namespace {

constexpr char16_t replacementChar = 0xFFFD;

// Bytes 0x80..0x9F of Windows-1252; the rest of the upper half equals Latin-1.
constexpr std::array<char16_t, 32> cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes one UTF-8 sequence at bytes[i]; returns the code point or -1 when
// malformed (overlong, surrogate, beyond U+10FFFF, truncated). Advances i.
std::int32_t decodeOne(std::string_view bytes, std::size_t& i) {
    // The caller must ensure i < bytes.size(). Each path below moves i forward by at least one
    // byte, which is what ends the callers' loops.
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int length = 0;
    std::int32_t cp = 0;
    std::int32_t minimum = 0;
    // C0 and C1 could only begin overlong forms, so two-byte leads start at C2. Stray continuation
    // bytes (80..BF) and F5 upwards reach the last branch and are skipped singly.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
        minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        minimum = 0x10000;
    } else {
        ++i;
        return -1;
    }
    std::size_t j = i + 1;
    for (int k = 1; k < length; ++k, ++j) {
        // Leaves i on the offending byte instead of consuming it, so that it is decoded afresh: E2
        // 82 41 gives one U+FFFD and then "A".
        if (j >= bytes.size() || (static_cast<unsigned char>(bytes[j]) & 0xC0) != 0x80) {
            i = j;
            return -1;
        }
        // Each continuation byte adds six bits: for E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (static_cast<unsigned char>(bytes[j]) & 0x3F);
    }
    i = j;
    // The lead byte alone does not exclude these: E0 80 80 decodes to 0, below the 0x800 minimum,
    // ED A0 80 to the surrogate 0xD800, and F4 90 80 80 to 0x110000. The sequence is already
    // consumed, so it counts as one error.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return -1;
    }
    return cp;
}

void appendUtf16(std::u16string& out, std::int32_t cp) {
    if (cp < 0) {
        out.push_back(replacementChar);
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // Twenty bits remain, ten for each half: U+1F600 becomes 0xF600, which gives 0xD800 + 0x3D
        // = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

} // namespace

// Empty input is valid. A correctly encoded U+FFFD is valid too, so looking for replacement
// characters in converted text is no substitute for this test.
bool isValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (decodeOne(bytes, i) < 0) {
            return false;
        }
    }
    return true;
}

std::u16string utf8ToUtf16(std::string_view bytes) {
    std::u16string out;
    // Enough for the whole result: no sequence yields more UTF-16 units than it has bytes.
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        appendUtf16(out, decodeOne(bytes, i));
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // Only a starting size: a single unit can take three bytes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        // A high surrogate counts only with a low one right after it: D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = U+1F600. The extra increment skips the low half, which would otherwise
        // be read again as a lone surrogate.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = replacementChar;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string cp1252ToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        // Plain char may be signed; without this cast the bytes from 0x80 up could turn negative
        // and miss the table's range.
        const auto b = static_cast<unsigned char>(c);
        out.push_back(b >= 0x80 && b < 0xA0 ? cp1252High[b - 0x80] : static_cast<char16_t>(b));
    }
    return out;
}

std::string utf16ToCp1252(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // Stays "?" unless the table holds the character, whose position then gives the byte:
        // 0x20AC is entry 0 and becomes 0x80.
        char mapped = '?';
        for (std::size_t k = 0; k < cp1252High.size(); ++k) {
            if (cp1252High[k] == c) {
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        }
        // A surrogate pair is one character and becomes one "?".
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i;
        }
        out.push_back(mapped);
    }
    return out;
}

#ifdef _WIN32
std::u16string ansiToUtf16(std::string_view bytes) {
    if (bytes.empty())
        return {};
    const int size = static_cast<int>(bytes.size());
    // Without a buffer the call only measures; the second one fills. The input size is passed
    // explicitly, so no terminator is counted or written.
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), length);
    return std::u16string(wide.begin(), wide.end());
}

std::string utf16ToAnsi(std::u16string_view text) {
    if (text.empty())
        return {};
    const std::wstring wide(text.begin(), text.end());
    const int size = static_cast<int>(wide.size());
    // No "best fit": a character the code page lacks must not pass for a
    // similar one (an "Ω" for an "O"); it becomes "?" and fails a round trip.
    const DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    // Windows rejects the best-fit flag for the UTF-8 code page, hence the 0 in that case. Both
    // calls must take the same flags, or the measured length might not fit.
    const int length =
        WideCharToMultiByte(CP_ACP, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, flags, wide.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}
#else
std::u16string ansiToUtf16(std::string_view bytes) {
    return cp1252ToUtf16(bytes);
}

std::string utf16ToAnsi(std::u16string_view text) {
    return utf16ToCp1252(text);
}
#endif

std::u16string utf16LeToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Low byte first: 41 00 gives U+0041. The unsigned casts keep a byte such as E9 from
        // spreading its sign over the other half.
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return out;
}

std::string utf16ToUtf16Le(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

std::u16string utf16BeToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // High byte first: 20 AC gives U+20AC.
        out.push_back(static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                            static_cast<unsigned char>(bytes[i + 1])));
    }
    return out;
}

std::string utf16ToUtf16Be(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c >> 8));
        out.push_back(static_cast<char>(c & 0xFF));
    }
    return out;
}

} // namespace lz
