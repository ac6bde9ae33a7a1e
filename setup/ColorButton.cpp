/*
 * Keeps a colour as a Windows value and redraws the button's icon and tooltip whenever it is set;
 * both setters end in updateSwatch.
 */
#include "setup/ColorButton.h"

#include "screen/WindowsColor.h"

#include <QPainter>
#include <QPixmap>

namespace lz {

ColorButton::ColorButton(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
    updateSwatch();
}

void ColorButton::setColour(Color colour) {
    m_colour = colour;
    updateSwatch();
}

void ColorButton::setColour(const QColor& colour) {
    // Red goes in the lowest byte and alpha is dropped: red 255, green 128, blue 0 becomes
    // 0x0080FF.
    setColour(Color(colour.red()) | Color(colour.green()) << 8 | Color(colour.blue()) << 16);
}

void ColorButton::updateSwatch() {
    const QSize size(28, 12);
    QPixmap swatch(size);
    swatch.fill(Qt::transparent);
    QPainter p(&swatch);
    const QColor fill = toQColor(m_colour);
    // One pixel short each way, because drawRect's outline reaches one pixel beyond the
    // rectangle's width and height.
    const QRect box(0, 0, size.width() - 1, size.height() - 1);
    if (fill.alpha() > 0)
        p.fillRect(box, fill);
    else
        p.drawLine(box.bottomLeft(), box.topRight()); // no colour
    p.setPen(QColor(96, 96, 96));
    p.drawRect(box);
    p.end();
    setIcon(swatch);
    setIconSize(size);
    setToolTip(ColorToString(m_colour));
}

} // namespace lz
