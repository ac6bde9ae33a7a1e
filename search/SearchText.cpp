/*
 * Brings names and typed texts to one comparable form, so that matching words needs no more than
 * comparing bytes. Catalogue names and typed texts must both pass through folded(), or equal words
 * would not meet.
 */
#include "search/SearchText.h"

#include "pricing/Catalogue.h"

namespace lz::search {

namespace {

// The base letter of an accented one, lower case; the letter itself when it
// has no accent to take off.
QChar baseLetter(QChar c) {
    if (c.unicode() < 0x80)
        return c.toLower();
    // Á decomposes into A and a combining accent, and its first character gives a. Compatibility
    // forms are left whole, and so is ø, which has no decomposition.
    const QString decomposed = c.decomposition();
    if (!decomposed.isEmpty() && c.decompositionTag() == QChar::Canonical)
        return decomposed.front().toLower();
    return c.toLower();
}

} // namespace

std::string folded(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (QChar c : text) {
        if (!c.isLetterOrNumber()) {
            // The blank is only noted here and written before the next letter or digit, so none
            // ends the text: " Café-Olé 1L." becomes "cafe ole 1l".
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out += u' ';
        blank = false;
        out += baseLetter(c);
    }
    return out.toStdString();
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        if (end > at)
            out.emplace_back(text, at, end - at);
        at = end + 1;
    }
    return out;
}

bool isShortKey(const QString& text) {
    if (text.isEmpty() || text.size() > ShortKeyLength)
        return false;
    // Compared with 0 to 9 directly, since QChar's isDigit() also takes the digits of other
    // scripts.
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace lz::search
