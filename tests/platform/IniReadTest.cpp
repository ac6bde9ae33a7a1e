/*
 * Puts raw bytes into an INI file in a fresh temporary folder, reads them back through
 * readIniValue and readIniString, and compares the results with what the row or test expects. A
 * single parameterized test runs the whole table, so a new parsing rule usually needs only a new
 * row. The three plain tests after the table cover paths with no readable file, where the default
 * has to answer. Cases share no state, and their order does not matter.
 */
#include "TempDir.h"

#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lz {
namespace {

using namespace std::string_literals;

// The file is held as bytes, not text, so a row can choose its own encoding and line endings. A
// row containing a zero byte needs the s suffix on its literal: built from a plain pointer, the
// string would end at the first zero.
struct ReadCase {
    const char* name;
    std::string file;
    std::u16string section;
    std::u16string key;
    std::optional<std::u16string> expected; // nothing: absent
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of a dump
// of the object's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FollowsTheProfileRules) {
    const ReadCase& c = GetParam();
    test::TempDir dir;
    const auto file = dir / "a.ini";
    test::writeFile(file, c.file);
    // The same expectation serves both readers: an absent key is nullopt here and "dflt" from
    // readIniString. A key present with an empty value must give an empty string from both, not
    // the default.
    EXPECT_EQ(readIniValue(file, c.section, c.key), c.expected);
    EXPECT_EQ(readIniString(file, c.section, c.key, u"dflt"), c.expected.value_or(u"dflt"));
}

const std::string longValue(3000, 'x');

// Windows reads a file without a byte-order mark in its ANSI code page, valid
// UTF-8 or not; POSIX reads valid UTF-8 as such.
#ifdef _WIN32
const std::u16string kUtf8ArticuloWithoutBom = u"Art\u00C3\u00ADculo";
#else
const std::u16string kUtf8ArticuloWithoutBom = u"Artículo";
#endif

// Literals such as "\xAD" "culo" are split because a hex escape takes every hex digit after it,
// and c is one. The quote rows show that one matching outer pair goes: k=""a"" reads as "a" with
// its inner quotes. The lambda turns the row name into the test name, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(
        ReadCase{"plain", "[S]\r\nk=v\r\n", u"S", u"k", u"v"},
        ReadCase{"sectionAndKeyIgnoreCase", "[LumBraZetal]\r\nSIZEfontNOM=72\r\n", u"lumbrazetal",
                 u"SizeFontNom", u"72"},
        ReadCase{"latin1LettersIgnoreCase", "[S]\r\nCONEXI\xD3N=x\r\n", u"s", u"conexión", u"x"},
        ReadCase{"emptyValueIsPresent", "[S]\r\nk=\r\n", u"S", u"k", u""},
        ReadCase{"blanksAroundRemoved", "[S]\r\n  k \t=  a b \t \r\n", u"S", u"k", u"a b"},
        ReadCase{"firstDuplicateWins", "[S]\r\nk=1\r\nK=2\r\n", u"S", u"k", u"1"},
        ReadCase{"onlyFirstSectionOfANameIsSearched", "[S]\r\na=1\r\n[T]\r\n[s]\r\nk=2\r\n", u"S",
                 u"k", std::nullopt},
        ReadCase{"keyOfAnotherSection", "[S]\r\na=1\r\n[T]\r\nk=2\r\n", u"S", u"k", std::nullopt},
        ReadCase{"doubleQuotesDropped", "[S]\r\nk=\" a \"\r\n", u"S", u"k", u" a "},
        ReadCase{"singleQuotesDropped", "[S]\r\nk='a'\r\n", u"S", u"k", u"a"},
        ReadCase{"onlyOnePairDropped", "[S]\r\nk=\"\"a\"\"\r\n", u"S", u"k", u"\"a\""},
        ReadCase{"unmatchedQuotesKept", "[S]\r\nk=\"a'\r\n", u"S", u"k", u"\"a'"},
        ReadCase{"loneQuoteKept", "[S]\r\nk=\"\r\n", u"S", u"k", u"\""},
        ReadCase{"emptyQuotes", "[S]\r\nk=\"\"\r\n", u"S", u"k", u""},
        ReadCase{"lfOnly", "[S]\nj=1\nk=v\n", u"S", u"k", u"v"},
        ReadCase{"lastLineWithoutEnding", "[S]\r\nk=v", u"S", u"k", u"v"},
        ReadCase{"lineWithoutEqualsHasNoValue", "[S]\r\nk\r\nk=v\r\n", u"S", u"k", std::nullopt},
        ReadCase{"loneCarriageReturnsEndLines", "[S]\rj=0\rk=v\r", u"S", u"k", u"v"},
        ReadCase{"utf16BeBom", "\xFE\xFF\0[\0S\0]\0\n\0k\0=\0\xF1"s, u"S", u"k", u"ñ"},
        ReadCase{"commentIgnored", "[S]\r\n;k=c\r\n", u"S", u";k", std::nullopt},
        ReadCase{"equalsInValue", "[S]\r\nk=a=b\r\n", u"S", u"k", u"a=b"},
        ReadCase{"indentedSection", "  [S]  \r\nk=v\r\n", u"S", u"k", u"v"},
        ReadCase{"blanksInsideBracketsIgnored", "[ S\t]\r\nk=v\r\n", u"S", u"k", u"v"},
        ReadCase{"keysBeforeTheFirstSection", "k=0\r\n[S]\r\nk=1\r\n", u"", u"k", u"0"},
        ReadCase{"requestedNamesTrimmed", "[S]\r\nk=v\r\n", u" S ", u"\tk ", u"v"},
        ReadCase{"textAfterSectionBracket", "[S] trailing\r\nk=v\r\n", u"S", u"k", u"v"},
        ReadCase{"longValueCut", "[S]\r\nk=" + longValue + "\r\n", u"S", u"k",
                 std::u16string(2047, u'x')},
        ReadCase{"noSuchFileSection", "[T]\r\nk=v\r\n", u"S", u"k", std::nullopt},
        ReadCase{"utf16LeBom", "\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xED\0\r\0\n\0"s, u"S", u"k", u"í"},
        ReadCase{"utf8Bom", "\xEF\xBB\xBF[S]\r\nk=Promoci\xC3\xB3n\r\n", u"S", u"k", u"Promoción"},
        ReadCase{"validUtf8WithoutBom",
                 "[S]\r\nk=Art\xC3\xAD"
                 "culo\r\n",
                 u"S", u"k", kUtf8ArticuloWithoutBom},
        ReadCase{"otherwiseWindows1252",
                 "[S]\r\nk=Art\xED"
                 "culo \x80\r\n",
                 u"S", u"k", u"Artículo €"},
        ReadCase{"binaryJunk", "\xFF\0\r\n[S]\r\nk=\0v\r\n"s, u"S", u"k", u"\0v"s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniReadDefault, MissingFileGivesTheDefaultWithoutTrailingSpaces) {
    test::TempDir dir;
    // Only the end of the default is trimmed: two leading blanks stay, two trailing ones go.
    EXPECT_EQ(readIniString(dir / "none.ini", u"S", u"k", u"  a b  "), u"  a b");
    EXPECT_EQ(readIniValue(dir / "none.ini", u"S", u"k"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(dir / "none.ini")) << "a read creates nothing";
}

// The limit of 2047 units holds for what the caller passes in as well: 3000 in, 2047 out.
TEST(IniReadDefault, LongDefaultIsCutLikeAValue) {
    test::TempDir dir;
    EXPECT_EQ(readIniString(dir / "none.ini", u"S", u"k", std::u16string(3000, u'd')),
              std::u16string(2047, u'd'));
}

TEST(IniReadDefault, FolderInsteadOfFileGivesTheDefault) {
    test::TempDir dir;
    // A path that exists but is a folder counts as a missing file, not as an error.
    EXPECT_EQ(readIniString(dir.path(), u"S", u"k", u"d"), u"d");
}

} // namespace
} // namespace lz
