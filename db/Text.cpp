/*
 * Converts between Windows-1252 bytes and UTF-16 text, through one table for 0x80 to 0x9F and by
 * equal value elsewhere. Both directions read the same table, so bytes decoded and encoded again
 * come back unchanged.
 */
#include "db/Text.h"

#include <array>

namespace lz::db {

namespace {

// 0x80..0x9F; 0 marks the five bytes the code page leaves undefined, which
// Windows maps to the C1 control of the same value.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t decodeByte(unsigned char b) {
    if (b >= 0x80 && b < 0xA0 && HighControls[b - 0x80] != 0)
        return HighControls[b - 0x80];
    return b;
}

int encodeChar(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // The zero entries cannot match, since U+0000 has already returned above.
    for (std::size_t i = 0; i < HighControls.size(); ++i)
        if (HighControls[i] == c)
            return int(0x80 + i);
    // U+0081 goes back to byte 0x81, but U+0080 is refused because byte 0x80 stands for U+20AC.
    if (c >= 0x80 && c < 0xA0 && HighControls[c - 0x80] == 0)
        return c;
    return -1;
}

} // namespace

QString fromWin1252(const char* data, qsizetype size) {
    QString out(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = QChar(decodeByte(static_cast<unsigned char>(data[i])));
    return out;
}

QByteArray toWin1252(const QString& text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Works by UTF-16 unit, so a character held as a surrogate pair becomes two question
        // marks.
        const int b = encodeChar(text[i].unicode());
        out[i] = b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

bool fitsWin1252(const QString& text) {
    for (QChar c : text)
        if (encodeChar(c.unicode()) < 0)
            return false;
    return true;
}

QString withoutTrailingBlanks(QString text) {
    qsizetype n = text.size();
    // Strips U+0020 only; tabs and no-break spaces stay.
    while (n > 0 && text[n - 1] == u' ')
        --n;
    text.truncate(n);
    return text;
}

} // namespace lz::db
