/*
 * Adds a frame and an empty-state word over what PictureBox paints, and passes mouse events on as
 * signals.
 */
#include "screen/ArticlePhoto.h"

#include <QMouseEvent>
#include <QPainter>

namespace lz {

ArticlePhoto::ArticlePhoto(QWidget* parent) : PictureBox(parent) {
    setStretch(true);
    setProportional(true);
    setCenter(true);
}

void ArticlePhoto::setFrameColor(const QColor& color) {
    m_frameColor = color;
    update();
}

void ArticlePhoto::setPlaceholder(const QString& text) {
    m_placeholder = text;
    update();
}

void ArticlePhoto::paintEvent(QPaintEvent* event) {
    PictureBox::paintEvent(event);
    if (!m_frameColor.isValid() && (m_placeholder.isEmpty() || !image().isNull()))
        return;
    QPainter p(this);
    if (image().isNull() && !m_placeholder.isEmpty())
        p.drawText(rect(), Qt::AlignCenter, m_placeholder);
    if (m_frameColor.isValid()) {
        p.setPen(m_frameColor);
        // The outline reaches one pixel past the given size: a 100 by 80 box needs 99 by 79 to
        // show its right and bottom edges.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ArticlePhoto::mousePressEvent(QMouseEvent* event) {
    // The event lives only for this call, so receivers must be connected directly, not queued.
    emit mousePressed(event);
}

void ArticlePhoto::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMoved(event);
}

void ArticlePhoto::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseReleased(event);
}

} // namespace lz
