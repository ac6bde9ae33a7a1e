// Runs one table of INI files and operations through our reader/writer and
// through Windows' own profile functions, in the same process, and demands the
// same results except where a difference is intended and named in the table.
#include "TempDir.h"

#include "platform/IniFile.h"
#include "platform/ProfileString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace lz {
namespace {

using namespace std::string_literals;

// One step of a case. The steps of a case run in table order on a single file per side, so a read
// placed after a write sees what that write left behind.
struct Op {
    enum Kind { Read, Write } kind;
    std::u16string section;
    std::u16string key;
    std::u16string text; // the default of a read, the value of a write
};

// No case stores the text "<default>", so when it comes back the key was not found. A key that is
// present but empty reads as "" and stays distinct from it.
Op read(std::u16string section, std::u16string key, std::u16string def = u"<default>") {
    return {Op::Read, std::move(section), std::move(key), std::move(def)};
}
Op write(std::u16string section, std::u16string key, std::u16string value) {
    return {Op::Write, std::move(section), std::move(key), std::move(value)};
}

// The table fills these fields by position, so a new field belongs at the end; put in the middle,
// it would shift the reasons and flags of the cases that give them. Fields a case leaves out keep
// the values set here, which means no difference is allowed and cross reading is on.
struct DiffCase {
    // Used both as the test's name and as the stem of its file names, so it must be unique in the
    // table and hold only letters, digits and underscores, as googletest asks of parameter names.
    const char* name;
    std::optional<std::string> file; // nothing: no file at the start
    std::vector<Op> ops;
    // Why the results of the reads differ, when they are meant to.
    const char* readsDiffer = nullptr;
    // Why the file's bytes after the writes differ, when they are meant to.
    const char* bytesDiffer = nullptr;
    // Whether each side reads the other side's file the same as its own.
    bool crossRead = true;
    // Whether the file lies in a folder that does not exist.
    bool inMissingFolder = false;
};

// googletest finds this through argument-dependent lookup, so it has to stay in the namespace of
// DiffCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const DiffCase& c, std::ostream* os) {
    *os << c.name;
}

// What one side made of a case. Writes leave an entry in reads as well, so the list has one entry
// per step, and comparing two lists also compares which writes were accepted.
struct Outcome {
    std::vector<std::string> reads; // summaries
    // Empty both for a file that does not exist and for a file of no bytes, because readFile gives
    // the same result for the two.
    std::string bytes;
};

// Long texts show as their length, ends and hash, so failures stay readable.
std::string summary(const std::u16string& s) {
    // Texts of up to 80 units compare in full, longer ones by length, first and last 8 units and
    // hash. The hash is good only within one process, which is enough because both sides run in
    // the same one. For example, 3000 letters L give "3000 chars", eight L, "...", eight L and the
    // hash.
    if (s.size() <= 80) {
        return ::testing::PrintToString(s);
    }
    return std::to_string(s.size()) + " chars " + ::testing::PrintToString(s.substr(0, 8)) + "..." +
           ::testing::PrintToString(s.substr(s.size() - 8)) + " #" +
           std::to_string(std::hash<std::u16string>{}(s));
}

// Plays the steps of one case against one file. Reader and writer are parameters so that both
// sides go through the very same steps, and only the functions behind them can cause a difference.
template <typename Reader, typename Writer>
Outcome run(const DiffCase& c, const std::filesystem::path& file, Reader reader, Writer writer) {
    // No file and an empty file are different starting points: with nullopt nothing is created,
    // and the first step meets a missing file.
    if (c.file) {
        test::writeFile(file, *c.file);
    }
    Outcome out;
    for (const Op& op : c.ops) {
        if (op.kind == Op::Read) {
            out.reads.push_back(summary(reader(file, op.section, op.key, op.text)));
        } else {
            // These bare words cannot be mistaken for a read, since a read passes through summary,
            // which prints it as a quoted or listed text or starts with a length. The count of
            // accepted writes in the test relies on that.
            out.reads.push_back(writer(file, op.section, op.key, op.text) ? "written" : "refused");
        }
    }
    // Taken once, after the last step. What the file held between steps shows only through the
    // reads placed there.
    out.bytes = test::readFile(file);
    return out;
}

// The four functions from here on give both sides one signature, so that run can take either pair.
std::u16string windowsRead(const std::filesystem::path& f, std::u16string_view s,
                           std::u16string_view k, std::u16string_view d) {
    return readProfileString(f, s, k, d);
}
bool windowsWrite(const std::filesystem::path& f, std::u16string_view s, std::u16string_view k,
                  std::u16string_view v) {
    return writeProfileString(f, s, k, v);
}
std::u16string ourRead(const std::filesystem::path& f, std::u16string_view s, std::u16string_view k,
                       std::u16string_view d) {
    return readIniString(f, s, k, d);
}
// Only success or refusal reaches the comparison; any detail on why a write failed is dropped
// here.
bool ourWrite(const std::filesystem::path& f, std::u16string_view s, std::u16string_view k,
              std::u16string_view v) {
    return writeIniString(f, s, k, v);
}

// Holds no state, because the test body makes its own folder for each case and the cases never
// share files.
class ProfileDifferential : public ::testing::TestWithParam<DiffCase> {};

TEST_P(ProfileDifferential, OursMatchesWindows) {
    const DiffCase& c = GetParam();
    test::TempDir dir;
    // The "missing" folder is only named, never created, so a write into it has nowhere to go.
    // Both sides then end with empty bytes, which compare as equal.
    const auto folder = c.inMissingFolder ? dir / "missing" : dir.path();
    // Each side works on its own copy, so a write by one cannot change what the other reads before
    // the results are compared.
    const auto oursFile = folder / (std::string(c.name) + "-ours.ini");
    const auto winFile = folder / (std::string(c.name) + "-win.ini");
    const Outcome ours = run(c, oursFile, ourRead, ourWrite);
    const Outcome win = run(c, winFile, windowsRead, windowsWrite);

    // An intended difference is demanded, not just tolerated. If the two sides come to agree, the
    // case fails and its reason has to leave the table.
    if (c.readsDiffer) {
        EXPECT_NE(ours.reads, win.reads) << "meant to differ: " << c.readsDiffer;
    } else {
        EXPECT_EQ(ours.reads, win.reads);
    }
    // Judged apart from the reads: in lfFile the values read are the same on both sides while the
    // line ends in the bytes are not.
    if (c.bytesDiffer) {
        EXPECT_NE(ours.bytes, win.bytes) << "meant to differ: " << c.bytesDiffer;
    } else {
        EXPECT_EQ(ours.bytes, win.bytes);
    }
    // The same writes made at once, as the settings editor and the placement
    // make them, leave the file as Windows' writes one by one do.
    std::vector<IniWrite> writes;
    // Keeps the writes in their order and leaves out the reads. In caseOfNames two of the four
    // steps remain: SIZEFONTNOM=80, then New=1.
    for (const Op& op : c.ops) {
        if (op.kind == Op::Write) {
            writes.push_back({op.section, op.key, op.text});
        }
    }
    // A case with reads alone has nothing to write at once, so it ends its byte checks here.
    if (!writes.empty()) {
        const auto wholeFile = folder / (std::string(c.name) + "-whole.ini");
        // The third copy starts from the case's original bytes, not from a file that the steps
        // have already changed.
        if (c.file) {
            test::writeFile(wholeFile, *c.file);
        }
        // Reads never yield the word "written", so this counts accepted writes only. In
        // refusedWrite it is 0 of 1, and the single call must fail too. One refusal among several
        // writes would also make the expected answer false, since the call reports once for the
        // whole list.
        const bool windowsWroteAll = std::count(win.reads.begin(), win.reads.end(), "written") ==
                                     static_cast<std::ptrdiff_t>(writes.size());
        EXPECT_EQ(static_cast<bool>(writeProfileStrings(wholeFile, writes)), windowsWroteAll)
            << "at once";
        const std::string bytes = test::readFile(wholeFile);
        // The reason given for the step-by-step bytes has to hold for the combined write as well;
        // there is no separate field for it.
        if (c.bytesDiffer) {
            EXPECT_NE(bytes, win.bytes) << "at once, meant to differ: " << c.bytesDiffer;
        } else {
            EXPECT_EQ(bytes, win.bytes) << "at once";
        }
    }

    // Off in the three cases whose reads are meant to differ: there the two readers disagree about
    // the file itself, so comparing them on it would fail.
    if (c.crossRead) {
        // Whatever one side wrote, the other side reads as the same values.
        std::set<std::pair<std::u16string, std::u16string>> keys;
        // The set checks a pair once even if it was both read and written. Names are compared
        // exactly, so spellings that differ in case stay apart: caseOfNames gives four pairs, each
        // looked up as it was typed.
        for (const Op& op : c.ops) {
            keys.insert({op.section, op.key});
        }
        for (const auto& [section, key] : keys) {
            // Four lookups per pair, both readers on both files. Each comparison is between two
            // readers of one file, not between the two files, so the files may differ in layout
            // and still pass.
            for (const auto& file : {oursFile, winFile}) {
                EXPECT_EQ(summary(ourRead(file, section, key, u"<absent>")),
                          summary(windowsRead(file, section, key, u"<absent>")))
                    << file << " [" << ::testing::PrintToString(section) << "] "
                    << ::testing::PrintToString(key);
            }
        }
    }
}

// 3000 units is well past the 2047 and 2048 that longValues tries as value lengths, so a cut would
// be plain in the length that summary prints. This one serves as a default and as a written value,
// kLong8 as bytes inside a file.
const std::u16string kLong(3000, u'L');
const std::string kLong8(3000, 'L');

// A settings file as an earlier save left it, ASCII only, and the values a
// Spanish shop chooses; saved once, and once more over the result.
const std::string kAsciiSettings =
    "[Lumbrazetal]\r\nEmpresa=TIENDA\r\nPrecio=Lista\r\nimagenes=C:\\Imagenes\r\n";
// The writes come in another order than the lines of the file, Precio before Empresa, so a writer
// that moved lines around would show in the bytes. Each value holds a letter outside ASCII, and
// the reads come last to show that all three survived together.
const std::vector<Op> kSpanishSave = {
    write(u"Lumbrazetal", u"Precio", u"Público"),
    write(u"Lumbrazetal", u"Empresa", u"PEÑA"),
    write(u"Lumbrazetal", u"imagenes", u"C:\\Imágenes"),
    read(u"Lumbrazetal", u"Precio"),
    read(u"Lumbrazetal", u"Empresa"),
    read(u"Lumbrazetal", u"imagenes")};

// Thirteen steps: the six of the first save, then three writes and four reads. The second round
// lengthens two values and adds a new key, but does not write imagenes again; reading it once more
// shows that the later writes left it alone.
std::vector<Op> savedTwice() {
    std::vector<Op> ops = kSpanishSave;
    for (Op op : {write(u"Lumbrazetal", u"Precio", u"Público mayoreo"),
                  write(u"Lumbrazetal", u"Empresa", u"PEÑA Y CÍA"),
                  write(u"Lumbrazetal", u"TextoOferta", u"¡Oferta! Artículo en promoción"),
                  read(u"Lumbrazetal", u"Precio"), read(u"Lumbrazetal", u"Empresa"),
                  read(u"Lumbrazetal", u"imagenes"), read(u"Lumbrazetal", u"TextoOferta")})
        ops.push_back(op);
    return ops;
}

// The count is of the letters between the quotes, so quoted(2046) takes up 2048 characters in the
// file but has a value of 2046.
std::string quoted(std::size_t inner) {
    return "\"" + std::string(inner, 'q') + "\"";
}

// Two ways of spelling the literals must be kept. A hex escape swallows every hex digit after it,
// so "Art\xED" ends before "culo" or the c would join the escape. The UTF-16 files need the s
// suffix: as a plain literal, the big-endian one would stop at its first zero byte, after two
// bytes. A new case needs a name not yet used, as the lambda at the end hands it to googletest
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileDifferential,
    ::testing::Values(
        DiffCase{"plainReads",
                 "[Lumbrazetal]\r\nEmpresa=TIENDA\r\nDB=SRV:D:\\Datos\\TIENDA.fdb\r\n"
                 "[Imagenes]\r\nSegsEntre=6\r\n",
                 {read(u"Lumbrazetal", u"Empresa"), read(u"Lumbrazetal", u"DB"),
                  read(u"Imagenes", u"SegsEntre"), read(u"Lumbrazetal", u"SegsEntre"),
                  read(u"Nada", u"Empresa"), read(u"Lumbrazetal", u"Missing", u"  spaced  ")}},
        DiffCase{"caseOfNames",
                 "[LUMBRAZETAL]\r\nsizefontnom=72\r\nColFontNom=clBlue\r\n",
                 {read(u"lumbrazetal", u"SizeFontNom"), read(u"Lumbrazetal", u"COLFONTNOM"),
                  write(u"lumbrazetal", u"SIZEFONTNOM", u"80"),
                  write(u"LumBrazetal", u"New", u"1")}},
        DiffCase{"emptyAndBlankValues",
                 "[S]\r\na=\r\nb=   \r\n  c  =  x y  \r\nd\t=\tz\t\r\n",
                 {read(u"S", u"a"), read(u"S", u"b"), read(u"S", u"c"), read(u"S", u"d"),
                  read(u" S ", u" c ")}},
        DiffCase{"otherBlanks",
                 "[S]\r\ne=\v\fx\x1A\t\r\n\x1A"
                 "f\v=y\r\n",
                 {read(u"S", u"e"), read(u"S", u"f")}},
        DiffCase{"latinLettersIgnoreCase",
                 "\xEF\xBB\xBF[SECCI\xC3\x93N]\r\nCONEXI\xC3\x93N=x\r\n\xC3\x91=y\r\n",
                 {read(u"sección", u"conexión"), read(u"Sección", u"ñ"),
                  write(u"SECCIÓN", u"conexión", u"z")},
                 "Wine compares letters outside ASCII exactly; we match Latin-1 letters without "
                 "regard to case, as Windows does",
                 "the same: Wine adds a second key where we replace the first",
                 false},
        DiffCase{"duplicates",
                 "[S]\r\nk=1\r\nk=2\r\n[T]\r\nj=0\r\n[s]\r\nk=3\r\nm=4\r\n",
                 {read(u"S", u"k"), read(u"S", u"m"), write(u"S", u"k", u"9"), read(u"S", u"k")}},
        DiffCase{"quotes",
                 "[S]\r\na=\"x y\"\r\nb='x'\r\nc=\"x'\r\nd=\"\r\ne=\"\"\r\nf=  \" p \"  \r\n"
                 "g=\"a\"b\"\r\nh=''\r\n",
                 {read(u"S", u"a"), read(u"S", u"b"), read(u"S", u"c"), read(u"S", u"d"),
                  read(u"S", u"e"), read(u"S", u"f"), read(u"S", u"g"), read(u"S", u"h"),
                  read(u"S", u"z", u"\"dq\"")}},
        DiffCase{"longValues",
                 "[S]\r\nlong=" + kLong8 + "\r\nexact=" + std::string(2047, 'e') +
                     "\r\nover=" + std::string(2048, 'o') + "\r\nq2046=" + quoted(2046) +
                     "\r\nq2048=" + quoted(2048) + "\r\n",
                 {read(u"S", u"long"), read(u"S", u"exact"), read(u"S", u"over"),
                  read(u"S", u"q2046"), read(u"S", u"q2048"), read(u"S", u"none", kLong)}},
        DiffCase{"quotedValueFillingTheBuffer",
                 "[S]\r\nq2047=" + quoted(2047) + "\r\n",
                 {read(u"S", u"q2047")},
                 "Wine drops the last character of a quoted value of exactly 2047 characters; "
                 "we return all 2047",
                 nullptr,
                 false},
        DiffCase{"writeLongValue", "[S]\r\n", {write(u"S", u"k", kLong), read(u"S", u"k")}},
        DiffCase{"missingFile",
                 std::nullopt,
                 {read(u"S", u"k"), write(u"Lumbrazetal", u"Empresa", u"TIENDA"),
                  write(u"Lumbrazetal", u"DB", u"x"), write(u"Imagenes", u"SegsEntre", u"6"),
                  read(u"Lumbrazetal", u"Empresa")}},
        DiffCase{"missingSectionAndKey",
                 "[S]\r\na=1\r\n[T]\r\nb=2\r\n",
                 {write(u"S", u"k", u"v"), write(u"U", u"k", u"w"), write(u"T", u"b", u"3")}},
        DiffCase{"blankLinesBetweenSections",
                 "[S]\r\na=1\r\n\r\n\r\n[T]\r\nb=2\r\n",
                 {write(u"S", u"k", u"v"), read(u"T", u"b")},
                 nullptr,
                 "Wine rewrites the whole file and drops blank lines; we change only the line "
                 "written"},
        DiffCase{"untidyLinesKept",
                 "[S]\r\n  a = 1 \r\n; note\r\nflag\r\n[T]\r\n",
                 {write(u"S", u"k", u"v"), read(u"S", u"a")},
                 nullptr,
                 "Wine rewrites every line in its own form; we leave other lines as they are"},
        DiffCase{"lfFile",
                 "[S]\na=1\nk=x\n",
                 {read(u"S", u"k"), write(u"S", u"k", u"y"), write(u"S", u"n", u"z")},
                 nullptr,
                 "Wine rewrites the file with CR LF; we keep the file's LF"},
        DiffCase{"commentLines",
                 "[S]\r\n;k=c\r\nk=v\r\n",
                 {read(u"S", u";k"), read(u"S", u"k")},
                 "a line starting with \";\" is a comment to us, a key named \";k\" to Wine",
                 nullptr,
                 false},
        DiffCase{"sectionNameSpacing",
                 "[ S ]\r\na=1\r\n[T ]\r\nb=2\r\n[U]x\r\nc=3\r\n",
                 {read(u"S", u"a"), read(u"T", u"b"), read(u"U", u"c"), read(u" U ", u"c")}},
        DiffCase{
            "keysBeforeAnySection", "k=0\r\n[S]\r\nk=1\r\n", {read(u"", u"k"), read(u"S", u"k")}},
        DiffCase{
            "bracketWithoutClose", "[S]\r\n[T\r\nk=1\r\n", {read(u"S", u"k"), read(u"T", u"k")}},
        DiffCase{
            "refusedWrite", std::nullopt, {write(u"S", u"k", u"v")}, nullptr, nullptr, true, true},
        DiffCase{"replaceKeepsOtherLines",
                 "[S]\r\na=1\r\nk=old\r\nz=2\r\n",
                 {write(u"S", u"k", u"new"), read(u"S", u"k"), read(u"S", u"z")}},
        DiffCase{"linesWithoutEquals",
                 "[S]\r\nflag\r\nk=v\r\n",
                 {read(u"S", u"flag"), read(u"S", u"k")}},
        DiffCase{"keyNamedLikeALineWithoutEquals",
                 "[S]\r\nflag\r\n",
                 {write(u"S", u"flag", u"1"), read(u"S", u"flag")}},
        DiffCase{"loneCarriageReturns",
                 "[S]\rk=1\r[T]\rj=2\r",
                 {read(u"S", u"k"), read(u"T", u"j"), read(u"S", u"j")}},
        DiffCase{"utf16BeBom", "\xFE\xFF\0[\0S\0]\0\r\0\n\0k\0=\0v\0\r\0\n"s, {read(u"S", u"k")}},
        DiffCase{"utf16LeBom",
                 "\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xED\0\r\0\n\0"s,
                 {read(u"S", u"k"), write(u"S", u"j", u"Promoción"), write(u"S", u"k", u"ñ")}},
        DiffCase{"utf8Bom",
                 "\xEF\xBB\xBF[S]\r\nk=\xC3\xB1\r\n",
                 {read(u"S", u"k"), write(u"S", u"j", u"Promoción")}},
        DiffCase{"ansiFile",
                 "[S]\r\nk=Art\xED"
                 "culo\r\n",
                 {read(u"S", u"k"), write(u"S", u"j", u"Promoción"), read(u"S", u"j")}},
        // Valid UTF-8 without a byte-order mark is ANSI text to Windows, and to us.
        DiffCase{"utf8WithoutBom",
                 "[S]\r\nk=Art\xC3\xAD"
                 "culo\r\n",
                 {read(u"S", u"k"), write(u"S", u"j", u"Artículo"), read(u"S", u"j")}},
        DiffCase{"asciiFileGetsSpanishText", kAsciiSettings, kSpanishSave},
        DiffCase{"asciiFileSavedTwice", kAsciiSettings, savedTwice()},
        DiffCase{"spanishTextSavedAgain",
                 "[Lumbrazetal]\r\nEmpresa=PE\xD1"
                 "A\r\nPrecio=P\xFA"
                 "blico\r\nimagenes=C:\\Im\xE1"
                 "genes\r\n",
                 savedTwice()},
        DiffCase{"utf8BomFileGetsSpanishText", "\xEF\xBB\xBF" + kAsciiSettings, savedTwice()},
        DiffCase{"newFileWithSpanishText",
                 std::nullopt,
                 {write(u"Lumbrazetal", u"TextoOferta", u"!!! Artículo en Promoción !!!  Antes"),
                  read(u"Lumbrazetal", u"TextoOferta")},
                 nullptr,
                 nullptr,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lz
