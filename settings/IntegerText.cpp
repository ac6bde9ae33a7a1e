/*
 * Reads integers with one scanner that takes the longest leading number and reports where it
 * stopped. The strict functions accept it only if it stopped at the end of the text, while
 * wholeNumber() keeps whatever was taken: "12px" is refused by the first and gives 12 in the
 * second.
 */
#include "settings/IntegerText.h"

#include "platform/Error.h"

namespace lz {

namespace {

struct Scan {
    std::int32_t value = 0;
    qsizetype end = 0; // characters taken; 0 when no digit was taken
};

int digitValue(QChar c, bool hex) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (hex && u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (hex && u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

// Takes the longest leading number of the text whose value is in range.
Scan scan(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    const auto isX = [&](qsizetype k) {
        return k < text.size() && (text[k] == u'x' || text[k] == u'X');
    };
    bool hex = false;
    Scan result;
    if (i < text.size() && text[i] == u'$') {
        hex = true;
        ++i;
    } else if (isX(i)) {
        hex = true;
        ++i;
    } else if (i < text.size() && text[i] == u'0' && isX(i + 1)) {
        // "0x" with no hexadecimal digit after it still reads as the 0.
        if (i + 2 < text.size() && digitValue(text[i + 2], true) >= 0) {
            hex = true;
            i += 2;
        }
    }
    // In decimal a minus sign allows one more: -2147483648 fits, 2147483648 does not. Hexadecimal
    // has all 32 bits whatever the sign.
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = digitValue(text[i], hex);
        if (d < 0) {
            break;
        }
        const std::uint64_t next = value * (hex ? 16 : 10) + static_cast<unsigned>(d);
        // Stops before the digit that would overflow, keeping what came earlier: "2147483648"
        // gives 214748364 with end at 9 of 10 characters, so the strict reading refuses it.
        if (next > limit) {
            break;
        }
        value = next;
        result.end = i + 1;
    }
    if (result.end == 0) {
        return {};
    }
    const auto pattern = static_cast<std::uint32_t>(value);
    // Negation in unsigned arithmetic wraps, so "-2147483648" needs no case of its own and "-$1"
    // gives the pattern 0xFFFFFFFF, which is -1.
    const auto magnitude = static_cast<std::uint32_t>(negative ? 0u - pattern : pattern);
    result.value = static_cast<std::int32_t>(magnitude);
    return result;
}

} // namespace

std::optional<std::int32_t> parseStrictInteger(const QString& text) {
    const Scan s = scan(text);
    // Blanks are skipped only in front, so "12 " fails here, as does an empty text.
    if (s.end == 0 || s.end != text.size()) {
        return std::nullopt;
    }
    return s.value;
}

std::int32_t strictInteger(const QString& text) {
    if (const auto value = parseStrictInteger(text)) {
        return *value;
    }
    throw Error(QStringLiteral("«%1» no es un número entero válido.").arg(text).toStdString());
}

std::int32_t wholeNumber(const QString& text) {
    return scan(text).value;
}

} // namespace lz
