/*
 * Checks the conversion between QString and Windows-1252 bytes in both directions, with its
 * fallback for characters the code page lacks.
 */
#include "db/Text.h"

#include <gtest/gtest.h>

using namespace lz::db;

TEST(Windows1252, RoundTripsSpanishTextAndTheHighControls) {
    const QString text = QString::fromUtf8("Azúcar ñandú Ñ € “x” — ¿Qué? ½");
    const QByteArray bytes = toWin1252(text);
    // One byte for each UTF-16 unit, which the index below relies on.
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 0xFA); // ú
    EXPECT_EQ(fromWin1252(bytes), text);
    EXPECT_TRUE(fitsWin1252(text));
}

TEST(Windows1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    const QString text = QString::fromUtf8("a中b😀");
    EXPECT_FALSE(fitsWin1252(text));
    // The emoji is a surrogate pair, two units, hence two question marks.
    EXPECT_EQ(toWin1252(text), QByteArray("a?b??"));
    // Every byte decodes to something, the undefined ones to their C1 control.
    for (int b = 0; b < 256; ++b) {
        const char c = char(b);
        const QString s = fromWin1252(&c, 1);
        ASSERT_EQ(s.size(), 1);
        EXPECT_EQ(toWin1252(s), QByteArray(1, c)) << b;
    }
}
