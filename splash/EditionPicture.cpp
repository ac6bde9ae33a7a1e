/*
 * Paints a ribbon badge with two fixed lines of text into a new pixmap of the requested size. Each
 * rectangle is derived from the one around it as fractions, mostly of the height, so a change to
 * an outer one moves everything inside it.
 */
#include "splash/EditionPicture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace lz {

namespace {

const QColor Navy(0x1b, 0x3a, 0x6b);
const QColor Orange(0xf2, 0x8c, 0x28);

// The largest pixel size, up to the limit, at which the text fits the width.
QFont fittedFont(QFont font, const QString& text, qreal width, int largest) {
    // Text too wide at every size tried comes back at 7 pixels; a limit of 6 or less skips the
    // loop and leaves the font's size as it was.
    for (int px = largest; px > 6; --px) {
        font.setPixelSize(px);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width)
            break;
    }
    return font;
}

} // namespace

QPixmap editionPicture(const QSize& size) {
    QPixmap pixmap(size);
    // A new pixmap's content is undefined, and the area outside the ribbon is never painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // A ribbon with notched ends, a darker fold under each end.
    const QRectF r(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    const qreal notch = r.height() * 0.22;
    // At a height of 101, r is 100 high, notch is 22 and the band is 76 high.
    const QRectF band =
        r.adjusted(notch * 0.4, r.height() * 0.12, -notch * 0.4, -r.height() * 0.12);
    QPainterPath ribbon;
    ribbon.moveTo(band.topLeft());
    ribbon.lineTo(band.topRight());
    ribbon.lineTo(band.right() - notch, band.center().y());
    ribbon.lineTo(band.bottomRight());
    ribbon.lineTo(band.bottomLeft());
    ribbon.lineTo(band.left() + notch, band.center().y());
    ribbon.closeSubpath();
    QLinearGradient fill(band.topLeft(), band.bottomLeft());
    fill.setColorAt(0, Navy.lighter(135));
    fill.setColorAt(1, Navy);
    p.fillPath(ribbon, fill);

    // The inner band in the maker's orange carries the words.
    const QRectF inner =
        band.adjusted(notch * 1.25, band.height() * 0.14, -notch * 1.25, -band.height() * 0.14);
    p.setPen(Qt::NoPen);
    p.setBrush(Orange);
    p.drawRoundedRect(inner, inner.height() * 0.12, inner.height() * 0.12);

    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    const QString top = QStringLiteral("EDICIÓN");
    const QString bottom = QStringLiteral("KIOSCO");
    const qreal textWidth = inner.width() * 0.86;
    const QFont small = fittedFont(font, top, textWidth, int(inner.height() * 0.30));
    const QFont large = fittedFont(font, bottom, textWidth, int(inner.height() * 0.50));
    // The rows span 6% to 40% and 40% to 96% of the inner height, slightly taller than the 30% and
    // 50% font limits.
    const QRectF upper(inner.left(), inner.top() + inner.height() * 0.06, inner.width(),
                       inner.height() * 0.34);
    const QRectF lower(inner.left(), upper.bottom(), inner.width(), inner.height() * 0.56);
    // Text is drawn with the pen, which was switched off for the orange band.
    p.setPen(Qt::white);
    p.setFont(small);
    p.drawText(upper, Qt::AlignCenter, top);
    p.setFont(large);
    p.drawText(lower, Qt::AlignCenter, bottom);
    return pixmap;
}

} // namespace lz
