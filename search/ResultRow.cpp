/*
 * Paints one article as a touchable row, the name over the unit at the left and the price at the
 * right. The setters only store texts and ask for a repaint; paintEvent works out fonts and boxes
 * from the row's current size.
 */
#include "search/ResultRow.h"

#include <QFontMetrics>
#include <QPainter>

namespace lz::search {

ResultRow::ResultRow(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
}

// Hides the base class's show(), hence setVisible here. Rows are reused from one result to the
// next, so the price is cleared lest the former article's stand beside the new name.
void ResultRow::show(const QString& name, const QString& unit) {
    m_name = name;
    m_unit = unit;
    m_price.clear();
    setVisible(true);
    update();
}

void ResultRow::setPrice(const QString& price) {
    m_price = price;
    update();
}

void ResultRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // drawRect paints its outline one pixel past the given width and height; cut by one, the right
    // and bottom edges stay inside the row.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, isDown() ? QColor(0xd8, 0xe6, 0xf5) : QColor(Qt::white));
    p.setPen(QColor(0x90, 0x90, 0x90));
    p.drawRect(r);
    const int pad = std::max(6, height() / 8);
    QFont nameFont = font();
    nameFont.setPixelSize(std::max(12, height() * 2 / 5));
    QFont priceFont = nameFont;
    priceFont.setBold(true);
    QFont unitFont = nameFont;
    unitFont.setPixelSize(std::max(10, height() / 4));
    // The price keeps its room whole; the name gives way, cut with an ellipsis.
    const int priceWidth =
        std::max(QFontMetrics(priceFont).horizontalAdvance(QStringLiteral("00,000.00")),
                 QFontMetrics(priceFont).horizontalAdvance(m_price)) +
        pad;
    // priceWidth already holds one pad. The other three are the left margin, the space between
    // name and price, and the right margin.
    const QRect text(pad, 0, width() - 3 * pad - priceWidth, height());
    const int nameHeight = QFontMetrics(nameFont).height();
    const int unitHeight = QFontMetrics(unitFont).height();
    const int top = (height() - nameHeight - unitHeight) / 2;
    p.setPen(Qt::black);
    p.setFont(nameFont);
    p.drawText(QRect(text.left(), top, text.width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(nameFont).elidedText(m_name, Qt::ElideRight, text.width()));
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setFont(unitFont);
    p.drawText(QRect(text.left(), top + nameHeight, text.width(), unitHeight),
               Qt::AlignLeft | Qt::AlignVCenter, m_unit);
    p.setPen(QColor(0xb0, 0x00, 0x00));
    p.setFont(priceFont);
    p.drawText(QRect(width() - pad - priceWidth, 0, priceWidth, height()),
               Qt::AlignRight | Qt::AlignVCenter, m_price);
}

} // namespace lz::search
