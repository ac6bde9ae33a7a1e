/*
 * Writes keys into INI files and compares the resulting files byte for byte, because untouched
 * lines, line endings and encoding must survive as much as the new value must arrive. The table
 * runs each row twice, once key by key and once as a single batch, and both must end in the same
 * bytes. The plain tests then cover what the table cannot: files created from nothing, text the
 * encoding lacks, paths that cannot be written, and a very large file. Reading back goes through
 * readIniValue, so its trimming and quote rules matter here too.
 */
#include "TempDir.h"

#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lz {
namespace {

using namespace std::string_literals;

// The row's own form of a write; it is copied into lz::IniWrite for the batch call.
struct Write {
    std::u16string section;
    std::u16string key;
    std::u16string value;
};

// Both before and after are exact file bytes, and the writes are applied in the order listed, so a
// later write sees the file as the earlier ones left it.
struct WriteCase {
    const char* name;
    std::string before;
    std::vector<Write> writes;
    std::string after;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

// "Promoción" as a file without a byte-order mark holds it: Windows keeps such
// a file in its ANSI code page, POSIX in UTF-8 when it is valid UTF-8.
#ifdef _WIN32
const std::string kPromocionWithoutBom = "Promoci\xF3n";
#else
const std::string kPromocionWithoutBom = "Promoci\xC3\xB3n";
#endif

// This fixture hides the library's type of the same name inside the unnamed namespace, which is
// why the batch below has to say lz::IniWrite.
class IniWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyTheKeyItWrites) {
    const WriteCase& c = GetParam();
    test::TempDir dir;
    const auto file = dir / "a.ini";
    test::writeFile(file, c.before);
    for (const Write& w : c.writes) {
        // An assertion rather than an expectation: after a refused write the byte comparisons
        // below would only repeat the same failure.
        ASSERT_TRUE(writeIniString(file, w.section, w.key, w.value));
    }
    EXPECT_EQ(test::readFile(file), c.after);
    // All the writes at once leave the same bytes as one after another.
    const auto whole = dir / "whole.ini";
    test::writeFile(whole, c.before);
    std::vector<lz::IniWrite> writes;
    for (const Write& w : c.writes) {
        writes.push_back({w.section, w.key, w.value});
    }
    ASSERT_TRUE(writeIniStrings(whole, writes));
    EXPECT_EQ(test::readFile(whole), c.after);
    for (const Write& w : c.writes) {
        // Reading trims blanks and drops an outer pair of quotes, so a value with a space or a
        // double quote may not come back as written; for those the byte comparison above has to
        // do. The check runs after all the writes, so a row that wrote one key twice with
        // different values would fail here on the first.
        if (w.value.find(u'"') == std::u16string::npos &&
            w.value.find(u' ') == std::u16string::npos) {
            EXPECT_EQ(readIniValue(file, w.section, w.key), w.value);
        }
    }
}

// A new key goes after the section's last line with content: with a=1, a blank line and [T], k=v
// lands right below a=1 and the blank line stays before [T]. Line endings follow the file, and a
// last line without one gets it first, so "a=1" becomes "a=1\r\nk=v\r\n". The ASCII row writes
// twice because the first write brings in the first non-ASCII letter, and the second must still
// settle on the same encoding.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    ::testing::Values(
        WriteCase{"replacesInPlaceKeepingOtherLines",
                  "; kept\r\n[S]\r\n  a = 1 \r\nK = old\r\nnoequals\r\n\r\n[T]\r\nk=t\r\n",
                  {{u"s", u"k", u"new"}},
                  "; kept\r\n[S]\r\n  a = 1 \r\nK=new\r\nnoequals\r\n\r\n[T]\r\nk=t\r\n"},
        WriteCase{"replacesOnlyTheFirstDuplicate",
                  "[S]\r\nk=1\r\nk=2\r\n",
                  {{u"S", u"k", u"3"}},
                  "[S]\r\nk=3\r\nk=2\r\n"},
        WriteCase{"newKeyAfterTheSectionsLastLine",
                  "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n",
                  {{u"S", u"k", u"v"}},
                  "[S]\r\na=1\r\nk=v\r\n\r\n[T]\r\nb=2\r\n"},
        WriteCase{"newKeyInEmptySection",
                  "[S]\r\n[T]\r\n",
                  {{u"S", u"k", u"v"}},
                  "[S]\r\nk=v\r\n[T]\r\n"},
        WriteCase{"newSectionAtTheEnd",
                  "[S]\r\na=1\r\n",
                  {{u"T", u"k", u"v"}},
                  "[S]\r\na=1\r\n[T]\r\nk=v\r\n"},
        WriteCase{"lastLineWithoutEnding",
                  "[S]\r\na=1",
                  {{u"S", u"k", u"v"}, {u"T", u"j", u"w"}},
                  "[S]\r\na=1\r\nk=v\r\n[T]\r\nj=w\r\n"},
        WriteCase{"lfFileKeepsLf",
                  "[S]\na=1\n",
                  {{u"S", u"k", u"v"}, {u"S", u"a", u"2"}},
                  "[S]\na=2\nk=v\n"},
        WriteCase{
            "fillsALineWithoutEquals", "[S]\r\nk\r\n", {{u"S", u"K", u"v"}}, "[S]\r\nk=v\r\n"},
        WriteCase{"crFileKeepsCr",
                  "[S]\ra=1",
                  {{u"S", u"k", u"v"}, {u"T", u"j", u"w"}},
                  "[S]\ra=1\rk=v\r[T]\rj=w\r"},
        WriteCase{"utf16BeStays",
                  "\xFE\xFF\0[\0S\0]\0\n"s,
                  {{u"S", u"k", u"ñ"}},
                  "\xFE\xFF\0[\0S\0]\0\n\0k\0=\0\xF1\0\n"s},
        WriteCase{"emptyValue", "[S]\r\nk=v\r\n", {{u"S", u"k", u""}}, "[S]\r\nk=\r\n"},
        WriteCase{"emptyFileTakesTheSystemsEncoding",
                  "",
                  {{u"S", u"k", u"Promoción"}},
                  "[S]\r\nk=" + kPromocionWithoutBom + "\r\n"},
        WriteCase{"asciiFileTakesTheSystemsEncoding",
                  "[S]\r\nk=Lista\r\n",
                  {{u"S", u"k", u"Promoción"}, {u"S", u"j", u"Promoción"}},
                  "[S]\r\nk=" + kPromocionWithoutBom + "\r\nj=" + kPromocionWithoutBom +
                      "\r\n"},
        WriteCase{"windows1252StaysWindows1252",
                  "[S]\r\nk=Art\xED"
                  "culo\r\n",
                  {{u"S", u"j", u"Promoción €"}},
                  "[S]\r\nk=Art\xED"
                  "culo\r\nj=Promoci\xF3n \x80\r\n"},
        WriteCase{"utf8BomStays",
                  "\xEF\xBB\xBF[S]\r\n",
                  {{u"S", u"k", u"ñ"}},
                  "\xEF\xBB\xBF[S]\r\nk=\xC3\xB1\r\n"},
        WriteCase{"utf16LeStays",
                  "\xFF\xFE[\0S\0]\0\r\0\n\0"s,
                  {{u"S", u"k", u"ñ"}},
                  "\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xF1\0\r\0\n\0"s},
        WriteCase{"otherBytesSurviveUnchanged",
                  "\x81\x8D\x8F\x90\x9D\xFF\r\n[S]\r\n",
                  {{u"S", u"k", u"v"}},
                  "\x81\x8D\x8F\x90\x9D\xFF\r\n[S]\r\nk=v\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A new file is in the encoding the system's own writes give it: Windows'
// ANSI code page there, UTF-8 elsewhere.
TEST(IniWriteFile, NewFileIsInTheSystemsEncodingAndReadsBack) {
    test::TempDir dir;
    const auto file = dir / "new.ini";
    // The two blanks before "Antes" must survive both the write and the read; trimming concerns
    // the ends of a value only.
    const std::u16string offer = u"!!! Artículo en Promoción !!!  Antes";
    ASSERT_TRUE(writeIniString(file, u"Lumbrazetal", u"TextoOferta", offer));
    // The second write meets a file that the first has just made, so it must recognise that file's
    // encoding and append its section without touching the accented text. The expected bytes have
    // \r\n on POSIX as well.
    ASSERT_TRUE(writeIniString(file, u"Imagenes", u"SegsEntre", u"6"));
#ifdef _WIN32
    EXPECT_EQ(test::readFile(file), "[Lumbrazetal]\r\nTextoOferta=!!! Art\xED"
                                    "culo en Promoci"
                                    "\xF3n !!!  Antes\r\n[Imagenes]\r\nSegsEntre=6\r\n");
#else
    EXPECT_EQ(test::readFile(file), "[Lumbrazetal]\r\nTextoOferta=!!! Art\xC3\xAD"
                                    "culo en Promoci"
                                    "\xC3\xB3n !!!  Antes\r\n[Imagenes]\r\nSegsEntre=6\r\n");
#endif
    EXPECT_EQ(readIniValue(file, u"Lumbrazetal", u"TextoOferta"), offer);
}

// A character the file's encoding lacks is refused with the whole write, never
// written as "?"; the refusal names the write and the characters.
TEST(IniWriteFile, TextTheEncodingCannotHoldIsRefusedAndNothingWritten) {
    // \xED followed by c is not valid UTF-8, so this file is taken as single-byte text, while the
    // three leading bytes of the next one mark it as UTF-8.
    const std::string ansi = "[S]\r\nk=Art\xED"
                             "culo\r\n";
    const std::string bom = "\xEF\xBB\xBF[S]\r\n";
    // The field write is the index of the refused entry, and lacking holds each missing character
    // once, in order of appearance: "★ ñ ★ Ω" gives "★Ω", since ñ fits. A character beyond 16 bits
    // is reported as its whole surrogate pair. UTF-8 can hold them all except a lone surrogate.
    const struct {
        const char* name;
        std::string before;
        std::vector<lz::IniWrite> writes;
        bool refused;
        std::size_t write;
        std::u16string lacking;
    } cases[] = {
        {"star in a single-byte file", ansi, {{u"S", u"a", u"Público"}, {u"S", u"j", u"★ ñ ★ Ω"}},
         true, 1, u"★Ω"},
        {"character beyond 16 bits", ansi, {{u"S", u"j", u"x😀"}}, true, 0, u"😀"},
        {"section name", ansi, {{u"Ω", u"j", u"x"}}, true, 0, u"Ω"},
        {"lone surrogate in UTF-8", bom, {{u"S", u"j", u"a\xD800"}}, true, 0, u"\xD800"},
        {"everything in UTF-8", bom, {{u"S", u"j", u"★ ñ 😀 Ω"}}, false, 0, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const auto file = dir / "a.ini";
        test::writeFile(file, c.before);
        const IniWriteResult result = writeIniStrings(file, c.writes);
        if (!c.refused) {
            EXPECT_TRUE(result);
            // Accepted rows are checked through key j of section S, so their first write must be
            // to that key.
            EXPECT_EQ(readIniValue(file, u"S", u"j"), c.writes[0].value);
            continue;
        }
        EXPECT_EQ(result.kind, IniWriteResult::Kind::Unencodable);
        EXPECT_EQ(result.write, c.write);
        EXPECT_EQ(result.lacking, c.lacking);
        // In the first row "Público" fits and only the second write fails, yet neither may reach
        // the file. A missing .bak shows that the file was not replaced even by an equal copy.
        EXPECT_EQ(test::readFile(file), c.before);
        EXPECT_FALSE(std::filesystem::exists(dir / "a.ini.bak"));
        // The single-key call must refuse the same entry by itself, though it can only answer
        // false.
        EXPECT_FALSE(writeIniString(file, c.writes[c.write].section, c.writes[c.write].key,
                                    c.writes[c.write].value));
    }
}

TEST(IniWriteFile, RefusedWriteReportsFailureAndCreatesNothing) {
    test::TempDir dir;
    test::writeFile(dir / "plain", "x");
    // Three ways for a path to be unusable: the parent folder is missing, the parent is a regular
    // file, and the target is itself a folder. The last check shows that a missing parent is not
    // created on the way.
    EXPECT_FALSE(writeIniString(dir / "missing" / "a.ini", u"S", u"k", u"v"));
    EXPECT_FALSE(writeIniString(dir / "plain" / "a.ini", u"S", u"k", u"v"));
    EXPECT_FALSE(writeIniString(dir.path(), u"S", u"k", u"v"));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(IniWriteFile, EnormousFileKeepsEveryByte) {
    test::TempDir dir;
    const auto file = dir / "big.ini";
    // The 100000-character line has no equals sign and must pass through whole. With the 20000
    // keys the file comes to roughly 2.3 MB.
    std::string before = "[S]\r\nk=1\r\n" + std::string(100000, 'z') + "\r\n";
    for (int i = 0; i < 20000; ++i) {
        before += "key" + std::to_string(i) + "=" + std::string(100, 'v') + "\r\n";
    }
    test::writeFile(file, before);
    ASSERT_TRUE(writeIniString(file, u"S", u"k", u"2"));
    std::string expected = before;
    // "k=1" first occurs in the second line, and the new value has the same length, so every later
    // byte keeps its place.
    expected.replace(expected.find("k=1"), 3, "k=2");
    EXPECT_EQ(test::readFile(file), expected);
    // The last key in the file, so the read has to get through everything before it.
    EXPECT_EQ(readIniValue(file, u"S", u"key19999"), std::u16string(100, u'v'));
}

} // namespace
} // namespace lz
