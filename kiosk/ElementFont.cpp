/*
 * Applies a face, size, styles and colour to a label, changing the label's current font.
 */
#include "kiosk/ElementFont.h"

#include "screen/ShadowLabel.h"
#include "screen/WindowsColor.h"

#include <QApplication>

namespace lz {

void setElementFont(ShadowLabel& label, const QString& face, std::int32_t size, Color colour,
                    const FontStyles& style) {
    QFont font = label.font();
    if (!face.isEmpty())
        font.setFamily(face);
    // setPointSize needs a value above zero, so 0 or a negative size takes the application font's.
    font.setPointSize(size > 0 ? size : QApplication::font().pointSize());
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStrikeOut(style.strikeOut);
    label.setFont(font);
    label.setTextColor(toQColor(colour));
}

} // namespace lz
