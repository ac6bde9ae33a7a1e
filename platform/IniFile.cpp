#include "platform/IniFile.h"

#include "platform/FileReplace.h"
#include "platform/TextEncoding.h"

#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace lz {

namespace {

enum class Encoding { Utf16Le, Utf16Be, Utf8Bom, Utf8, Cp1252, Ansi };

// A new file is written as the system's own profile-string write would write
// it: Windows in its ANSI code page (Spanish Windows: 1252), elsewhere UTF-8.
#ifdef _WIN32
constexpr Encoding newFileEncoding = Encoding::Ansi;
#else
constexpr Encoding newFileEncoding = Encoding::Utf8;
#endif

struct Document {
    Encoding encoding = Encoding::Utf8;
    std::u16string text;
};

enum class LineKind { Blank, Section, Key, Other };

struct Line {
    LineKind kind = LineKind::Other;
    std::size_t begin = 0;      // first character of the line
    std::size_t contentEnd = 0; // before its line break (CR LF, LF or CR)
    std::size_t next = 0;       // first character of the next line
    std::u16string_view name;   // section or key name
    std::u16string_view value;  // key value, blanks removed
    bool hasValue = false;      // a key line without "=" has none
};

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x1A;
}

std::u16string_view trim(std::u16string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

char16_t foldCase(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return static_cast<char16_t>(c + 0x20);
    }
    return c;
}

bool equalNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i])) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> readBytes(const std::filesystem::path& file) {
    // Only a regular file, read where it is: a folder, a device or a FIFO is
    // no settings file, and a link in its place is none either: the settings
    // steer the kiosk and root reads them for the report.
    return readFileInPlace(file);
}

Document decode(std::string_view bytes) {
    Document doc;
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        doc.encoding = Encoding::Utf16Le;
        doc.text = utf16LeToUtf16(bytes.substr(2));
    } else if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
        doc.encoding = Encoding::Utf16Be;
        doc.text = utf16BeToUtf16(bytes.substr(2));
    } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        doc.encoding = Encoding::Utf8Bom;
        doc.text = utf8ToUtf16(bytes.substr(3));
    } else {
#ifdef _WIN32
        // Windows reads a file without a byte-order mark in its ANSI code
        // page, valid UTF-8 or not; so do we, or a save would turn the file
        // into something Windows reads differently.
        doc.encoding = Encoding::Ansi;
        doc.text = ansiToUtf16(bytes);
#else
        doc.encoding = isValidUtf8(bytes) ? Encoding::Utf8 : Encoding::Cp1252;
        doc.text = doc.encoding == Encoding::Utf8 ? utf8ToUtf16(bytes) : cp1252ToUtf16(bytes);
#endif
    }
    return doc;
}

// The text's bytes without a byte-order mark.
std::string encodeText(Encoding encoding, std::u16string_view text) {
    switch (encoding) {
    case Encoding::Utf16Le:
        return utf16ToUtf16Le(text);
    case Encoding::Utf16Be:
        return utf16ToUtf16Be(text);
    case Encoding::Utf8Bom:
    case Encoding::Utf8:
        return utf16ToUtf8(text);
    case Encoding::Cp1252:
        return utf16ToCp1252(text);
    case Encoding::Ansi:
        return utf16ToAnsi(text);
    }
    return {};
}

std::u16string decodeText(Encoding encoding, std::string_view bytes) {
    switch (encoding) {
    case Encoding::Utf16Le:
        return utf16LeToUtf16(bytes);
    case Encoding::Utf16Be:
        return utf16BeToUtf16(bytes);
    case Encoding::Utf8Bom:
    case Encoding::Utf8:
        return utf8ToUtf16(bytes);
    case Encoding::Cp1252:
        return cp1252ToUtf16(bytes);
    case Encoding::Ansi:
        return ansiToUtf16(bytes);
    }
    return {};
}

std::string encode(const Document& doc) {
    switch (doc.encoding) {
    case Encoding::Utf16Le:
        return "\xFF\xFE" + encodeText(doc.encoding, doc.text);
    case Encoding::Utf16Be:
        return "\xFE\xFF" + encodeText(doc.encoding, doc.text);
    case Encoding::Utf8Bom:
        return "\xEF\xBB\xBF" + encodeText(doc.encoding, doc.text);
    default:
        return encodeText(doc.encoding, doc.text);
    }
}

// Whether the text comes back unchanged from the file's bytes: a character
// the code page lacks (written "?") or a lone surrogate does not.
bool holds(Encoding encoding, std::u16string_view text) {
    return decodeText(encoding, encodeText(encoding, text)) == text;
}

// The characters of the text the encoding cannot hold, each once, in order.
std::u16string lackingCharacters(Encoding encoding, std::u16string_view text) {
    std::u16string lacking;
    for (std::size_t i = 0; i < text.size();) {
        const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        const std::u16string_view one = text.substr(i, pair ? 2 : 1);
        if (!holds(encoding, one) && lacking.find(one) == std::u16string::npos)
            lacking += one;
        i += one.size();
    }
    return lacking;
}

Line parseLine(std::u16string_view text, std::size_t begin) {
    Line line;
    line.begin = begin;
    const std::size_t brk = text.find_first_of(u"\r\n", begin);
    if (brk == std::u16string_view::npos) {
        line.contentEnd = line.next = text.size();
    } else {
        line.contentEnd = brk;
        const bool crlf = text[brk] == u'\r' && brk + 1 < text.size() && text[brk + 1] == u'\n';
        line.next = brk + (crlf ? 2 : 1);
    }
    const std::u16string_view content = trim(text.substr(begin, line.contentEnd - begin));
    if (content.empty()) {
        line.kind = LineKind::Blank;
    } else if (content.front() == u';') {
        line.kind = LineKind::Other;
    } else if (content.front() == u'[' && content.find(u']') != std::u16string_view::npos) {
        line.kind = LineKind::Section;
        line.name = trim(content.substr(1, content.rfind(u']') - 1));
    } else {
        line.kind = LineKind::Key;
        const std::size_t eq = content.find(u'=');
        line.hasValue = eq != std::u16string_view::npos;
        line.name = trim(content.substr(0, eq));
        if (line.hasValue) {
            line.value = trim(content.substr(eq + 1));
        }
    }
    return line;
}

std::vector<Line> parseLines(std::u16string_view text) {
    std::vector<Line> lines;
    for (std::size_t pos = 0; pos < text.size();) {
        lines.push_back(parseLine(text, pos));
        pos = lines.back().next;
    }
    return lines;
}

// The lines of the first section of the given name: [first, last) indexes
// after its header, or nothing.
struct SectionRange {
    std::size_t header = 0;
    std::size_t first = 0;
    std::size_t last = 0;
};

std::optional<SectionRange> findSection(const std::vector<Line>& lines,
                                        std::u16string_view section) {
    // Lines before the first header form a section without a name.
    std::size_t i = 0;
    while (i < lines.size() && lines[i].kind != LineKind::Section) {
        ++i;
    }
    if (section.empty() && i > 0) {
        return SectionRange{0, 0, i};
    }
    for (; i < lines.size(); ++i) {
        if (lines[i].kind == LineKind::Section && equalNoCase(lines[i].name, section)) {
            std::size_t end = i + 1;
            while (end < lines.size() && lines[end].kind != LineKind::Section) {
                ++end;
            }
            return SectionRange{i, i + 1, end};
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> findKey(const std::vector<Line>& lines, const SectionRange& range,
                                   std::u16string_view key) {
    for (std::size_t i = range.first; i < range.last; ++i) {
        if (lines[i].kind == LineKind::Key && equalNoCase(lines[i].name, key)) {
            return i;
        }
    }
    return std::nullopt;
}

// The line break the file uses, CR LF for a file that has none yet.
std::u16string_view lineEnding(std::u16string_view text) {
    const std::size_t brk = text.find_first_of(u"\r\n");
    if (brk == std::u16string_view::npos ||
        (text[brk] == u'\r' && brk + 1 < text.size() && text[brk + 1] == u'\n')) {
        return u"\r\n";
    }
    return text[brk] == u'\r' ? u"\r" : u"\n";
}

#ifndef _WIN32
// The new contents go to a temporary file beside the old one, reach the disk,
// and only then take its place in one rename (FileReplace.h): a write that
// fails part way (disk full, size limit) leaves the old file whole. A new file
// is owner-only, as it holds a password, unless its folder is shared with a
// group (setgid, as the Linux package's data folder is): the group's other
// kiosk users must read and rewrite it too. An existing one keeps its mode and
// owner, and stays beside the new one as ".bak".
bool replaceWhole(const std::filesystem::path& file, const std::string& bytes,
                  const std::optional<std::string>& oldBytes) {
    ReplaceOptions options;
    options.exactMode = true;
    options.newFileMode = 0600;
    const std::filesystem::path folder = file.parent_path();
    struct stat folderStat {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &folderStat) == 0 &&
        (folderStat.st_mode & S_ISGID) != 0) {
        options.newFileMode = 0660;
    }
    if (oldBytes) {
        options.backup = file;
        options.backup += ".bak";
        options.oldBytes = &*oldBytes;
    }
    return replaceFile(file, bytes, options) == 0;
}
#else
testHooks::ReplaceFileCall g_replaceFile;

unsigned long replaceWithBackup(const std::filesystem::path& replaced,
                                const std::filesystem::path& replacement,
                                const std::filesystem::path& backup) {
    if (g_replaceFile)
        return g_replaceFile(replaced, replacement, backup);
    return ReplaceFileW(replaced.c_str(), replacement.c_str(), backup.c_str(),
                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
               ? 0
               : GetLastError();
}

// ReplaceFileW can fail after it has moved the old file to the backup name
// (ERROR_UNABLE_TO_MOVE_REPLACEMENT, ..._2): the settings would then be gone
// while the caller says they stayed. The old file goes back to its name; what
// is on the disk when that fails is told.
IniWriteResult putOldFileBack(const std::filesystem::path& file,
                              const std::filesystem::path& backup) {
    std::error_code ec;
    IniWriteResult result;
    result.kind = IniWriteResult::Kind::Refused;
    if (std::filesystem::is_regular_file(file, ec))
        return result;
    if (!std::filesystem::is_regular_file(backup, ec)) {
        result.kind = IniWriteResult::Kind::OldFileLost;
        return result;
    }
    if (!MoveFileExW(backup.c_str(), file.c_str(), MOVEFILE_WRITE_THROUGH)) {
        result.kind = IniWriteResult::Kind::OldFileAside;
        result.backup = backup;
    }
    return result;
}

// The new contents go to a temporary file beside the old one, written through
// to the disk, and then take its place in one step; the previous file stays as
// ".bak". ReplaceFileW keeps the old file's attributes and security, and
// refuses a read-only or locked file. A new file, or one in a link's place,
// is made as FileReplace.h makes it: ReplaceFileW is not said to replace a
// link rather than its target.
IniWriteResult replaceWhole(const std::filesystem::path& file, const std::string& bytes,
                            const std::optional<std::string>& oldBytes) {
    IniWriteResult refused;
    refused.kind = IniWriteResult::Kind::Refused;
    if (!oldBytes) {
        return replaceFile(file, bytes) == 0 ? IniWriteResult{} : refused;
    }
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) {
        folder = L".";
    }
    wchar_t temp[MAX_PATH];
    if (GetTempFileNameW(folder.c_str(), L"lz", 0, temp) == 0) {
        return refused;
    }
    const HANDLE h = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DeleteFileW(temp);
        return refused;
    }
    DWORD done = 0;
    bool written = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                   done == bytes.size();
    written = FlushFileBuffers(h) && written;
    CloseHandle(h);
    IniWriteResult result = refused;
    if (written) {
        std::filesystem::path backup = file;
        backup += L".bak";
        const unsigned long error = replaceWithBackup(file, temp, backup);
        if (error == 0)
            result = {};
        else if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
                 error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
            result = putOldFileBack(file, backup);
    }
    if (!result) {
        DeleteFileW(temp);
    }
    return result;
}
#endif

std::u16string_view limited(std::u16string_view s) {
    return s.substr(0, profileValueLimit);
}

std::u16string_view unquoted(std::u16string_view value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

} // namespace

std::optional<std::u16string> readIniValue(const std::filesystem::path& file,
                                           std::u16string_view section, std::u16string_view key) {
    const std::optional<std::string> bytes = readBytes(file);
    if (!bytes) {
        return std::nullopt;
    }
    const Document doc = decode(*bytes);
    const std::vector<Line> lines = parseLines(doc.text);
    const auto range = findSection(lines, trim(section));
    if (!range) {
        return std::nullopt;
    }
    const auto index = findKey(lines, *range, trim(key));
    if (!index || !lines[*index].hasValue) {
        return std::nullopt;
    }
    return std::u16string(limited(unquoted(lines[*index].value)));
}

std::u16string readIniString(const std::filesystem::path& file, std::u16string_view section,
                             std::u16string_view key, std::u16string_view defaultValue) {
    if (auto value = readIniValue(file, section, key)) {
        return std::move(*value);
    }
    // The default goes through the same cleaning as a value, as Windows does.
    while (!defaultValue.empty() && defaultValue.back() == u' ') {
        defaultValue.remove_suffix(1);
    }
    return std::u16string(limited(unquoted(defaultValue)));
}

namespace {

// One key written into the text as the profile-string write would leave it.
void applyWrite(std::u16string& text, std::u16string_view section, std::u16string_view key,
                std::u16string_view value) {
    section = trim(section);
    key = trim(key);
    const std::u16string eol(lineEnding(text));
    const std::vector<Line> lines = parseLines(text);
    const auto range = findSection(lines, section);
    if (!range) {
        if (!text.empty() && text.back() != u'\n' && text.back() != u'\r') {
            text += eol;
        }
        text.append(u"[").append(section).append(u"]").append(eol);
        text.append(key).append(u"=").append(value).append(eol);
    } else if (const auto index = findKey(lines, *range, key)) {
        const Line& line = lines[*index];
        std::u16string replacement(line.name);
        replacement.append(u"=").append(value);
        text.replace(line.begin, line.contentEnd - line.begin, replacement);
    } else {
        // After the section's last line that is not blank, so that the blank
        // lines before the next section stay where they are.
        std::size_t after = range->header;
        for (std::size_t i = range->first; i < range->last; ++i) {
            if (lines[i].kind != LineKind::Blank) {
                after = i;
            }
        }
        const Line& anchor = lines[after];
        const bool ended = anchor.next > anchor.contentEnd;
        std::u16string insertion;
        if (!ended) {
            insertion += eol; // the file's last line has no line ending yet
        }
        insertion.append(key).append(u"=").append(value);
        if (ended) {
            insertion += eol;
        }
        text.insert(anchor.next, insertion);
    }
}

} // namespace

bool writeIniString(const std::filesystem::path& file, std::u16string_view section,
                    std::u16string_view key, std::u16string_view value) {
    return static_cast<bool>(writeIniStrings(
        file, {{std::u16string(section), std::u16string(key), std::u16string(value)}}));
}

IniWriteResult writeIniStrings(const std::filesystem::path& file,
                               const std::vector<IniWrite>& writes) {
    IniWriteResult refused;
    refused.kind = IniWriteResult::Kind::Refused;
    // A link in the file's place is not our file: it is neither read nor
    // written through, and the new file replaces it (FileReplace.h).
    const FileKind kind = fileKindAt(file);
    if (kind == FileKind::Other) {
        return refused;
    }
    Document doc;
    doc.encoding = newFileEncoding;
    std::optional<std::string> oldBytes;
    if (kind == FileKind::Regular) {
        oldBytes = readFileInPlace(file);
        if (!oldBytes) {
            return refused;
        }
        doc = decode(*oldBytes);
    }
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const IniWrite& w = writes[i];
        for (const std::u16string* text : {&w.section, &w.key, &w.value}) {
            if (!holds(doc.encoding, *text)) {
                IniWriteResult result;
                result.kind = IniWriteResult::Kind::Unencodable;
                result.write = i;
                result.lacking = lackingCharacters(doc.encoding, *text);
                return result;
            }
        }
        applyWrite(doc.text, w.section, w.key, w.value);
    }
#ifdef _WIN32
    return replaceWhole(file, encode(doc), oldBytes);
#else
    if (!replaceWhole(file, encode(doc), oldBytes))
        return refused;
    return {};
#endif
}

#ifdef _WIN32
void testHooks::setReplaceFile(ReplaceFileCall call) {
    g_replaceFile = std::move(call);
}
#endif

} // namespace lz
