/*
 * Paints the logo with vector shapes, sized as fractions of the requested area so that it scales.
 * makerLogo() works from back to front: the bar code, the tilted tag over it, then the name below.
 * The two helpers only add shapes inside the rectangle they are given.
 */
#include "screen/Maker.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>

namespace lz {

namespace {

const QColor Navy(0x1b, 0x3a, 0x6b);
const QColor Orange(0xf2, 0x8c, 0x28);

// A price tag with a hole, its tip to the left, filling the rectangle.
QPainterPath tagPath(const QRectF& r) {
    const qreal tip = r.width() * 0.28;
    QPainterPath path;
    path.moveTo(r.left(), r.center().y());
    path.lineTo(r.left() + tip, r.top());
    path.lineTo(r.right(), r.top());
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left() + tip, r.bottom());
    path.closeSubpath();
    const qreal hole = r.height() * 0.11;
    path.addEllipse(QPointF(r.left() + tip * 0.75, r.center().y()), hole, hole);
    return path;
}

void drawBarCode(QPainter& p, const QRectF& r, const QColor& colour) {
    // Bar widths in modules, a fixed pattern that reads as a bar code.
    static constexpr std::array<int, 23> bars{2, 1, 1, 3, 1, 2, 2, 1, 3, 1, 1, 2,
                                              1, 1, 2, 3, 1, 2, 1, 1, 3, 1, 2};
    int modules = 0;
    for (int b : bars)
        modules += b;
    // Gaps take one module each.
    modules += static_cast<int>(bars.size()) - 1;
    // The bars add up to 38 modules and the 22 gaps make it 60. In a width of 120 a module is 2,
    // so the first bar is 4 wide and the second starts at 6.
    const qreal unit = r.width() / modules;
    qreal x = r.left();
    for (int b : bars) {
        p.fillRect(QRectF(x, r.top(), b * unit, r.height()), colour);
        x += (b + 1) * unit;
    }
}

} // namespace

QPixmap makerLogo(const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    // A painter cannot begin on a pixmap without pixels.
    if (size.isEmpty())
        return pixmap;
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();

    // The mark: a tag tilted a little over a bar code, in the upper part.
    const qreal markHeight = h * 0.62;
    // The mark ends at 66% of the height, just above the name's box, which starts at 68%.
    const QRectF mark(w * 0.5 - markHeight * 0.75, h * 0.04, markHeight * 1.5, markHeight);
    drawBarCode(p, QRectF(mark.left(), mark.top() + mark.height() * 0.1, mark.width() * 0.62,
                          mark.height() * 0.8),
                Navy);
    p.save();
    const QRectF tag(mark.left() + mark.width() * 0.36, mark.top() + mark.height() * 0.3,
                     mark.width() * 0.62, mark.height() * 0.46);
    // Turns the tag about its own centre instead of the pixmap's corner; restore() sets the name
    // upright again.
    p.translate(tag.center());
    p.rotate(-14);
    p.translate(-tag.center());
    QLinearGradient fill(tag.topLeft(), tag.bottomRight());
    fill.setColorAt(0, Orange.lighter(115));
    fill.setColorAt(1, Orange.darker(110));
    QPainterPath path = tagPath(tag);
    // Odd-even filling leaves the hole open, so what lies beneath shows through.
    path.setFillRule(Qt::OddEvenFill);
    p.setPen(QPen(Qt::white, std::max(1.0, h * 0.015)));
    p.setBrush(fill);
    p.drawPath(path);
    QFont tagFont(QStringLiteral("DejaVu Sans"));
    tagFont.setBold(true);
    tagFont.setPixelSize(std::max(6, static_cast<int>(tag.height() * 0.55)));
    p.setFont(tagFont);
    p.setPen(Qt::white);
    p.drawText(tag.adjusted(tag.width() * 0.3, 0, 0, 0), Qt::AlignCenter, QStringLiteral("$"));
    p.restore();

    // The name below the mark, as wide as fits.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(std::max(6, static_cast<int>(h * 0.22)));
    const QString name = QStringLiteral("Lumbrazetal");
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(name);
    // At width 200 the name may take 188: if it measures 235 at 22 pixels, the size becomes 17.6,
    // cut to 17. The floor of 6 keeps the size valid in tiny logos, even where the name is then
    // wider than this limit.
    if (textWidth > w * 0.94)
        font.setPixelSize(std::max(6, static_cast<int>(font.pixelSize() * w * 0.94 / textWidth)));
    p.setFont(font);
    p.setPen(Navy);
    p.drawText(QRectF(0, h * 0.68, w, h * 0.3), Qt::AlignHCenter | Qt::AlignVCenter, name);
    return pixmap;
}

} // namespace lz
