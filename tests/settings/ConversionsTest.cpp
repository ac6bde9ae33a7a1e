/*
 * Checks the conversions between the texts of the settings file and the values in memory: flags,
 * integers, colours, font styles and Base64. The tests run tables of texts through a converter
 * and, where an inverse exists, back again. Integers are read two ways side by side, a strict
 * reading that refuses a text not wholly a number and a tolerant one that takes what it can from
 * the front. Colours accept names as well as numbers, and are written by name whenever the value
 * has one. No state is shared, so the tests run in any order.
 */
#include "platform/Error.h"
#include "settings/Base64.h"
#include "settings/Color.h"
#include "settings/Flag.h"
#include "settings/FontStyle.h"
#include "settings/IntegerText.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>

#include <optional>

namespace lz {
namespace {

TEST(Flags, OnlyExactUpperCaseSIsTrue) {
    // A flag is true for one exact character: nothing is trimmed or folded to upper case, so " S"
    // and "s" are false. Unknown words and the empty text are false too, without an error.
    for (const char* t : {"N", "s", "", " S", "S ", "SS", "Si", "true", "1"}) {
        EXPECT_FALSE(stringToFlag(QString::fromLatin1(t))) << t;
    }
    EXPECT_TRUE(stringToFlag(QStringLiteral("S")));
    EXPECT_EQ(flagToString(true), u"S");
    EXPECT_EQ(flagToString(false), u"N");
}

TEST(IntegerText, StrictAndTolerantReadings) {
    struct Case {
        // In strict, std::nullopt marks a text that parseStrictInteger refuses and for which
        // strictInteger must throw; whole is what wholeNumber gives for the same text.
        const char* text;
        std::optional<std::int32_t> strict;
        std::int32_t whole;
    };
    // Both readings take leading blanks, a sign and a hexadecimal prefix; text after the number is
    // refused only by the strict one. Hexadecimal fills 32 bits, so "$FFFFFFFF" is -1, while
    // decimal 2147483648 overflows. The tolerant reading stops before the digit that no longer
    // fits: "2147483648" gives 214748364.
    const Case cases[] = {
        {"36", 36, 36},
        {"36pt", std::nullopt, 36},
        {"", std::nullopt, 0},
        {"abc", std::nullopt, 0},
        {"  -12", -12, -12},
        {"\t+7", 7, 7},
        {"12 ", std::nullopt, 12},
        {"-", std::nullopt, 0},
        {"$FF", 255, 255},
        {"$ff", 255, 255},
        {"0x1A", 26, 26},
        {"0X1a", 26, 26},
        {"x10", 16, 16},
        {"-$10", -16, -16},
        {"$", std::nullopt, 0},
        {"0x", std::nullopt, 0},
        {"0xG", std::nullopt, 0},
        {"$FFFFFFFF", -1, -1},
        {"$000080FF", 0x80FF, 0x80FF},
        {"$1FFFFFFFF", std::nullopt, 0x1FFFFFFF},
        {"2147483647", 2147483647, 2147483647},
        {"-2147483648", INT32_MIN, INT32_MIN},
        {"2147483648", std::nullopt, 214748364},
        {"99999999999999999999", std::nullopt, 999999999},
        {"٣", std::nullopt, 0},
        {"1.5", std::nullopt, 1},
    };
    for (const Case& c : cases) {
        // Decoded as UTF-8 because one case is a digit outside ASCII, which must reach the parser
        // as a single character; neither reading counts it as a digit.
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(parseStrictInteger(text), c.strict) << c.text;
        EXPECT_EQ(wholeNumber(text), c.whole) << c.text;
        if (c.strict) {
            EXPECT_EQ(strictInteger(text), *c.strict);
        } else {
            EXPECT_THROW(strictInteger(text), Error) << c.text;
        }
    }
}

TEST(IntegerText, StrictErrorNamesTheText) {
    try {
        strictInteger(QStringLiteral("12a"));
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "«12a» no es un número entero válido.");
    }
}

TEST(Colors, FiftyTwoDistinctNamesRoundTripInAnyCase) {
    const auto colors = namedColors();
    // Asserted, not just expected, because the checks below index the table and would run past the
    // end of a shorter one.
    ASSERT_EQ(colors.size(), 52u);
    EXPECT_STREQ(colors.front().name, "clBlack");
    EXPECT_STREQ(colors[29].name, "clDefault");
    EXPECT_STREQ(colors.back().name, "clWindowText");
    QSet<Color> values;
    for (const NamedColor& c : colors) {
        const QString name = QString::fromLatin1(c.name);
        values.insert(c.value);
        EXPECT_EQ(StringToColor(name), c.value) << c.name;
        // Names are found in any case, but written back in the spelling of the table.
        EXPECT_EQ(StringToColor(name.toLower()), c.value) << c.name;
        EXPECT_EQ(StringToColor(name.toUpper()), c.value) << c.name;
        EXPECT_EQ(ColorToString(c.value), name);
    }
    EXPECT_EQ(values.size(), 52) << "every name has its own value, so writing picks it";
}

TEST(Colors, NumbersAndErrors) {
    struct Case {
        const char* text;
        Color value;
        const char* written;
    };
    // A number whose value has a name is written as that name, so "255" comes back as "clRed".
    // Other values become "$" and eight upper-case digits. A negative number keeps its bits: -1 is
    // 0xFFFFFFFF.
    const Case cases[] = {
        {"255", 0x000000FF, "clRed"},
        {"$000080FF", 0x000080FF, "$000080FF"},
        {"0x000080ff", 0x000080FF, "$000080FF"},
        {"32768", 0x00008000, "clGreen"},
        {"-1", 0xFFFFFFFF, "$FFFFFFFF"},
        {"$FF000005", 0xFF000005, "clWindow"},
        {"$1FFFFFFF", 0x1FFFFFFF, "clNone"},
        {"$00ABCDEF", 0x00ABCDEF, "$00ABCDEF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringToColor(QString::fromLatin1(c.text)), c.value) << c.text;
        EXPECT_EQ(ColorToString(c.value), QString::fromLatin1(c.written));
    }
    // Names are not trimmed, so a trailing blank is an error. 4294967295 has the same bits as -1
    // but is refused, since as a decimal it does not fit a signed 32-bit integer.
    for (const char* bad : {"", "blue", "clBlue ", "cl Blue", "#FF0000", "4294967295"}) {
        EXPECT_THROW(StringToColor(QString::fromLatin1(bad)), Error) << bad;
    }
}

TEST(FontStyles, TextToSetAndBack) {
    struct Case {
        const char* text;
        FontStyles styles;
    };
    // Each position is judged alone: only an upper-case "T" sets it, missing positions are off and
    // a fifth letter is ignored. So "xTyT" sets the second and the fourth.
    const Case cases[] = {
        {"TFTF", {true, false, true, false}},
        {"T", {true, false, false, false}},
        {"tttt", {}},
        {"", {}},
        {"FFFT", {false, false, false, true}},
        {"TTTTT", {true, true, true, true}},
        {"xTyT", {false, true, false, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringToFontStyle(QString::fromLatin1(c.text)), c.styles) << c.text;
    }
    EXPECT_EQ(FontStyleToString({true, true, true, true}), u"TTTT");
    // The empty set is written out as four letters, so a style read from "" comes back as "FFFF".
    EXPECT_EQ(FontStyleToString({}), u"FFFF");
    EXPECT_EQ(FontStyleToString({false, true, false, true}), u"FTFT");
}

TEST(Base64, EncodesUtf8OnOneLine) {
    EXPECT_EQ(encodeBase64(QString()), u"");
    EXPECT_EQ(encodeBase64(QStringLiteral("SYSDBA")), u"U1lTREJB");
    // The text is encoded as UTF-8: "ñ" is the two bytes C3 B1, hence three letters and one "=".
    EXPECT_EQ(encodeBase64(QStringLiteral("ñ")), u"w7E=");
    // 31 characters with "ñ" and "á" make more than 57 UTF-8 bytes.
    const QString password = QStringLiteral("ñáñáñáñáñáñáñáñáñáñáñáñáñáñáñáñ");
    ASSERT_EQ(password.size(), 31);
    const QString encoded = encodeBase64(password);
    // 31 letters of two bytes are 62 bytes, which make 21 groups of four, 84 characters. That is
    // past 76, where an encoder that wraps its lines would put a break.
    EXPECT_GT(encoded.size(), 76);
    EXPECT_FALSE(encoded.contains(u'\r') || encoded.contains(u'\n'));
    EXPECT_EQ(decodeBase64(encoded), password);
}

TEST(Base64, DecodeSkipsCharactersOutsideTheAlphabet) {
    struct Case {
        const char* text;
        QString decoded;
    };
    // Padding may be missing, as in "w7E". A lone "Q" carries only six bits, less than one byte,
    // and decodes to nothing.
    const Case cases[] = {
        {"", QString()},
        {"U1lTREJB", QStringLiteral("SYSDBA")},
        {"U1lT\r\nREJB", QStringLiteral("SYSDBA")},
        {" U1 lT*RE JB ", QStringLiteral("SYSDBA")},
        {"w7E=", QStringLiteral("ñ")},
        {"w7E", QStringLiteral("ñ")},
        {"====", QString()},
        {"Q", QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeBase64(QString::fromLatin1(c.text)), c.decoded) << c.text;
    }
    // A value an older encoder broke after 76 characters still decodes whole.
    const QString longName = QString(60, u'é');
    // 60 letters of two bytes are 120 bytes and encode to 160 characters, so the break at 76 falls
    // inside the value.
    QString broken = encodeBase64(longName);
    broken.insert(76, QStringLiteral("\r\n"));
    EXPECT_EQ(decodeBase64(broken), longName);
}

TEST(Base64, InvalidUtf8DecodesToReplacementCharacters) {
    // "/w==" is the single byte FF, which cannot occur in valid UTF-8.
    EXPECT_EQ(decodeBase64(QStringLiteral("/w==")), QString(QChar(0xFFFD)));
}

} // namespace
} // namespace lz
