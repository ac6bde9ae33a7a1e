// libFuzzer target: any text through the settings conversions. None may fail
// other than with lz::Error where a conversion error is allowed, and each must
// agree with its inverse.
#include "platform/Error.h"
#include "settings/Base64.h"
#include "settings/Color.h"
#include "settings/FontStyle.h"
#include "settings/IntegerText.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Aborts because libFuzzer learns of a broken property by the process dying; unlike assert, this
// also works when NDEBUG is defined.
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const QString decoded = lz::decodeBase64(text);
    // Compares the decoded forms, not the input: many texts decode to the same value, so encoding
    // need not give the input back.
    check(lz::decodeBase64(lz::encodeBase64(decoded)) == decoded, "base64 of decoded text");
    check(lz::decodeBase64(lz::encodeBase64(text)) == text, "base64 round trip");
    check(!lz::encodeBase64(text).contains(u'\n'), "base64 on one line");

    const std::int32_t whole = lz::wholeNumber(text);
    // The rule holds one way only: where the strict reading refuses, as for "36pt", the tolerant
    // one may still give 36.
    if (const auto strict = lz::parseStrictInteger(text)) {
        check(*strict == whole, "strict agrees with whole number");
    }

    try {
        const lz::Color color = lz::StringToColor(text);
        check(lz::StringToColor(lz::ColorToString(color)) == color, "colour round trip");
    } catch (const lz::Error&) {
    }

    // No try here: every text is a font style, so an exception would be a failure.
    const lz::FontStyles styles = lz::StringToFontStyle(text);
    check(lz::StringToFontStyle(lz::FontStyleToString(styles)) == styles, "style round trip");
    return 0;
}
