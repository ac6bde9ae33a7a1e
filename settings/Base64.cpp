/*
 * Turns text into the Base64 of its UTF-8 bytes and back. Qt does the encoding; decoding gathers
 * bits by hand and passes over stray characters.
 */
#include "settings/Base64.h"

#include <QByteArray>

namespace lz {

namespace {

int sextet(char16_t c) {
    if (c >= u'A' && c <= u'Z') {
        return c - u'A';
    }
    if (c >= u'a' && c <= u'z') {
        return c - u'a' + 26;
    }
    if (c >= u'0' && c <= u'9') {
        return c - u'0' + 52;
    }
    if (c == u'+') {
        return 62;
    }
    if (c == u'/') {
        return 63;
    }
    return -1;
}

} // namespace

QString encodeBase64(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString decodeBase64(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() * 3 / 4 + 3);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const QChar c : text) {
        const int v = sextet(c.unicode());
        if (v < 0) {
            continue;
        }
        // Six bits come in per letter and a byte leaves once eight are held. "QUI=" gives 16, 20
        // and 8: 0x41 leaves after the second letter, 0x42 after the third, and the two bits left
        // over are dropped.
        buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.append(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return QString::fromUtf8(bytes);
}

} // namespace lz
