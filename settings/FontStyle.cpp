/*
 * Stores styles by position, so both functions must keep the same order: bold with underline is
 * "TFTF", and "T" alone reads as bold.
 */
#include "settings/FontStyle.h"

namespace lz {

FontStyles StringToFontStyle(const QString& text) {
    const auto on = [&](qsizetype i) { return i < text.size() && text[i] == u'T'; };
    return FontStyles{on(0), on(1), on(2), on(3)};
}

QString FontStyleToString(const FontStyles& styles) {
    QString text;
    for (const bool on : {styles.bold, styles.italic, styles.underline, styles.strikeOut}) {
        text += on ? u'T' : u'F';
    }
    return text;
}

} // namespace lz
